// tarsic4-screenshots OUTDIR [FIRMWARE]: connects the window to the simulated camera and
// saves a PNG of each tab, for looking at the window as a user sees it.
#include "mainwindow.h"
#include "modalanswerer.h"
#include "simpty.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QTabWidget>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: tarsic4-screenshots OUTDIR [FIRMWARE]\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    sim::PtySimulator::Options options;
    // Without a second argument the firmware is 102. Text that is not a number becomes 0, as
    // toInt() is not asked whether it succeeded.
    options.camera.firmware = argc > 2 ? QByteArray(argv[2]).toInt() : 102;
    options.paced = false;
    sim::PtySimulator simulator(options);
    QString error;
    if (!simulator.start(&error)) {
        std::fprintf(stderr, "tarsic4-screenshots: %s\n", qPrintable(error));
        return 1;
    }
    ModalAnswerer answers;
    // One answer is queued: the first item dialog takes entry 0, and a further one would be
    // cancelled.
    answers.chooseItem(0);
    int status = 0;
    {
        // Declared after the simulator and the answerer, the window is destroyed while both still
        // exist.
        MainWindow window;
        window.setExtraPorts({{QStringLiteral("Simulated Tarsic4 (%1)").arg(simulator.devicePath()),
                               simulator.devicePath(), true}});
        window.show();
        window.findChild<QAction*>(QStringLiteral("actionBegin"))->trigger();
        auto* tabs = window.findChild<QTabWidget*>(QStringLiteral("tabWidget"));
        // Indexed by tab position, so this needs one name for each tab, in tab order.
        const char* names[] = {"viewing", "tracking", "options", "disk"};
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            // Lets the events posted by the tab change run before the window is grabbed.
            QApplication::processEvents();
            const QString path = out.filePath(QString::fromLatin1(names[i]) + QLatin1String(".png"));
            // A failed save sets the exit status, but the remaining tabs are still tried.
            if (!window.grab().save(path))
                status = 1;
            std::printf("%s\n", qPrintable(path));
        }
        for (const ModalAnswerer::Seen& seen : answers.seen())
            std::printf("box: %s: %s\n", qPrintable(seen.title), qPrintable(seen.text));
    }
    return status;
}
