#pragma once

#include "tarsic4_records.h"

#include <QString>
#include <QWidget>

#include <array>
#include <deque>

class QCPGraph;
class QCustomPlot;
class QHBoxLayout;
class QToolButton;

// A stream's readings over the last 30 seconds: the centroid, the pixel count and the
// confidence of tracking packets, the three means of statistics packets. Readings are taken
// as they come and drawn when replot() is called, so the caller decides how often that is.
// Pause holds the picture still (readings go on being taken); the picture and the readings it
// shows can be exported.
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

    // The picture as a PDF file when the name ends in ".pdf", else as PNG; the failure's
    // message or an empty text.
    QString savePicture(const QString& path);
    // The readings the picture shows as CSV: `time`, then a column a series shown.
    QString saveData(const QString& path) const;

    // The row of buttons above the plot, for the owner's own controls at its left.
    QHBoxLayout* buttonRow() const { return m_buttons; }
    QCustomPlot* plot() const { return m_plot; }
    QCPGraph* graph(Series series) const { return m_graphs[series]; }

private:
    struct Reading
    {
        Series series;
        double seconds;
        double value;
    };
    void add(Series series, double seconds, double value);
    void exportPicture();
    void exportData();

    QCustomPlot* m_plot;
    QHBoxLayout* m_buttons;
    QToolButton* m_pause;
    std::array<QCPGraph*, SeriesCount> m_graphs{};
    // Taken, not yet in the graphs; while paused at most the last span of them.
    std::deque<Reading> m_pending;
};
