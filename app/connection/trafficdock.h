#pragma once

#include "traffic.h"

#include <QDockWidget>
#include <QStringList>

#include <chrono>
#include <deque>
#include <memory>

class QMainWindow;
class QMenu;
class QPlainTextEdit;
class QToolButton;
class RedrawThrottle;
class TrafficFeed;

// The "Serial Traffic" dock: what goes over the serial line, live, newest at the bottom, at
// most MaximumLines lines. It watches the line from its construction on; while it is hidden
// only the last RecentLines lines are kept, for a diagnostic report. Lines reach the view in
// batches at the display's pace, so that a stream or a frame is not slowed by its own log.
// Its list and buttons are made when it is first shown: most sessions never open it.
class TrafficDock : public QDockWidget
{
    Q_OBJECT

public:
    static constexpr int MaximumLines = 5000;
    static constexpr int RecentLines = 200;

    explicit TrafficDock(QWidget* parent = nullptr);
    ~TrafficDock() override;

    // Docks it at the bottom of the window, hidden, and offers it in the View menu.
    void addTo(QMainWindow* window, QMenu* viewMenu);
    // Names the port in the title while one is connected (empty: none).
    void setPort(const QString& port);
    // What the serial line's observer calls, from any thread; the dock sets it on the
    // camera when it is made.
    TrafficObserver observer() const;

    // The last RecentLines lines, oldest first, whether or not the dock was shown.
    QStringList recentLines();
    bool isPaused() const;
    // Events taken from the line since the dock was made.
    quint64 eventCount() const;

public Q_SLOTS:
    void setPaused(bool paused);
    void clear();
    // The selected lines, or all when none are selected, to the clipboard.
    void copy();
    // Asks for a file and writes every line shown into it.
    void save();

public:
    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // The list and its buttons, made once.
    void makeContents();
    // Takes what the line produced since the last time and shows it.
    void drain();

    std::shared_ptr<TrafficFeed> feed;
    RedrawThrottle* throttle;
    std::chrono::steady_clock::time_point origin;
    std::deque<QString> recent;
    // Lines that came while the view was paused or hidden, shown when it is neither.
    std::deque<QString> held;
    // Lines that were let go of before they could be shown.
    size_t dropped = 0;
    // Both null until the dock is first shown.
    QPlainTextEdit* view = nullptr;
    QToolButton* pauseButton = nullptr;
    bool paused = false;
};
