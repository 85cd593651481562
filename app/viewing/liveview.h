#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QSize>
#include <QString>

#include <deque>
#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QStatusBar;

// The live view: frames one after the other at a resolution of its own, each filling in over
// the last as it arrives, with the tracking bitmap fetched between them and, when tracking is
// on, one tracking result of the camera (colour or window tracking). While it runs it holds
// the interface: new tracking bounds are sent between two frames, and the bitmap after that
// frame shows them; another camera action ends it first (endThen). F8 or the Live button
// starts and ends it; Esc ends it too.
class LiveView : public QObject
{
    Q_OBJECT

public:
    enum class Tracking { Off, Colour, Window };

    // Its controls in the form: the Live action (F8), the resolution and the overlay switch
    // of the Viewing tab; its rate goes into the status bar.
    struct Controls
    {
        QAction* action = nullptr;
        QComboBox* resolution = nullptr;
        QCheckBox* overlay = nullptr;
        QStatusBar* statusBar = nullptr;
        // Live is available while this action is.
        QAction* sendFrame = nullptr;
    };
    // What it asks of the window. A whole live session runs inside start(), in the loops of
    // receiveFrame and receiveBitmap, with the interface held from lock to unlock.
    struct Host
    {
        std::function<bool(const QString& title)> lock; // false: busy, already reported
        std::function<void()> unlock;
        // One frame at that scale code, over the last; one bitmap. False: the session ends
        // (a failure has been reported, or the call was stopped).
        std::function<bool(const QString& title, int scale)> receiveFrame;
        std::function<bool(const QString& title)> receiveBitmap;
        // One tracking result of that kind, over the frame just shown. False: the session ends.
        std::function<bool(const QString& title, Tracking mode)> receiveTracking;
        // The camera still streams after the last tracking result: stop it.
        std::function<void(const QString& title)> idleCamera;
        // A session is over, the interface about to be free.
        std::function<void()> ended;
        // The window is closing or the line is lost: no further call.
        std::function<bool()> mustEnd;
        // Cuts the call in flight short.
        std::function<void()> stopCall;
        // Progress of single calls hidden while the session shows its own rate.
        std::function<void(bool quiet)> setProgressQuiet;
        // Tells whether the bitmap is worth fetching: false while the camera's bounds take in
        // every colour, so that it would mark every pixel.
        std::function<bool()> bitmapTellsAnything;
    };

    LiveView(const Controls& controls, const Host& host, QObject* parent = nullptr);

    QAction* action() const { return m_action; }
    bool isRunning() const { return m_running; }
    // Ends the live view after the call in flight, which is cut short.
    void stop();
    // Ends the live view as stop() does and then runs `next`, once the interface is free.
    void endThen(const std::function<void()>& next);

    // Which tracking result each cycle takes; from the next cycle on.
    void setTracking(Tracking mode);
    Tracking tracking() const { return m_tracking; }
    // Tracking results come now.
    bool isTracking() const { return m_running && m_tracking != Tracking::Off; }

    // While the live view runs: keeps the setting to run between two frames and returns
    // true (a later one under the same key replaces one still waiting). Otherwise, and when
    // the live view is running it right now, returns false: the caller goes on at once.
    bool deferSetting(const QString& key, const std::function<void()>& setting);
    // True once for a setting the live view runs between frames: the interface is already
    // held for it.
    bool takeLentInterface();

    // The frame size of the live view's resolution control.
    QSize resolution() const;
    // Frames a second over the last few frames; 0 before the second frame.
    double framesPerSecond() const;
    int framesShown() const { return m_frames; }
    // Cycles (frame, tracking result, bitmap) done, and the time of the last few of them.
    int cyclesDone() const { return m_cycles; }
    double cycleMilliseconds() const;

Q_SIGNALS:
    void trackingChanged(LiveView::Tracking mode);
    // A session began or ended.
    void runningChanged(bool running);

private:
    void start();
    void run();
    void runDeferredSettings();
    void frameShown();
    void cycleDone();
    void showRate();

    Host m_host;
    QAction* m_action;
    QComboBox* m_resolution;
    QCheckBox* m_overlay;
    QLabel* m_rate;
    bool m_running = false;
    bool m_stopAsked = false;
    bool m_lending = false;
    // The last round of deferred settings sent something (a command, which stops a stream).
    bool m_deferredRan = false;
    // New bounds went to the camera: the bitmap shows them even without the overlay.
    bool m_boundsChanged = false;
    struct Deferred
    {
        QString key;
        std::function<void()> setting;
    };
    QList<Deferred> m_deferred;
    Tracking m_tracking = Tracking::Off;
    std::function<void()> m_next;
    int m_frames = 0;
    int m_cycles = 0;
    QElapsedTimer m_clock;
    std::deque<qint64> m_frameTimes;
    std::deque<qint64> m_cycleTimes;
};
