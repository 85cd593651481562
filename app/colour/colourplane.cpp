#include "colour/colourplane.h"

#include "colour/colourbounds.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
// How near an edge (in widget pixels) a press takes hold of it.
constexpr double GripDistance = 6.0;
constexpr double Margin = 22.0;

// Bits of a channel in RGB565 and the step in camera values.
int levels(ColourPlane::Channel c)
{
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
    return c == ColourPlane::Green ? 4 : 8;
}

// The step start or step end nearest to a dragged value, so the bounds cover whole steps.
int nearestStart(ColourPlane::Channel c, int value)
{
    const int step = stepOf(c);
    return std::clamp(int(std::lround(double(value) / step)) * step, 0, 256 - step);
}

int nearestEnd(ColourPlane::Channel c, int value)
{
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
    setMouseTracking(true);
    setAccessibleName(tr("%1 against %2").arg(channelName(upwards), channelName(across)));
    m_background = background();
    m_density = QImage(levels(across), levels(upwards), QImage::Format_ARGB32_Premultiplied);
    m_density.fill(Qt::transparent);
}

// The two channels' colours, dimmed, so the plane reads as a colour map.
QImage ColourPlane::background() const
{
    QImage image(256, 256, QImage::Format_RGB32);
    for (int v = 0; v < 256; ++v) {
        for (int u = 0; u < 256; ++u) {
            int rgb[3] = {0, 0, 0};
            rgb[m_channels[0]] = u;
            rgb[m_channels[1]] = v;
            image.setPixel(u, 255 - v, qRgb(rgb[0] * 2 / 5, rgb[1] * 2 / 5, rgb[2] * 2 / 5));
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
    const int w = levels(m_channels[0]), h = levels(m_channels[1]);
    std::vector<int> counts(size_t(w * h), 0);
    int most = 0;
    const QRect chosen = area & rgb565.rect();
    for (int y = chosen.top(); y <= chosen.bottom(); ++y) {
        const auto* line = reinterpret_cast<const uint16_t*>(rgb565.constScanLine(y));
        for (int x = chosen.left(); x <= chosen.right(); ++x) {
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
            const int alpha = n == 0 ? 0 : std::clamp(int(60 + 195 * std::log1p(double(n)) * scale), 0, 255);
            line[x] = qPremultiply(qRgba(255, 255, 255, alpha));
        }
    }
    update();
}

void ColourPlane::setSpans(const Span& across, const Span& upwards)
{
    if (m_spans[0] == across && m_spans[1] == upwards)
        return;
    m_spans = {across, upwards};
    update();
}

QRectF ColourPlane::plotArea() const
{
    const double side = std::max(10.0, std::min(width() - Margin - 6, height() - Margin - 6));
    return QRectF(Margin, 6, side, side);
}

QPointF ColourPlane::pointOf(double acrossValue, double upwardsValue) const
{
    const QRectF area = plotArea();
    return {area.left() + acrossValue * area.width() / 256.0, area.bottom() - upwardsValue * area.height() / 256.0};
}

QPointF ColourPlane::valuesAt(const QPointF& point) const
{
    const QRectF area = plotArea();
    return {(point.x() - area.left()) * 256.0 / area.width(), (area.bottom() - point.y()) * 256.0 / area.height()};
}

int ColourPlane::gripAt(const QPointF& point) const
{
    // The rectangle covers min ... max inclusive: its far edges sit after the last value.
    const QPointF low = pointOf(m_spans[0].min, m_spans[1].min);
    const QPointF high = pointOf(m_spans[0].max + 1, m_spans[1].max + 1);
    const QRectF box = QRectF(low, high).normalized();
    if (!box.adjusted(-GripDistance, -GripDistance, GripDistance, GripDistance).contains(point))
        return None;
    int grip = None;
    if (std::abs(point.x() - box.left()) <= GripDistance)
        grip |= Left;
    else if (std::abs(point.x() - box.right()) <= GripDistance)
        grip |= Right;
    if (std::abs(point.y() - box.bottom()) <= GripDistance)
        grip |= Bottom;
    else if (std::abs(point.y() - box.top()) <= GripDistance)
        grip |= Top;
    if (grip == None && box.contains(point))
        grip = Inside;
    return grip;
}

void ColourPlane::updateCursor(const QPointF& point)
{
    const int grip = m_grip != None ? m_grip : gripAt(point);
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
    m_grip = gripAt(event->position());
    m_pressValues = valuesAt(event->position());
    m_pressSpans = m_spans;
    updateCursor(event->position());
}

void ColourPlane::mouseMoveEvent(QMouseEvent* event)
{
    if (m_grip == None) {
        updateCursor(event->position());
        return;
    }
    const QPointF now = valuesAt(event->position());
    const int moved[2] = {int(std::lround(now.x() - m_pressValues.x())), int(std::lround(now.y() - m_pressValues.y()))};
    std::array<Span, 2> spans = m_pressSpans;
    for (int axis = 0; axis < 2; ++axis) {
        const int lowBit = axis == 0 ? Left : Bottom, highBit = axis == 0 ? Right : Top;
        Span& s = spans[size_t(axis)];
        const Span start = m_pressSpans[size_t(axis)];
        const Channel c = m_channels[size_t(axis)];
        if ((m_grip & lowBit) && (m_grip & highBit)) {
            // The whole rectangle, by whole steps: it keeps its width and stays inside 0 ... 255.
            const int width = std::max(0, start.max - start.min);
            const int min = std::min(nearestStart(c, start.min + moved[axis]), 255 - width);
            s = {min, std::max(min + width, nearestEnd(c, min + width))};
        } else if (m_grip & lowBit) {
            s.min = std::min(nearestStart(c, start.min + moved[axis]), std::max(0, start.max) / stepOf(c) * stepOf(c));
        } else if (m_grip & highBit) {
            s.max = std::max(nearestEnd(c, start.max + moved[axis]), std::min(255, start.min) / stepOf(c) * stepOf(c) + stepOf(c) - 1);
        }
    }
    if (spans != m_spans) {
        m_spans = spans;
        update();
        Q_EMIT spansDragged(m_spans[0], m_spans[1]);
    }
}

void ColourPlane::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    m_grip = None;
    updateCursor(event->position());
}

void ColourPlane::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRectF area = plotArea();
    painter.drawImage(area, m_background);
    painter.drawImage(area, m_density);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(area);
    // Axis names: across below, upwards at the left.
    painter.drawText(QRectF(area.left(), area.bottom(), area.width(), Margin), Qt::AlignCenter,
                     channelName(m_channels[0]));
    painter.save();
    painter.translate(0, area.bottom());
    painter.rotate(-90);
    painter.drawText(QRectF(0, 0, area.height(), Margin), Qt::AlignCenter, channelName(m_channels[1]));
    painter.restore();

    const QRectF box = QRectF(pointOf(m_spans[0].min, m_spans[1].min), pointOf(m_spans[0].max + 1, m_spans[1].max + 1))
                           .normalized();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(Qt::black, 3));
    painter.drawRect(box);
    painter.setPen(QPen(QColor(255, 255, 0), 1));
    painter.setBrush(QColor(255, 255, 0, 30));
    painter.drawRect(box);
}
