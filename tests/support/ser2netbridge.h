#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// Debian's ser2net serving a serial device (a simulated camera's pseudo-terminal) as an
// RFC 2217 port on a free loopback port, with a configuration file of its own, for as long
// as the object lives.
class Ser2netBridge
{
public:
    Ser2netBridge() = default;
    ~Ser2netBridge() { stop(); }
    Ser2netBridge(const Ser2netBridge&) = delete;
    Ser2netBridge& operator=(const Ser2netBridge&) = delete;

    // ser2net's path, or empty when it is not installed.
    static QString program();

    // Starts ser2net and waits until it accepts connections; false with a reason when not.
    bool start(const QString& device, QString* why = nullptr);
    // rfc2217://127.0.0.1:PORT
    QString address() const;
    // Ends ser2net at once, as a crash or a pulled network would: SIGKILL. Safe from any
    // thread; wait() must follow on the thread that started it.
    void kill();
    void wait();
    void stop();

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
    qint64 m_pid = 0;
};
