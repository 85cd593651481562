// Figures for the serial link, one per line as NAME VALUE UNIT:
//   idle-step round trips per second beside plain write(2) and read(2) round trips of the
//   same probe and answer, both against one peer that answers at once from memory, and
//   bytes per second the link reads next to a plain read of the same pseudo-terminal.
#include "globals.h"
#include "ptypeer.h"
#include "ptysource.h"

#include "benchfigures.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr int RoundTripMs = 2000;

// Round trips a second of the library's idle step.
double libraryRoundTrips(PtyPeer& peer)
{
    if (!Tarlink.openForCamera(peer.devicePath()) || Tarsic.begin() != 0)
        return 0;
    int trips = 0;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < RoundTripMs && Tarsic.idleCamera() == 0)
        ++trips;
    const double rate = trips / (timer.nsecsElapsed() / 1e9);
    Tarsic.end();
    Tarlink.close();
    return rate;
}

// Round trips a second of the idle step's probe written and its answer read plainly, at the
// rate the library left the peer at.
double plainRoundTrips(PtyPeer& peer)
{
    const int fd = openRawTerminal(peer.devicePath());
    if (fd < 0)
        return 0;
    static const char probe[] = {0, 0, 0, '\r', 'G', 'V', '\r'};
    const QByteArray answer(":ACK\rTarsic4 v1.02\r:");
    int trips = 0;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < RoundTripMs && ::write(fd, probe, sizeof probe) == sizeof probe) {
        QByteArray got;
        while (!got.endsWith(answer)) {
            pollfd p{fd, POLLIN, 0};
            char buffer[256];
            const ssize_t n = ::poll(&p, 1, 1000) > 0 ? ::read(fd, buffer, sizeof buffer) : -1;
            if (n <= 0)
                break;
            got.append(buffer, int(n));
        }
        if (!got.endsWith(answer))
            break;
        ++trips;
    }
    const double rate = trips / (timer.nsecsElapsed() / 1e9);
    ::close(fd);
    return rate;
}

void idleRoundTrips()
{
    PtyPeer peer(102);
    if (!peer.start()) {
        std::fprintf(stderr, "bench_link: cannot open a pseudo-terminal\n");
        return;
    }
    double library = 0;
    double plain = 0;
    for (int round = 0; round < 2; ++round) {
        library = qMax(library, libraryRoundTrips(peer));
        plain = qMax(plain, plainRoundTrips(peer));
    }
    figure("idle_round_trips", library, "1/s");
    figure("idle_plain_round_trips", plain, "1/s");
    figure("idle_round_trip_ratio", plain > 0 ? library / plain : 0, "x");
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
