#include "inputfile.h"

#include "common/filereader.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {
// Standard input to its end, but no more than `limit` + 1 bytes; false on a read error.
bool readStandardInput(qint64 limit, QByteArray* bytes)
{
    bytes->clear();
    char buffer[65536];
    for (;;) {
        const qint64 room = limit + 1 - bytes->size();
        if (room <= 0)
            return true;
        const ssize_t n = ::read(STDIN_FILENO, buffer, size_t(qMin<qint64>(room, qint64(sizeof buffer))));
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
    if (path != QLatin1String("-")) {
        // The window's reader: the same checks for the same kinds of file.
        FileContents contents = FileReader::read(path, limit);
        if (!contents.ok()) {
            *problem = QStringLiteral("cannot read %1: %2").arg(path, contents.problem);
            return false;
        }
        *bytes = std::move(contents.data);
        return true;
    }
    // Standard input may well be a pipe: it is read as it comes, up to the same limit.
    const QString name = QStringLiteral("standard input");
    if (!readStandardInput(limit, bytes)) {
        *problem = QStringLiteral("cannot read %1: %2").arg(name, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    if (bytes->size() > limit) {
        *problem = QStringLiteral("cannot read %1: it holds more than %2 MiB").arg(name).arg(limit >> 20);
        bytes->clear();
        return false;
    }
    return true;
}
