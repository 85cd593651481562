#pragma once

// Files that are not what they seem, and a disk that fills, for the tests of what reads and
// writes the user's files.

#include <QFile>
#include <QString>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <sys/resource.h>
#include <sys/stat.h>

// While it lives, no file of this process grows beyond `bytes`: a write across the limit is
// cut short there and the next fails with "File too large", as writes do on a full disk. No
// mount and no privilege needed.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        // The kernel would otherwise end the process with SIGXFSZ.
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        m_valid = ::getrlimit(RLIMIT_FSIZE, &m_before) == 0;
        rlimit limit = m_before;
        limit.rlim_cur = bytes;
        m_valid = m_valid && ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_before);
        std::signal(SIGXFSZ, m_signal);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool isValid() const { return m_valid; }

private:
    rlimit m_before{};
    void (*m_signal)(int) = SIG_DFL;
    bool m_valid = false;
};

// A named pipe at `path`, with nobody at its other end.
inline bool makeNamedPipe(const QString& path)
{
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

// The system's text for an error number, as the program shows it.
inline QString systemMessage(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}
