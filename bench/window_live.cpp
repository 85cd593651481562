// The live view on the paced simulated camera at 80 x 60, with the bitmap after each frame:
// live_tracking_cycle_ratio, a cycle with a tracking result against one without (goal at
// most 1.10); live_fps_line_ratio, the frames a second without tracking against what the
// line carries at 230400 baud for one frame and one bitmap (goal at least 0.90).
#include "windowbench.h"

#include "ui_mainwindow.h"
#include "viewing/liveview.h"

#include <QElapsedTimer>
#include <QSpinBox>
#include <QTimer>

#include <cstdio>

namespace {

// Mean milliseconds a cycle over `cycles` cycles after the first two.
double cycleMs(WindowBench& bench, LiveView::Tracking tracking, int cycles)
{
    MainWindow& window = bench.window();
    LiveView* live = window.findChild<LiveView*>();
    live->setTracking(tracking);
    QElapsedTimer clock;
    int startedAt = -1;
    double ms = 0;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (startedAt < 0 && live->cyclesDone() >= 2) {
            startedAt = live->cyclesDone();
            clock.start();
        }
        if (startedAt >= 0 && live->cyclesDone() >= startedAt + cycles) {
            ms = double(clock.nsecsElapsed()) / 1e6 / (live->cyclesDone() - startedAt);
            live->stop();
        }
    });
    look.start(1);
    live->action()->trigger();
    return ms;
}

void liveFigures(WindowBench& bench)
{
    bench.connect(true);
    Ui_MainWindow* ui = bench.ui();
    // Taught bounds, so that each cycle fetches the bitmap.
    ui->blueMaxSpinBox->setValue(247);
    ui->tpApplyPushButton->click();
    ui->liveResolutionComboBox->setCurrentIndex(0);
    const int cycles = 12;
    const double plain = cycleMs(bench, LiveView::Tracking::Off, cycles);
    const double tracked = cycleMs(bench, LiveView::Tracking::Colour, cycles);
    if (plain <= 0 || tracked <= 0) {
        std::fprintf(stderr, "bench_window: the live view gave no cycles\n");
        return;
    }
    bench.report("live_cycle_ms", plain, "ms");
    bench.report("live_tracking_cycle_ms", tracked, "ms");
    bench.report("live_tracking_cycle_ratio", tracked / plain, "ratio");
    // 10 bits a byte; a column is its header "DAT: ", 60 pixels of two bytes and a carriage
    // return; the bitmap 600 bytes and one.
    const double bytes = 80.0 * (5 + 2 * 60 + 1) + 601;
    const double lineFps = 230400.0 / 10.0 / bytes;
    bench.report("live_fps_line_ratio", (1000.0 / plain) / lineFps, "ratio");
}

} // namespace

WINDOW_BENCH_FIGURES(live, liveFigures);
