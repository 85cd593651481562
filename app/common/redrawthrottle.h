#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <vector>

// Redraws at most once an interval, the latest state winning: a request made sooner than
// the interval after the last redraw is held back and answered once, when the interval has
// passed, however many requests came meanwhile.
class RedrawThrottle : public QObject
{
    Q_OBJECT

public:
    // About as often as a display shows something new: the pace of views that follow a stream.
    static constexpr int DisplayIntervalMs = 33;

    RedrawThrottle(int intervalMs, std::function<void()> redraw, QObject* parent = nullptr);
    ~RedrawThrottle() override;

    // Redraws at once if the last redraw was longer than the interval ago, else once when
    // the interval has passed.
    void request();
    // Redraws now if a request is held back.
    void flush();
    // Redraws now, held back or not.
    void redrawNow() { run(); }
    // Forgets a request that is held back.
    void cancel();
    bool pending() const { return timer.isActive(); }

    // While joined, a request is held back until `leader` next redraws and is answered right
    // after it (once this throttle's own interval has passed), so that both redraws reach the
    // screen in one paint: each paint of a window costs far more than what it draws. Should
    // the leader stop redrawing, the request is answered on its own a little later. nullptr
    // goes back to this throttle's own pace.
    void join(RedrawThrottle* leader);
    // Redraws from now on at most once this interval.
    void setInterval(int intervalMs) { interval = intervalMs; }

private:
    void run();
    void runFollowers();

    int interval;
    std::function<void()> redraw;
    QTimer timer;
    QElapsedTimer sinceLast;
    QPointer<RedrawThrottle> leader;
    std::vector<QPointer<RedrawThrottle>> followers;
};
