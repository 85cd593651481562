#pragma once

#include "tracking/recorder.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

class QAction;
class QLabel;
class QStatusBar;
class RedrawThrottle;
class TimePlot;

// What a stream shows and keeps around the window's packet handler: every packet is counted,
// recorded (Record, Ctrl+R, to a CSV file) and put on the plot over time as it comes, while
// the views are redrawn at the display's pace; the packet rate and the recorded rows show in
// the status bar.
class StreamDisplay : public QObject
{
    Q_OBJECT

public:
    // Its controls in the form, and the status bar its labels go into.
    struct Controls
    {
        QAction* record = nullptr;
        TimePlot* timePlot = nullptr;
        QStatusBar* statusBar = nullptr;
    };
    struct Host
    {
        // Draws the window's own views of the packets that wait (labels, pictures, plots).
        std::function<void()> redrawViews;
        // A stream runs now: a recording started meanwhile takes its packets from now on.
        std::function<bool()> streaming;
        // Shows an error box, unless the window is closing.
        std::function<void(const QString& title, const QString& text)> reportError;
    };

    StreamDisplay(const Controls& controls, const Host& host, QObject* parent = nullptr);

    // A stream starts sending packets of this layout; the plot over time follows it when
    // `plotted` (histograms are not).
    void streamStarted(const Recorder::Layout& layout, bool plotted);
    // The last packets are shown and on disk before the stream is over (also when the
    // camera was lost).
    void streamEnded();
    // Each packet as it is handled.
    void addTracking(const Tarsic4_tracking_data_t& packet);
    void addStatistics(const Tarsic4_statistics_data_t& packet);
    void addHistogram(const uint8_t* bins, int count);
    void addBitmap(const Tarsic4_image_data_t& packet);
    // Something waits to be drawn: the views are redrawn at the display's pace, after the
    // handler has started the next fetch, so that a redraw never holds up the line.
    void requestRedraw();
    // Forgets a redraw that is held back (the interface is reset).
    void cancelRedraw();
    // Every row recorded reaches the file, without a box (the window is going).
    void finishRecording();

    Recorder* recorder() const { return m_recorder; }
    TimePlot* timePlot() const { return m_timePlot; }
    QLabel* packetRateLabel() const { return m_rateLabel; }
    QLabel* recordingLabel() const { return m_recordingLabel; }
    // Packets of the stream so far.
    qint64 packetsCounted() const { return m_packets; }

private:
    void redraw();
    void showPacketRate();
    void record(bool on);
    // The Record action says what pressing it does now.
    void showRecording(bool on);
    // What went to which file, once the user stopped recording.
    QString recordingSummary() const;
    void showRecordedRows(qint64 rows);
    void recordingFailed(const QString& message);
    double secondsIntoStream() const { return m_streamClock.elapsed() / 1000.0; }

    Host m_host;
    QAction* m_record;
    TimePlot* m_timePlot;
    Recorder* m_recorder;
    RedrawThrottle* m_redraw;
    QLabel* m_rateLabel;
    QLabel* m_recordingLabel;
    QStatusBar* m_statusBar;
    Recorder::Layout m_layout;
    QTimer m_rateTimer;
    QElapsedTimer m_streamClock, m_lastRate;
    qint64 m_packets = 0, m_packetsAtLastRate = 0;
};
