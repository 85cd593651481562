#pragma once

#include "simhostrates.h"

#include <QList>

#include <chrono>

namespace sim {

// The host's side of the pseudo-terminal as the simulator reads it on the master: the bytes
// the host wrote, each piece with the rate it was sent at, and the rate the host listens at.
class HostInput
{
public:
    // `stopFd` becomes readable when the simulator is to stop; a wait here then ends at once.
    // `afterChange`: how long a host that has just set a new rate may take to write at it.
    HostInput(int master, int stopFd, qint32 startRate,
              std::chrono::milliseconds afterChange = std::chrono::milliseconds(50));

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
    void awaitWriteAfterChange();

    int m_master;
    int m_stopFd;
    std::chrono::milliseconds m_afterChange;
    bool m_packets = false;
    Rates m_known;
    HostRateLog m_log;
};

} // namespace sim
