/*
 * Opens a terminal by path, sets it raw at a chosen speed and exchanges bytes with the simulator
 * on its far side. Reads work against a deadline, and once one meets end of file or a hard error
 * the line counts as dead and later reads return at once, until the next open. The object owns its
 * descriptor, so it must not be closed through fd().
 */
#pragma once

// The host's end of a simulated line, in plain POSIX, for the tests.

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QString>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

class PtyHost
{
public:
    ~PtyHost() { close(); }

    // False can also mean that the speed could not be set; the descriptor then stays held until
    // close(), a further open() or the destructor.
    bool open(const QString& path, speed_t speed = B19200)
    {
        close();
        m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        m_dead = false;
        return m_fd >= 0 && setSpeed(speed);
    }

    void close()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

    // Raw mode keeps the terminal from echoing or from turning the protocol's carriage returns
    // into newlines.
    bool setSpeed(speed_t speed)
    {
        termios tio {};
        if (::tcgetattr(m_fd, &tio) != 0)
            return false;
        ::cfmakeraw(&tio);
        tio.c_cflag |= CLOCAL | CREAD;
        ::cfsetispeed(&tio, speed);
        ::cfsetospeed(&tio, speed);
        return ::tcsetattr(m_fd, TCSANOW, &tio) == 0;
    }

    bool write(const QByteArray& bytes)
    {
        qsizetype done = 0;
        // The descriptor does not block, so a full line is simply tried again at once, and a short
        // write goes on from where it stopped.
        while (done < bytes.size()) {
            const ssize_t n = ::write(m_fd, bytes.constData() + done, size_t(bytes.size() - done));
            if (n < 0 && (errno == EINTR || errno == EAGAIN))
                continue;
            if (n < 0)
                return false;
            done += n;
        }
        return true;
    }

    // Everything that arrives until `expected` has arrived or the time is up.
    QByteArray readUntil(const QByteArray& expected, int timeoutMs)
    {
        QByteArray got;
        QElapsedTimer timer;
        timer.start();
        // An empty `expected` matches nothing, so the loop then runs for the whole time; readFor()
        // relies on that.
        while (!(expected.size() && got.contains(expected)) && timer.elapsed() < timeoutMs && !m_dead) {
            pollfd p {m_fd, POLLIN, 0};
            // At least 1 ms, because the deadline may pass after the loop's check and a negative
            // timeout would make poll wait forever.
            if (::poll(&p, 1, int(qMax<qint64>(1, timeoutMs - timer.elapsed()))) <= 0)
                continue;
            char buffer[4096];
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            if (n > 0)
                got.append(buffer, int(n));
            else if (n == 0 || (errno != EAGAIN && errno != EINTR))
                m_dead = true;
        }
        return got;
    }

    QByteArray readFor(int ms) { return readUntil({}, ms); }

    // Reads `count` bytes (fewer when the time is up), noting after each read how many had
    // come and when, in nanoseconds on `clock`.
    QByteArray readCount(qsizetype count, int timeoutMs, const QElapsedTimer& clock,
                         QList<QPair<qsizetype, qint64>>* arrivals = nullptr)
    {
        QByteArray got;
        QElapsedTimer timer;
        timer.start();
        while (got.size() < count && timer.elapsed() < timeoutMs && !m_dead) {
            pollfd p {m_fd, POLLIN, 0};
            if (::poll(&p, 1, int(qMax<qint64>(1, timeoutMs - timer.elapsed()))) <= 0)
                continue;
            char buffer[4096];
            // Asks for no more than is still missing, so later bytes stay in the terminal for the
            // next read.
            const ssize_t n = ::read(m_fd, buffer, size_t(qMin<qsizetype>(sizeof buffer, count - got.size())));
            if (n > 0) {
                got.append(buffer, int(n));
                if (arrivals)
                    arrivals->append({got.size(), clock.nsecsElapsed()});
            } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
                m_dead = true;
            }
        }
        return got;
    }

    // The simulator closed its side.
    bool isDead() const { return m_dead; }
    int fd() const { return m_fd; }

private:
    int m_fd = -1;
    bool m_dead = false;
};
