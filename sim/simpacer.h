#pragma once

#include <QtGlobal>

#include <chrono>

namespace sim {

// Keeps output to the speed of a real line: 10 bits per byte at the set rate.
// The sender may run up to `lead` ahead of the line, and waits until at least
// `minChunk` worth of line time is free, so it wakes rarely.
class Pacer
{
public:
    using Clock = std::chrono::steady_clock;

    explicit Pacer(std::chrono::nanoseconds lead = std::chrono::milliseconds(8),
                   std::chrono::nanoseconds minChunk = std::chrono::milliseconds(4));

    // Bytes that may go out now; 0 means wait until wakeTime().
    qsizetype allowance(Clock::time_point now, qint32 baud);
    // Bytes went out (or were lost on the line): they take line time either way.
    void consume(qsizetype bytes, qint32 baud);
    Clock::time_point wakeTime(qint32 baud) const;

    static std::chrono::nanoseconds lineTime(qsizetype bytes, qint32 baud);

private:
    std::chrono::nanoseconds m_lead;
    std::chrono::nanoseconds m_minChunk;
    Clock::time_point m_lineFree; // when the line has sent everything handed to it
};

} // namespace sim
