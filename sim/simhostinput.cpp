#include "simhostinput.h"

#include "simptypair.h"

#include <cerrno>
#include <chrono>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace sim {

HostInput::HostInput(int master, qint32 startRate, std::chrono::milliseconds afterChange)
    : m_master(master)
    , m_afterChange(afterChange)
    , m_known{startRate, startRate}
{
    // In packet mode every read starts with a status byte, and every change of the host's
    // settings wakes the simulator (the pair carries EXTPROC), so each rate is seen as it is set.
    int packetMode = 1;
    m_packets = ::ioctl(m_master, TIOCPKT, &packetMode) == 0;
    m_log.seen(startRate);
}

// On its way to each new rate Qt passes through a setting of no standard rate (it clears a
// custom rate first), and a busy machine may hold the host there for a while: the rates
// known before stand until the host has set one the table knows.
HostInput::Rates HostInput::rates()
{
    termios tio {};
    if (::tcgetattr(m_master, &tio) == 0) {
        if (const qint32 send = baudOfSpeed(::cfgetospeed(&tio)))
            m_known.send = send;
        if (const qint32 receive = baudOfSpeed(::cfgetispeed(&tio)))
            m_known.receive = receive;
    }
    return m_known;
}

qint32 HostInput::receiveRate()
{
    return rates().receive;
}

// A status report is read before any data, so bytes waiting when it comes may have been
// written before the change or right after it: a host writes at its new rate as soon as it
// has set it. The report wakes the simulator, which on a busy processor may run just between
// the two. Give the host a moment to write what follows the change: the read then holds the
// bytes of both rates, and the log tells them apart where each begins. The simulator goes on
// sending meanwhile: a host that watches the line for a transfer still going out must see it.
bool HostInput::stillWaiting() const
{
    if (!m_wait)
        return false;
    int now = 0;
    return Clock::now() < m_wait->until && ::ioctl(m_master, FIONREAD, &now) == 0 && now == m_wait->bytes;
}

std::optional<HostInput::Clock::time_point> HostInput::waitingUntil() const
{
    return m_wait ? std::optional<Clock::time_point>(m_wait->until) : std::nullopt;
}

HostInput::Result HostInput::read(QList<RatedBytes>& pieces)
{
    if (stillWaiting())
        return Result::Waiting;
    m_wait.reset();
    char buffer[4096];
    for (;;) {
        // The rate before the read is the one data came at: a change of it would have been
        // reported first.
        const qint32 sentAt = rates().send;
        const ssize_t n = ::read(m_master, buffer, sizeof buffer);
        if (n > 0) {
            if (m_packets && buffer[0] != TIOCPKT_DATA) {
                // A status report: the host changed its settings.
                const qint32 before = m_log.last();
                m_log.seen(rates().send);
                int waiting = 0;
                if (m_log.last() != before && ::ioctl(m_master, FIONREAD, &waiting) == 0 && waiting > 0) {
                    m_wait = Wait{Clock::now() + m_afterChange, waiting};
                    return Result::Waiting;
                }
                continue;
            }
            const QByteArrayView bytes = m_packets ? QByteArrayView(buffer + 1, n - 1) : QByteArrayView(buffer, n);
            pieces.append(m_log.take(bytes, sentAt));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN)
            return Result::Drained;
        return Result::HostGone; // EIO: the host closed its side
    }
}

} // namespace sim
