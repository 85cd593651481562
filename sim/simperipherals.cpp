/*
 * Steers the servos, keeps the button's presses and tells when the LED is lit. Time comes in as
 * milliseconds from the caller, so button and LED answers are worked out on demand with no timer.
 * The button calls share one list of presses in order of start; those that update the latches mark
 * entries as reported, then prune drops spent ones.
 */
#include "simperipherals.h"

#include "simtracking.h"

#include <algorithm>

namespace sim {

void Servos::steer(const TrackingResult& result)
{
    // The previous error stays as well, so the next derivative term spans the gap.
    if (result.pixels == 0)
        return; // nothing to follow: hold still
    const int errors[2] = {result.mx - TrackingImage::Width / 2, result.my - TrackingImage::Height / 2};
    for (int which : {Pan, Tilt}) {
        Servo& s = m_servos[size_t(which)];
        if (!s.automatic)
            continue;
        const int error = errors[which];
        // With gains 400 and 100, an error of 10 after one of 0 gives (4000 + 1000) / 100 = 50 us.
        int step = (s.proportionalGain * error + s.derivativeGain * (error - s.previousError)) / 100;
        if (s.reversed)
            step = -step;
        s.previousError = error;
        s.pulse = std::clamp(s.pulse + step, MinPulse, MaxPulse);
    }
}

void Pins::reset()
{
    for (Pin& p : m_pins) {
        p.output = false;
        p.level = false;
    }
}

void Button::press(qint64 nowMs, qint64 durationMs)
{
    Press p;
    p.start = nowMs;
    // After a press at 100 for 50 ms, one asked for at 120 starts at 151, so 150 reads as
    // released.
    if (!m_presses.isEmpty() && m_presses.last().end >= nowMs)
        p.start = m_presses.last().end + 1; // released first
    p.end = p.start + std::max<qint64>(durationMs, 0);
    m_presses.append(p);
    prune();
}

// A press still held keeps its release unreported, so takeReleased tells of it later.
void Button::resetLatches(qint64 nowMs)
{
    for (Press& p : m_presses) {
        p.pressReported = p.pressReported || p.start <= nowMs;
        p.releaseReported = p.releaseReported || p.end <= nowMs;
    }
    prune();
}

bool Button::held(qint64 nowMs) const
{
    for (const Press& p : m_presses) {
        if (p.start <= nowMs && nowMs < p.end)
            return true;
    }
    return false;
}

qint64 Button::duration(qint64 nowMs) const
{
    // Newest first, passing over presses that have yet to start.
    for (qsizetype i = m_presses.size() - 1; i >= 0; --i) {
        const Press& p = m_presses[i];
        if (p.start <= nowMs)
            return std::min(nowMs, p.end) - p.start;
    }
    return 0;
}

bool Button::takePressed(qint64 nowMs)
{
    bool news = false;
    for (Press& p : m_presses) {
        if (p.start <= nowMs && !p.pressReported) {
            p.pressReported = true;
            news = true;
        }
    }
    prune();
    return news;
}

bool Button::takeReleased(qint64 nowMs)
{
    bool news = false;
    for (Press& p : m_presses) {
        if (p.end <= nowMs && !p.releaseReported) {
            p.releaseReported = true;
            news = true;
        }
    }
    prune();
    return news;
}

void Button::prune()
{
    // Reported presses before the last one are of no more use.
    while (m_presses.size() > 1 && m_presses.first().pressReported && m_presses.first().releaseReported)
        m_presses.removeFirst();
}

bool Led::isLit(qint64 nowMs) const
{
    if (!m_on)
        return false;
    // Tested before the steady case, whose condition -1 would also meet.
    if (m_frequency == FollowsTracking)
        return m_tracking;
    if (m_frequency <= 0)
        return true;
    // Half of each period on.
    return (nowMs * m_frequency * 2 / 1000) % 2 == 0;
}

} // namespace sim
