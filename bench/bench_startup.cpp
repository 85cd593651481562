// Start-up of the window as a user sees it, one figure a line as NAME VALUE UNIT: from
// launching tarsic4gui to its window mapped on the X display, beside a bare Qt window's in the
// same run (startup_ratio, goal at most 1.5). Each is launched in turn, ROUNDS times (7 unless
// given), and ended once its window is mapped; the medians count. Needs an X display:
//   xvfb-run -a -s '-screen 0 1920x1080x24' build/bench/bench_startup
#include "benchfigures.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <vector>

namespace {

// Watches the root window for a top-level window being mapped.
class MapWatch
{
public:
    MapWatch()
    {
        m_connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_connection))
            return;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, screen->root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(m_connection);
        m_ok = true;
    }
    ~MapWatch() { xcb_disconnect(m_connection); }
    bool ok() const { return m_ok; }

    // Forgets the events so far.
    void clear()
    {
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection))
            std::free(event);
    }
    // Waits up to timeoutMs for a window to be mapped.
    bool waitForMap(int timeoutMs)
    {
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
                const bool mapped = (event->response_type & 0x7f) == XCB_MAP_NOTIFY;
                std::free(event);
                if (mapped)
                    return true;
            }
            const int left = timeoutMs - int(clock.elapsed());
            if (left <= 0)
                return false;
            pollfd p{xcb_get_file_descriptor(m_connection), POLLIN, 0};
            ::poll(&p, 1, left);
        }
    }

private:
    xcb_connection_t* m_connection = nullptr;
    bool m_ok = false;
};

// Milliseconds from starting `program` to its window mapped; negative when it was not.
double launchToMap(MapWatch& watch, const QString& program, const QProcessEnvironment& environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProgram(program);
    watch.clear();
    QElapsedTimer clock;
    clock.start();
    process.start();
    const bool mapped = watch.waitForMap(20000);
    const double ms = clock.nsecsElapsed() / 1e6;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished();
    }
    return mapped ? ms : -1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    MapWatch watch;
    if (qEnvironmentVariableIsEmpty("DISPLAY") || !watch.ok()) {
        std::fprintf(stderr, "bench_startup: needs an X display (run it under xvfb-run)\n");
        return 1;
    }
    // Neither program finds remembered settings of a user, and both draw on this display.
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // One launch of each first: the files they load are then in the system's cache for both.
    launchToMap(watch, QStringLiteral(TARSIC4_BARE_WINDOW), environment);
    launchToMap(watch, QStringLiteral(TARSIC4_WINDOW), environment);
    std::vector<double> bare;
    std::vector<double> window;
    for (int i = 0; i < rounds; ++i) {
        bare.push_back(launchToMap(watch, QStringLiteral(TARSIC4_BARE_WINDOW), environment));
        window.push_back(launchToMap(watch, QStringLiteral(TARSIC4_WINDOW), environment));
        if (bare.back() < 0 || window.back() < 0) {
            std::fprintf(stderr, "bench_startup: a window was not mapped within 20 s\n");
            return 1;
        }
    }
    figure("startup_ms", median(window), "ms");
    figure("startup_bare_window_ms", median(bare), "ms");
    figure("startup_ratio", median(window) / median(bare), "x");
    return 0;
}
