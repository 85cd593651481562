// The window's cost while status polling runs and while a stream brings more packets than a
// camera sends: processor time of every thread but the simulated camera's, rounds and packets
// a second, and how late the event loop gets to a timer meanwhile.
#include "windowbench.h"

#include "ui_mainwindow.h"

#include <QAction>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <ctime>
#include <vector>

namespace {

constexpr int WarmUpMs = 1000;
constexpr int MeasureMs = 5000;
constexpr int TickMs = 5;

// Processor seconds of the process's threads, the simulated camera's excepted, to the
// nanosecond (the kernel's per-thread tick counts are too coarse for a few percent).
double windowCpuSeconds(WindowBench& bench)
{
    timespec used{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
    return double(used.tv_sec) + used.tv_nsec / 1e9 - bench.simulator().workerCpuSeconds();
}

// Measures while the event loop runs for MeasureMs: the window's share of a core, and with
// `lateness` the 99th percentile of how late a 5 ms timer fires (its own wake-ups then count
// in the share).
struct Measurement
{
    double cpuPercent = 0;
    double latenessP99Ms = 0;
    double seconds = 0;
};

Measurement measure(WindowBench& bench, bool lateness)
{
    std::vector<double> late;
    QElapsedTimer since;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(TickMs);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        late.push_back(std::max(0.0, since.nsecsElapsed() / 1e6 - TickMs));
        since.start();
    });
    QElapsedTimer wall;
    const double cpuBefore = windowCpuSeconds(bench);
    wall.start();
    since.start();
    if (lateness)
        ticker.start();
    bench.spin(MeasureMs);
    ticker.stop();
    Measurement m;
    m.seconds = wall.nsecsElapsed() / 1e9;
    m.cpuPercent = 100 * (windowCpuSeconds(bench) - cpuBefore) / m.seconds;
    if (!late.empty()) {
        std::sort(late.begin(), late.end());
        m.latenessP99Ms = late[std::min(late.size() - 1, size_t(late.size() * 0.99))];
    }
    return m;
}

} // namespace

// Reaches the window's own members, as the tests do.
struct StreamFigures
{
    static void statusPolling(WindowBench& bench)
    {
        MainWindow& window = bench.connect(true);
        int rounds = 0;
        QObject::connect(&window.statusFutureWatcher, &QFutureWatcher<int>::finished, &window, [&] {
            rounds += window.statusUpdateEnable && window.statusUpdateRRobin == MainWindow::GB;
        });
        // The connected window left alone first: the floor the polling figure stands on
        // (the harness's own timer that answers boxes included).
        bench.spin(WarmUpMs);
        bench.report("status_idle_cpu_percent", measure(bench, false).cpuPercent, "%");
        QGroupBox* box = bench.ui()->StatusCGroupBox;
        box->setChecked(true);
        Q_EMIT box->clicked(true);
        bench.spin(WarmUpMs);
        const int roundsBefore = rounds;
        const Measurement m = measure(bench, false);
        bench.report("status_poll_cpu_percent", m.cpuPercent, "%");
        bench.report("status_poll_rounds_per_s", (rounds - roundsBefore) / m.seconds, "1/s");
        box->setChecked(false);
        Q_EMIT box->clicked(false);
    }

    static void stream(WindowBench& bench)
    {
        sim::PtySimulator::Options options;
        options.camera.fastStreams = true;
        MainWindow& window = bench.connect(options);
        qint64 packets = 0;
        QObject::connect(&window.streamFutureWatcher, &QFutureWatcher<int>::finished, &window,
                         [&] { packets += window.streamResult >= 0; });
        // On the Tracking tab, its plot over time in view.
        bench.ui()->tabWidget->setCurrentWidget(bench.ui()->Tracking);
        bench.ui()->TCStartPushButton->click();
        bench.spin(WarmUpMs);
        const qint64 packetsBefore = packets;
        const Measurement m = measure(bench, true);
        bench.report("stream_packets_per_s", (packets - packetsBefore) / m.seconds, "1/s");
        bench.report("stream_cpu_percent", m.cpuPercent, "%");
        bench.report("stream_lateness_p99_ms", m.latenessP99Ms, "ms");

        // Every packet recorded to a file as well, as the client writes its CSV.
        QTemporaryDir folder;
        bench.answers().chooseFile(folder.filePath(QStringLiteral("packets.csv")));
        bench.ui()->actionRecord->trigger();
        bench.spin(WarmUpMs);
        const Measurement recording = measure(bench, false);
        bench.report("stream_recording_cpu_percent", recording.cpuPercent, "%");
        bench.report("stream_recording_cpu_ratio", recording.cpuPercent / m.cpuPercent, "x");
        bench.ui()->actionRecord->trigger();

        // Another tab in view: what is not shown costs nothing to draw.
        bench.ui()->tabWidget->setCurrentWidget(bench.ui()->Viewing);
        bench.spin(WarmUpMs);
        bench.report("stream_other_tab_cpu_percent", measure(bench, false).cpuPercent, "%");
        window.idleCamera();
    }
};

WINDOW_BENCH_FIGURES(status_poll, StreamFigures::statusPolling);
WINDOW_BENCH_FIGURES(stream, StreamFigures::stream);
