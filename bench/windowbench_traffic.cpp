// The Serial Traffic dock's cost: a fast colour-tracking stream with the dock closed and open.
#include "devicethread.h"
#include "globals.h"
#include "connection/trafficdock.h"
#include "ui_mainwindow.h"
#include "windowbench.h"

#include <QElapsedTimer>

#include <atomic>
#include <cstring>

#include <sys/resource.h>

namespace {
// Processor time of the calling thread alone, user and system together. Called from the thread
// that runs the window, it leaves out the device thread and the camera's.
double threadCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The dock closed or open, or (state "none") only a counter watching the line.
void streamWithDock(WindowBench& bench, const char* state)
{
    sim::PtySimulator::Options options;
    options.camera.fastStreams = true;
    MainWindow& window = bench.connect(options);
    auto* dock = window.findChild<TrafficDock*>();
    const bool open = std::strcmp(state, "open") == 0;
    const bool none = std::strcmp(state, "none") == 0;
    dock->setVisible(open);
    // Atomic, because the observer may count on another thread than the one reading here. It is
    // not set back to zero, so only the difference between two readings means anything.
    static std::atomic<quint64> counted{0};
    if (none)
        callOnDevice([] { Tarsic.setTrafficObserver([](const TrafficEvent&) { ++counted; }); });
    // Lets the window settle, so that the traffic of connecting stays out of the baseline taken
    // next.
    bench.spin(200);
    const quint64 before = none ? counted.load() : dock->eventCount();
    window.trackColor();
    QElapsedTimer clock;
    clock.start();
    const double cpu = threadCpuSeconds();
    bench.spin(4000);
    // The time that really passed, not the 4000 ms asked for, is the divisor of both figures: 0.8
    // s of processor time in 4 s gives 20%.
    const double seconds = clock.elapsed() / 1000.0;
    const double used = threadCpuSeconds() - cpu;
    const quint64 lines = (none ? counted.load() : dock->eventCount()) - before;
    window.idleCamera();
    bench.report(qPrintable(QStringLiteral("traffic_stream_lines_per_s_dock_%1").arg(state)), double(lines) / seconds,
                 "lines/s");
    bench.report(qPrintable(QStringLiteral("traffic_stream_main_thread_cpu_dock_%1").arg(state)),
                 100.0 * used / seconds, "%");
}
} // namespace

// The bare counter goes first as the floor for the other two; each state gets a fresh camera and
// window.
WINDOW_BENCH_FIGURES(traffic, [](WindowBench& bench) {
    streamWithDock(bench, "none");
    streamWithDock(bench, "closed");
    streamWithDock(bench, "open");
});
