/*
 * Zooms and pans a QGraphicsView through an event filter on its viewport and three actions. The
 * view is either fitted, when each resize of the viewport fits the picture again, or zoomed, when
 * the chosen scale is kept. zoomBy() enters the zoomed state and falls back to fit() once the
 * scale gets down to the fitted one. refit() also gives up a zoom when the scene's size has
 * changed since.
 */
#include "viewing/imageviewzoom.h"

#include <QAction>
#include <QCursor>
#include <QGraphicsView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {
// One wheel notch or key press.
constexpr double StepFactor = 1.25;
// A frame pixel never grows beyond this many screen pixels.
constexpr double MaximumScale = 64.0;
// QGraphicsView::fitInView leaves this margin inside the viewport.
constexpr int FitMargin = 2;
} // namespace

ImageViewZoom::ImageViewZoom(QGraphicsView* view)
    : QObject(view), m_view(view), m_viewport(view->viewport())
{
    m_viewport->installEventFilter(this);
    // Zooming keeps the anchor point itself; the view must not move the picture on its own.
    view->setTransformationAnchor(QGraphicsView::NoAnchor);
    view->setResizeAnchor(QGraphicsView::NoAnchor);

    m_zoomIn = new QAction(tr("Zoom In"), this);
    m_zoomIn->setShortcuts({QKeySequence::ZoomIn, QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    m_zoomOut = new QAction(tr("Zoom Out"), this);
    m_zoomOut->setShortcuts({QKeySequence::ZoomOut, QKeySequence(Qt::CTRL | Qt::Key_Underscore)});
    m_fit = new QAction(tr("Fit Picture"), this);
    m_fit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
    for (QAction* action : {m_zoomIn, m_zoomOut, m_fit}) {
        // The shortcuts work only within a widget the actions are added to, and its children; this
        // class adds them to none.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        action->setToolTip(QStringLiteral("%1 (%2)").arg(action->text(),
                                                         action->shortcut().toString(QKeySequence::NativeText)));
    }
    connect(m_zoomIn, &QAction::triggered, this, &ImageViewZoom::zoomIn);
    connect(m_zoomOut, &QAction::triggered, this, &ImageViewZoom::zoomOut);
    connect(m_fit, &QAction::triggered, this, &ImageViewZoom::fit);
}

double ImageViewZoom::scale() const
{
    // One matrix element is enough, because zoomBy() and fit() scale both directions alike.
    return m_view->transform().m11();
}

// Must agree with what fitInView() does, margin included: a 640 x 480 scene in an 804 x 604
// viewport has 800 x 600 to fill, so 1.25. An empty scene or area gives 1 and avoids a division by
// zero.
double ImageViewZoom::fittedScale() const
{
    const QRectF scene = m_view->sceneRect();
    const QRectF area = QRectF(m_view->viewport()->rect()).adjusted(FitMargin, FitMargin, -FitMargin, -FitMargin);
    if (scene.isEmpty() || area.isEmpty())
        return 1.0;
    return std::min(area.width() / scene.width(), area.height() / scene.height());
}

void ImageViewZoom::fit()
{
    m_fitted = true;
    m_view->fitInView(m_view->sceneRect(), Qt::KeepAspectRatio);
}

void ImageViewZoom::refit()
{
    if (m_fitted || m_view->sceneRect().size() != m_zoomedSize)
        fit();
}

void ImageViewZoom::zoomBy(double factor, const QPoint& around)
{
    if (m_view->sceneRect().isEmpty())
        return;
    const double lowest = fittedScale();
    // A tiny scene may fit at more than MaximumScale: 10 x 10 in an area of 1000 x 1000 fits at
    // 100, which then is the limit.
    const double target = std::min(scale() * factor, std::max(MaximumScale, lowest));
    // The small tolerance lets rounding errors still count as fitted, so that later resizes fit
    // the picture again.
    if (target <= lowest * 1.0001) {
        fit();
        return;
    }
    // Must be taken before the transform changes, or it would name another scene point.
    const QPointF anchor = m_view->mapToScene(around);
    m_view->setTransform(QTransform::fromScale(target, target));
    // The scene point that was under the pointer goes back under it.
    scrollBy(m_view->mapFromScene(anchor) - around);
    m_fitted = false;
    m_zoomedSize = m_view->sceneRect().size();
}

void ImageViewZoom::zoomIn()
{
    zoomBy(StepFactor, keyboardAnchor());
}

void ImageViewZoom::zoomOut()
{
    zoomBy(1.0 / StepFactor, keyboardAnchor());
}

QPoint ImageViewZoom::keyboardAnchor() const
{
    const QWidget* viewport = m_view->viewport();
    const QPoint pointer = viewport->mapFromGlobal(QCursor::pos());
    return viewport->rect().contains(pointer) ? pointer : viewport->rect().center();
}

// The scroll bars clamp to their ranges, so near the picture's edge it may move less than asked.
void ImageViewZoom::scrollBy(const QPoint& delta)
{
    m_view->horizontalScrollBar()->setValue(m_view->horizontalScrollBar()->value() + delta.x());
    m_view->verticalScrollBar()->setValue(m_view->verticalScrollBar()->value() + delta.y());
}

bool ImageViewZoom::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_viewport)
        return false;
    switch (event->type()) {
    case QEvent::Resize:
        // The viewport changes size with more than the window: a dock, a tab, the controls'
        // scroll bar beside it.
        refit();
        return false;
    case QEvent::Wheel: {
        auto* wheel = static_cast<QWheelEvent*>(event);
        // 120 is one notch; touchpads send finer steps.
        const double notches = wheel->angleDelta().y() / 120.0;
        if (notches != 0)
            zoomBy(std::pow(StepFactor, notches), wheel->position().toPoint());
        // Swallowed even without a vertical turn, or the view would scroll as well. A delta of 60
        // is half a notch and zooms by about 1.118, the root of 1.25.
        return true;
    }
    // The second of two quick presses arrives as a double click and has to start a pan too.
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::MiddleButton)
            return false;
        m_panning = true;
        m_panFrom = mouse->position().toPoint();
        // Put back afterwards: a busy cursor may be showing.
        m_hadCursor = m_view->viewport()->testAttribute(Qt::WA_SetCursor);
        m_cursorBefore = m_view->viewport()->cursor();
        m_view->viewport()->setCursor(Qt::ClosedHandCursor);
        return true;
    }
    case QEvent::MouseMove: {
        if (!m_panning)
            return false;
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint at = mouse->position().toPoint();
        // The picture follows the pointer: a move of 10 to the right lowers the horizontal value
        // by 10. The start point then moves along, so each event scrolls only by its own step.
        scrollBy(m_panFrom - at);
        m_panFrom = at;
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::MiddleButton)
            return false;
        // A viewport without a cursor of its own goes back to inheriting one, rather than being
        // given a fixed copy.
        m_panning = false;
        if (m_hadCursor)
            m_view->viewport()->setCursor(m_cursorBefore);
        else
            m_view->viewport()->unsetCursor();
        return true;
    }
    default:
        return false;
    }
}
