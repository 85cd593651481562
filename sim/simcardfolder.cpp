/*
 * Reads and changes a folder tree on the host through descriptors instead of full path strings.
 * open() checks the folder and stores its resolved path in m_root, from which the other calls
 * start. load() walks the tree recursively, while the operations on a single entry let
 * openParent() reach the folder holding the last name and then act on that name relative to its
 * descriptor. Failures travel in errno until codeFor() turns them into card errors, so errno has
 * to be read before another system call can change it.
 */
#include "simcardfolder.h"

#include "simcard.h"

#include <QFile>

#include <algorithm>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sim {

namespace {

bool safeName(const QByteArray& name)
{
    // A zero byte is refused because the system calls stop at it: "a\0b" would act on "a".
    return !name.isEmpty() && name != "." && name != ".." && !name.contains('/') && !name.contains('\0');
}

int codeFor(int error)
{
    switch (error) {
    case ENOTEMPTY:
        return CardNotEmpty;
    case EEXIST:
        return CardExists;
    case ENOSPC:
    case EDQUOT:
        return CardDiskFull;
    case ENOENT:
        return CardNotFound;
    default:
        return CardDiskIo;
    }
}

// Closes a descriptor at the end of a scope.
struct Fd {
    int fd = -1;
    explicit Fd(int f) : fd(f) {}
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
};

// Loops because write() may take only part of the data: if 4 of 10 bytes go out, the next round
// starts at offset 4 with 6 left. Empty data succeeds without a write, so create() can make an
// empty file.
bool writeAll(int fd, const QByteArray& data)
{
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

} // namespace

CardFolder::CardFolder(const QString& folder)
    : m_root(QFile::encodeName(folder))
{
}

bool CardFolder::open(QString* error)
{
    char resolved[PATH_MAX];
    if (m_root.isEmpty() || !::realpath(m_root.constData(), resolved)) {
        *error = QStringLiteral("cannot use %1 as the card: no such folder").arg(QFile::decodeName(m_root));
        return false;
    }
    struct stat st {};
    if (::stat(resolved, &st) != 0 || !S_ISDIR(st.st_mode)) {
        *error = QStringLiteral("cannot use %1 as the card: not a folder").arg(QFile::decodeName(m_root));
        return false;
    }
    // Listing needs read permission, adding and removing entries needs write, and reaching
    // anything below needs execute.
    if (::access(resolved, R_OK | W_OK | X_OK) != 0) {
        *error = QStringLiteral("cannot use %1 as the card: no permission").arg(QFile::decodeName(m_root));
        return false;
    }
    // The folder itself may be reached through a link; below it none is followed.
    m_root = resolved;
    return true;
}

// Walks down one folder at a time and leaves the last name to the caller. For DCIM/A/x it opens
// the root, DCIM, then A, and returns A; for a single name it returns the root. An empty path
// gives -1, so callers must test the result before they use path.last().
int CardFolder::openParent(const Path& path) const
{
    if (path.isEmpty())
        return -1;
    for (const QByteArray& name : path) {
        if (!safeName(name)) {
            errno = EINVAL;
            return -1;
        }
    }
    int fd = ::open(m_root.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (qsizetype i = 0; fd >= 0 && i + 1 < path.size(); ++i) {
        const int next = ::openat(fd, path[i].constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        // close() may overwrite errno, so the reason openat() failed is kept across it.
        const int saved = errno;
        ::close(fd);
        errno = saved;
        fd = next;
    }
    return fd;
}

QList<CardFolder::Found> CardFolder::load() const
{
    QList<Found> found;
    const int fd = ::open(m_root.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0)
        loadInto(fd, &found, 0); // takes the descriptor
    return found;
}

void CardFolder::loadInto(int dirFd, QList<Found>* found, int depth) const
{
    // From here the stream owns dirFd, and closedir() closes it. The descriptor stays usable for
    // fstatat() and openat() until then; only when fdopendir() fails must it be closed by hand.
    DIR* dir = ::fdopendir(dirFd);
    if (!dir) {
        ::close(dirFd);
        return;
    }
    while (const dirent* e = ::readdir(dir)) {
        const QByteArray name(e->d_name);
        // Also skips "." and "..", which would otherwise send the walk back into this folder or
        // above it.
        if (!safeName(name))
            continue;
        struct stat st {};
        if (::fstatat(dirFd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        Found f;
        f.hostName = name;
        if (S_ISREG(st.st_mode)) {
            if (st.st_size > qint64(UINT32_MAX))
                continue; // no FAT file is that big
            f.size = st.st_size;
            f.readOnly = !(st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)); // a file nobody may write
        } else if (S_ISDIR(st.st_mode)) {
            f.isDirectory = true;
            // Entries directly below the root have depth 0, so with MaxDepth 16 the deepest ones
            // listed have depth 15. A folder there, or one that cannot be opened, is still listed,
            // but without children.
            if (depth + 1 < MaxDepth) {
                const int child = ::openat(dirFd, e->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                if (child >= 0)
                    loadInto(child, &f.children, depth + 1);
            }
        } else {
            continue; // links, devices, sockets: not files of a card
        }
        found->append(f);
    }
    ::closedir(dir);
    // readdir() promises no order; sorting by bytes makes the result repeatable, with "B" before
    // "a".
    std::sort(found->begin(), found->end(), [](const Found& a, const Found& b) { return a.hostName < b.hostName; });
}

int CardFolder::makeDirectory(const Path& path) const
{
    Fd parent(openParent(path));
    if (parent.fd < 0)
        return CardDiskIo;
    return ::mkdirat(parent.fd, path.last().constData(), 0777) == 0 ? 0 : codeFor(errno);
}

int CardFolder::removeFile(const Path& path) const
{
    Fd parent(openParent(path));
    if (parent.fd < 0)
        return CardDiskIo;
    // Without AT_REMOVEDIR unlinkat() refuses a directory, so this cannot remove one by mistake.
    return ::unlinkat(parent.fd, path.last().constData(), 0) == 0 ? 0 : codeFor(errno);
}

int CardFolder::removeDirectory(const Path& path) const
{
    Fd parent(openParent(path));
    if (parent.fd < 0)
        return CardDiskIo;
    // The system removes only an empty folder; otherwise ENOTEMPTY comes back as CardNotEmpty.
    return ::unlinkat(parent.fd, path.last().constData(), AT_REMOVEDIR) == 0 ? 0 : codeFor(errno);
}

int CardFolder::rename(const Path& from, const Path& to) const
{
    Fd oldParent(openParent(from));
    Fd newParent(openParent(to));
    if (oldParent.fd < 0 || newParent.fd < 0)
        return CardDiskIo;
    // Only a change of case may land on an existing name: the card checked that it is the same entry.
    const bool sameName = from.last().compare(to.last(), Qt::CaseInsensitive) == 0;
    const unsigned flags = sameName ? 0 : RENAME_NOREPLACE;
    return ::renameat2(oldParent.fd, from.last().constData(), newParent.fd, to.last().constData(), flags) == 0
        ? 0
        : codeFor(errno);
}

int CardFolder::create(const Path& path, const QByteArray& data) const
{
    Fd parent(openParent(path));
    if (parent.fd < 0)
        return CardDiskIo;
    // O_EXCL makes an existing name fail with EEXIST, reported as CardExists, so no file is
    // overwritten.
    Fd file(::openat(parent.fd, path.last().constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (file.fd < 0)
        return codeFor(errno);
    if (!writeAll(file.fd, data)) {
        // The code is taken before unlinkat() can change errno. Removing the name keeps a
        // half-written file from staying on the card.
        const int code = codeFor(errno);
        ::unlinkat(parent.fd, path.last().constData(), 0);
        return code;
    }
    return 0;
}

int CardFolder::append(const Path& path, const QByteArray& data) const
{
    Fd parent(openParent(path));
    if (parent.fd < 0)
        return CardDiskIo;
    // There is no O_CREAT, so a missing file is not made; it is reported as CardDiskIo, not
    // CardNotFound.
    Fd file(::openat(parent.fd, path.last().constData(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC));
    if (file.fd < 0)
        return errno == ENOENT ? CardDiskIo : codeFor(errno);
    return writeAll(file.fd, data) ? 0 : codeFor(errno);
}

int CardFolder::read(const Path& path, QByteArray* data) const
{
    Fd parent(openParent(path));
    if (parent.fd < 0)
        return CardDiskIo;
    Fd file(::openat(parent.fd, path.last().constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (file.fd < 0)
        return CardDiskIo;
    // Cleared only once the file is open, so an earlier failure leaves the caller's data as it
    // was. A failure further down can leave part of the file in it.
    data->clear();
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(file.fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return CardDiskIo;
        if (n == 0)
            return 0;
        data->append(buffer, n);
        // The same limit as in loadInto(), checked again while reading because the file may have
        // grown since it was listed.
        if (data->size() > qsizetype(UINT32_MAX))
            return CardDiskIo;
    }
}

} // namespace sim
