// tarsic4-sim: a simulated camera on a pseudo-terminal, for use without the hardware.
#include "simnet.h"
#include "simpty.h"

#include <QString>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <pthread.h>

namespace {

// Milliseconds handed to pressButton for each SIGUSR1; the help text's "half a second" repeats
// this value, so change both together.
constexpr qint64 ButtonPressMs = 500;

const char usage[] =
    "Usage: tarsic4-sim [--firmware 1.00|1.01|1.02|1.03] [--link PATH] [--unpaced]\n"
    "                   [--fast-streams] [--messages] [--still]\n"
    "                   [--no-card | --card-folder DIR] [--listen [HOST:]PORT]\n"
    "       tarsic4-sim --help | --version\n"
    "\n"
    "Serves a simulated Tarsic4 camera on a pseudo-terminal and prints its device\n"
    "path.\n"
    "  --firmware V       firmware version the camera reports (default 1.02)\n"
    "  --link PATH        also make PATH a symbolic link to the device\n"
    "  --unpaced          send as fast as the terminal takes it, not at the line's\n"
    "                     rate\n"
    "  --fast-streams     stream packets as fast as the line allows, not one per\n"
    "                     tracking frame (about 30 a second)\n"
    "  --messages         add camera messages (MSG lines) to replies\n"
    "  --still            hold the scene still (it drifts slowly otherwise)\n"
    "  --no-card          run without a micro SD card\n"
    "  --card-folder DIR  keep the card's files in DIR: its files and folders with\n"
    "                     8.3 names are on the card, and what the camera changes is\n"
    "                     changed there (without this the card lives in memory,\n"
    "                     with a few files of its own)\n"
    "  --listen [HOST:]PORT\n"
    "                     serve the camera over the network instead, as an RFC 2217\n"
    "                     serial port server (like ser2net), and print its address\n"
    "                     rfc2217://HOST:PORT; HOST is 127.0.0.1 unless given (an\n"
    "                     IPv6 address goes in brackets), PORT 0 takes any free\n"
    "                     port. There is no password or encryption: listen beyond\n"
    "                     this computer only on a network you trust\n"
    "  --help             show this help\n"
    "  --version          show the simulator's version\n"
    "Runs until interrupted or terminated. SIGUSR1 presses the camera's user button\n"
    "for half a second.\n";

// Turns "1.00" to "1.03" into 100 to 103, and returns 0 for other text, which the caller takes as
// unknown.
int firmwareCode(const char* text)
{
    // Builds each accepted spelling and compares whole strings: 102 gives 102 / 100 = 1 and 102 %
    // 100 = 2, printed as "1.02". A short form such as "1.2" therefore fails.
    for (int v = 100; v <= 103; ++v) {
        char expected[8];
        std::snprintf(expected, sizeof expected, "%d.%02d", v / 100, v % 100);
        if (std::strcmp(text, expected) == 0)
            return v;
    }
    return 0;
}

// Prints message and arg with nothing between them, so a message followed by an argument must end
// in its own space. The returned 2 becomes the exit status, distinct from the 1 of a failed start.
int usageError(const char* message, const char* arg)
{
    std::fprintf(stderr, "tarsic4-sim: %s%s\n%s", message, arg, usage);
    return 2;
}

// "[HOST:]PORT": false when it is not that.
bool parseListen(const char* text, sim::NetOptions* options)
{
    const QString spec = QString::fromLocal8Bit(text);
    // Without a host in the text, the one already in options stays, be it the default or that of
    // an earlier --listen.
    QString host = options->host;
    QString port = spec;
    if (spec.startsWith(QLatin1Char('['))) {
        // Brackets keep an IPv6 address's colons apart from the one before the port. For
        // "[::1]:7000" close is 4, so the host is the 3 characters "::1" and the port starts at 6.
        const int close = spec.indexOf(QLatin1String("]:"));
        if (close < 0)
            return false;
        host = spec.mid(1, close - 1);
        port = spec.mid(close + 2);
    } else if (spec.contains(QLatin1Char(':'))) {
        // Splits at the last colon. If the host part still holds one, as in "::1:7000", the text
        // is refused because address and port can't be told apart without brackets.
        host = spec.section(QLatin1Char(':'), 0, -2);
        port = spec.section(QLatin1Char(':'), -1);
        if (host.contains(QLatin1Char(':')))
            return false;
    }
    bool ok = false;
    const uint number = port.toUInt(&ok);
    // The range check must come before the cast to quint16, which would turn 70000 into 4464. An
    // empty host, as in ":7000", is refused too.
    if (!ok || number > 65535 || host.isEmpty())
        return false;
    // Written once all checks have passed, so a refused text leaves options as it was.
    options->host = host;
    options->port = quint16(number);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    sim::PtySimulator::Options options;
    sim::NetOptions network;
    bool listen = false;
    // Options are handled from left to right: --help ends the run before later arguments are
    // looked at, and a repeated value replaces the earlier one. Options with a value step i on to
    // it, and i == argc means it is missing.
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            std::fputs(usage, stdout);
            return 0;
        } else if (std::strcmp(arg, "--version") == 0) {
            std::fputs("tarsic4-sim " TARSIC4_SIM_VERSION "\n", stdout);
            return 0;
        } else if (std::strcmp(arg, "--firmware") == 0) {
            if (++i == argc)
                return usageError("--firmware needs a version", "");
            options.camera.firmware = firmwareCode(argv[i]);
            // Relies on 0 not being a version code that firmwareCode can return for a match.
            if (!options.camera.firmware)
                return usageError("unknown firmware version ", argv[i]);
        } else if (std::strcmp(arg, "--link") == 0) {
            if (++i == argc || !*argv[i])
                return usageError("--link needs a path", "");
            options.linkPath = QString::fromLocal8Bit(argv[i]);
        } else if (std::strcmp(arg, "--unpaced") == 0) {
            options.paced = false;
        } else if (std::strcmp(arg, "--fast-streams") == 0) {
            options.camera.fastStreams = true;
        } else if (std::strcmp(arg, "--messages") == 0) {
            options.camera.messages = true;
        } else if (std::strcmp(arg, "--still") == 0) {
            options.camera.still = true;
        } else if (std::strcmp(arg, "--no-card") == 0) {
            options.camera.card.present = false;
        } else if (std::strcmp(arg, "--card-folder") == 0) {
            if (++i == argc || !*argv[i])
                return usageError("--card-folder needs a folder", "");
            options.camera.card.folder = QString::fromLocal8Bit(argv[i]);
        } else if (std::strcmp(arg, "--listen") == 0) {
            // The test for argc comes first, so parseListen doesn't get the null pointer at the
            // end of argv; the message repeats that test for the same reason.
            if (++i == argc || !parseListen(argv[i], &network))
                return usageError("--listen needs [HOST:]PORT, not ", i < argc ? argv[i] : "nothing");
            listen = true;
        } else {
            return usageError("unknown option ", arg);
        }
    }

    // Checked after the loop so that the order of the two options doesn't matter.
    if (!options.camera.card.present && !options.camera.card.folder.isEmpty())
        return usageError("--no-card and --card-folder exclude each other", "");

    // Whether sigwait sees a signal that is ignored is left open, and a starter may leave
    // SIGTERM ignored: ending on it is this tool's promise, so take the default back.
    std::signal(SIGTERM, SIG_DFL);
    // Block the signals before the worker starts so that only sigwait sees them.
    sigset_t handled;
    sigemptyset(&handled);
    sigaddset(&handled, SIGINT);
    sigaddset(&handled, SIGTERM);
    sigaddset(&handled, SIGUSR1);
    // Threads inherit the mask of the thread that creates them, so this has to stay ahead of the
    // start() calls below.
    pthread_sigmask(SIG_BLOCK, &handled, nullptr);

    // Copied once parsing is complete, so the network server gets the same camera settings as the
    // local one.
    network.pty = options;
    sim::NetSimulator server(network);
    sim::PtySimulator local(options);
    // Both simulators are constructed but one is started; button presses must go to the camera of
    // that one.
    sim::PtySimulator& camera = listen ? server.camera() : local;
    QString error;
    // Nothing goes to stdout on failure, so a script reading the path or address gets no line at
    // all.
    if (!(listen ? server.start(&error) : local.start(&error))) {
        std::fprintf(stderr, "tarsic4-sim: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("%s\n", qPrintable(listen ? server.address() : local.devicePath()));
    // Into a pipe stdout is buffered in full, and the process now waits in sigwait: without the
    // flush a reader would not get the line until exit.
    std::fflush(stdout);

    int signal = 0;
    // SIGUSR1 presses the button and waits again; SIGINT, SIGTERM or an error from sigwait ends
    // the loop and leads to an orderly stop.
    while (sigwait(&handled, &signal) == 0 && signal == SIGUSR1)
        camera.pressButton(ButtonPressMs);
    server.stop();
    local.stop();
    return 0;
}
