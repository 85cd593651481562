/*
 * Writes card files to this computer in two ways. LocalCopies puts a file into a temporary folder
 * and hands it to the desktop: the folder is made first, the file is opened and written in full,
 * and only then is the opener called. SavedCopy drives a WholeFile for a path the user chose, with
 * open before the data is there and commit once it is. Both report by message, where an empty text
 * means success.
 */
#include "disk/localcopies.h"

#include "common/filewriter.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Opens the copy for writing without following a link planted under its name, and only
// when it is a plain file of this user's: the temporary directory is shared with others.
bool openCopyFile(QFile& file, const QString& path)
{
#ifdef Q_OS_UNIX
    const QByteArray native = QFile::encodeName(path);
    // Non-blocking, so that a named pipe under the name cannot hold the window.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    struct stat info;
    // O_CREAT also opens a file that is already there, so the descriptor itself is examined: a
    // regular file with a single name, owned by the effective user. QFile takes the descriptor
    // over only when its open succeeds; on the other paths it is closed here.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_nlink != 1 || info.st_uid != ::geteuid() ||
        !file.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    // The open leaves out O_TRUNC, so an existing file loses its content only after the checks
    // above have passed.
    return file.resize(0);
#else
    if (QFileInfo(path).isSymLink())
        return false;
    file.setFileName(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate);
#endif
}

} // namespace

LocalCopies::LocalCopies()
    : m_opener([](const QUrl& url) { return QDesktopServices::openUrl(url); })
{
}

// Defined here because the header only declares QTemporaryDir, and the unique_ptr needs the whole
// type to delete it.
LocalCopies::~LocalCopies() = default;

QString LocalCopies::pathOf(const QString& name)
{
    if (!m_dir) {
        auto dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QLatin1String("/tarsic4gui-XXXXXX"));
        // m_dir is set only to a folder that was really made, so after a failure the next call
        // tries again.
        if (!dir->isValid())
            return QString();
        m_dir = std::move(dir);
    }
    return m_dir->filePath(name);
}

QString LocalCopies::folder() const
{
    return m_dir ? m_dir->path() : QString();
}

QString LocalCopies::open(const QString& name, const QByteArray& data)
{
    const QString path = pathOf(name);
    if (path.isEmpty())
        return tr("%1 could not be copied: no private folder could be made in %2. Check that the temporary "
                  "folder exists and has free space.")
            .arg(name, QDir::toNativeSeparators(QDir::tempPath()));
    const QString shown = QDir::toNativeSeparators(path);
    QFile file;
    QString reason;
    // The bytes go to the handle directly, past QFile, and anything short of the full count is a
    // failure.
    if (openCopyFile(file, path) &&
        FileWriter::writeAll(file.handle(), data.constData(), data.size(), &reason) == data.size()) {
        // Closed before another program is asked to read it. If none takes it, the copy stays,
        // since the message tells the user where it is.
        file.close();
        if (!m_opener(QUrl::fromLocalFile(path))) {
            const QString suffix = QFileInfo(name).suffix();
            return suffix.isEmpty()
                       ? tr("%1 was copied to %2, but no program is set to open it.").arg(name, shown)
                       : tr("%1 was copied to %2, but no program is set to open .%3 files.").arg(name, shown, suffix);
        }
        return QString();
    }
    // A copy that was not written completely is not left behind.
    if (file.isOpen()) {
        // An open file here means that it was reached but not filled. One that openCopyFile
        // refused is not open and is left untouched, as it may belong to someone else.
        file.close();
        if (!QFile::remove(path))
            return tr("%1 could not be written completely to %2 (%3), and the partial copy could not be removed.")
                .arg(name, shown, reason);
        return tr("%1 could not be written to %2 (%3). Check the free space of the temporary folder.")
            .arg(name, shown, reason);
    }
    return tr("%1 could not be copied: %2 cannot be created, or something other than a file of yours is there.")
        .arg(name, shown);
}

SavedCopy::SavedCopy(const QString& name, const QString& path)
    : m_name(name),
      m_file(path)
{
}

QString SavedCopy::open(qint64 listedSize)
{
    return failure(m_file.open(listedSize));
}

QString SavedCopy::commit(const QByteArray& data)
{
    // A failed write skips the commit, so incomplete data does not replace the file at the chosen
    // path.
    QString cause = m_file.write(data);
    if (cause.isEmpty())
        cause = m_file.commit();
    return failure(cause);
}

QString SavedCopy::failure(const QString& cause) const
{
    if (cause.isEmpty())
        return {};
    return tr("%1 could not be saved as %2: %3. Choose a folder you can write to and that has free space.")
        .arg(m_name, QDir::toNativeSeparators(m_file.fileName()), cause);
}
