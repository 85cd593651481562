/*
 * Draws two colour channels against each other and turns mouse and keyboard input on the bounds
 * rectangle into new spans. New pixels are merely stored; the next paint counts them into a small
 * image, stretches it over the dimmed colour map and puts the rectangle on top. Mouse drags and
 * arrow keys meet in one function that works out the moved spans from a grip, starting spans and
 * an offset in camera values; the result is stored first and signalled after. Spans set from
 * outside are not signalled, so an owner can write them back without a loop.
 */
#include "colour/colourplane.h"

#include "colour/colourbounds.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {
// How near an edge (in widget pixels) a press takes hold of it.
constexpr double GripDistance = 6.0;
// Room below for the ticks' values and the axis name.
constexpr double Margin = 30.0;
// Between the upwards name and the values, and between a value and its tick.
constexpr double Gap = 3.0;
constexpr double TickLength = 3.0;

// Bits of a channel in RGB565 and the step in camera values.
int levels(ColourPlane::Channel c)
{
    // Green has six bits in RGB565, red and blue have five.
    return c == ColourPlane::Green ? 64 : 32;
}

int level(uint16_t pixel, ColourPlane::Channel c)
{
    switch (c) {
    case ColourPlane::Red: return ColourBounds::red5(pixel);
    case ColourPlane::Green: return ColourBounds::green6(pixel);
    case ColourPlane::Blue: return ColourBounds::blue5(pixel);
    }
    return 0;
}

// Camera values a step of the channel's RGB565 field stands for.
int stepOf(ColourPlane::Channel c)
{
    // The 256 camera values shared out over the levels: 256 / 64 = 4 and 256 / 32 = 8.
    return c == ColourPlane::Green ? 4 : 8;
}

// The step start or step end nearest to a dragged value, so the bounds cover whole steps.
int nearestStart(ColourPlane::Channel c, int value)
{
    // Red at 13: 13 / 8 is 1.625, which rounds to 2 and gives 16. The clamp stops at the start of
    // the last step, 248 for red, because rounding 255 up would give 256.
    const int step = stepOf(c);
    return std::clamp(int(std::lround(double(value) / step)) * step, 0, 256 - step);
}

int nearestEnd(ColourPlane::Channel c, int value)
{
    // An end lies one below the next start, hence the + 1 before rounding and the - 1 after it:
    // red at 13 gives 14 / 8 = 1.75, rounded to 2, so 15. The lowest result is the end of the
    // first step, 7 for red.
    const int step = stepOf(c);
    return std::clamp(int(std::lround(double(value + 1) / step)) * step - 1, step - 1, 255);
}

QString channelName(ColourPlane::Channel c)
{
    switch (c) {
    case ColourPlane::Red: return ColourPlane::tr("Red");
    case ColourPlane::Green: return ColourPlane::tr("Green");
    case ColourPlane::Blue: return ColourPlane::tr("Blue");
    }
    return QString();
}
} // namespace

ColourPlane::ColourPlane(Channel across, Channel upwards, QWidget* parent)
    : QWidget(parent), m_channels{across, upwards}
{
    // Without tracking, Qt sends moves only while a button is down, and the cursor could not show
    // beforehand what a press would take. Strong focus lets a click as well as Tab bring the arrow
    // keys here.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setToolTip(tr("Drag an edge or a corner to move those bounds, the inside (or anywhere with Shift) to move the "
                  "rectangle. Keys: Space picks the whole or an edge, the arrows move it one step."));
    setAccessibleName(tr("%1 against %2").arg(channelName(upwards), channelName(across)));
    // One image pixel for each pair of levels: red across and green upwards make it 32 wide and 64
    // high.
    m_density = QImage(levels(across), levels(upwards), QImage::Format_ARGB32_Premultiplied);
    m_density.fill(Qt::transparent);
}

// The two channels' colours, dimmed, so the plane reads as a colour map. Made when a plane
// of the pair is first painted, once for every plane that shows that pair.
const QImage& ColourPlane::background(Channel across, Channel upwards)
{
    // Filled without a lock, so it must stay a matter of painting on the GUI thread. The array is
    // static, which keeps the returned reference valid.
    static QImage made[3][3];
    QImage& image = made[across][upwards];
    if (!image.isNull())
        return image;
    image = QImage(256, 256, QImage::Format_RGB32);
    for (int v = 0; v < 256; ++v) {
        // Row 0 of an image is at the top while the upwards channel grows from the bottom, so
        // value 0 goes to row 255.
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(255 - v));
        for (int u = 0; u < 256; ++u) {
            int rgb[3] = {0, 0, 0};
            rgb[across] = u;
            rgb[upwards] = v;
            line[u] = qRgb(rgb[0] * 2 / 5, rgb[1] * 2 / 5, rgb[2] * 2 / 5);
        }
    }
    return image;
}

void ColourPlane::setPreferredSide(int side)
{
    m_side = side;
    updateGeometry();
}

void ColourPlane::setPixels(const QImage& rgb565, const QRect& area)
{
    // The image must be RGB565 already, as the counting reads its rows as 16-bit values without a
    // check. Several calls between two paints cost one count, of the last picture.
    m_pixels = rgb565;
    m_pixelArea = area;
    m_densityStale = true;
    update();
}

void ColourPlane::makeDensity()
{
    m_densityStale = false;
    // Moves the picture out of the member, so this plane lets go of it once it is counted. Later
    // paints reuse the finished density until setPixels() marks it stale again.
    const QImage rgb565 = std::exchange(m_pixels, QImage());
    const QRect area = m_pixelArea;
    const int w = levels(m_channels[0]), h = levels(m_channels[1]);
    std::vector<int> counts(size_t(w * h), 0);
    int most = 0;
    // Cutting the area to the picture keeps the reads below inside it. A null picture or an area
    // outside it leaves nothing to loop over, and the density turns out fully transparent.
    const QRect chosen = area & rgb565.rect();
    for (int y = chosen.top(); y <= chosen.bottom(); ++y) {
        const auto* line = reinterpret_cast<const uint16_t*>(rgb565.constScanLine(y));
        for (int x = chosen.left(); x <= chosen.right(); ++x) {
            // The row is flipped as in the background, so both images agree: the highest upwards
            // level lands in row 0.
            const int cell = (h - 1 - level(line[x], m_channels[1])) * w + level(line[x], m_channels[0]);
            most = std::max(most, ++counts[size_t(cell)]);
        }
    }
    // Logarithmic, so a few pixels of a colour still show beside a large area of another.
    const double scale = most > 0 ? 1.0 / std::log1p(double(most)) : 0.0;
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(m_density.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int n = counts[size_t(y * w + x)];
            // An empty cell stays clear, and any other starts from 60 so that it can be seen. With
            // 1000 as the highest count, a single pixel gets 60 + 195 * 0.693 / 6.909, cut to 79,
            // and the fullest cell gets 255.
            const int alpha = n == 0 ? 0 : std::clamp(int(60 + 195 * std::log1p(double(n)) * scale), 0, 255);
            line[x] = qPremultiply(qRgba(255, 255, 255, alpha));
        }
    }
}

void ColourPlane::setSpans(const Span& across, const Span& upwards)
{
    // Equal spans need no repaint. This is also where the echo of a drag ends, when the receiver
    // of spansDragged() hands the same spans back.
    if (m_spans[0] == across && m_spans[1] == upwards)
        return;
    m_spans = {across, upwards};
    update();
}

QFont ColourPlane::valueFont() const
{
    QFont small = font();
    small.setPointSizeF(std::max(6.0, small.pointSizeF() * 0.8));
    return small;
}

double ColourPlane::leftMargin() const
{
    // The upwards name, then the widest value, then the tick: they never touch at any font.
    const double name = QFontMetricsF(font()).height();
    const double value = QFontMetricsF(valueFont()).horizontalAdvance(QStringLiteral("255"));
    return name + Gap + value + Gap + TickLength;
}

QRectF ColourPlane::plotArea() const
{
    const double left = leftMargin();
    // The plot stays square and at least 10 pixels wide however small the widget gets, so
    // valuesAt() never divides by zero or by a negative side.
    const double side = std::max(10.0, std::min(width() - left - 6, height() - Margin - 6));
    return QRectF(left, 6, side, side);
}

QRectF ColourPlane::upwardsNameRect() const
{
    const QRectF area = plotArea();
    return QRectF(0, area.top(), QFontMetricsF(font()).height(), area.height());
}

QRectF ColourPlane::upwardsValueRect(int value) const
{
    const QRectF area = plotArea();
    const double height = QFontMetricsF(valueFont()).height();
    // The axis is 256 units long, so the tick for 255 is put at 256, the very end, where the
    // rectangle's edge also lies when its maximum is 255.
    const double y = pointOf(0, value == 255 ? 256 : value).y();
    // The ends inside the axis, the middle centred on its tick.
    const double top = value == 255 ? y : value == 0 ? y - height : y - height / 2;
    const double left = upwardsNameRect().right() + Gap;
    return QRectF(left, top, area.left() - TickLength - Gap - left, height);
}

QPointF ColourPlane::pointOf(double acrossValue, double upwardsValue) const
{
    const QRectF area = plotArea();
    return {area.left() + acrossValue * area.width() / 256.0, area.bottom() - upwardsValue * area.height() / 256.0};
}

QPointF ColourPlane::valuesAt(const QPointF& point) const
{
    // The inverse of pointOf(). Points beside the plot give values below 0 or above 256; a drag
    // uses differences of these, and moved() brings the results into range.
    const QRectF area = plotArea();
    return {(point.x() - area.left()) * 256.0 / area.width(), (area.bottom() - point.y()) * 256.0 / area.height()};
}

QRectF ColourPlane::boxOf(const std::array<Span, 2>& spans) const
{
    // The rectangle covers min ... max inclusive: its far edges sit after the last value.
    return QRectF(pointOf(spans[0].min, spans[1].min), pointOf(spans[0].max + 1, spans[1].max + 1)).normalized();
}

int ColourPlane::gripAt(const QPointF& point, Qt::KeyboardModifiers modifiers) const
{
    // Returns edge bits that add up: near the lower left corner the result is Left | Bottom.
    // Beyond the grip distance around the rectangle nothing is held, even with Shift.
    const QRectF box = boxOf(m_spans);
    if (!box.adjusted(-GripDistance, -GripDistance, GripDistance, GripDistance).contains(point))
        return None;
    if (modifiers & (Qt::ShiftModifier | Qt::ControlModifier))
        return Inside;
    // An edge holds from outside the rectangle in, but never more than a third of it: a
    // narrow rectangle keeps a middle that moves the whole.
    const double inX = std::min(GripDistance, box.width() / 3), inY = std::min(GripDistance, box.height() / 3);
    // With a box 9 pixels wide each edge takes 3 pixels and the middle 3 remain for moving the
    // whole; at 60 pixels each edge takes the full 6.
    int grip = None;
    if (point.x() <= box.left() + inX)
        grip |= Left;
    else if (point.x() >= box.right() - inX)
        grip |= Right;
    // Widget y grows downwards, so the box's bottom is the minimum of the upwards channel and its
    // top the maximum.
    if (point.y() >= box.bottom() - inY)
        grip |= Bottom;
    else if (point.y() <= box.top() + inY)
        grip |= Top;
    if (grip == None && box.contains(point))
        grip = Inside;
    return grip;
}

void ColourPlane::updateCursor(const QPointF& point)
{
    // During a drag the held part decides, so the cursor does not change when the pointer runs
    // ahead of the snapping rectangle.
    const int grip = m_grip != None ? m_grip : gripAt(point, QGuiApplication::keyboardModifiers());
    switch (grip) {
    case Inside: setCursor(m_grip != None ? Qt::ClosedHandCursor : Qt::OpenHandCursor); break;
    case Left: case Right: setCursor(Qt::SizeHorCursor); break;
    case Top: case Bottom: setCursor(Qt::SizeVerCursor); break;
    case Left | Top: case Right | Bottom: setCursor(Qt::SizeFDiagCursor); break;
    case Left | Bottom: case Right | Top: setCursor(Qt::SizeBDiagCursor); break;
    default: unsetCursor();
    }
}

void ColourPlane::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    // The drag is measured from the values and spans kept here. A press that takes nothing leaves
    // the grip at None, and the moves after it only update the cursor.
    m_grip = gripAt(event->position(), event->modifiers());
    m_pressValues = valuesAt(event->position());
    m_pressSpans = m_spans;
    // The keys go on with the part the mouse took.
    if (m_grip != None)
        m_keyGrip = m_grip;
    updateCursor(event->position());
    update();
}

std::array<ColourPlane::Span, 2> ColourPlane::moved(int grip, const std::array<Span, 2>& from, const int by[2]) const
{
    // Works from the given spans and leaves the members alone. The offset is in camera values and
    // each result is rounded to a step, so a small offset may change nothing.
    std::array<Span, 2> spans = from;
    for (int axis = 0; axis < 2; ++axis) {
        const int lowBit = axis == 0 ? Left : Bottom, highBit = axis == 0 ? Right : Top;
        Span& s = spans[size_t(axis)];
        const Span start = from[size_t(axis)];
        const Channel c = m_channels[size_t(axis)];
        // Both bits of an axis mean the rectangle moves along it; a corner has just one bit per
        // axis and takes the branches below.
        if ((grip & lowBit) && (grip & highBit)) {
            // The whole rectangle, by whole steps: it keeps its width and stays inside 0 ... 255.
            const int width = std::max(0, start.max - start.min);
            // Red 40 ... 79 moved by 5: 45 rounds to 48, and the maximum follows to 87. Far to the
            // right the minimum stops at 255 - 39 = 216, which keeps the maximum at 255.
            const int min = std::min(nearestStart(c, start.min + by[axis]), 255 - width);
            s = {min, std::max(min + width, nearestEnd(c, min + width))};
        } else if (grip & lowBit) {
            // The minimum may go no further than the start of the step that holds the maximum, so
            // at least one step stays: with red's maximum at 79 it stops at 72.
            s.min = std::min(nearestStart(c, start.min + by[axis]), std::max(0, start.max) / stepOf(c) * stepOf(c));
        } else if (grip & highBit) {
            // The mirror case: with red's minimum at 40 the maximum stops at 47, the end of that
            // step.
            s.max = std::max(nearestEnd(c, start.max + by[axis]),
                             std::min(255, start.min) / stepOf(c) * stepOf(c) + stepOf(c) - 1);
        }
    }
    return spans;
}

void ColourPlane::emitIfChanged(const std::array<Span, 2>& spans)
{
    if (spans == m_spans)
        return;
    // Stored before the signal goes out, so a receiver that calls setSpans() or reads the spans
    // already meets the new ones.
    m_spans = spans;
    update();
    Q_EMIT spansDragged(m_spans[0], m_spans[1]);
}

void ColourPlane::mouseMoveEvent(QMouseEvent* event)
{
    if (m_grip == None) {
        updateCursor(event->position());
        return;
    }
    // The offset runs from the press, and is applied to the spans of the press. Adding up move by
    // move would lose the small ones to rounding, and the edge would lag behind the pointer.
    const QPointF now = valuesAt(event->position());
    const int by[2] = {int(std::lround(now.x() - m_pressValues.x())), int(std::lround(now.y() - m_pressValues.y()))};
    emitIfChanged(moved(m_grip, m_pressSpans, by));
}

void ColourPlane::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    // Cleared before the cursor is chosen, so that it shows what lies under the pointer now. The
    // last move has already sent the final spans.
    m_grip = None;
    updateCursor(event->position());
}

void ColourPlane::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space) {
        // The whole, then each edge in turn.
        static const int order[] = {Inside, Left, Right, Bottom, Top};
        // A corner taken with the mouse is not in the list, so Space goes from there to the whole
        // rectangle.
        int next = 0;
        for (int i = 0; i < 5; ++i) {
            if (order[i] == m_keyGrip)
                next = (i + 1) % 5;
        }
        m_keyGrip = order[next];
        update();
        return;
    }
    int axis = -1, sign = 0;
    switch (event->key()) {
    case Qt::Key_Left: axis = 0, sign = -1; break;
    case Qt::Key_Right: axis = 0, sign = 1; break;
    case Qt::Key_Down: axis = 1, sign = -1; break;
    case Qt::Key_Up: axis = 1, sign = 1; break;
    default: return QWidget::keyPressEvent(event);
    }
    // The chosen edge of this axis, or the whole rectangle along it.
    const int bits = axis == 0 ? (Left | Right) : (Bottom | Top);
    // With the left edge chosen, Left and Right move that edge, but Up and Down find no bit of
    // their axis and move the whole rectangle. A corner gives each axis its own edge.
    const int grip = (m_keyGrip & bits) ? (m_keyGrip & bits) : bits;
    int by[2] = {0, 0};
    by[axis] = sign * stepOf(m_channels[size_t(axis)]);
    emitIfChanged(moved(grip, m_spans, by));
}

void ColourPlane::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // The mark of the chosen part is drawn only with the focus, so gaining it needs a repaint.
    update();
}

void ColourPlane::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    update();
}

void ColourPlane::paintEvent(QPaintEvent*)
{
    // Must come before the density is drawn below, as setPixels() leaves the old one in place.
    if (m_densityStale)
        makeDensity();
    QPainter painter(this);
    const QRectF area = plotArea();
    painter.drawImage(area, background(m_channels[0], m_channels[1]));
    painter.drawImage(area, m_density);
    const QColor text = palette().color(QPalette::WindowText);
    painter.setPen(text);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(area);

    // Ticks with their values; the names outside them: across below, upwards at the left.
    painter.setFont(valueFont());
    const int ticks[] = {0, 128, 255};
    for (int value : ticks) {
        const double at = value == 255 ? 256 : value;
        const QPointF below = pointOf(at, 0);
        painter.drawLine(below, below + QPointF(0, TickLength));
        const Qt::Alignment across = value == 0 ? Qt::AlignLeft : value == 255 ? Qt::AlignRight : Qt::AlignHCenter;
        painter.drawText(QRectF(below.x() - (value == 255 ? 30 : value == 0 ? 0 : 15), below.y() + TickLength, 30, 11),
                         across | Qt::AlignTop, QString::number(value));
        const QPointF left = pointOf(0, at);
        painter.drawLine(left, left - QPointF(TickLength, 0));
        painter.drawText(upwardsValueRect(value), Qt::AlignRight | Qt::AlignVCenter, QString::number(value));
    }
    painter.setFont(font());
    painter.drawText(QRectF(area.left(), area.bottom() + 12, area.width(), Margin - 12), Qt::AlignCenter,
                     channelName(m_channels[0]));
    const QRectF name = upwardsNameRect();
    painter.save();
    painter.translate(name.left(), name.bottom());
    painter.rotate(-90);
    painter.drawText(QRectF(0, 0, name.height(), name.width()), Qt::AlignCenter, channelName(m_channels[1]));
    painter.restore();

    const QRectF box = boxOf(m_spans);
    painter.setRenderHint(QPainter::Antialiasing, false);
    // A wide black line under the thin yellow one keeps the rectangle visible on light and dark
    // parts of the plane.
    painter.setPen(QPen(Qt::black, 3));
    painter.drawRect(box);
    painter.setPen(QPen(QColor(255, 255, 0), 1));
    painter.setBrush(QColor(255, 255, 0, 30));
    painter.drawRect(box);
    // With the keyboard here, the part the arrow keys move stands out.
    if (hasFocus()) {
        painter.setPen(QPen(QColor(0, 200, 255), 2));
        painter.setBrush(Qt::NoBrush);
        if (m_keyGrip == Inside)
            painter.drawRect(box.adjusted(-2, -2, 2, 2));
        if (m_keyGrip == Left)
            painter.drawLine(box.topLeft(), box.bottomLeft());
        if (m_keyGrip == Right)
            painter.drawLine(box.topRight(), box.bottomRight());
        if (m_keyGrip == Bottom)
            painter.drawLine(box.bottomLeft(), box.bottomRight());
        if (m_keyGrip == Top)
            painter.drawLine(box.topLeft(), box.topRight());
    }
}
