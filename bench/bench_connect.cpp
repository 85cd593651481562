// Figures for connecting to the paced simulated camera, as the window and the client do it,
// one per line as NAME VALUE UNIT, each beside the line's own time for the same bytes:
//   N connections through the library (20 unless given): half find a fresh camera at 19200
//   baud, half one that a previous session left at its fast rate;
//   the client as a whole process, an 80 x 60 frame and the bitmap, against the line time of
//   its connection and its transfer.
// Then the same camera reached over ser2net on loopback (RFC 2217): the median connection,
// opening the port included, over the median of opening and connecting on the terminal
// directly; and the idle step's round trip (the exchange every command starts with, under a
// 750 ms deadline) both ways.
#include "globals.h"
#include "ser2netbridge.h"
#include "simpty.h"

#include "benchfigures.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Milliseconds a line takes for `bytes` at `baud`, 10 bits a byte.
double lineMs(double bytes, double baud)
{
    return bytes * 10000.0 / baud;
}

// The line's time for a connection to firmware 1.02 (230400 baud): every byte it sends and
// the camera answers, at its rate, and the camera's reset. The settle step's zero bytes at
// 230400 and 115200; the reset at 230400, 115200 and 19200 (a camera left at 230400 hears the
// first, so the other two pass while it boots); the banner "\rTarsic4 v1.02\r:" at 19200;
// "BM 230400\r" and "ACK\r" at 19200; "\r", "ACK\r:", "DM 0\r" and "ACK\r:" at 230400.
double connectLineMs(bool fresh, double resetMs)
{
    double ms = lineMs(3, 230400) + lineMs(3, 115200) + lineMs(7, 230400);
    if (fresh)
        ms += lineMs(7, 115200) + lineMs(7, 19200);
    ms += resetMs + lineMs(16 + 10 + 4, 19200) + lineMs(1 + 5 + 5 + 5, 230400);
    return ms;
}

// The idle step before a command: "\0\0\0\rGV\r" and ":ACK\rTarsic4 v1.02\r:".
constexpr double IdleBytes = 7 + 20;

struct ClientRun
{
    const char* name;
    QStringList arguments;
    double transferBytes; // the command, its answer, and the idle step before it
};

// Runs the client `runs` times against one camera and prints the median time of the whole
// process beside the median line time; the first run finds the camera fresh.
bool clientFigures(const QString& client, const ClientRun& run, int runs, double resetMs)
{
    sim::PtySimulator simulator;
    QTemporaryDir dir;
    if (!simulator.start() || !dir.isValid()) {
        std::fprintf(stderr, "bench_connect: cannot start the simulated camera\n");
        return false;
    }
    std::vector<double> times;
    std::vector<double> lines;
    std::vector<double> ratios;
    for (int i = 0; i < runs; ++i) {
        QProcess process;
        QStringList arguments{QStringLiteral("--port"), simulator.devicePath(), QStringLiteral("--quiet")};
        arguments << run.arguments << dir.filePath(QStringLiteral("picture.png"));
        QElapsedTimer timer;
        timer.start();
        process.start(client, arguments);
        if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
            std::fprintf(stderr, "bench_connect: %s failed: %s\n", run.name,
                         process.readAllStandardError().constData());
            return false;
        }
        const double ms = timer.nsecsElapsed() / 1e6;
        const double line = connectLineMs(i == 0, resetMs) + lineMs(run.transferBytes, 230400);
        times.push_back(ms);
        lines.push_back(line);
        ratios.push_back(ms / line);
    }
    const QByteArray prefix = QByteArray("client_") + run.name;
    figure(prefix + "_ms", median(times), "ms");
    figure(prefix + "_line_ms", median(lines), "ms");
    figure(prefix + "_line_ratio", median(ratios), "x");
    return true;
}

struct Connections
{
    std::vector<double> begin;     // Tarsic.begin() alone, ms
    std::vector<double> openBegin; // opening the port and begin(), ms
    std::vector<double> idle;      // idle steps on the connected camera, ms
    std::vector<double> lineRatio; // begin() over its line time
    std::vector<double> line;      // the line time, ms
    bool ok = false;
};

// `rounds` connections, a new camera every second one; over ser2net when `network`.
Connections connectRounds(int rounds, bool network, double resetMs)
{
    Connections out;
    std::unique_ptr<sim::PtySimulator> simulator;
    std::unique_ptr<Ser2netBridge> bridge;
    for (int i = 0; i < rounds; ++i) {
        if (i % 2 == 0) {
            bridge.reset();
            simulator.reset();
            simulator = std::make_unique<sim::PtySimulator>();
            QString why;
            if (!simulator->start(&why)) {
                std::fprintf(stderr, "bench_connect: cannot start the simulated camera: %s\n", qPrintable(why));
                return out;
            }
            if (network) {
                bridge = std::make_unique<Ser2netBridge>();
                if (!bridge->start(simulator->devicePath(), &why)) {
                    std::fprintf(stderr, "bench_connect: %s\n", qPrintable(why));
                    return out;
                }
            }
        }
        const QString port = network ? bridge->address() : simulator->devicePath();
        QElapsedTimer timer;
        timer.start();
        if (!Tarlink.openForCamera(port)) {
            std::fprintf(stderr, "bench_connect: cannot open %s: %s\n", qPrintable(port),
                         qPrintable(Tarlink.errorString()));
            return out;
        }
        QElapsedTimer beginTimer;
        beginTimer.start();
        const int result = Tarsic.begin();
        out.begin.push_back(beginTimer.nsecsElapsed() / 1e6);
        out.openBegin.push_back(timer.nsecsElapsed() / 1e6);
        out.line.push_back(connectLineMs(i % 2 == 0, resetMs));
        out.lineRatio.push_back(out.begin.back() / out.line.back());
        if (result < 0) {
            std::fprintf(stderr, "bench_connect: connecting to %s failed (%d)\n", qPrintable(port), result);
            return out;
        }
        for (int step = 0; step < 5; ++step) {
            QElapsedTimer idle;
            idle.start();
            if (Tarsic.idleCamera() != 0) {
                std::fprintf(stderr, "bench_connect: the idle step failed on %s\n", qPrintable(port));
                return out;
            }
            out.idle.push_back(idle.nsecsElapsed() / 1e6);
        }
        Tarsic.end();
        Tarlink.close();
    }
    out.ok = true;
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(2, std::atoi(argv[1])) : 20;
    const double resetMs = sim::CameraOptions().bootMs;
    const Connections direct = connectRounds(rounds, false, resetMs);
    if (!direct.ok)
        return 1;
    const std::vector<double>& times = direct.begin;
    const double slow = double(std::count_if(times.begin(), times.end(), [](double t) { return t > 1000; }));
    figure("connect_median_ms", median(times), "ms");
    figure("connect_slowest_ms", *std::max_element(times.begin(), times.end()), "ms");
    figure("connect_line_ms", median(direct.line), "ms");
    figure("connect_line_ratio", median(direct.lineRatio), "x");
    figure("connect_slowest_line_ratio", *std::max_element(direct.lineRatio.begin(), direct.lineRatio.end()), "x");
    figure("connect_slow_share", slow / double(times.size()), "1");
    figure("idle_step_median_ms", median(direct.idle), "ms");
    figure("idle_step_line_ms", lineMs(IdleBytes, 230400), "ms");

    // An 80 x 60 frame: "SF 3 3\r", "ACK\r", 80 columns of "DAT: ", 120 bytes and "\r", the
    // prompt. The bitmap: "SB\r", "ACK\r", 600 bytes, "\r" and the prompt.
    const ClientRun frame{"frame_80x60", {QStringLiteral("frame"), QStringLiteral("--width"), QStringLiteral("80"),
                                          QStringLiteral("--height"), QStringLiteral("60")},
                          IdleBytes + 7 + 4 + 80 * (5 + 120 + 1) + 1};
    const ClientRun bitmap{"bitmap", {QStringLiteral("bitmap")}, IdleBytes + 3 + 4 + 600 + 1 + 1};
    for (const ClientRun& run : {frame, bitmap}) {
        if (!clientFigures(QStringLiteral(TARSIC4_CLIENT), run, 5, resetMs))
            return 1;
    }

    if (Ser2netBridge::program().isEmpty()) {
        std::fprintf(stderr, "bench_connect: ser2net is not installed; no network figures\n");
        return 0;
    }
    const Connections network = connectRounds(rounds, true, resetMs);
    if (!network.ok)
        return 1;
    const double networkMedian = median(network.openBegin);
    figure("connect_ser2net_median_ms", networkMedian, "ms");
    figure("connect_ser2net_slowest_ms", *std::max_element(network.openBegin.begin(), network.openBegin.end()), "ms");
    figure("connect_ser2net_ratio", networkMedian / median(direct.openBegin), "x");
    figure("idle_step_ser2net_median_ms", median(network.idle), "ms");
    return 0;
}
