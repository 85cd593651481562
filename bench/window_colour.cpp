// colour_preview_ms: from one step of a drag in the colour-bounds editor to the host's
// preview redrawn over a 640 x 480 frame, the worst of a drag across a plane with the mouse
// moving every 8 ms. colour_preview_redraw_ms: the main thread's cost of one redraw (mask,
// counts, pixmap), the mean.
#include "colour/colourboundseditor.h"
#include "colour/colourboundstool.h"
#include "ui_mainwindow.h"

#include <QAction>
#include "windowbench.h"

#include <QElapsedTimer>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <vector>

namespace {

void colourPreview(WindowBench& bench)
{
    // A whole frame of the simulated scene, unpaced so it comes at once.
    MainWindow& window = bench.connect(false);
    bench.ui()->actionSend_Frame->trigger();
    bench.ui()->trackingControl->findChild<QPushButton*>(QStringLiteral("colourBoundsButton"))->click();
    ColourBoundsTool* tool = window.findChild<ColourBoundsTool*>();
    if (tool->preview().frame.pixels != 640 * 480) {
        std::fprintf(stderr, "bench_window: no 640 x 480 frame for the colour preview\n");
        return;
    }
    ColourPlane* plane = tool->editor()->plane(0);
    bench.waitFor([&] { return plane->isVisible(); }, 5000);

    // Drag the red-green rectangle's top-right corner down to the middle and back, over and over.
    const QPoint corner = plane->pointOf(256, 256).toPoint();
    const QPoint middle = plane->pointOf(128, 128).toPoint();
    QTest::mousePress(plane, Qt::LeftButton, {}, corner);
    std::vector<double> latencies;
    QElapsedTimer clock;
    for (int i = 0; i < 240; ++i) {
        const double t = 0.5 - 0.5 * std::cos(i * 3.14159265 / 40);
        const QPoint at = corner + (middle - corner) * t;
        const int before = tool->redrawCount();
        const ColourBounds::Bounds was = tool->editor()->bounds();
        clock.start();
        QTest::mouseMove(plane, at);
        // A step within one RGB565 step changes no bound and asks for no redraw.
        if (tool->editor()->bounds() != was) {
            bench.waitFor([&] { return tool->redrawCount() > before; }, 1000);
            latencies.push_back(clock.nsecsElapsed() / 1e6);
        }
        bench.spin(8);
    }
    QTest::mouseRelease(plane, Qt::LeftButton, {}, corner);
    bench.report("colour_preview_ms", *std::max_element(latencies.begin(), latencies.end()), "ms");
    // What a drag may take before the preview no longer follows the hand.
    bench.report("colour_preview_goal_ms", 50, "ms");

    // One redraw alone.
    QSpinBox* redMax = bench.ui()->redMaxSpinBox;
    const int runs = 100;
    QElapsedTimer cost;
    cost.start();
    for (int i = 0; i < runs; ++i) {
        redMax->setValue(128 + (i % 2) * 64);
        tool->flushPreview();
    }
    bench.report("colour_preview_redraw_ms", cost.nsecsElapsed() / 1e6 / runs, "ms");
}

} // namespace

WINDOW_BENCH_FIGURES(colour_preview, colourPreview);
