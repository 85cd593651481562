/*
 * Reads a whole file into memory up to a limit and gives either the bytes or a text saying why
 * not. On Unix it opens first and then examines the descriptor, so what was checked is what is
 * read even if the path changes in between; elsewhere it goes through QFileInfo and QFile. A
 * result with a problem set carries no data, so part of a file is not handed out.
 */
#include "common/filereader.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

} // namespace

QString FileReader::notAFile(unsigned mode)
{
#ifdef Q_OS_UNIX
    if (S_ISREG(mode))
        return {};
    if (S_ISDIR(mode))
        return tr("it is a folder, not a file");
    if (S_ISFIFO(mode))
        return tr("it is a named pipe, not a file");
    if (S_ISSOCK(mode))
        return tr("it is a socket, not a file");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return tr("it is a device, not a file");
    return tr("it is not a file");
#else
    Q_UNUSED(mode);
    return {};
#endif
}

FileContents FileReader::read(const QString& path, qint64 limit)
{
    FileContents contents;
    const auto tooLarge = [&] {
        contents.data.clear();
        contents.problem = tr("it is larger than %1 bytes").arg(QLocale().toString(limit));
        return contents;
    };
#ifdef Q_OS_UNIX
    // Without O_NONBLOCK, opening a named pipe waits for a writer.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        contents.problem = systemError(errno);
        return contents;
    }
    struct stat info;
    if (::fstat(fd, &info) != 0) {
        contents.problem = systemError(errno);
        ::close(fd);
        return contents;
    }
    contents.problem = notAFile(info.st_mode);
    if (!contents.problem.isEmpty()) {
        ::close(fd);
        return contents;
    }
    // The size is a hint only: the file may grow while it is read.
    if (info.st_size > limit) {
        ::close(fd);
        return tooLarge();
    }
    // One byte more than the reported size lets the read that finds the end of the file happen
    // without growing the buffer: 600 bytes under a limit of 1000 get 601.
    contents.data.resize(qsizetype(info.st_size < limit ? info.st_size + 1 : limit + 1));
    qint64 total = 0;
    // The buffer grows only when full. A file that reports size 0 starts with 1 byte, then gets
    // 4096, 8192 and so on, capped at limit + 1; filling that cap proves the file too large and
    // ends the loop.
    for (;;) {
        if (total == contents.data.size()) {
            if (total > limit)
                break;
            contents.data.resize(qsizetype(qMin(limit + 1, qMax<qint64>(total * 2, 4096))));
        }
        const ssize_t got = ::read(fd, contents.data.data() + total, size_t(contents.data.size() - total));
        // A signal interrupted the call before it read anything, so it is simply tried again.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            // Taken before close(), which may change errno.
            contents.problem = systemError(errno);
            contents.data.clear();
            ::close(fd);
            return contents;
        }
        if (got == 0)
            break;
        total += got;
    }
    ::close(fd);
    if (total > limit)
        return tooLarge();
    contents.data.truncate(qsizetype(total));
    return contents;
#else
    const QFileInfo info(path);
    if (info.exists() && !info.isFile()) {
        contents.problem = info.isDir() ? tr("it is a folder, not a file") : tr("it is not a file");
        return contents;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        contents.problem = file.errorString();
        return contents;
    }
    contents.data = file.read(limit + 1);
    if (contents.data.size() > limit)
        return tooLarge();
    if (file.error() != QFileDevice::NoError) {
        contents.problem = file.errorString();
        contents.data.clear();
    }
    return contents;
#endif
}
