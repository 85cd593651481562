// The worker loop of the pseudo-terminal simulator: reads the host's bytes into the camera
// and writes the camera's output at the line's pace.
#include "simhostrates.h"
#include "simpacer.h"
#include "simpty.h"

#include <cerrno>
#include <poll.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace sim {

namespace {

qint32 speedToBaud(speed_t speed)
{
    switch (speed) {
    case B1200: return 1200;
    case B2400: return 2400;
    case B4800: return 4800;
    case B9600: return 9600;
    case B19200: return 19200;
    case B38400: return 38400;
    case B57600: return 57600;
    case B115200: return 115200;
    case B230400: return 230400;
    case B460800: return 460800;
    case B921600: return 921600;
    default: return 0;
    }
}

// The host's rates as it set them on its side: the master reads the pair's settings.
struct HostRates {
    qint32 send = 0;    // what the host writes at
    qint32 receive = 0; // what the host reads at
};

HostRates hostRates(int master)
{
    termios tio {};
    if (::tcgetattr(master, &tio) != 0)
        return {};
    return {speedToBaud(::cfgetospeed(&tio)), speedToBaud(::cfgetispeed(&tio))};
}

int msUntil(Pacer::Clock::time_point t)
{
    using namespace std::chrono;
    const auto left = duration_cast<microseconds>(t - Pacer::Clock::now()).count();
    return left <= 0 ? 1 : int((left + 999) / 1000);
}

// A chunk taken from the camera and not yet fully written.
struct Staged {
    QByteArray bytes;
    qsizetype offset = 0;
    qint32 baud = 0;
    bool heard = false; // the host listens at the chunk's rate
    bool hangUp = false;

    bool isEmpty() const { return offset >= bytes.size() && !hangUp; }
};

constexpr qsizetype UnpacedChunk = 65536;
constexpr int AbsentHostPollMs = 20;

} // namespace

bool PtySimulator::stopRequested(int ms) const
{
    pollfd p {m_stopPipe[0], POLLIN, 0};
    return ::poll(&p, 1, ms) > 0 && (p.revents & POLLIN);
}

bool PtySimulator::waitForHost()
{
    // With the host's side closed the master reports a hang-up at once, so it cannot be
    // waited on. The device's opening wakes the wait instead: the host sets its rates and
    // sends its first reset a few milliseconds after opening, and each must be seen as it
    // comes. Without the watch, poll slowly.
    for (;;) {
        pollfd p {m_master, POLLIN, 0};
        if (::poll(&p, 1, 0) >= 0 && !(p.revents & POLLHUP))
            return true;
        pollfd fds[2] = {{m_stopPipe[0], POLLIN, 0}, {m_openWatch, POLLIN, 0}};
        if (::poll(fds, m_openWatch >= 0 ? 2 : 1, AbsentHostPollMs) < 0 && errno != EINTR)
            return false;
        if (fds[0].revents & POLLIN)
            return false;
        char events[1024];
        while (m_openWatch >= 0 && ::read(m_openWatch, events, sizeof events) > 0) {
        }
    }
}

void PtySimulator::serve()
{
    // A name of its own, so the camera's work can be told apart from its host's.
    pthread_setname_np(pthread_self(), "tarsic4-sim");
    Pacer pacer;
    Staged staged;
    HostRateLog rates;
    char buffer[4096];
    // In packet mode every read starts with a status byte, and every change of the host's
    // settings wakes the simulator, so it sees each of the host's rates as it is set.
    int packetMode = 1;
    const bool packets = ::ioctl(m_master, TIOCPKT, &packetMode) == 0;

    const auto hostGone = [&] {
        staged = Staged();
        std::lock_guard<std::mutex> lock(m_mutex);
        m_camera.discardOutput(); // a line nobody listens to loses what is sent on it
    };

    for (;;) {
        // Output: as much as the line takes now.
        int timeoutMs = -1;
        bool terminalFull = false;
        for (;;) {
            if (staged.isEmpty()) {
                qint64 until;
                qint32 rate;
                {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    until = m_camera.msUntilOutput();
                    rate = m_camera.lineRate();
                }
                if (until < 0)
                    break;
                if (until > 0) {
                    timeoutMs = int(until);
                    break;
                }
                const auto now = Pacer::Clock::now();
                qsizetype allowed = UnpacedChunk;
                // Unpaced output still spends line time on bytes nobody hears, so a stream
                // at a rate the host does not listen at cannot spin.
                if (m_options.paced || pacer.wakeTime(rate) > now) {
                    allowed = pacer.allowance(now, rate);
                    if (allowed == 0) {
                        timeoutMs = msUntil(pacer.wakeTime(rate));
                        break;
                    }
                }
                OutputChunk chunk;
                {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    chunk = m_camera.takeOutput(allowed);
                }
                if (chunk.isEmpty())
                    break;
                if (chunk.flushInputFirst)
                    ::tcflush(m_master, TCIFLUSH);
                staged = Staged();
                staged.bytes = chunk.bytes;
                staged.baud = chunk.baud;
                staged.hangUp = chunk.hangUpAfter;
                staged.heard = hostRates(m_master).receive == chunk.baud;
                if (m_options.paced || !staged.heard)
                    pacer.consume(chunk.bytes.size(), chunk.baud);
                if (!staged.heard)
                    staged.offset = staged.bytes.size(); // garbage to the host: dropped
            }
            if (staged.offset < staged.bytes.size()) {
                const ssize_t n = ::write(m_master, staged.bytes.constData() + staged.offset,
                                          size_t(staged.bytes.size() - staged.offset));
                if (n < 0 && errno == EINTR)
                    continue;
                if (n < 0 && errno == EAGAIN) {
                    terminalFull = true;
                    break;
                }
                if (n < 0) {
                    staged.offset = staged.bytes.size();
                } else {
                    staged.offset += n;
                    if (staged.offset < staged.bytes.size())
                        continue;
                }
            }
            if (staged.hangUp) {
                m_hungUp = true;
                ::close(m_master);
                m_master = -1;
                while (!stopRequested(-1)) {
                }
                return;
            }
            staged = Staged();
            // A stream that makes its pieces no faster than the line takes them would keep
            // this loop busy for ever: look for input (the host's idle step) between pieces.
            bool streaming;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                streaming = m_camera.isStreaming();
            }
            if (streaming) {
                timeoutMs = 0;
                break;
            }
        }

        // Wait for input, room in the terminal, the next output time or a stop request.
        pollfd fds[2] = {{m_stopPipe[0], POLLIN, 0},
                         {m_master, short(POLLIN | (terminalFull ? POLLOUT : 0)), 0}};
        if (::poll(fds, 2, timeoutMs) < 0 && errno != EINTR)
            return;
        if (fds[0].revents & POLLIN)
            return;
        if (!(fds[1].revents & (POLLIN | POLLHUP | POLLERR)))
            continue;

        bool gone = !(fds[1].revents & POLLIN);
        while (!gone) {
            const ssize_t n = ::read(m_master, buffer, sizeof buffer);
            if (n > 0) {
                const qint32 hostSends = hostRates(m_master).send;
                if (packets && buffer[0] != TIOCPKT_DATA) {
                    rates.seen(hostSends); // a status report: the host changed its settings
                    continue;
                }
                const QByteArrayView bytes = packets ? QByteArrayView(buffer + 1, n - 1) : QByteArrayView(buffer, n);
                std::lock_guard<std::mutex> lock(m_mutex);
                for (const RatedBytes& piece : rates.take(bytes, hostSends)) {
                    const qint32 rate = staged.offset < staged.bytes.size() ? staged.baud : m_camera.lineRate();
                    m_camera.receive(piece.bytes, piece.baud == rate);
                }
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && errno == EAGAIN)
                break;
            gone = true; // EIO: the host closed its side
        }
        if (gone) {
            hostGone();
            if (!waitForHost())
                return;
        }
    }
}

} // namespace sim
