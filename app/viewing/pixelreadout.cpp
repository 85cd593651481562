/*
 * Follows the mouse over a graphics view and describes the pixel under it in the status bar.
 * eventFilter() keeps the position in m_at, and refresh() turns it into text through describe(),
 * hiding the label when there is nothing to say. Since the position is stored, refresh() can bring
 * the text up to date without a mouse move.
 */
#include "viewing/pixelreadout.h"

#include "tarsic4_pixels.h"

#include <QEvent>
#include <QGraphicsPixmapItem>
#include <QGraphicsView>
#include <QLabel>
#include <QMouseEvent>
#include <QStatusBar>

#include <cmath>

PixelReadout::PixelReadout(QGraphicsView* view, QGraphicsPixmapItem* frame, QStatusBar* statusBar, const Host& host,
                           QObject* parent)
    : QObject(parent), m_view(view), m_frame(frame), m_host(host), m_label(new QLabel)
{
    m_label->setObjectName(QStringLiteral("pixelReadout"));
    // Long as it is, it never widens the window.
    m_label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_label->setMinimumWidth(0);
    statusBar->addWidget(m_label, 2);
    m_label->hide();
    // Without tracking, moves would arrive only while a button is held.
    view->viewport()->setMouseTracking(true);
    view->viewport()->installEventFilter(this);
}

bool PixelReadout::eventFilter(QObject*, QEvent* event)
{
    if (event->type() == QEvent::MouseMove) {
        const QPointF scene = m_view->mapToScene(static_cast<QMouseEvent*>(event)->position().toPoint());
        const QPointF inFrame = m_frame->mapFromScene(scene);
        // Rounded down, not towards zero: -0.4, just left of the frame, becomes -1 and not column
        // 0.
        m_at = QPoint(int(std::floor(inFrame.x())), int(std::floor(inFrame.y())));
        refresh();
    } else if (event->type() == QEvent::Leave) {
        m_at.reset();
        refresh();
    }
    // The events are only observed; the view still has to handle them.
    return false;
}

QString PixelReadout::describe(QPoint at) const
{
    const std::optional<uint16_t> pixel = m_host.pixelAt(at);
    // No pixel at this position: the empty text makes refresh() hide the label.
    if (!pixel)
        return QString();
    const tarsic4::Rgb rgb = tarsic4::rgbOf(*pixel);
    const bool within = ColourBounds::contains(m_host.bounds(), *pixel);
    // The raw value is padded to four hex digits, so 2016 reads 07E0.
    return tr("x %1, y %2: red %3, green %4, blue %5 (RGB565 %6), %7")
        .arg(at.x())
        .arg(at.y())
        .arg(rgb.red)
        .arg(rgb.green)
        .arg(rgb.blue)
        .arg(QStringLiteral("%1").arg(*pixel, 4, 16, QLatin1Char('0')).toUpper())
        .arg(within ? tr("within the bounds") : tr("outside the bounds"));
}

void PixelReadout::refresh()
{
    const QString said = m_at ? describe(*m_at) : QString();
    // Must be read before the label changes. isVisibleTo() tells the label's own state even while
    // the window is hidden, when isVisible() would be false.
    const bool wasShown = m_label->isVisibleTo(m_label->parentWidget());
    m_label->setText(said);
    m_label->setVisible(!said.isEmpty());
    // The host hears only of a change between shown and hidden, not of each new text, and may
    // leave the callback unset.
    if (wasShown != !said.isEmpty() && m_host.shown)
        m_host.shown(!said.isEmpty());
}

QString PixelReadout::text() const
{
    return m_label->isVisibleTo(m_label->parentWidget()) ? m_label->text() : QString();
}
