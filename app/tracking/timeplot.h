#pragma once

#include "tarsic4_records.h"

#include <QSize>
#include <QString>
#include <QWidget>

#include <array>
#include <deque>

class QCPAxisRect;
class QCPGraph;
class QCustomPlot;
class VisibleReplot;
class QHBoxLayout;
class QToolButton;

// A stream's readings over the last 30 seconds: the centroid, the pixel count and the
// confidence of tracking packets, the three means of statistics packets. The values of 0 to
// 255 share the upper panel; the pixel count, of another scale, has a panel of its own below
// it, on the same time axis; the legend stands above both, clear of the data. Readings are
// taken as they come and drawn when replot() is called, so the caller decides how often that
// is. Pause holds the picture still (readings go on being taken); the picture, at a size the
// user picks, and the readings it shows can be exported.
class TimePlot : public QWidget
{
    Q_OBJECT

public:
    enum Series { CentroidX, CentroidY, Confidence, RedMean, GreenMean, BlueMean, Pixels, SeriesCount };
    static constexpr double SpanSeconds = 30;

    explicit TimePlot(QWidget* parent = nullptr);

    // A new stream: the readings so far are forgotten; the series of its packets are shown.
    void start(bool tracking, bool statistics);
    void addTracking(double seconds, const Tarsic4_tracking_data_t& packet);
    void addStatistics(double seconds, const Tarsic4_statistics_data_t& packet);
    // Brings the picture up to date with the readings (unless paused) and draws it.
    void replot();

    bool isPaused() const;
    void setPaused(bool paused);
    // Readings taken and not drawn yet.
    bool hasPending() const { return !m_pending.empty(); }

    // The picture as a PDF file when the name ends in ".pdf", else as PNG, `size` pixels (or
    // points) large; the failure's message or an empty text.
    QString savePicture(const QString& path, const QSize& size);
    // A size typed or picked as "1600 x 900"; an invalid size when it is none.
    static QSize pictureSize(const QString& text);
    // The readings the picture shows as CSV: `time`, then a column a series shown.
    QString saveData(const QString& path) const;

    // The row of buttons above the plot, for the owner's own controls at its left.
    QHBoxLayout* buttonRow() const { return m_buttons; }
    QCustomPlot* plot() const { return m_plot; }
    QCPGraph* graph(Series series) const { return m_graphs[series]; }
    // The upper panel, for the values of 0 to 255, and the lower one, for the pixel count
    // (in the plot while a tracking stream is shown).
    QCPAxisRect* valuePanel() const;
    QCPAxisRect* pixelsPanel() const { return m_pixelsPanel; }

private:
    // The picture's bytes, drawn at `size`; empty when it could not be drawn.
    QByteArray drawPicture(const QSize& size, bool pdf);
    struct Reading
    {
        Series series;
        double seconds;
        double value;
    };
    void add(Series series, double seconds, double value);
    // The pixels panel in the plot's layout, or out of it.
    void showPixelsPanel(bool shown);
    void exportPicture();
    void exportData();

    QCustomPlot* m_plot;
    VisibleReplot* m_replot;
    QHBoxLayout* m_buttons;
    QToolButton* m_pause;
    QCPAxisRect* m_pixelsPanel;
    std::array<QCPGraph*, SeriesCount> m_graphs{};
    // Taken, not yet in the graphs; while paused at most the last span of them.
    std::deque<Reading> m_pending;
};
