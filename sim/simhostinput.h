#pragma once

#include "simhostrates.h"

#include <QList>

#include <chrono>
#include <optional>

namespace sim {

// The host's side of the pseudo-terminal as the simulator reads it on the master: the bytes
// the host wrote, each piece with the rate it was sent at, and the rate the host listens at.
class HostInput
{
public:
    using Clock = std::chrono::steady_clock;

    // `afterChange`: how long a host that has just set a new rate may take to write at it.
    HostInput(int master, qint32 startRate, std::chrono::milliseconds afterChange = std::chrono::milliseconds(50));

    // The rate the host reads at, the last one of the table the host set.
    qint32 receiveRate();

    // Drained: everything waiting was read. Waiting: bytes that came before a change of rate
    // wait for what the host writes after it (see `waitingUntil`); read again then.
    enum class Result { Drained, Waiting, HostGone };
    // Reads what is waiting into `pieces`, to the last byte unless Waiting.
    Result read(QList<RatedBytes>& pieces);
    // While Waiting: when the wait ends even if the host writes nothing more.
    std::optional<Clock::time_point> waitingUntil() const;
    // Ends the wait: the next read takes what is there.
    void stopWaiting() { m_wait.reset(); }

private:
    struct Rates {
        qint32 send = 0;
        qint32 receive = 0;
    };
    Rates rates();
    bool stillWaiting() const;

    int m_master;
    std::chrono::milliseconds m_afterChange;
    bool m_packets = false;
    Rates m_known;
    HostRateLog m_log;
    struct Wait {
        Clock::time_point until;
        int bytes = 0; // waiting when it began
    };
    std::optional<Wait> m_wait;
};

} // namespace sim
