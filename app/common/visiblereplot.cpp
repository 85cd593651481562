/*
 * A flag carries a replot skipped while hidden from replot() to the event filter, which sees the
 * plot's Show event before the plot itself does.
 */
#include "common/visiblereplot.h"

#include <QEvent>
#include <qcustomplot.h>

VisibleReplot::VisibleReplot(QCustomPlot* plot)
    : QObject(plot), m_plot(plot)
{
    plot->installEventFilter(this);
}

void VisibleReplot::replot()
{
    if (!m_plot->isVisible()) {
        m_stale = true;
        return;
    }
    m_stale = false;
    m_plot->replot();
}

bool VisibleReplot::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_plot && event->type() == QEvent::Show && m_stale) {
        m_stale = false;
        m_plot->replot();
    }
    return QObject::eventFilter(watched, event);
}
