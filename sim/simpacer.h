#pragma once

#include <QtGlobal>

#include <chrono>

namespace sim {

// Keeps bytes to the speed of a real line: 10 bits a byte at the set rate, and no byte
// arrives before the line has carried it. A chunk handed to the line goes out whole when its
// last byte would have crossed it; chunks of at most `chunk` of line time keep the wake-ups
// few and the first bytes of a long output hardly late.
class Pacer
{
public:
    using Clock = std::chrono::steady_clock;

    explicit Pacer(std::chrono::nanoseconds chunk = std::chrono::milliseconds(2),
                   std::chrono::nanoseconds catchUp = std::chrono::milliseconds(10));

    // The most bytes of one chunk at this rate (at least one).
    qsizetype chunkBytes(qint32 baud) const;
    // A chunk of `bytes` goes onto the line: it starts once the line is free and not before
    // `now`, unless it follows the chunk before without a pause (the bytes were ready while
    // that one went out), when it starts the moment the line is free. Returns when its last
    // byte has crossed the line.
    Clock::time_point send(Clock::time_point now, qsizetype bytes, qint32 baud, bool follows);
    // When the line has carried everything handed to it.
    Clock::time_point lineFree() const { return m_lineFree; }

    static std::chrono::nanoseconds lineTime(qsizetype bytes, qint32 baud);

private:
    std::chrono::nanoseconds m_chunk;
    std::chrono::nanoseconds m_catchUp; // how late a sender that follows on may start
    Clock::time_point m_lineFree; // when the line has sent everything handed to it
};

} // namespace sim
