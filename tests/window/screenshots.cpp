// tarsic4-screenshots OUTDIR [FIRMWARE]: connects the window to the simulated camera, uses
// each tab a little and saves a PNG of it, for looking at the window as a user sees it.
#include "common/appsettings.h"
#include "window/mainwindow.h"
#include "modalanswerer.h"
#include "simpty.h"

#include <QAbstractButton>
#include <QAction>
#include <QElapsedTimer>
#include <QSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QTabWidget>
#include <QTemporaryDir>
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
    // The pictures show the window as it first opens, whatever the user's own settings say.
    QTemporaryDir settingsFolder;
    AppSettings::useFile(settingsFolder.filePath(QStringLiteral("settings.ini")));
    sim::PtySimulator::Options options;
    options.camera.firmware = argc > 2 ? QByteArray(argv[2]).toInt() : 102;
    options.paced = false;
    sim::PtySimulator simulator(options);
    QString error;
    if (!simulator.start(&error)) {
        std::fprintf(stderr, "tarsic4-screenshots: %s\n", qPrintable(error));
        return 1;
    }
    ModalAnswerer answers;
    answers.chooseItem(0);
    int status = 0;
    {
        MainWindow window;
        window.setExtraPorts({{QStringLiteral("Simulated Tarsic4 (%1)").arg(simulator.devicePath()),
                               simulator.devicePath()}});
        window.show();
        window.findChild<QAction*>(QStringLiteral("actionBegin"))->trigger();
        auto* tabs = window.findChild<QTabWidget*>(QStringLiteral("tabWidget"));
        const auto click = [&window](const char* name) {
            window.findChild<QAbstractButton*>(QLatin1String(name))->click();
        };
        const auto save = [&](const char* name) {
            QApplication::processEvents();
            const QString path = out.filePath(QString::fromLatin1(name) + QLatin1String(".png"));
            if (!window.grab().save(path))
                status = 1;
            std::printf("%s\n", qPrintable(path));
        };
        // Each tab as it looks in use: a frame with its bitmap, a running colour-tracking
        // stream, the settings, and the card's listing.
        window.findChild<QAction*>(QStringLiteral("actionSend_Frame"))->trigger();
        window.findChild<QAction*>(QStringLiteral("actionSend_Bitmap"))->trigger();
        save("viewing");
        // Bounds around the scene's red ball, so tracking follows it.
        const std::pair<const char*, int> bounds[] = {{"redMinSpinBox", 150}, {"redMaxSpinBox", 255},
                                                      {"greenMinSpinBox", 0}, {"greenMaxSpinBox", 90},
                                                      {"blueMinSpinBox", 0},  {"blueMaxSpinBox", 90}};
        for (const auto& [name, value] : bounds)
            window.findChild<QSpinBox*>(QLatin1String(name))->setValue(value);
        click("tpApplyPushButton");
        // The workspace at 1024 x 768: the live picture tracking the ball, its marks and box.
        {
            const QSize before = window.size();
            window.resize(1024, 768);
            tabs->setCurrentIndex(0);
            auto* mode = window.findChild<QComboBox*>(QStringLiteral("liveTrackingComboBox"));
            mode->setCurrentIndex(1);
            auto* live = window.findChild<QAction*>(QStringLiteral("actionLive"));
            QElapsedTimer clock;
            clock.start();
            QTimer shooter;
            bool saved = false;
            QObject::connect(&shooter, &QTimer::timeout, [&] {
                if (!saved && clock.elapsed() > 4000) {
                    saved = true;
                    save("workspace");
                    live->trigger();
                }
            });
            shooter.start(50);
            live->trigger();
            mode->setCurrentIndex(0);
            window.resize(before);
        }
        tabs->setCurrentIndex(1);
        click("TCStartPushButton");
        QElapsedTimer streaming;
        streaming.start();
        while (streaming.elapsed() < 700)
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        save("tracking");
        click("TCStopPushButton");
        tabs->setCurrentIndex(2);
        save("options");
        tabs->setCurrentIndex(3);
        click("LSPushButton");
        save("disk");
        for (const ModalAnswerer::Seen& seen : answers.seen())
            std::printf("box: %s: %s\n", qPrintable(seen.title), qPrintable(seen.text));
    }
    return status;
}
