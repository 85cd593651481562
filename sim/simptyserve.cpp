// The worker loop of the pseudo-terminal simulator: reads the host's bytes into the camera
// and writes the camera's output at the line's pace.
#include "simhostinput.h"
#include "simpacer.h"
#include "simpty.h"

#include <algorithm>
#include <cerrno>
#include <deque>
#include <optional>
#include <poll.h>
#include <pthread.h>
#include <termios.h>
#include <unistd.h>

namespace sim {

namespace {

// A chunk taken from the camera, on the line until its last byte has crossed it.
struct Staged {
    QByteArray bytes;
    qsizetype offset = 0;
    qint32 baud = 0;
    Pacer::Clock::time_point due; // when it has crossed the line and may reach the host
    bool hangUp = false;

    bool isEmpty() const { return offset >= bytes.size() && !hangUp; }
};

// Host bytes on their way to the camera: it hears them once the line has carried them.
struct Arriving {
    RatedBytes piece;
    Pacer::Clock::time_point due;
};

constexpr qsizetype UnpacedChunk = 65536;
constexpr int AbsentHostPollMs = 20;

// Waits on the descriptors until `until` (none: for ever), to the microsecond.
int pollUntil(pollfd* fds, nfds_t count, std::optional<Pacer::Clock::time_point> until)
{
    if (!until)
        return ::ppoll(fds, count, nullptr, nullptr);
    const auto left = std::max<std::chrono::nanoseconds>(std::chrono::nanoseconds(0), *until - Pacer::Clock::now());
    const timespec ts{time_t(left.count() / 1'000'000'000), long(left.count() % 1'000'000'000)};
    return ::ppoll(fds, count, &ts, nullptr);
}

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
        if (::poll(&p, 1, 0) >= 0 && !(p.revents & POLLHUP)) {
            m_hostAttached = true;
            return true;
        }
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
    using Clock = Pacer::Clock;
    // A name of its own, so the camera's work can be told apart from its host's.
    pthread_setname_np(pthread_self(), "tarsic4-sim");
    const bool paced = m_options.paced;
    Pacer pacer;         // the camera's output
    Pacer inputLine;     // the host's bytes towards the camera
    Staged staged;
    std::deque<Arriving> arriving;
    bool follows = false; // the camera had more output ready when the last chunk went on the line
    HostInput input(m_master, 19200); // where start() set the pair
    if (!waitForHost())
        return;

    const auto hostGone = [&] {
        m_hostAttached = false;
        staged = Staged();
        arriving.clear();
        std::lock_guard<std::mutex> lock(m_mutex);
        m_camera.discardOutput(); // a line nobody listens to loses what is sent on it
    };
    // The camera hears a piece at its own rate, or one at another rate as noise.
    const auto deliver = [&](const RatedBytes& piece) {
        std::lock_guard<std::mutex> lock(m_mutex);
        const qint32 rate = staged.offset < staged.bytes.size() ? staged.baud : m_camera.lineRate();
        m_camera.receive(piece.bytes, piece.baud == rate);
        follows = false; // what the camera sends next may answer it, so it cannot come sooner
    };

    for (;;) {
        std::optional<Clock::time_point> wake;
        const auto wakeAt = [&wake](Clock::time_point t) { wake = wake ? std::min(*wake, t) : t; };

        while (!arriving.empty() && arriving.front().due <= Clock::now()) {
            deliver(arriving.front().piece);
            arriving.pop_front();
        }
        if (!arriving.empty())
            wakeAt(arriving.front().due);

        // Output: every chunk whose line time is up, and the next one onto the line.
        bool terminalFull = false;
        for (;;) {
            const Clock::time_point now = Clock::now();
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
                    wakeAt(now + std::chrono::milliseconds(until));
                    break;
                }
                // Unpaced output still spends line time on bytes nobody hears, so a stream at
                // a rate the host does not listen at cannot spin.
                const bool heard = input.receiveRate() == rate;
                const bool timed = paced || !heard;
                OutputChunk chunk;
                bool more;
                {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    chunk = m_camera.takeOutput(timed ? pacer.chunkBytes(rate) : UnpacedChunk);
                    more = m_camera.msUntilOutput() == 0;
                }
                if (chunk.isEmpty())
                    break;
                if (chunk.flushInputFirst) {
                    ::tcflush(m_master, TCIFLUSH);
                    arriving.clear();
                }
                staged = Staged();
                staged.bytes = chunk.bytes;
                staged.baud = chunk.baud;
                staged.hangUp = chunk.hangUpAfter;
                staged.due = timed ? pacer.send(now, chunk.bytes.size(), chunk.baud, follows) : now;
                follows = more;
            }
            if (staged.due > now) {
                wakeAt(staged.due);
                break;
            }
            if (staged.offset < staged.bytes.size()) {
                // Bytes at a rate the host does not listen at are garbage to it: dropped.
                if (staged.offset == 0 && input.receiveRate() != staged.baud)
                    staged.offset = staged.bytes.size();
                const ssize_t n = staged.offset < staged.bytes.size()
                    ? ::write(m_master, staged.bytes.constData() + staged.offset,
                              size_t(staged.bytes.size() - staged.offset))
                    : 0;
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
                m_hostAttached = false;
                holdDevice();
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
                wakeAt(now);
                break;
            }
        }

        // Wait for input, room in the terminal, the next due time or a stop request.
        pollfd fds[2] = {{m_stopPipe[0], POLLIN, 0},
                         {m_master, short(POLLIN | (terminalFull ? POLLOUT : 0)), 0}};
        if (pollUntil(fds, 2, wake) < 0 && errno != EINTR)
            return;
        if (fds[0].revents & POLLIN)
            return;
        if (!(fds[1].revents & (POLLIN | POLLHUP | POLLERR)))
            continue;

        QList<RatedBytes> pieces;
        const bool gone = !(fds[1].revents & POLLIN) || input.read(pieces) == HostInput::Result::HostGone;
        const Clock::time_point now = Clock::now();
        for (const RatedBytes& piece : pieces) {
            if (paced)
                arriving.push_back({piece, inputLine.send(now, piece.bytes.size(), piece.baud, false)});
            else
                deliver(piece);
        }
        if (gone) {
            hostGone();
            if (!waitForHost())
                return;
        }
    }
}

} // namespace sim
