#include "viewing/livetracking.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGraphicsPixmapItem>
#include <QGraphicsRectItem>
#include <QGraphicsSimpleTextItem>
#include <QLabel>
#include <QPainterPath>
#include <QPen>

#include <algorithm>

namespace {

// The camera tracks on a 160 x 120 image whatever the frame's size.
constexpr double TrackingWidth = 160;
constexpr double TrackingHeight = 120;

// Light on dark, so that it reads over any picture.
const QColor BoxColour(255, 64, 64);
// Room around the numbers on their plate, in screen pixels.
constexpr double LabelPadding = 3;

} // namespace

LiveTracking::LiveTracking(LiveView* live, QGraphicsPixmapItem* frameLayer, QObject* parent)
    : QObject(parent), m_live(live)
{
    m_section = new QWidget;
    m_section->setObjectName(QStringLiteral("liveTrackingSection"));
    m_mode = new QComboBox(m_section);
    m_mode->setObjectName(QStringLiteral("liveTrackingComboBox"));
    m_mode->addItem(tr("Off"));
    m_mode->addItem(tr("Track Color: the bounds above"));
    m_mode->addItem(tr("Track Window: the window's colour"));
    m_mode->setToolTip(tr("What the camera tracks in every live picture; its box and centroid are drawn over "
                          "the picture"));
    m_numbers = new QLabel(m_section);
    m_numbers->setObjectName(QStringLiteral("liveTrackingNumbers"));
    m_numbers->setWordWrap(true);
    m_numbers->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* layout = new QFormLayout(m_section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto* label = new QLabel(tr("&In the live view"), m_section);
    label->setBuddy(m_mode);
    layout->addRow(label, m_mode);
    layout->addRow(m_numbers);

    connect(m_mode, &QComboBox::currentIndexChanged, this,
            [this](int index) { m_live->setTracking(LiveView::Tracking(qBound(0, index, 2))); });
    connect(live, &LiveView::trackingChanged, this, &LiveTracking::showMode);

    m_box = new QGraphicsRectItem(frameLayer);
    m_box->setFlag(QGraphicsItem::ItemIgnoresParentOpacity);
    m_box->setZValue(2);
    // Over the box's pen, a cross at the centroid.
    m_centroid = new QGraphicsPathItem(frameLayer);
    m_centroid->setFlag(QGraphicsItem::ItemIgnoresParentOpacity);
    m_centroid->setZValue(2);
    // The numbers on a dark plate of their own, so they read on grey, light and busy
    // pictures alike; at the same size at any zoom.
    m_plate = new QGraphicsRectItem(frameLayer);
    m_plate->setFlags(QGraphicsItem::ItemIgnoresParentOpacity | QGraphicsItem::ItemIgnoresTransformations);
    m_plate->setZValue(2);
    m_plate->setPen(Qt::NoPen);
    m_plate->setBrush(QColor(0, 0, 0, 190));
    m_label = new QGraphicsSimpleTextItem(m_plate);
    m_label->setBrush(Qt::white);
    m_label->setPos(LabelPadding, 1);
    clear();
    showMode(live->tracking());
}

void LiveTracking::showMode(LiveView::Tracking mode)
{
    m_mode->setCurrentIndex(int(mode));
    if (mode == LiveView::Tracking::Off) {
        m_numbers->setText(tr("Choose Track Color to see, in every live picture, where the camera finds the "
                              "colour."));
    } else if (!shown()) {
        m_numbers->setText(tr("The camera's result comes with the next live picture (F8 starts the live view)."));
    }
}

void LiveTracking::show(const Tarsic4_tracking_data_t& result, QSize frame)
{
    const double sx = frame.width() / TrackingWidth;
    const double sy = frame.height() / TrackingHeight;
    if (result.pixels == 0) {
        clear();
        m_numbers->setText(tr("The camera finds no pixel of the colour (confidence %1).").arg(result.confidence));
        return;
    }
    // The camera's box holds its corner pixels: out to the far edge of the last one.
    const QRectF box(QPointF(result.x1 * sx, result.y1 * sy), QPointF((result.x2 + 1) * sx, (result.y2 + 1) * sy));
    m_box->setRect(box.normalized());
    const QPointF centre((result.mx + 0.5) * sx, (result.my + 0.5) * sy);
    const double arm = std::max(3.0, 0.04 * std::max(frame.width(), frame.height()));
    QPainterPath cross;
    cross.moveTo(centre - QPointF(arm, 0));
    cross.lineTo(centre + QPointF(arm, 0));
    cross.moveTo(centre - QPointF(0, arm));
    cross.lineTo(centre + QPointF(0, arm));
    m_centroid->setPath(cross);
    m_label->setText(tr("%1, %2  %3 px  conf. %4").arg(result.mx).arg(result.my).arg(result.pixels).arg(result.confidence));
    m_plate->setRect(QRectF(QPointF(0, 0), m_label->boundingRect().size() + QSizeF(2 * LabelPadding, 2)));
    m_plate->setPos(m_box->rect().bottomLeft());
    m_numbers->setText(tr("Centroid %1, %2; box %3, %4 to %5, %6; %7 pixels; confidence %8 (in the camera's "
                          "160 x 120 image)")
                           .arg(result.mx)
                           .arg(result.my)
                           .arg(result.x1)
                           .arg(result.y1)
                           .arg(result.x2)
                           .arg(result.y2)
                           .arg(result.pixels)
                           .arg(result.confidence));
    for (QGraphicsItem* item : std::initializer_list<QGraphicsItem*>{m_box, m_centroid, m_plate})
        item->setVisible(true);
    m_shown = true;
    setCurrent(true);
}

void LiveTracking::setCurrent(bool current)
{
    // Cosmetic pens: the same width at any zoom. Under each line a dark one, so it shows on
    // light and dark pictures alike.
    QPen pen(BoxColour, 2, current ? Qt::SolidLine : Qt::DashLine);
    pen.setCosmetic(true);
    m_box->setPen(pen);
    QPen crossPen(Qt::white, 2);
    crossPen.setCosmetic(true);
    m_centroid->setPen(crossPen);
    // The plate stays dark while the next frame fills in, so the numbers still read; only
    // they dim.
    m_label->setBrush(current ? QColor(Qt::white) : QColor(185, 185, 185));
}

void LiveTracking::frameStarted()
{
    if (shown())
        setCurrent(false);
}

void LiveTracking::clear()
{
    for (QGraphicsItem* item : std::initializer_list<QGraphicsItem*>{m_box, m_centroid, m_plate})
        item->setVisible(false);
    m_box->setRect(QRectF());
    m_shown = false;
}

bool LiveTracking::shown() const
{
    return m_shown;
}

QRectF LiveTracking::boxInFrame() const
{
    return shown() ? m_box->rect() : QRectF();
}

QPointF LiveTracking::centroidInFrame() const
{
    return m_centroid->path().boundingRect().center();
}

QString LiveTracking::numbers() const
{
    return m_numbers->text();
}
