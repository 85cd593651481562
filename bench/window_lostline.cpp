// How soon the window tells a camera that went away while nothing ran: from the moment its
// line closes to the window disconnected with its one box, over a few connections.
#include "windowbench.h"

#include "ui_mainwindow.h"

#include <QAction>
#include <QElapsedTimer>
#include <QLabel>

#include <algorithm>
#include <vector>

namespace {

constexpr int Runs = 5;
constexpr int IdleMs = 700;
constexpr int GiveUpMs = 10000;

} // namespace

struct LostLineFigures
{
    static void idle(WindowBench& bench)
    {
        std::vector<double> noticed;
        for (int run = 0; run < Runs; ++run) {
            MainWindow& window = bench.connect(true);
            bench.spin(IdleMs);
            QElapsedTimer clock;
            bench.simulator().stop();
            clock.start();
            const bool told = bench.waitFor(
                [&window] { return !window.ui->actionEnd->isEnabled(); }, GiveUpMs);
            noticed.push_back(told ? clock.nsecsElapsed() / 1e6 : GiveUpMs);
        }
        std::sort(noticed.begin(), noticed.end());
        bench.report("lost_line_idle_median_ms", noticed[noticed.size() / 2], "ms");
        bench.report("lost_line_idle_max_ms", noticed.back(), "ms");
    }
};

WINDOW_BENCH_FIGURES(lost_line, LostLineFigures::idle);
