#include "simhostinput.h"

#include "simptypair.h"

#include <cerrno>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace sim {

HostInput::HostInput(int master, qint32 startRate)
    : m_master(master)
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

HostInput::Result HostInput::read(QList<RatedBytes>& pieces)
{
    char buffer[4096];
    for (;;) {
        // The rate before the read is the one data came at: a change of it would have been
        // reported first.
        const qint32 sentAt = rates().send;
        const ssize_t n = ::read(m_master, buffer, sizeof buffer);
        if (n > 0) {
            if (m_packets && buffer[0] != TIOCPKT_DATA) {
                // A status report: the host changed its settings. It comes before any data,
                // so bytes waiting now may have been written before the change or after it.
                // A host writes at a new rate as soon as it has set it, and waits for its
                // bytes to cross the line before it changes the rate again: waiting bytes are
                // most likely the new rate's, which is how the log takes the last of them.
                m_log.seen(rates().send);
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
