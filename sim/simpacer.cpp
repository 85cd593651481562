#include "simpacer.h"

#include <algorithm>

namespace sim {

using namespace std::chrono;

Pacer::Pacer(nanoseconds lead, nanoseconds minChunk)
    : m_lead(lead)
    , m_minChunk(minChunk)
{
}

nanoseconds Pacer::lineTime(qsizetype bytes, qint32 baud)
{
    return nanoseconds(qint64(bytes) * 10'000'000'000LL / std::max<qint32>(baud, 1));
}

qsizetype Pacer::allowance(Clock::time_point now, qint32 baud)
{
    if (m_lineFree < now)
        m_lineFree = now; // the line was idle: idle time is not saved up
    const nanoseconds ahead = now + m_lead - m_lineFree;
    const nanoseconds perByte = lineTime(1, baud);
    const qsizetype bytes = ahead.count() > 0 ? qsizetype(ahead.count() / perByte.count()) : 0;
    const qsizetype minBytes = std::max<qsizetype>(1, qsizetype(m_minChunk.count() / perByte.count()));
    // Small replies go out at once; during long output wait for a worthwhile chunk.
    if (bytes < minBytes && m_lineFree > now)
        return 0;
    return bytes;
}

void Pacer::consume(qsizetype bytes, qint32 baud)
{
    m_lineFree += lineTime(bytes, baud);
}

Pacer::Clock::time_point Pacer::wakeTime(qint32 baud) const
{
    const nanoseconds perByte = lineTime(1, baud);
    const qsizetype minBytes = std::max<qsizetype>(1, qsizetype(m_minChunk.count() / perByte.count()));
    return m_lineFree - m_lead + perByte * minBytes;
}

} // namespace sim
