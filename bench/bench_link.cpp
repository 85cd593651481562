// Figures for the serial link, one per line as NAME VALUE UNIT:
//   idle-step round trips per second against the unpaced simulated camera, and
//   bytes per second the link reads next to a plain read of the same pseudo-terminal.
#include "globals.h"
#include "ptysource.h"
#include "simpty.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

namespace {

void figure(const char* name, double value, const char* unit)
{
    std::printf("%s %.6g %s\n", name, value, unit);
    std::fflush(stdout);
}

void idleRoundTrips()
{
    sim::PtySimulator::Options options;
    options.paced = false;
    sim::PtySimulator simulator(options);
    if (!simulator.start() || !Tarlink.openForCamera(simulator.devicePath()) || Tarsic.begin() != 0) {
        std::fprintf(stderr, "bench_link: cannot connect to the simulated camera\n");
        return;
    }
    int trips = 0;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 2000) {
        if (Tarsic.idleCamera() != 0) {
            std::fprintf(stderr, "bench_link: idle step failed\n");
            break;
        }
        ++trips;
    }
    figure("idle_round_trips", trips / (timer.nsecsElapsed() / 1e9), "1/s");
    Tarsic.end();
    Tarlink.close();
}

// Reads size bytes through the link one byte at a time, as the engine does.
double linkReadRate(PtySource& source, qint64 size)
{
    if (!Tarlink.openForCamera(source.devicePath()))
        return 0;
    Tarlink.setBaudRate(230400);
    Tarlink4 link;
    source.send(QByteArray(size, 'x'));
    qint64 got = 0;
    unsigned sum = 0;
    QElapsedTimer timer;
    timer.start();
    while (got < size) {
        if (link.available()) {
            sum += unsigned(link.read());
            ++got;
        } else if (timer.elapsed() > 30000) {
            break;
        }
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    source.wait();
    Tarlink.close();
    return sum ? got / seconds : 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    idleRoundTrips();

    constexpr qint64 Size = 16 * 1024 * 1024;
    PtySource source;
    if (!source.open()) {
        std::fprintf(stderr, "bench_link: cannot open a pseudo-terminal\n");
        return 1;
    }
    // Alternate the two readers and keep the best round of each, so that a busy moment of
    // the machine does not decide the ratio.
    double plain = 0;
    double link = 0;
    for (int round = 0; round < 3; ++round) {
        plain = qMax(plain, plainReadRate(source, Size));
        link = qMax(link, linkReadRate(source, Size));
    }
    figure("plain_read", plain, "B/s");
    figure("link_read", link, "B/s");
    figure("link_read_ratio", plain > 0 ? link / plain : 0, "x");
    return 0;
}
