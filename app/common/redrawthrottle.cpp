#include "common/redrawthrottle.h"

RedrawThrottle::RedrawThrottle(int intervalMs, std::function<void()> redraw, QObject* parent)
    : QObject(parent), interval(intervalMs), redraw(std::move(redraw))
{
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    connect(&timer, &QTimer::timeout, this, &RedrawThrottle::run);
}

void RedrawThrottle::request()
{
    if (timer.isActive())
        return;
    if (!sinceLast.isValid() || sinceLast.elapsed() >= interval) {
        run();
        return;
    }
    timer.start(int(interval - sinceLast.elapsed()));
}

void RedrawThrottle::flush()
{
    if (timer.isActive())
        run();
}

void RedrawThrottle::cancel()
{
    timer.stop();
}

void RedrawThrottle::run()
{
    timer.stop();
    sinceLast.start();
    redraw();
}
