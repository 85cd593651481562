// Figures for connecting to the simulated camera (paced, as the window uses it), one per line
// as NAME VALUE UNIT: the median and the slowest of a run of connections, and the share of
// them that took longer than a second. Half the connections find a fresh camera at 19200
// baud, half one that a previous session left at its fast rate.
#include "globals.h"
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

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(2, std::atoi(argv[1])) : 20;
    std::vector<double> times;
    std::unique_ptr<sim::PtySimulator> simulator;
    for (int i = 0; i < rounds; ++i) {
        if (i % 2 == 0) {
            simulator.reset();
            simulator = std::make_unique<sim::PtySimulator>();
            if (!simulator->start()) {
                std::fprintf(stderr, "bench_connect: cannot start the simulated camera\n");
                return 1;
            }
        }
        if (!Tarlink.openForCamera(simulator->devicePath())) {
            std::fprintf(stderr, "bench_connect: cannot open the simulated camera's port\n");
            return 1;
        }
        QElapsedTimer timer;
        timer.start();
        const int result = Tarsic.begin();
        times.push_back(timer.nsecsElapsed() / 1e6);
        if (result < 0) {
            std::fprintf(stderr, "bench_connect: connecting failed (%d)\n", result);
            return 1;
        }
        Tarsic.end();
        Tarlink.close();
    }
    std::vector<double> sorted = times;
    std::sort(sorted.begin(), sorted.end());
    const double slow = double(std::count_if(times.begin(), times.end(), [](double t) { return t > 1000; }));
    figure("connect_median_ms", sorted[sorted.size() / 2], "ms");
    figure("connect_slowest_ms", sorted.back(), "ms");
    figure("connect_slow_share", slow / double(times.size()), "1");
    return 0;
}
