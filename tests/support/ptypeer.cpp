#include "ptypeer.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

qint32 baudOfSpeed(unsigned speed)
{
    switch (speed) {
    case B9600: return 9600;
    case B19200: return 19200;
    case B38400: return 38400;
    case B57600: return 57600;
    case B115200: return 115200;
    case B230400: return 230400;
    default: return 0;
    }
}

PtyPeer::PtyPeer(int version)
    : m_peer(version)
{
}

PtyPeer::~PtyPeer()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_master >= 0)
        ::close(m_master);
    if (m_keepSlave >= 0)
        ::close(m_keepSlave);
}

bool PtyPeer::start()
{
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0)
        return false;
    m_path = QString::fromLocal8Bit(::ptsname(m_master));
    // Keeping the slave open means the host closing its end never hangs the pty up.
    m_keepSlave = ::open(::ptsname(m_master), O_RDWR | O_NOCTTY);
    termios tio{};
    ::tcgetattr(m_keepSlave, &tio);
    ::cfmakeraw(&tio);
    ::cfsetspeed(&tio, B19200);
    ::tcsetattr(m_keepSlave, TCSANOW, &tio);
    m_thread = std::thread([this] { run(); });
    return true;
}

void PtyPeer::hangUp()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_keepSlave >= 0) {
        ::close(m_keepSlave);
        m_keepSlave = -1;
    }
    if (m_master >= 0) {
        ::close(m_master);
        m_master = -1;
    }
}

void PtyPeer::run()
{
    char buffer[4096];
    while (!m_stop) {
        int fd;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            fd = m_master;
        }
        if (fd < 0)
            return;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0 || !(p.revents & POLLIN))
            continue;
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_master < 0)
            return;
        const ssize_t n = ::read(m_master, buffer, sizeof buffer);
        if (n <= 0)
            continue;
        termios tio{};
        ::tcgetattr(m_master, &tio);
        const QByteArray out = m_peer.feed(QByteArray(buffer, int(n)), baudOfSpeed(::cfgetispeed(&tio)));
        qsizetype done = 0;
        while (done < out.size()) {
            const ssize_t w = ::write(m_master, out.constData() + done, size_t(out.size() - done));
            if (w < 0 && errno != EAGAIN && errno != EINTR)
                break;
            if (w > 0)
                done += w;
        }
    }
}
