/*
 * Limits how often a redraw callback runs: a request runs it at once when the interval has passed,
 * and otherwise arms a timer that later requests fold into. A throttle with a leader does not draw
 * on request but waits for the leader's run(), which takes its due followers along. The active
 * timer is also the mark that a redraw is pending.
 */
#include "common/redrawthrottle.h"

#include <algorithm>

RedrawThrottle::RedrawThrottle(int intervalMs, std::function<void()> redraw, QObject* parent)
    : QObject(parent), interval(intervalMs), redraw(std::move(redraw))
{
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    connect(&timer, &QTimer::timeout, this, &RedrawThrottle::run);
}

RedrawThrottle::~RedrawThrottle()
{
    join(nullptr);
}

void RedrawThrottle::join(RedrawThrottle* newLeader)
{
    if (leader == newLeader)
        return;
    if (leader) {
        auto& list = leader->followers;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    leader = newLeader;
    if (leader)
        leader->followers.push_back(this);
}

void RedrawThrottle::request()
{
    if (timer.isActive())
        return;
    // With an interval of 40 and 15 ms gone, 25 are left; a follower whose leader also has 40
    // waits 25 + 80 = 105 at most.
    const qint64 left = sinceLast.isValid() ? interval - sinceLast.elapsed() : 0;
    if (leader) {
        // Due, and two of the leader's intervals without a redraw of its: it has stopped.
        timer.start(int(qMax<qint64>(left, 0) + 2 * qint64(leader->interval)));
        return;
    }
    if (left <= 0) {
        run();
        return;
    }
    timer.start(int(left));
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
    // Timer and clock are reset before the callback, so a request made inside it is timed from
    // this redraw.
    timer.stop();
    sinceLast.start();
    redraw();
    runFollowers();
}

void RedrawThrottle::runFollowers()
{
    // A copy: a follower's redraw may join or leave.
    const auto now = followers;
    for (const QPointer<RedrawThrottle>& follower : now) {
        if (follower && follower->timer.isActive()
            && (!follower->sinceLast.isValid() || follower->sinceLast.elapsed() >= follower->interval))
            follower->run();
    }
}
