#include "simpty.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <pthread.h>
#include <stdlib.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace sim {

namespace {

QString systemError(const char* what)
{
    return QStringLiteral("%1: %2").arg(QString::fromLatin1(what), QString::fromLocal8Bit(std::strerror(errno)));
}

bool setFlags(int fd, bool nonBlocking)
{
    if (::fcntl(fd, F_SETFD, FD_CLOEXEC) < 0)
        return false;
    if (!nonBlocking)
        return true;
    const int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

} // namespace

PtySimulator::PtySimulator(const Options& options)
    : m_options(options)
    , m_camera(options.camera)
{
}

PtySimulator::~PtySimulator()
{
    stop();
    if (m_heldDevice >= 0)
        ::close(m_heldDevice);
}

bool PtySimulator::start(QString* error)
{
    const auto fail = [&](const QString& why) {
        closeFds();
        if (error)
            *error = why;
        return false;
    };
    if (isRunning() || m_master >= 0)
        return fail(QStringLiteral("the simulator is already running"));
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_camera.card().openError().isEmpty())
            return fail(m_camera.card().openError());
    }

    m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (m_master < 0)
        return fail(systemError("cannot open a pseudo-terminal"));
    if (::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0)
        return fail(systemError("cannot unlock the pseudo-terminal"));
    char name[256];
    if (::ptsname_r(m_master, name, sizeof name) != 0)
        return fail(systemError("cannot name the pseudo-terminal"));
    m_devicePath = QString::fromLocal8Bit(name);
    if (!setFlags(m_master, true))
        return fail(systemError("cannot set up the pseudo-terminal"));

    // Settings made on the master apply to the pair: the host finds a raw line at 19200.
    termios tio {};
    if (::tcgetattr(m_master, &tio) != 0)
        return fail(systemError("cannot read the terminal settings"));
    ::cfmakeraw(&tio);
    tio.c_cflag |= CLOCAL | CREAD;
    // Lets packet mode report each change of the host's settings (see serve()).
    tio.c_lflag |= EXTPROC;
    ::cfsetispeed(&tio, B19200);
    ::cfsetospeed(&tio, B19200);
    if (::tcsetattr(m_master, TCSANOW, &tio) != 0)
        return fail(systemError("cannot set the terminal settings"));

    if (::pipe(m_stopPipe) != 0 || !setFlags(m_stopPipe[0], true) || !setFlags(m_stopPipe[1], true))
        return fail(systemError("cannot make the stop pipe"));

    if (!m_options.linkPath.isEmpty()) {
        const QByteArray link = QFile::encodeName(m_options.linkPath);
        struct stat st {};
        if (::lstat(link.constData(), &st) == 0) {
            // A link left by an earlier run is replaced; anything else is not ours to remove.
            if (!S_ISLNK(st.st_mode))
                return fail(QStringLiteral("cannot make the link %1: the path exists").arg(m_options.linkPath));
            ::unlink(link.constData());
        }
        if (::symlink(name, link.constData()) != 0)
            return fail(systemError(qPrintable(QStringLiteral("cannot make the link %1").arg(m_options.linkPath))));
        m_linkMade = true;
    }

    // Made once: closing a watch waits for the kernel's other readers, tens of milliseconds.
    m_openWatch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_openWatch >= 0 && ::inotify_add_watch(m_openWatch, name, IN_OPEN) < 0) {
        ::close(m_openWatch);
        m_openWatch = -1;
    }

    m_hungUp = false;
    m_thread = std::thread([this] { serve(); });
    return true;
}

void PtySimulator::stop()
{
    if (m_thread.joinable()) {
        const char byte = 1;
        while (::write(m_stopPipe[1], &byte, 1) < 0 && errno == EINTR) {
        }
        m_thread.join();
    }
    if (m_master >= 0)
        holdDevice();
    closeFds();
}

// A host's port lets go of its lock file only after it has closed the device. Were the
// terminal's number free by then, a terminal opened meanwhile under the same number, by
// another program, would find that port locked.
void PtySimulator::holdDevice()
{
    if (m_heldDevice >= 0)
        ::close(m_heldDevice);
    m_heldDevice = ::open(QFile::encodeName(m_devicePath).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
}

void PtySimulator::closeFds()
{
    if (m_linkMade) {
        // Remove the link only while it still points at this terminal.
        const QByteArray link = QFile::encodeName(m_options.linkPath);
        char target[256];
        const ssize_t n = ::readlink(link.constData(), target, sizeof target - 1);
        if (n >= 0 && QByteArray(target, int(n)) == QFile::encodeName(m_devicePath))
            ::unlink(link.constData());
        m_linkMade = false;
    }
    for (int* fd : {&m_master, &m_stopPipe[0], &m_stopPipe[1], &m_openWatch}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

void PtySimulator::injectFault(Fault kind, const QByteArray& command, int errorCode)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_camera.faults().add(FaultSpec{kind, command, errorCode});
}

void PtySimulator::injectFault(const FaultSpec& fault)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_camera.faults().add(fault);
}

void PtySimulator::clearFaults()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_camera.faults().clear();
}

void PtySimulator::pressButton(qint64 durationMs)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_camera.button().press(m_camera.clockMs(), durationMs);
}

void PtySimulator::setMessagesEnabled(bool on)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_camera.setMessagesEnabled(on);
}

double PtySimulator::workerCpuSeconds()
{
    clockid_t clock;
    timespec used{};
    if (!m_thread.joinable() || ::pthread_getcpuclockid(m_thread.native_handle(), &clock) != 0
        || ::clock_gettime(clock, &used) != 0)
        return 0;
    return double(used.tv_sec) + used.tv_nsec / 1e9;
}

} // namespace sim
