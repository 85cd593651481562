/*
 * Gives a child process a pseudo-terminal to write to and collects what arrives there. The
 * constructor opens the pair, attach hands the slave side to the child, and drain moves waiting
 * bytes from the non-blocking master into m_shown.
 */
#include "terminal.h"

#include <QDeadlineTimer>

#include <cerrno>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

Terminal::Terminal()
{
    struct termios raw = {};
    // Raw mode leaves output processing off, so a newline is read back as sent, not as return and
    // newline.
    cfmakeraw(&raw);
    if (::openpty(&m_master, &m_slave, nullptr, &raw, nullptr) != 0) {
        m_master = m_slave = -1;
        return;
    }
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
    ::fcntl(m_master, F_SETFD, FD_CLOEXEC);
}

Terminal::~Terminal()
{
    if (m_master >= 0)
        ::close(m_master);
    if (m_slave >= 0)
        ::close(m_slave);
}

void Terminal::attach(QProcess& process, bool output)
{
    const int slave = m_slave;
    process.setChildProcessModifier([slave, output] {
        ::dup2(slave, STDERR_FILENO);
        if (output)
            ::dup2(slave, STDOUT_FILENO);
    });
}

bool Terminal::waitForFinished(QProcess& process, int msecs)
{
    const QDeadlineTimer deadline(msecs);
    while (!process.waitForFinished(20)) {
        // Reading here keeps a full terminal from blocking the client.
        drain();
        if (deadline.hasExpired() || process.state() == QProcess::NotRunning)
            break;
    }
    drain();
    return process.state() == QProcess::NotRunning;
}

QByteArray Terminal::shown()
{
    drain();
    return m_shown;
}

void Terminal::drain()
{
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(m_master, buffer, sizeof buffer);
        if (n > 0)
            m_shown.append(buffer, n);
        else if (n == 0 || errno != EINTR)
            return;
    }
}
