#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QtGlobal>

namespace sim {

// Bytes the host sent, and the rate it sent them at.
struct RatedBytes {
    QByteArray bytes;
    qint32 baud = 0;
    friend bool operator==(const RatedBytes& a, const RatedBytes& b) { return a.bytes == b.bytes && a.baud == b.baud; }
};

// The rates the host set on its side of a pseudo-terminal since the simulator last read it.
// A pseudo-terminal carries no rate with its bytes, so one read may hold bytes the host sent
// at several rates: its reset goes out at each rate in turn, each time led by NUL bytes. The
// read is split before each run of NULs and the pieces are matched to the rates from the
// end: the last at the rate of the moment, each one before it at the rate before.
class HostRateLog
{
public:
    // The host's send rate as seen now (on every change the terminal reports, and on reads).
    // 0, a setting of no known rate, is the host between two rates, not one it sends at.
    void seen(qint32 baud);
    // Bytes read now, when the host sends at `baudNow` (0: the last rate seen); the log then
    // starts again from it.
    QList<RatedBytes> take(QByteArrayView bytes, qint32 baudNow);

private:
    QList<qint32> m_rates; // oldest first, no two neighbours equal
};

} // namespace sim
