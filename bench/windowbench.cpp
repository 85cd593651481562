/*
 * Holds the table of named figures and runs the chosen ones in turn, each with a harness object of
 * its own. A figure must call connect() first: it drops what an earlier call left, builds the box
 * answerer, the simulated camera and the window, and ends the process when the connection fails.
 * The accessors and redraw helpers dereference that window or camera, so they need the call before
 * them. waitFor() and spin() keep the window working by running a nested event loop.
 */
#include "windowbench.h"

#include "common/appsettings.h"
#include "globals.h"
#include "ui_mainwindow.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <map>
#include <string>

namespace {

std::map<std::string, WindowBench::Figures>& registry()
{
    // Built on first use, because figures register from static initialisers in several source
    // files, which may run before a map at file scope here would exist.
    static std::map<std::string, WindowBench::Figures> figures;
    return figures;
}

} // namespace

bool WindowBench::add(const char* name, Figures figures)
{
    // A name registered twice keeps the figures added last.
    registry()[name] = std::move(figures);
    return true;
}

int WindowBench::run(int argc, char** argv)
{
    // Set before the QApplication exists, since its constructor picks the platform; a value the
    // user has set stands.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The figures are the output; the offscreen platform's remarks about what it cannot do
    // are not.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& message) {
        static const QStringList quiet = {QStringLiteral("This plugin does not support propagateSizeHints()"),
                                          QStringLiteral("QStandardPaths: XDG_RUNTIME_DIR not set")};
        for (const QString& remark : quiet) {
            if (message.startsWith(remark))
                return;
        }
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
    });
    QApplication app(argc, argv);
    // Qt has taken its own options out of arguments() by now, so what follows the program's name
    // is read as figure names.
    QStringList wanted = app.arguments().mid(1);
    for (auto& [name, figures] : registry()) {
        if (!wanted.isEmpty() && !wanted.contains(QString::fromStdString(name)))
            continue;
        WindowBench bench;
        figures(bench);
        bench.tearDown();
        // Output to a pipe is held in a buffer; flushing puts the finished figures out before the
        // next ones start.
        std::fflush(stdout);
    }
    return 0;
}

MainWindow& WindowBench::connect(bool paced, int firmware)
{
    sim::PtySimulator::Options options;
    options.camera.firmware = firmware;
    options.paced = paced;
    return connect(options);
}

MainWindow& WindowBench::connect(const sim::PtySimulator::Options& options)
{
    tearDown();
    m_answers = std::make_unique<ModalAnswerer>();
    m_simulator = std::make_unique<sim::PtySimulator>(options);
    QString error;
    if (!m_simulator->start(&error)) {
        std::fprintf(stderr, "bench_window: the simulated camera does not start: %s\n", qPrintable(error));
        std::exit(1);
    }
    // The user's remembered choices (resolutions, opacities) must not change what is measured.
    static QTemporaryDir settingsFolder;
    AppSettings::useFile(settingsFolder.filePath(QStringLiteral("settings.ini")));
    m_window = std::make_unique<MainWindow>();
    // With no real port listed, the extra port below is what item 0 stands for.
    m_window->setPortEnumerator([] { return QList<SerialPortDescription>(); });
    m_window->setExtraPorts({{QStringLiteral("Simulated camera"), m_simulator->devicePath()}});
    m_window->resize(908, 701);
    m_window->show();
    // The answer has to be in place before the trigger, because the outcome is read as soon as
    // that call returns.
    m_answers->chooseItem(0);
    m_window->ui->actionBegin->trigger();
    if (m_window->Tarsic4State->text() != QStringLiteral("Connected ")) {
        std::fprintf(stderr, "bench_window: the window does not connect: %s\n", qPrintable(m_answers->describe()));
        std::exit(1);
    }
    // Boxes are rare from here on; looking for one a hundred times a second would be the
    // harness's cost counted as the window's.
    m_answers->setInterval(100);
    return *m_window;
}

Ui_MainWindow* WindowBench::ui() const
{
    return m_window->ui;
}

ProgressiveFrame& WindowBench::progressiveFrame()
{
    return m_window->progressiveFrame;
}

void WindowBench::showFillingFrame()
{
    m_window->showFrame(QPixmap::fromImage(m_window->progressiveFrame.image()));
    m_window->SFPixmap->fillFrom(&m_window->progressiveFrame.image());
}

void WindowBench::refreshFrame()
{
    m_window->refreshFrame();
}

bool WindowBench::waitFor(const std::function<bool()>& condition, int timeoutMs)
{
    if (condition())
        return true;
    QElapsedTimer clock;
    clock.start();
    bool held = false;
    QEventLoop loop;
    QTimer look;
    look.setTimerType(Qt::PreciseTimer);
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        // The condition is looked at before the clock, so one that comes true at the last look
        // still counts as held.
        held = condition();
        if (held || clock.elapsed() > timeoutMs)
            loop.quit();
    });
    look.start(1);
    loop.exec();
    return held;
}

void WindowBench::spin(int ms)
{
    // One timer for the whole time, so the harness does not wake the loop itself.
    QEventLoop loop;
    // A coarse timer may be 5% out, which is 250 ms in a measurement of 5000 ms.
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

void WindowBench::report(const char* name, double value, const char* unit)
{
    // Four significant digits: 0.0123456 prints as 0.01235 and 123456 as 1.235e+05.
    std::printf("%s %.4g %s\n", name, value, unit);
}

void WindowBench::tearDown()
{
    // The window first: it interrupts and closes its port before the camera goes away.
    m_window.reset();
    m_simulator.reset();
    m_answers.reset();
}
