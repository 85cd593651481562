/*
 * Turns mouse moves over a plot into tool tips for its bars. Each move asks tipAt() for a text,
 * and an empty one hides the tip. A bar's key must equal its label's index.
 */
#include "tracking/plotbartips.h"

#include <QMouseEvent>
#include <QToolTip>
#include <qcustomplot.h>

#include <cmath>

PlotBarTips::PlotBarTips(QCustomPlot* plot, QCPBars* bars)
    : QObject(plot)
    , m_plot(plot)
    , m_bars(bars)
{
    plot->setMouseTracking(true);
    connect(plot, &QCustomPlot::mouseMove, this, &PlotBarTips::mouseMoved);
}

void PlotBarTips::setLabels(const QVector<QString>& labels, const QString& unit)
{
    m_labels = labels;
    m_unit = unit;
}

QString PlotBarTips::tipAt(const QPointF& position) const
{
    if (m_bars->dataCount() == 0 || !m_plot->axisRect()->rect().contains(position.toPoint()))
        return {};
    const double key = m_bars->keyAxis()->pixelToCoord(position.x());
    const int index = int(std::lround(key));
    // With bars 0.8 wide, key 2.3 rounds to 2 and hits, while 2.45 lies in the gap.
    if (index < 0 || index >= m_labels.size() || std::abs(key - index) > m_bars->width() / 2)
        return {};
    // The search gives the first bar at or after index, so a missing key can yield a later bar.
    const auto bar = m_bars->data()->findBegin(index, false);
    if (bar == m_bars->data()->constEnd() || bar->key != index)
        return {};
    return tr("%1: %2 %3").arg(m_labels.at(index)).arg(bar->value, 0, 'f', 1).arg(m_unit).trimmed();
}

void PlotBarTips::mouseMoved(QMouseEvent* event)
{
    const QString tip = tipAt(event->position());
    if (tip.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(event->globalPosition().toPoint(), tip, m_plot);
}
