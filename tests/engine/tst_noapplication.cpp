// A program without a QCoreApplication: the serial port refuses to open and says what is
// missing, connecting is refused at once, and Qt has nothing to warn about (the test runs
// with QT_FATAL_WARNINGS, so a warning ends it).
#include "globals.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {
int failures = 0;

void check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "FAIL: %s\n", what);
        ++failures;
    }
}
} // namespace

int main()
{
    // A pseudo-terminal stands in for the camera's adapter: it opens like one.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        std::perror("posix_openpt");
        return 2;
    }
    const QString device = QString::fromLocal8Bit(::ptsname(master));

    check(!Tarlink.openForCamera(device), "the port opened without a QCoreApplication");
    check(Tarlink.errorString().contains(QLatin1String("QCoreApplication")),
          qPrintable(QStringLiteral("the reason does not name QCoreApplication: ") + Tarlink.errorString()));
    check(Tarlink.openFailure() == PortOpenFailure::Other, "the failure is not told apart from a missing port");
    check(portOpenFailureText(Tarlink.openFailure(), device, Tarlink.errorString()).contains(QLatin1String("QCoreApplication")),
          "the user's message does not say what is missing");
    check(Tarsic.begin() == ERROR_INVALID_CALL, "connecting on the unopened port was not refused");
    ::close(master);
    if (failures == 0)
        std::printf("PASS: no port without a QCoreApplication\n");
    return failures == 0 ? 0 : 1;
}
