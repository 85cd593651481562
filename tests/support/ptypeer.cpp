#include "ptypeer.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

PtyPeer::PtyPeer(int version)
    : m_peer(version)
{
}

PtyPeer::~PtyPeer()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    sim::closePtyPair(m_pty);
}

bool PtyPeer::start()
{
    m_pty = sim::openPtyPair(B19200);
    if (!m_pty.isOpen())
        return false;
    m_thread = std::thread([this] { run(); });
    return true;
}

void PtyPeer::hangUp()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The kept device side holds the terminal's number until this peer goes: the host's
    // port lets go of its lock only after it closed, and a terminal opened meanwhile under
    // the same number would find the port locked.
    ::close(m_pty.master);
    m_pty.master = -1;
}

void PtyPeer::run()
{
    char buffer[4096];
    // Qt passes through a setting of no standard rate on its way to each new one: the rate
    // known before holds meanwhile.
    qint32 baud = 19200;
    while (!m_stop) {
        int fd;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            fd = m_pty.master;
        }
        if (fd < 0)
            return;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0 || !(p.revents & POLLIN))
            continue;
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_pty.master < 0)
            return;
        const ssize_t n = ::read(m_pty.master, buffer, sizeof buffer);
        if (n <= 0)
            continue;
        termios tio{};
        if (::tcgetattr(m_pty.master, &tio) == 0 && sim::baudOfSpeed(::cfgetispeed(&tio)) != 0)
            baud = sim::baudOfSpeed(::cfgetispeed(&tio));
        const QByteArray out = m_peer.feed(QByteArray(buffer, int(n)), baud);
        qsizetype done = 0;
        while (done < out.size()) {
            const ssize_t w = ::write(m_pty.master, out.constData() + done, size_t(out.size() - done));
            if (w < 0 && errno != EAGAIN && errno != EINTR)
                break;
            if (w > 0)
                done += w;
        }
    }
}
