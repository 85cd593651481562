// Figures for a full 640 x 480 frame through the library, one per line as NAME VALUE UNIT:
//   unpaced: bytes per second, beside a plain read(2) of the same reply; both are served
//   ready-made by one peer on a pseudo-terminal that writes them as fast as they are read, so
//   the ratio compares the readers and not whatever makes the bytes;
//   paced at 230400 baud: transfer time beside the line's own time for the bytes the camera
//   sends, and the CPU time the reading thread used;
//   the same paced frame over ser2net on loopback (RFC 2217): its time over the line's time.
#include "globals.h"
#include "ptypeer.h"
#include "ser2netbridge.h"
#include "simpty.h"

#include "benchfigures.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int Width = 640;
constexpr int Height = 480;
// What the camera sends for "SF 0 0" at firmware 1.02: the acknowledgement; per column the
// header "DAT: ", two bytes per pixel and a carriage return; the closing prompt.
constexpr qint64 FrameReplyBytes = 4 + qint64(Width) * (5 + 2 * Height + 1) + 1;
// And before it, the idle step's reply ":ACK\rTarsic4 v1.02\r:".
constexpr qint64 IdleReplyBytes = 20;
constexpr qint64 FrameBytes = IdleReplyBytes + FrameReplyBytes;

double threadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

bool connect(sim::PtySimulator& simulator)
{
    return simulator.start() && Tarlink.openForCamera(simulator.devicePath()) && Tarsic.begin() == 0;
}

void disconnect()
{
    Tarsic.end();
    Tarlink.close();
}

struct Transfer
{
    double seconds = 0;
    double cpu = 0;
    int result = -1;
};

Transfer sendFrame()
{
    std::vector<uint16_t> frame(size_t(Width) * Height);
    Transfer transfer;
    const double cpu = threadCpuSeconds();
    QElapsedTimer timer;
    timer.start();
    transfer.result = Tarsic.sendFrame(0, 0, frame.data(), Width, 0, Height, 0);
    transfer.seconds = timer.nsecsElapsed() / 1e9;
    transfer.cpu = threadCpuSeconds() - cpu;
    return transfer;
}

// A whole frame's reply, ready-made: the acknowledgement, the columns, the prompt.
QByteArray readyMadeFrame()
{
    QByteArray reply("ACK\r");
    reply.reserve(int(FrameReplyBytes));
    for (int x = 0; x < Width; ++x) {
        reply += "DAT: ";
        for (int y = 0; y < Height; ++y)
            reply += char(x + y) + QByteArray(1, char(y));
        reply += '\r';
    }
    return reply + ':';
}

// Bytes per second of the library reading the peer's frame, the best of its rounds so far.
double libraryFrameRead(PtyPeer& peer, Transfer* best)
{
    if (!Tarlink.openForCamera(peer.devicePath()) || Tarsic.begin() != 0)
        return 0;
    const Transfer t = sendFrame();
    disconnect();
    if (t.result != 0)
        return 0;
    if (best->result != 0 || t.seconds < best->seconds)
        *best = t;
    return FrameBytes / t.seconds;
}

// Bytes per second of read(2) on the raw terminal while the peer sends the same frame, asked
// for with the command written straight to the line at the rate the peer was left at.
double plainFrameRead(PtyPeer& peer)
{
    const int fd = openRawTerminal(peer.devicePath());
    if (fd < 0)
        return 0;
    std::vector<char> buffer(64 * 1024);
    QElapsedTimer timer;
    timer.start();
    qint64 got = 0;
    if (::write(fd, "SF 0 0\r", 7) == 7) {
        while (got < FrameReplyBytes) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 2000) <= 0)
                break;
            const ssize_t n = ::read(fd, buffer.data(), buffer.size());
            if (n <= 0)
                break;
            got += n;
        }
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    ::close(fd);
    return got == FrameReplyBytes ? FrameReplyBytes / seconds : 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const bool skipPaced = app.arguments().contains(QStringLiteral("--unpaced-only"));

    {
        PtyPeer peer(102);
        if (!peer.start()) {
            std::fprintf(stderr, "bench_frame: cannot open a pseudo-terminal\n");
            return 1;
        }
        const QByteArray frame = readyMadeFrame();
        peer.withScript([&](ScriptedPeer& script) { script.reply("SF 0 0", frame); });
        // The two readers in turn, the best round of each, so that a busy moment of the
        // machine does not decide the ratio.
        Transfer best;
        double library = 0;
        double plain = 0;
        for (int round = 0; round < 3; ++round) {
            library = qMax(library, libraryFrameRead(peer, &best));
            plain = qMax(plain, plainFrameRead(peer));
        }
        if (library == 0 || plain == 0) {
            std::fprintf(stderr, "bench_frame: the ready-made frame did not come whole\n");
            return 1;
        }
        figure("frame_unpaced_read", library, "B/s");
        figure("frame_plain_read", plain, "B/s");
        figure("frame_unpaced_ratio", library / plain, "x");
    }

    if (!skipPaced) {
        sim::PtySimulator::Options options;
        options.paced = true;
        options.camera.firmware = 102;
        sim::PtySimulator simulator(options);
        if (!connect(simulator) || Tarlink.baudRate() != 230400) {
            std::fprintf(stderr, "bench_frame: cannot connect at 230400 baud\n");
            return 1;
        }
        const Transfer t = sendFrame();
        disconnect();
        if (t.result != 0) {
            std::fprintf(stderr, "bench_frame: paced frame transfer failed with %d\n", t.result);
            return 1;
        }
        // The line's own time for every byte the camera sends during the call, 10 bits each.
        const double lineSeconds = FrameBytes * 10.0 / 230400.0;
        figure("frame_paced_seconds", t.seconds, "s");
        figure("frame_paced_line_seconds", lineSeconds, "s");
        figure("frame_paced_line_ratio", t.seconds / lineSeconds, "x");
        figure("frame_paced_cpu", t.cpu, "s");
        figure("frame_paced_cpu_share", t.cpu / t.seconds, "core");

        // The camera on another computer: ser2net on loopback bridging the same terminal.
        if (Ser2netBridge::program().isEmpty()) {
            std::fprintf(stderr, "bench_frame: ser2net is not installed; no network figures\n");
            return 0;
        }
        Ser2netBridge bridge;
        QString why;
        if (!bridge.start(simulator.devicePath(), &why) || !Tarlink.openForCamera(bridge.address())
            || Tarsic.begin() != 0 || Tarlink.baudRate() != 230400) {
            std::fprintf(stderr, "bench_frame: cannot connect over ser2net at 230400 baud %s\n", qPrintable(why));
            return 1;
        }
        const Transfer n = sendFrame();
        disconnect();
        if (n.result != 0) {
            std::fprintf(stderr, "bench_frame: paced frame transfer over ser2net failed with %d\n", n.result);
            return 1;
        }
        figure("frame_ser2net_paced_seconds", n.seconds, "s");
        figure("frame_ser2net_paced_line_ratio", n.seconds / lineSeconds, "x");
        figure("frame_ser2net_paced_cpu", n.cpu, "s");
    }
    return 0;
}
