#pragma once

#include <qcustomplot.h>

// Tickers that keep an axis readable at whatever size its plot gets: never more ticks than
// their labels leave room for, so that labels never run into each other.

// The axis's length on screen, in pixels.
int axisPixels(const QCPAxis* axis);

namespace PlotTicks {
// Ticks made for an axis `before` pixels long may not fit one `now` pixels long (before is
// negative while no ticks were made: an axis the plot does not draw).
inline bool lengthChanged(int before, int now)
{
    return before >= 0 && qAbs(now - before) > qMax(16, before / 10);
}
} // namespace PlotTicks

// Numbers: as many nicely rounded ticks as fit the axis's length.
class SpacedTicker : public QCPAxisTicker
{
public:
    explicit SpacedTicker(QCPAxis* axis) : m_axis(axis) {}

    // The ticks were made for a length the axis no longer has (a few pixels either way, as
    // its labels' widths move the margins, make no difference worth another replot).
    bool stale() const { return PlotTicks::lengthChanged(m_length, axisPixels(m_axis)); }

protected:
    double getTickStep(const QCPRange& range) override;

private:
    QCPAxis* m_axis;
    int m_length = -1; // the axis's length the ticks were made for
};

// One text label for each whole key 0, 1, 2, ...; where they do not all fit the axis, every
// second, fourth, eighth ... one, always starting with the first.
class SpacedTextTicker : public QCPAxisTickerText
{
public:
    explicit SpacedTextTicker(QCPAxis* axis) : m_axis(axis) {}

    // Every how many keys a label shows at the axis's present length.
    int labelStep() const;
    bool stale() const { return PlotTicks::lengthChanged(m_length, axisPixels(m_axis)); }

protected:
    QVector<double> createTickVector(double tickStep, const QCPRange& range) override;

private:
    QCPAxis* m_axis;
    int m_length = -1;
};

namespace PlotTicks {

// The room a label needs along an axis of that orientation, the gap to the next included.
int labelExtent(const QFontMetrics& metrics, const QString& label, Qt::Orientation orientation);
// A plot lays its axes out after it has made their ticks, so the ticks of a replot after a
// resize fit the size before it. This replots once more whenever an axis of the plot with
// one of these tickers has changed its length since its ticks were made.
void keepFitted(QCustomPlot* plot);

} // namespace PlotTicks
