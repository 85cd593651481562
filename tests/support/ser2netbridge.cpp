/*
 * Runs ser2net as a child process on a configuration written to the object's temporary folder, and
 * probes the chosen port until a connection succeeds. start() sets the port that address() reports
 * and the process id that kill() signals. kill() only sends the signal, so wait() has to follow to
 * collect the process and clear the id. stop() does the whole shutdown itself, and start() also
 * uses it to clean up after a failure.
 */
#include "ser2netbridge.h"

#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

#include <csignal>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int ReadyWithinMs = 10000;

// A port that nothing listens on now (the kernel's pick), so that tests running at the
// same time do not meet.
quint16 freeLoopbackPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    quint16 port = 0;
    // The port in address is still 0, which lets bind choose one; getsockname then writes the
    // choice back in network byte order.
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    if (fd >= 0)
        ::close(fd);
    return port;
}

bool accepts(quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    const bool ok = fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0)
        ::close(fd);
    return ok;
}

} // namespace

QString Ser2netBridge::program()
{
    // Debian puts it in /usr/sbin, which a user's PATH may lack.
    QString path = QStandardPaths::findExecutable(QStringLiteral("ser2net"));
    if (path.isEmpty())
        path = QStandardPaths::findExecutable(QStringLiteral("ser2net"), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    return path;
}

bool Ser2netBridge::start(const QString& device, QString* why)
{
    // The reason is built before stop() runs, so it still describes the failed attempt.
    const auto fail = [&](const QString& reason) {
        if (why)
            *why = reason;
        stop();
        return false;
    };
    const QString ser2net = program();
    if (ser2net.isEmpty())
        return fail(QStringLiteral("ser2net is not installed (scripts/install-packages installs it)"));
    if (!m_dir.isValid())
        return fail(QStringLiteral("no temporary folder for the configuration"));
    m_port = freeLoopbackPort();
    const QString config = m_dir.filePath(QStringLiteral("ser2net.yaml"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("cannot write %1").arg(config));
    file.write(QStringLiteral("connection: &camera\n"
                              "    accepter: telnet(rfc2217),tcp,127.0.0.1,%1\n"
                              "    connector: serialdev,%2,19200n81,local\n")
                   .arg(m_port)
                   .arg(device)
                   .toUtf8());
    // Closing flushes the buffered text, so ser2net finds the complete configuration when it
    // starts.
    file.close();
    m_process.setStandardOutputFile(QProcess::nullDevice());
    // Its mDNS announcement is of no use on loopback, and it complains when it cannot.
    m_process.setStandardErrorFile(m_dir.filePath(QStringLiteral("ser2net.log")));
    // With -n ser2net stays in the foreground, so the child's process id is the server's own; a
    // detached server would outlive it.
    m_process.start(ser2net, {QStringLiteral("-n"), QStringLiteral("-u"), QStringLiteral("-c"), config, QStringLiteral("-P"),
                              m_dir.filePath(QStringLiteral("ser2net.pid"))});
    if (!m_process.waitForStarted())
        return fail(QStringLiteral("ser2net did not start: %1").arg(m_process.errorString()));
    // Kept as a plain number so that kill() need not touch the QProcess, which belongs to the
    // thread that started it.
    m_pid = m_process.processId();
    QElapsedTimer clock;
    clock.start();
    while (!accepts(m_port)) {
        if (m_process.state() != QProcess::Running || clock.elapsed() > ReadyWithinMs) {
            QFile log(m_dir.filePath(QStringLiteral("ser2net.log")));
            log.open(QIODevice::ReadOnly);
            return fail(QStringLiteral("ser2net does not listen on port %1: %2").arg(m_port).arg(QString::fromLocal8Bit(log.readAll())));
        }
        QThread::msleep(10);
    }
    return true;
}

QString Ser2netBridge::address() const
{
    return QStringLiteral("rfc2217://127.0.0.1:%1").arg(m_port);
}

void Ser2netBridge::kill()
{
    // An id of 0 would make the system call signal the caller's whole process group, the test
    // itself included.
    if (m_pid > 0)
        ::kill(pid_t(m_pid), SIGKILL);
}

void Ser2netBridge::wait()
{
    if (m_process.state() != QProcess::NotRunning)
        m_process.waitForFinished();
    // Once the process is collected the system may give its number to another one, so a later
    // kill() must find 0.
    m_pid = 0;
}

void Ser2netBridge::stop()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        // SIGTERM gets 3000 ms to work before SIGKILL follows.
        if (!m_process.waitForFinished(3000)) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    m_pid = 0;
}
