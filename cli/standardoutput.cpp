// Standard output, written straight to its descriptor.
#include "standardoutput.h"

#include "interrupt.h"
#include "progressline.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Why standard output could not be written, once it could not; written on the device thread,
// read once the operation has returned.
QString failure;
// Whether anything went to standard output, for closing it.
bool wroteSomething = false;
// Standard output is a regular file, whose last row can be taken back.
bool outputIsFile = false;
// Standard output and error are one terminal: the progress line goes before output does.
bool outputSharesTerminal = false;

// Started with standard output closed: its writes fail, as they would have.
bool outputClosedAtStart = false;

// A descriptor the client was started without is taken by /dev/null before anything opens a
// file that would land on it (the camera's globals open descriptors as they are built);
// standard output's copy is read-only, so that writing to it fails.
__attribute__((constructor(101))) void holdStandardDescriptors()
{
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        const int held = ::open("/dev/null", fd == STDERR_FILENO ? O_WRONLY : O_RDONLY);
        if (held >= 0 && held != fd) {
            ::dup2(held, fd);
            ::close(held);
        }
        outputClosedAtStart = outputClosedAtStart || fd == STDOUT_FILENO;
    }
}

// Where standard output goes, for a message: " (/path)" when it is a file or a device.
QString outputName()
{
    if (outputClosedAtStart)
        return {};
    const QString target = QFile::symLinkTarget(QStringLiteral("/proc/self/fd/1"));
    return target.startsWith(u'/') ? QStringLiteral(" (%1)").arg(target) : QString();
}

void noteOutputFailure(int error, const QString& name)
{
    failure = QStringLiteral("cannot write standard output%1: %2")
                        .arg(name, QString::fromLocal8Bit(std::strerror(error)));
}

// Where the next row starts in a regular file: its end when it is opened for appending.
off_t rowStart()
{
    if (!outputIsFile)
        return -1;
    if (::fcntl(STDOUT_FILENO, F_GETFL) & O_APPEND) {
        struct stat out = {};
        return ::fstat(STDOUT_FILENO, &out) == 0 ? out.st_size : -1;
    }
    return ::lseek(STDOUT_FILENO, 0, SEEK_CUR);
}

} // namespace

void prepareStandardOutput()
{
    struct stat out = {};
    struct stat err = {};
    if (::fstat(STDOUT_FILENO, &out) != 0)
        return;
    outputIsFile = S_ISREG(out.st_mode);
    outputSharesTerminal = ::isatty(STDOUT_FILENO) && ::isatty(STDERR_FILENO) && ::fstat(STDERR_FILENO, &err) == 0
        && out.st_rdev == err.st_rdev;
}

bool writeOut(const QByteArray& text)
{
    if (!failure.isEmpty())
        return false;
    if (text.isEmpty())
        return true;
    wroteSomething = true;
    if (outputSharesTerminal)
        clearProgressLine();
    const off_t start = rowStart();
    qsizetype done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(STDOUT_FILENO, text.constData() + done, size_t(text.size() - done));
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        const int error = n < 0 ? errno : ENOSPC;
        if (done > 0 && start >= 0 && ::ftruncate(STDOUT_FILENO, start) == 0)
            ::lseek(STDOUT_FILENO, start, SEEK_SET);
        if (error == EPIPE && noteOutputClosed())
            return false; // how an open-ended stream ends
        noteOutputFailure(error, outputName());
        return false;
    }
    return true;
}

void closeOutput()
{
    const QString name = outputName();
    // A standard output that was never open is no failure when nothing went to it.
    if (::close(STDOUT_FILENO) != 0 && failure.isEmpty() && (errno != EBADF || wroteSomething))
        noteOutputFailure(errno, name);
}

QString outputFailure()
{
    return failure;
}

