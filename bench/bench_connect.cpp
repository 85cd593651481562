// Figures for connecting to the simulated camera (paced, as the window uses it), one per line
// as NAME VALUE UNIT: the median and the slowest of a run of connections, and the share of
// them that took longer than a second. Half the connections find a fresh camera at 19200
// baud, half one that a previous session left at its fast rate.
// Then the same camera reached over ser2net on loopback (RFC 2217): the median connection,
// opening the port included, over the median of opening and connecting on the terminal
// directly; and the idle step's round trip (the exchange every command starts with, under a
// 750 ms deadline) both ways.
#include "globals.h"
#include "ser2netbridge.h"
#include "simpty.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

void figure(const char* name, double value, const char* unit)
{
    std::printf("%s %.6g %s\n", name, value, unit);
    std::fflush(stdout);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

struct Connections
{
    std::vector<double> begin;     // Tarsic.begin() alone, ms
    std::vector<double> openBegin; // opening the port and begin(), ms
    std::vector<double> idle;      // idle steps on the connected camera, ms
    bool ok = false;
};

// `rounds` connections, a new camera every second one; over ser2net when `network`.
Connections connectRounds(int rounds, bool network)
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
    const Connections direct = connectRounds(rounds, false);
    if (!direct.ok)
        return 1;
    const std::vector<double>& times = direct.begin;
    const double slow = double(std::count_if(times.begin(), times.end(), [](double t) { return t > 1000; }));
    figure("connect_median_ms", median(times), "ms");
    figure("connect_slowest_ms", *std::max_element(times.begin(), times.end()), "ms");
    figure("connect_slow_share", slow / double(times.size()), "1");
    figure("idle_step_median_ms", median(direct.idle), "ms");

    if (Ser2netBridge::program().isEmpty()) {
        std::fprintf(stderr, "bench_connect: ser2net is not installed; no network figures\n");
        return 0;
    }
    const Connections network = connectRounds(rounds, true);
    if (!network.ok)
        return 1;
    const double networkMedian = median(network.openBegin);
    figure("connect_ser2net_median_ms", networkMedian, "ms");
    figure("connect_ser2net_slowest_ms", *std::max_element(network.openBegin.begin(), network.openBegin.end()), "ms");
    figure("connect_ser2net_ratio", networkMedian / median(direct.openBegin), "x");
    figure("idle_step_ser2net_median_ms", median(network.idle), "ms");
    return 0;
}
