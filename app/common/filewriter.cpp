/*
 * Writes through the raw descriptor of a QSaveFile, so that errno is at hand when a write fails.
 * The order is open, any number of writes, then commit; m_problem keeps a failure, and later
 * writes and commit return it without touching the file. The bytes go to a temporary file that
 * commit renames over the target, after cutting it to the length counted in m_written.
 */
#include "common/filewriter.h"

#include "common/filereader.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

} // namespace

qint64 FileWriter::writeAll(int fd, const char* data, qint64 size, QString* problem)
{
    qint64 done = 0;
    while (done < size) {
        // After a short write the next call takes up the rest: if 4 of 10 bytes went, it starts at
        // data + 4 with 6 to go.
        const auto wrote = ::write(fd, data + done, size_t(size - done));
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0) {
            // A write of nothing at all has no errno of its own; the next one would tell.
            if (problem)
                *problem = wrote < 0 ? systemError(errno) : tr("nothing could be written");
            return done;
        }
        done += wrote;
    }
    return done;
}

QString FileWriter::reserve(int fd, qint64 size)
{
    if (size <= 0)
        return {};
    // The error is the return value here, not errno. The codes let through below mean that
    // reserving is not possible on this file, while a full disk is reported. Success also makes
    // the file `size` bytes long, hence the cut in commit().
    const int code = ::posix_fallocate(fd, 0, off_t(size));
    if (code == 0 || code == EOPNOTSUPP || code == EINVAL || code == ENODEV || code == ESPIPE)
        return {};
    return systemError(code);
}

WholeFile::WholeFile(const QString& path)
    : m_file(path)
{
}

QString WholeFile::open(qint64 expectedSize)
{
    // Renamed over a device or a pipe, the file would take its place in the system.
    struct stat info;
    if (::stat(QFile::encodeName(m_file.fileName()).constData(), &info) == 0) {
        const QString kind = FileReader::notAFile(info.st_mode);
        if (!kind.isEmpty())
            return m_problem = kind;
    }
    // Unbuffered because write() goes to the descriptor directly, past QSaveFile.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return m_problem = m_file.errorString();
    m_problem = FileWriter::reserve(m_file.handle(), expectedSize);
    if (!m_problem.isEmpty())
        m_file.cancelWriting();
    return m_problem;
}

QString WholeFile::write(const QByteArray& data)
{
    if (!m_problem.isEmpty())
        return m_problem;
    if (!m_file.isOpen())
        return m_problem = m_file.errorString();
    m_written += FileWriter::writeAll(m_file.handle(), data.constData(), data.size(), &m_problem);
    if (!m_problem.isEmpty())
        m_file.cancelWriting();
    return m_problem;
}

QString WholeFile::commit()
{
    if (!m_problem.isEmpty())
        return m_problem;
    if (!m_file.isOpen())
        return m_problem = m_file.errorString();
    // What was reserved beyond the bytes written is given back.
    if (::ftruncate(m_file.handle(), off_t(m_written)) != 0) {
        m_problem = systemError(errno);
        m_file.cancelWriting();
        return m_problem;
    }
    if (!m_file.commit())
        m_problem = m_file.errorString();
    return m_problem;
}

// On a failure the WholeFile is destroyed without a commit, which discards the temporary file.
QString WholeFile::save(const QString& path, const QByteArray& data)
{
    WholeFile file(path);
    QString problem = file.open(data.size());
    if (problem.isEmpty())
        problem = file.write(data);
    if (problem.isEmpty())
        problem = file.commit();
    return problem;
}
