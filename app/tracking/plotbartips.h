#pragma once

#include <QObject>
#include <QString>
#include <QVector>

class QCPBars;
class QCustomPlot;
class QMouseEvent;

// Tool tips for the bars of a plot: hovering a bar shows its label and value, so every bar
// can be read even where the axis labels only every few of them.
class PlotBarTips : public QObject
{
    Q_OBJECT

public:
    PlotBarTips(QCustomPlot* plot, QCPBars* bars);

    // One label a bar, by key 0, 1, 2, ...; the value goes after the label, then the unit.
    void setLabels(const QVector<QString>& labels, const QString& unit);
    // The tip for the point under the mouse (widget coordinates); empty off the bars.
    QString tipAt(const QPointF& position) const;

private:
    void mouseMoved(QMouseEvent* event);

    QCustomPlot* m_plot;
    QCPBars* m_bars;
    QVector<QString> m_labels;
    QString m_unit;
};
