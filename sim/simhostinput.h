#pragma once

#include "simhostrates.h"

#include <QList>

namespace sim {

// The host's side of the pseudo-terminal as the simulator reads it on the master: the bytes
// the host wrote, each piece with the rate it was sent at, and the rate the host listens at.
class HostInput
{
public:
    HostInput(int master, qint32 startRate);

    // The rate the host reads at, the last one of the table the host set.
    qint32 receiveRate();

    enum class Result { Drained, HostGone };
    // Reads everything waiting into `pieces`, to the last byte.
    Result read(QList<RatedBytes>& pieces);

private:
    struct Rates {
        qint32 send = 0;
        qint32 receive = 0;
    };
    Rates rates();

    int m_master;
    bool m_packets = false;
    Rates m_known;
    HostRateLog m_log;
};

} // namespace sim
