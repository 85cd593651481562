/*
 * A background thread fills the master side of a pseudo-terminal while the caller drains the slave
 * side, so a block larger than the terminal's buffer needs no second reader.
 */
#include "ptysource.h"

#include <QElapsedTimer>

#include <cerrno>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

PtySource::PtySource() = default;

PtySource::~PtySource()
{
    // The thread writes to m_pty.master, so it must end before the pair is closed.
    wait();
    sim::closePtyPair(m_pty);
}

bool PtySource::open()
{
    m_pty = sim::openPtyPair(B230400);
    return m_pty.isOpen();
}

void PtySource::send(const QByteArray& bytes)
{
    // Assigning over a still joinable std::thread would terminate the program.
    wait();
    // Capturing bytes by value keeps the data alive after send returns.
    m_writer = std::thread([this, bytes] {
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(m_pty.master, bytes.constData() + done, size_t(qMin<qsizetype>(bytes.size() - done, 4096)));
            if (n > 0)
                done += n;
            else if (errno != EINTR && errno != EAGAIN)
                return;
        }
    });
}

void PtySource::wait()
{
    if (m_writer.joinable())
        m_writer.join();
}

double plainReadRate(PtySource& source, qint64 size)
{
    const int fd = ::open(qPrintable(source.devicePath()), O_RDWR | O_NOCTTY);
    if (fd < 0)
        return 0;
    source.send(QByteArray(size, 'x'));
    char buffer[65536];
    qint64 got = 0;
    QElapsedTimer timer;
    timer.start();
    while (got < size) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        got += n;
    }
    // Taken before the join, so the thread's ending is not timed.
    const double seconds = timer.nsecsElapsed() / 1e9;
    source.wait();
    ::close(fd);
    return got / seconds;
}
