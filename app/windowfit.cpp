#include "windowfit.h"

#include <QEvent>
#include <QLayout>
#include <QMainWindow>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>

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

// What the window system adds around the client area; nothing before the window is shown.
QSize frameExtra(const QMainWindow* window)
{
    return window->frameGeometry().size() - window->geometry().size();
}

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

void fitWindow(QMainWindow* window, QTabWidget* tabs, const QRect& available)
{
    const QSize extra = frameExtra(window);
    const QSize room = (available.size() - extra).expandedTo(window->minimumSize());
    window->resize(neededSize(window, tabs).boundedTo(room));
}

void keepInside(QMainWindow* window, const QRect& available)
{
    const QRect frame = window->frameGeometry();
    const QRect clamped = clampedTo(frame, available);
    if (clamped == frame)
        return;
    window->resize(window->size() - (frame.size() - clamped.size()));
    window->move(clamped.topLeft());
}

} // namespace WindowFit
