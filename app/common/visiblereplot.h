#pragma once

#include <QObject>

class QCustomPlot;

// Replots a plot only while it is on screen: a replot asked for while the plot is hidden (on
// another tab) is made once, when the plot is shown again.
class VisibleReplot : public QObject
{
    Q_OBJECT

public:
    explicit VisibleReplot(QCustomPlot* plot);

    void replot();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QCustomPlot* m_plot;
    bool m_stale = false;
};
