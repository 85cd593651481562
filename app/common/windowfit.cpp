#include "common/windowfit.h"

#include <QEvent>
#include <QLayout>
#include <QMainWindow>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QWindow>

namespace WindowFit {

namespace {

// Before the window is first shown, a layout keeps the hints its widgets had when it last
// asked them, and widgets added or changed since (in code, after the form was built) are
// not polished yet: drop those, so the hints are the ones the window will show with.
void refreshHints(QWidget* window)
{
    window->ensurePolished();
    for (QWidget* widget : window->findChildren<QWidget*>())
        widget->updateGeometry();
    for (QLayout* layout : window->findChildren<QLayout*>())
        layout->invalidate();
}

} // namespace

QSize neededSize(QMainWindow* window, QTabWidget* tabs)
{
    refreshHints(window);
    // A scroll area's hint is capped at a few dozen lines, whatever it holds: a page in one
    // needs its content's hint, plus the page's margins and the area's frame.
    QSize pages;
    QSize hinted;
    for (int i = 0; i < tabs->count(); ++i) {
        QWidget* page = tabs->widget(i);
        QSize need = page->sizeHint();
        hinted = hinted.expandedTo(need);
        for (QScrollArea* area : page->findChildren<QScrollArea*>(Qt::FindDirectChildrenOnly)) {
            if (!area->widget() || !area->widgetResizable())
                continue;
            const int frame = 2 * area->frameWidth();
            QSize content = area->widget()->sizeHint() + QSize(frame, frame);
            if (page->layout()) {
                const QMargins margins = page->layout()->contentsMargins();
                content += QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
            }
            need = need.expandedTo(content);
        }
        pages = pages.expandedTo(need);
    }
    // The tab widget and the window around it add what they add to the pages' own hints.
    const QSize grow = (pages - hinted).expandedTo(QSize(0, 0));
    return window->sizeHint() + grow;
}

QRect clampedTo(const QRect& frame, const QRect& available)
{
    QRect clamped(frame.topLeft(), frame.size().boundedTo(available.size()));
    if (clamped.right() > available.right())
        clamped.moveRight(available.right());
    if (clamped.bottom() > available.bottom())
        clamped.moveBottom(available.bottom());
    if (clamped.left() < available.left())
        clamped.moveLeft(available.left());
    if (clamped.top() < available.top())
        clamped.moveTop(available.top());
    return clamped;
}

namespace {

// Sets the area's width whenever its scroll bar comes or goes, or its content's needs change.
class ColumnWidth : public QObject
{
public:
    explicit ColumnWidth(QScrollArea* area)
        : QObject(area), m_area(area)
    {
        area->verticalScrollBar()->installEventFilter(this);
        if (area->widget())
            area->widget()->installEventFilter(this);
        update();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::LayoutRequest:
            update();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void update()
    {
        const QWidget* content = m_area->widget();
        if (!content)
            return;
        const QScrollBar* bar = m_area->verticalScrollBar();
        const int barWidth = bar->isVisibleTo(m_area) ? bar->sizeHint().width() : 0;
        m_area->setMinimumWidth(content->sizeHint().width() + barWidth + 2 * m_area->frameWidth());
    }

    QScrollArea* m_area;
};

} // namespace

void keepColumnWidth(QScrollArea* area)
{
    new ColumnWidth(area);
}

namespace {

// The frame the window system has put around the window; none before it is shown in one.
QMargins knownFrame(const QWidget* window)
{
    const QWindow* handle = window->windowHandle();
    return handle ? handle->frameMargins() : QMargins();
}

// Watches a window until the window system has put its frame around it (its first move or
// resize once shown), then fits it again with that frame: at the size it needs, when it was
// fitted, and inside the available area in any case. Once: after that the user places it.
class FrameFit : public QObject
{
    Q_OBJECT

public:
    static FrameFit* of(QMainWindow* window)
    {
        auto* fit = window->findChild<FrameFit*>(QString(), Qt::FindDirectChildrenOnly);
        return fit ? fit : new FrameFit(window);
    }
    // The size the window needs, or none for a window put back where it was, and the area
    // its frame must fit in; the window's size now is the one this made.
    void set(const QSize& needed, const QRect& available)
    {
        m_needed = needed;
        m_available = available;
        m_size = m_window->size();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_window && (event->type() == QEvent::Move || event->type() == QEvent::Resize) &&
            m_window->isVisible() && !m_pending && !knownFrame(m_window).isNull()) {
            // Not from within the window's own event.
            m_pending = true;
            QMetaObject::invokeMethod(this, &FrameFit::refit, Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    explicit FrameFit(QMainWindow* window)
        : QObject(window), m_window(window)
    {
        window->installEventFilter(this);
    }

    void refit()
    {
        m_window->removeEventFilter(this);
        deleteLater();
        // Resized meanwhile by someone else, who knows better.
        if (m_window->size() != m_size)
            return;
        const QMargins frame = frameMargins(m_window);
        if (m_needed.isValid())
            m_window->resize(fittedSize(m_needed, m_window->minimumSize(), m_available.size(), frame));
        keepInside(m_window, m_available, frame);
    }

    QMainWindow* m_window;
    QSize m_needed;
    QRect m_available;
    QSize m_size;
    bool m_pending = false;
};

} // namespace

QMargins frameMargins(const QWidget* window)
{
    const QMargins known = knownFrame(window);
    if (!known.isNull())
        return known;
    // Title bars are about two lines of text high, borders a few pixels, in every common
    // window manager; the real frame replaces this as soon as it is known.
    const int line = window->fontMetrics().height();
    return QMargins(line / 2, 2 * line, line / 2, line / 2);
}

QSize fittedSize(const QSize& needed, const QSize& minimum, const QSize& available, const QMargins& frame)
{
    const QSize room(available.width() - frame.left() - frame.right(), available.height() - frame.top() - frame.bottom());
    return needed.boundedTo(room).expandedTo(minimum);
}

void fitWindow(QMainWindow* window, QTabWidget* tabs, const QRect& available)
{
    const QSize needed = neededSize(window, tabs);
    window->resize(fittedSize(needed, window->minimumSize(), available.size(), frameMargins(window)));
    FrameFit::of(window)->set(needed, available);
}

void keepInside(QMainWindow* window, const QRect& available)
{
    // Not with a guessed frame: that would take its size off a window put back at the
    // size of the screen, at every start. The real frame follows once known.
    keepInside(window, available, knownFrame(window));
    FrameFit::of(window)->set(QSize(), available);
}

void keepInside(QWidget* window, const QRect& available, const QMargins& frame)
{
    const QRect framed = window->geometry().marginsAdded(frame);
    const QRect clamped = clampedTo(framed, available);
    if (clamped == framed)
        return;
    window->resize(window->size() - (framed.size() - clamped.size()));
    window->move(clamped.topLeft());
}

} // namespace WindowFit

#include "windowfit.moc"
