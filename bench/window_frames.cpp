// Frames in the window: how soon the first columns of a paced frame are on screen, and what
// one refresh of a filling 640 x 480 frame costs the window's thread.
#include "windowbench.h"

#include "ui_mainwindow.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QGraphicsView>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace {

// Notes when the image view is first painted once columns are in the frame layer.
class FirstPaint : public QObject
{
public:
    FirstPaint(WindowBench& bench, QElapsedTimer& clock) : bench(bench), clock(clock) {}
    double seconds = -1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && seconds < 0 && bench.progressiveFrame().columnsShown() > 0)
            seconds = double(clock.nsecsElapsed()) / 1e9;
        return QObject::eventFilter(watched, event);
    }

private:
    WindowBench& bench;
    QElapsedTimer& clock;
};

void frameFigures(WindowBench& bench)
{
    MainWindow& window = bench.connect(true);
    Ui_MainWindow* ui = bench.ui();
    ui->sfHResComboBox->setCurrentIndex(0);
    ui->sfVResComboBox->setCurrentIndex(0);

    // Send Frame to the first columns painted, then Stop: the rest of the frame is not
    // needed for this figure.
    QElapsedTimer clock;
    FirstPaint firstPaint(bench, clock);
    ui->imageView->viewport()->installEventFilter(&firstPaint);
    QTimer stopper;
    QObject::connect(&stopper, &QTimer::timeout, &window, [&] {
        if (firstPaint.seconds >= 0 || clock.elapsed() > 10000) {
            stopper.stop();
            window.stop();
        }
    });
    stopper.start(5);
    clock.start();
    ui->actionSend_Frame->trigger();
    ui->imageView->viewport()->removeEventFilter(&firstPaint);
    bench.report("frame_first_columns_seconds", firstPaint.seconds, "s");

    // One refresh: the columns new since the last one converted, the layer updated and the
    // view repainted, as the window does while a paced frame arrives (a few columns each).
    ProgressiveFrame& frame = bench.progressiveFrame();
    frame.start(640, 480);
    uint16_t* pixels = frame.pixelBuffer();
    for (int i = 0; i < 640 * 480; ++i)
        pixels[i] = uint16_t(i * 2654435761u >> 16);
    bench.refreshFrame();
    const Tarsic4ProgressObserver columnDone = frame.deviceObserver();
    std::vector<double> costs;
    for (unsigned long columns = 3; columns <= 640; columns += 3) {
        columnDone({Tarsic4Progress::Frame, columns, 640, 0, 230400});
        QElapsedTimer refresh;
        refresh.start();
        bench.refreshFrame();
        ui->imageView->viewport()->repaint();
        costs.push_back(double(refresh.nsecsElapsed()) / 1e6);
    }
    std::sort(costs.begin(), costs.end());
    bench.report("frame_refresh_ms", costs[costs.size() / 2], "ms");
}

} // namespace

WINDOW_BENCH_FIGURES(frames, frameFigures);
