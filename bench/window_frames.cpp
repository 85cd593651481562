// Frames in the window, as a user sees them (run under Xvfb for figures worth comparing):
//   frames: how soon the first columns of a paced 640 x 480 frame are on screen, beside the
//   line's time for them; what one refresh of a filling frame costs the window's thread, the
//   bitmap layer over it, until the view has painted;
//   frame_cpu: the processor time of the whole window during a paced 640 x 480 frame, beside
//   the library's own for the same frame in the same run.
#include "windowbench.h"

#include "devicethread.h"
#include "globals.h"
#include "ui_mainwindow.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QGraphicsView>
#include <QTimer>

#include <algorithm>
#include <ctime>
#include <pthread.h>
#include <vector>

namespace {

constexpr double LineBytesPerSecond = 23040; // 230400 baud, 10 bits a byte
// Send Frame to its first column: the idle step ("\0\0\0\rGV\r" and its 20-byte answer),
// "SF 0 0\r", "ACK\r", and the column ("DAT: ", 960 bytes, "\r").
constexpr double FirstColumnBytes = 7 + 20 + 7 + 4 + 5 + 960 + 1;
// The columns one refresh brings while a paced frame arrives, as the issue of the window's
// drawing was measured: a tenth of a second's worth at the slowest refresh, rounded up.
constexpr int RefreshColumns = 24;

// Notes the viewport's paint events, and when the first columns were first painted.
class PaintWatch : public QObject
{
public:
    PaintWatch(WindowBench& bench, QElapsedTimer& clock) : bench(bench), clock(clock) {}
    double firstColumnsSeconds = -1;
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
            if (firstColumnsSeconds < 0 && bench.progressiveFrame().columnsShown() > 0)
                firstColumnsSeconds = double(clock.nsecsElapsed()) / 1e9;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    WindowBench& bench;
    QElapsedTimer& clock;
};

double cpuSeconds(clockid_t clock)
{
    timespec used{};
    ::clock_gettime(clock, &used);
    return double(used.tv_sec) + used.tv_nsec / 1e9;
}

// The window at its first size on a 1920 x 1080 screen, as a user first sees it.
constexpr QSize UserWindowSize(1617, 866);

// A connected window at its first size, set for a 640 x 480 frame with the tracking bitmap
// over it, as the live view and a user tuning colours show it.
Ui_MainWindow* windowForFullFrames(WindowBench& bench)
{
    bench.connect(true).resize(UserWindowSize);
    Ui_MainWindow* ui = bench.ui();
    ui->sfHResComboBox->setCurrentIndex(0);
    ui->sfVResComboBox->setCurrentIndex(0);
    ui->actionSend_Bitmap->trigger();
    return ui;
}

void frameFigures(WindowBench& bench)
{
    Ui_MainWindow* ui = windowForFullFrames(bench);
    MainWindow& window = bench.window();

    // Send Frame to the first columns painted, then Stop: the rest of the frame is not
    // needed for this figure.
    QElapsedTimer clock;
    PaintWatch watch(bench, clock);
    ui->imageView->viewport()->installEventFilter(&watch);
    QTimer stopper;
    QObject::connect(&stopper, &QTimer::timeout, &window, [&] {
        if (watch.firstColumnsSeconds >= 0 || clock.elapsed() > 10000) {
            stopper.stop();
            window.stop();
        }
    });
    stopper.start(5);
    clock.start();
    ui->actionSend_Frame->trigger();
    const double lineSeconds = FirstColumnBytes / LineBytesPerSecond;
    bench.report("frame_first_columns_seconds", watch.firstColumnsSeconds, "s");
    bench.report("frame_first_columns_line_seconds", lineSeconds, "s");
    bench.report("frame_first_columns_ratio", watch.firstColumnsSeconds / lineSeconds, "x");

    // The bitmap again (the frame before cleared it), as it lies over a frame in the live view.
    ui->actionSend_Bitmap->trigger();
    // One refresh: the columns new since the last one converted and handed to the view, and
    // the events processed until the view has painted them, as while a paced frame arrives.
    ProgressiveFrame& frame = bench.progressiveFrame();
    frame.start(640, 480);
    uint16_t* pixels = frame.pixelBuffer();
    for (int i = 0; i < 640 * 480; ++i)
        pixels[i] = uint16_t(i * 2654435761u >> 16);
    bench.showFillingFrame();
    const Tarsic4ProgressObserver columnDone = frame.deviceObserver();
    std::vector<double> costs;
    for (unsigned long columns = RefreshColumns; columns <= 640; columns += RefreshColumns) {
        columnDone({Tarsic4Progress::Frame, columns, 640, 0, 230400});
        const int paintsBefore = watch.paints;
        QElapsedTimer refresh;
        refresh.start();
        bench.refreshFrame();
        while (watch.paints == paintsBefore && refresh.elapsed() < 1000)
            QCoreApplication::processEvents();
        costs.push_back(double(refresh.nsecsElapsed()) / 1e6);
    }
    ui->imageView->viewport()->removeEventFilter(&watch);
    std::sort(costs.begin(), costs.end());
    bench.report("frame_refresh_ms", costs[costs.size() / 2], "ms");
    bench.report("frame_refresh_goal_ms", 2, "ms");
}

void frameCpuFigures(WindowBench& bench)
{
    Ui_MainWindow* ui = windowForFullFrames(bench);
    const clockid_t device = callOnDevice([] {
        clockid_t id{};
        pthread_getcpuclockid(pthread_self(), &id);
        return id;
    });
    QElapsedTimer unused;
    PaintWatch paints(bench, unused);
    ui->imageView->viewport()->installEventFilter(&paints);

    // Each in turn, twice, so that a change in the machine's load between them weighs on both.
    double library = 0, whole = 0;
    for (int round = 0; round < 2; ++round) {
        // The library alone, on the window's device thread, nothing watching.
        static std::vector<uint16_t> buffer(640 * 480);
        const double libraryBefore = cpuSeconds(device);
        const int result = callOnDevice([] { return Tarsic.sendFrame(0, 0, buffer.data(), 640, 0, 480, 0); });
        library += cpuSeconds(device) - libraryBefore;
        if (result != 0) {
            std::fprintf(stderr, "bench_window: the library's frame failed (%d)\n", result);
            return;
        }

        // The window's Send Frame: the same call, with its progress, the filling picture and
        // the status bar, until the whole frame is on the screen with what follows it (the
        // colour tools' study of it); every thread of the process but the simulated camera's.
        // The harness's box answerer looks only every two seconds meanwhile: its looks are not
        // the window's work.
        bench.answers().setInterval(2000);
        const double windowBefore = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - bench.simulator().workerCpuSeconds();
        ui->actionSend_Frame->trigger();
        const int paintsAtTheEnd = paints.paints;
        bench.waitFor([&] { return paints.paints > paintsAtTheEnd; }, 1000);
        QCoreApplication::processEvents();
        whole += cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - bench.simulator().workerCpuSeconds() - windowBefore;
        bench.answers().setInterval(100);
    }
    ui->imageView->viewport()->removeEventFilter(&paints);
    bench.report("frame_window_cpu_seconds", whole / 2, "s");
    bench.report("frame_library_cpu_seconds", library / 2, "s");
    bench.report("frame_window_cpu_ratio", whole / library, "x");
}

} // namespace

WINDOW_BENCH_FIGURES(frames, frameFigures);
WINDOW_BENCH_FIGURES(frame_cpu, frameCpuFigures);
