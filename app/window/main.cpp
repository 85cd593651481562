/*
 * Reads the command line, starts a simulated camera if one is asked for, and opens the main window
 * with the extra ports. parse() runs before the application object exists and hands mistakes back
 * as text, leaving main() to print them and choose the exit code. That code is 0 after help or
 * version, 2 for a wrong option, 1 when the simulator cannot start, and otherwise the event loop's
 * result.
 */
#include "window/mainwindow.h"

#include "connection/portdialog.h"
#include "networkstream.h"
#include "simpty.h"

#include <QApplication>

#include <cstdio>
#include <memory>

namespace {

const char Usage[] =
    "Usage: tarsic4gui [--simulate[=VERSION] [--still]] [--port PATH]...\n"
    "       tarsic4gui --help | --version\n"
    "\n"
    "  --simulate[=VERSION]  start a simulated Tarsic4 (firmware 1.00 to 1.03,\n"
    "                        default 1.02) and offer it first in the port dialog\n"
    "  --still               with --simulate: the simulated scene holds still\n"
    "  --port PATH           also offer the serial port at PATH (a symlink, a virtual\n"
    "                        port), or rfc2217://HOST:PORT for a camera on another\n"
    "                        computer (served there by ser2net or tarsic4-sim\n"
    "                        --listen); may be given more than once\n"
    "  --help                show this help\n"
    "  --version             show the program's version\n";

struct Options
{
    int simulate = 0; // firmware version, 0 for none
    bool still = false;
    QStringList ports;
    bool help = false;
    bool version = false;
    QString error;
};

// The place in the list is added to 100, so "1.02" at index 2 gives 102. The list must therefore
// stay in order and without gaps. Text that is not in it gives 0, which parse() turns into an
// error.
int firmwareOf(const QString& text)
{
    static const QStringList versions = {QStringLiteral("1.00"), QStringLiteral("1.01"), QStringLiteral("1.02"),
                                         QStringLiteral("1.03")};
    const int index = int(versions.indexOf(text));
    return index < 0 ? 0 : 100 + index;
}

Options parse(const QStringList& arguments)
{
    Options options;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument == QLatin1String("--simulate")) {
            options.simulate = 102;
        } else if (argument.startsWith(QLatin1String("--simulate="))) {
            // 11 is the length of "--simulate=". With nothing after the equals sign the lookup
            // fails and the error below is set.
            options.simulate = firmwareOf(argument.mid(11));
            if (!options.simulate)
                options.error = QStringLiteral("unknown firmware version '%1' (use 1.00, 1.01, 1.02 or 1.03)")
                                    .arg(argument.mid(11));
        } else if (argument == QLatin1String("--still")) {
            options.still = true;
        } else if (argument == QLatin1String("--port") && i + 1 < arguments.size()) {
            // Takes the next argument as the path and skips it in the loop, even if it begins with
            // dashes. A --port in last place has no path and ends as an unknown option.
            options.ports.append(arguments.at(++i));
        } else if (argument.startsWith(QLatin1String("--port="))) {
            options.ports.append(argument.mid(7));
        } else if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            options.help = true;
        } else if (argument == QLatin1String("--version")) {
            options.version = true;
        } else {
            options.error = QStringLiteral("unknown option '%1'").arg(argument);
        }
        // Stops at the first mistake, so a later one cannot overwrite its message.
        if (!options.error.isEmpty())
            break;
    }
    // Checked after the loop, so that --still may stand before --simulate.
    if (options.error.isEmpty() && options.still && !options.simulate)
        options.error = QStringLiteral("--still works with --simulate only");
    return options;
}

} // namespace

int main(int argc, char** argv)
{
    // Options first, so that --help and mistakes need no display.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const Options options = parse(arguments);
    // Help comes before the error check: "--help --bogus" prints the usage and returns 0, while
    // "--bogus --help" stops at the first word and returns 2.
    if (options.help) {
        std::fputs(Usage, stdout);
        return 0;
    }
    if (options.version) {
        std::fputs("tarsic4gui " TARSIC4GUI_VERSION "\n", stdout);
        return 0;
    }
    if (!options.error.isEmpty()) {
        std::fprintf(stderr, "tarsic4gui: %s\n\n%s", qPrintable(options.error), Usage);
        return 2;
    }

    QApplication a(argc, argv);
    // Where the window's remembered choices are kept.
    QCoreApplication::setOrganizationName(QStringLiteral("Tarsic4"));
    QCoreApplication::setApplicationName(QStringLiteral("Tarsic4GUI"));
    // The simulated camera outlives the window, which closes its port on destruction.
    std::unique_ptr<sim::PtySimulator> simulator;
    QList<MainWindow::ExtraPort> extraPorts;
    if (options.simulate) {
        sim::PtySimulator::Options simOptions;
        simOptions.camera.firmware = options.simulate;
        simOptions.camera.still = options.still;
        simulator = std::make_unique<sim::PtySimulator>(simOptions);
        QString error;
        if (!simulator->start(&error)) {
            std::fprintf(stderr, "tarsic4gui: cannot start the simulated camera: %s\n", qPrintable(error));
            return 1;
        }
        // Back from the whole number to the usual form: 102 becomes "1.02".
        const QString version = QString::number(options.simulate / 100.0, 'f', 2);
        // Both texts go into one arg() call, so a percent sign in the device path is not taken for
        // a placeholder.
        extraPorts.append({QCoreApplication::translate("MainWindow", "Simulated Tarsic4 v%1 (%2)")
                               .arg(version, simulator->devicePath()),
                           simulator->devicePath()});
    }
    // Added after the simulated camera, which keeps first place. A network port is listed under a
    // description, any other under its own path.
    for (const QString& port : options.ports)
        extraPorts.append({isNetworkPortName(port) ? PortDialog::describeNetworkPort(port) : port, port});

    MainWindow w;
    w.setExtraPorts(extraPorts);
    w.show();
    return a.exec();
}
