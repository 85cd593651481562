#include "simpacer.h"

#include <algorithm>

namespace sim {

using namespace std::chrono;

Pacer::Pacer(nanoseconds chunk, nanoseconds catchUp)
    : m_chunk(chunk)
    , m_catchUp(catchUp)
{
}

nanoseconds Pacer::lineTime(qsizetype bytes, qint32 baud)
{
    return nanoseconds(qint64(bytes) * 10'000'000'000LL / std::max<qint32>(baud, 1));
}

qsizetype Pacer::chunkBytes(qint32 baud) const
{
    return std::max<qsizetype>(1, qsizetype(m_chunk.count() / lineTime(1, baud).count()));
}

Pacer::Clock::time_point Pacer::send(Clock::time_point now, qsizetype bytes, qint32 baud, bool follows)
{
    // A sender woken late (a busy machine) still keeps a steady output steady: what was ready
    // goes out as if the line had carried it on, but never before the line was free. One that
    // stood still for longer (nobody read) starts afresh: idle time is not saved up.
    const Clock::time_point start = follows ? std::max(m_lineFree, now - m_catchUp) : std::max(m_lineFree, now);
    m_lineFree = start + lineTime(bytes, baud);
    return m_lineFree;
}

} // namespace sim
