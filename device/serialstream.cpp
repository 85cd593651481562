// SPDX-License-Identifier: MIT
#include "serialstream.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

#ifdef Q_OS_LINUX
#include <poll.h>
#include <sys/epoll.h>
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace tarsic4 {

namespace {
// Long enough for a full command at the slowest rate the camera uses.
constexpr int WriteTimeoutMsecs = 2000;
// The most taken from the descriptor at once.
constexpr size_t InputChunk = 32768;
}

SerialStream::SerialStream(const QString& portName)
{
    m_port.setPortName(portName);
}

SerialStream::~SerialStream()
{
#ifdef Q_OS_LINUX
    if (m_readable >= 0)
        ::close(m_readable);
#endif
    if (m_port.isOpen())
        m_port.close();
}

bool SerialStream::open(QIODevice::OpenMode mode)
{
    if (!m_port.open(mode))
        return false;
#ifdef Q_OS_LINUX
    // The link waits for data up to its deadline, woken by data, a hang-up or a stop. An
    // epoll set made once keeps the descriptors registered between waits, which costs the
    // kernel a fraction of a fresh poll each time.
    m_readable = ::epoll_create1(EPOLL_CLOEXEC);
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = int(m_port.handle());
    if (m_readable >= 0 && ::epoll_ctl(m_readable, EPOLL_CTL_ADD, int(m_port.handle()), &event) != 0) {
        ::close(m_readable);
        m_readable = -1;
    }
#endif
    return true;
}

qint64 SerialStream::bytesAvailable()
{
    return m_port.bytesAvailable() + (m_inputEnd - m_inputPos);
}

qint64 SerialStream::bytesWaiting()
{
    qint64 waiting = bytesAvailable();
#ifdef Q_OS_LINUX
    int queued = 0;
    if (m_port.isOpen() && ::ioctl(int(m_port.handle()), FIONREAD, &queued) == 0)
        waiting += queued;
#endif
    return waiting;
}

bool SerialStream::waitForReadyRead(int msecs)
{
#ifdef Q_OS_LINUX
    if (m_readable >= 0) {
        if (bytesAvailable() > 0)
            return true;
        epoll_event events[2] = {};
        const int n = ::epoll_wait(m_readable, events, 2, msecs);
        bool readable = false;
        bool hungUp = false;
        for (int i = 0; i < n; ++i) {
            if (events[i].data.fd == m_wake) {
                uint64_t count = 0;
                [[maybe_unused]] const ssize_t got = ::read(m_wake, &count, sizeof count);
            } else {
                readable = true;
                hungUp = events[i].events & (EPOLLHUP | EPOLLERR);
            }
        }
        if (!readable)
            return false; // the time is up, or the wait was woken
        if (takeIn())
            return true;
        // A line that hung up stays "ready" with nothing to read: it is lost.
        if (hungUp)
            m_lost = true;
        return false;
    }
#endif
    return m_port.waitForReadyRead(msecs);
}

bool SerialStream::takeIn()
{
#ifdef Q_OS_LINUX
    // Read by the descriptor itself, as the port's notifier would with an event loop: one
    // system call for what arrived. Only called once everything before was taken.
    m_input.resize(InputChunk);
    m_inputPos = m_inputEnd = 0;
    ssize_t n;
    do
        n = ::read(int(m_port.handle()), m_input.data(), m_input.size());
    while (n < 0 && errno == EINTR);
    m_inputEnd = qMax<ssize_t>(n, 0);
    // What the port reports as a resource error: the adapter or the terminal is gone.
    if (n < 0 && (errno == EIO || errno == ENXIO || errno == ENODEV || errno == EBADF))
        m_lost = true;
    return n > 0;
#else
    return false;
#endif
}

bool SerialStream::setWakeDescriptor(int fd)
{
#ifdef Q_OS_LINUX
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = fd;
    if (m_readable < 0 || fd < 0 || ::epoll_ctl(m_readable, EPOLL_CTL_ADD, fd, &event) != 0)
        return false;
    m_wake = fd;
    return true;
#else
    Q_UNUSED(fd);
    return false;
#endif
}

bool SerialStream::lineLost() const
{
    // A read or write that failed on the descriptor (unplugged adapter) is a resource error.
    return m_lost || m_port.error() == QSerialPort::ResourceError;
}

bool SerialStream::checkLine()
{
#ifdef Q_OS_LINUX
    // A terminal whose other side closed, or an adapter that went away, reports a hang-up
    // with nothing read.
    pollfd p{int(m_port.handle()), 0, 0};
    if (!m_lost && m_port.isOpen() && ::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)))
        m_lost = true;
#endif
    return lineLost();
}

qint64 SerialStream::read(char* data, qint64 maxSize)
{
    // The port's own buffer holds the older bytes, when it holds any.
    if (m_port.bytesAvailable() > 0 || m_inputPos == m_inputEnd)
        return m_port.read(data, maxSize);
    const qint64 n = qMin<qint64>(maxSize, m_inputEnd - m_inputPos);
    std::memcpy(data, m_input.data() + m_inputPos, size_t(n));
    m_inputPos += n;
    return n;
}

qint64 SerialStream::write(const char* data, qint64 size)
{
    const qint64 total = size;
#ifdef Q_OS_LINUX
    // Straight to the descriptor while the port holds nothing unsent: one system call for a
    // command instead of a poll and a write. What the driver does not take now, and any
    // error, goes the port's own way below, which reports it.
    if (m_port.isOpen() && m_port.bytesToWrite() == 0) {
        while (size > 0) {
            const ssize_t n = ::write(int(m_port.handle()), data, size_t(size));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            data += n;
            size -= n;
        }
        if (size == 0)
            return total;
    }
#endif
    if (m_port.write(data, size) != size)
        return -1;
    return flush() ? total : -1;
}

bool SerialStream::flush()
{
    // No event loop runs on the device thread, so push the bytes out here.
    while (m_port.bytesToWrite() > 0) {
        if (!m_port.waitForBytesWritten(WriteTimeoutMsecs))
            return false;
    }
    return true;
}

bool SerialStream::setBaudRate(qint32 baud)
{
    return m_port.setBaudRate(baud);
}

QString SerialStream::errorString() const
{
    return m_port.errorString();
}

} // namespace tarsic4
