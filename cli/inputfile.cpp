#include "inputfile.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString systemReason()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

QString kindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("a folder");
    if (S_ISFIFO(mode))
        return QStringLiteral("a named pipe");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("a device");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    return QStringLiteral("not a regular file");
}

// Reads `fd` to its end, but no more than `limit` + 1 bytes.
bool readAtMost(int fd, qint64 limit, QByteArray* bytes)
{
    bytes->clear();
    char buffer[65536];
    for (;;) {
        const qint64 room = limit + 1 - bytes->size();
        if (room <= 0)
            return true;
        const ssize_t n = ::read(fd, buffer, size_t(qMin<qint64>(room, qint64(sizeof buffer))));
        if (n == 0)
            return true;
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        bytes->append(buffer, n);
    }
}
} // namespace

bool readInputFile(const QString& path, qint64 limit, QByteArray* bytes, QString* problem)
{
    const bool input = path == QLatin1String("-");
    const QString name = input ? QStringLiteral("standard input") : path;
    int fd = STDIN_FILENO;
    if (!input) {
        fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) {
            *problem = QStringLiteral("cannot read %1: %2").arg(name, systemReason());
            return false;
        }
        struct stat about = {};
        if (::fstat(fd, &about) != 0 || !S_ISREG(about.st_mode)) {
            *problem = QStringLiteral("cannot read %1: it is %2; name a file").arg(name, kindOf(about.st_mode));
            ::close(fd);
            return false;
        }
        // A regular file never makes a read wait; the flag only kept the open from waiting.
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    }
    const bool read = readAtMost(fd, limit, bytes);
    const QString reason = read ? QString() : systemReason();
    if (!input)
        ::close(fd);
    if (!read) {
        *problem = QStringLiteral("cannot read %1: %2").arg(name, reason);
        return false;
    }
    if (bytes->size() > limit) {
        *problem = QStringLiteral("cannot read %1: it holds more than %2 MiB").arg(name).arg(limit >> 20);
        bytes->clear();
        return false;
    }
    return true;
}
