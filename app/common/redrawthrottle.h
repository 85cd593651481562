#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>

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

    // Redraws at once if the last redraw was longer than the interval ago, else once when
    // the interval has passed.
    void request();
    // Redraws now if a request is held back.
    void flush();
    // Forgets a request that is held back.
    void cancel();
    bool pending() const { return timer.isActive(); }

private:
    void run();

    const int interval;
    std::function<void()> redraw;
    QTimer timer;
    QElapsedTimer sinceLast;
};
