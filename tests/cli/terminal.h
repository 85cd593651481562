#pragma once

// A terminal for a client run: the client's standard error (and output, when asked) go to a
// pseudo-terminal whose other side the test reads, as a user's terminal would show them.

#include <QByteArray>
#include <QProcess>

class Terminal
{
public:
    Terminal();
    ~Terminal();
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    bool isOpen() const { return m_master >= 0 && m_slave >= 0; }
    // Puts the process's standard error on the terminal, and its output too with `output`.
    // Call before the process starts.
    void attach(QProcess& process, bool output);
    // Waits for the process to end, reading what it shows meanwhile; false when it did not
    // end in time.
    bool waitForFinished(QProcess& process, int msecs);
    // Everything shown so far.
    QByteArray shown();

private:
    void drain();

    int m_master = -1;
    int m_slave = -1;
    QByteArray m_shown;
};
