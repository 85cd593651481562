#include "tracking/plotticks.h"

#include <cmath>
#include <memory>

namespace {

// Space between two labels, beyond the labels themselves.
constexpr int LabelGap = 10;

} // namespace

namespace PlotTicks {

int labelExtent(const QFontMetrics& metrics, const QString& label, Qt::Orientation orientation)
{
    // Numbers on a vertical axis stand one above the other: a line and a half each keeps them apart.
    if (orientation == Qt::Vertical)
        return metrics.height() * 3 / 2;
    return metrics.horizontalAdvance(label) + LabelGap;
}

void keepFitted(QCustomPlot* plot)
{
    // One replot more at most for each: labels whose widths move the margins never set off a
    // chain of them.
    auto corrected = std::make_shared<bool>(false);
    QObject::connect(plot, &QCustomPlot::afterReplot, plot, [plot, corrected] {
        if (*corrected) {
            *corrected = false;
            return;
        }
        for (QCPAxisRect* rect : plot->axisRects()) {
            for (QCPAxis* axis : rect->axes()) {
                const QSharedPointer<QCPAxisTicker> ticker = axis->ticker();
                const auto* spaced = dynamic_cast<const SpacedTicker*>(ticker.data());
                const auto* text = dynamic_cast<const SpacedTextTicker*>(ticker.data());
                if ((spaced && spaced->stale()) || (text && text->stale())) {
                    *corrected = true;
                    plot->replot(QCustomPlot::rpQueuedReplot);
                    return;
                }
            }
        }
    });
}

} // namespace PlotTicks

int axisPixels(const QCPAxis* axis)
{
    const QCPAxisRect* rect = axis->axisRect();
    return axis->orientation() == Qt::Horizontal ? rect->width() : rect->height();
}

double SpacedTicker::getTickStep(const QCPRange& range)
{
    const QFontMetrics metrics(m_axis->tickLabelFont());
    // The widest label the range can have: its two ends and a fraction.
    const QString widest = QString::number(qMax(std::abs(range.lower), std::abs(range.upper)), 'g', 6) + QLatin1String("-.5");
    const int extent = PlotTicks::labelExtent(metrics, widest, m_axis->orientation());
    const int length = axisPixels(m_axis);
    m_length = length;
    if (length <= 0)
        return QCPAxisTicker::getTickStep(range);
    const int fitting = qMax(1, length / qMax(1, extent));
    const double exact = range.size() / fitting;
    if (exact <= 0 || !std::isfinite(exact))
        return QCPAxisTicker::getTickStep(range);
    // The next nice step at least as large: fewer ticks than fit, never more.
    const double magnitude = std::pow(10.0, std::floor(std::log10(exact)));
    for (double mantissa : {1.0, 2.0, 2.5, 5.0, 10.0}) {
        if (mantissa * magnitude >= exact * (1 - 1e-9))
            return mantissa * magnitude;
    }
    return 10 * magnitude;
}

int SpacedTextTicker::labelStep() const
{
    const QCPRange range = m_axis->range();
    const int length = axisPixels(m_axis);
    if (range.size() <= 0 || length <= 0 || mTicks.isEmpty())
        return 1;
    const QFontMetrics metrics(m_axis->tickLabelFont());
    int widest = 0;
    for (const QString& label : mTicks)
        widest = qMax(widest, PlotTicks::labelExtent(metrics, label, m_axis->orientation()));
    const double pixelsPerKey = length / range.size();
    int step = 1;
    while (step * pixelsPerKey < widest && step < mTicks.size())
        step *= 2;
    return step;
}

QVector<double> SpacedTextTicker::createTickVector(double tickStep, const QCPRange& range)
{
    Q_UNUSED(tickStep);
    m_length = axisPixels(m_axis);
    const int step = labelStep();
    QVector<double> ticks;
    for (auto it = mTicks.constBegin(); it != mTicks.constEnd(); ++it) {
        const double key = it.key();
        if (std::lround(key) % step == 0 && range.contains(key))
            ticks.append(key);
    }
    return ticks;
}
