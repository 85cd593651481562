/*
 * Opens a raw pseudo-terminal with both ends held here, and turns terminal speed codes into rates.
 * Opening fills the pair step by step; a step that fails hands it to closePtyPair, so the caller
 * can test isOpen() on whatever comes back.
 */
#include "simptypair.h"

#include <fcntl.h>
#include <unistd.h>

namespace sim {

PtyPair openPtyPair(speed_t speed)
{
    PtyPair pair;
    // Not inherited by programs started meanwhile: a copy there would keep the line up after
    // a hang-up here.
    pair.master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    char name[256];
    if (pair.master < 0 || ::grantpt(pair.master) != 0 || ::unlockpt(pair.master) != 0
        || ::ptsname_r(pair.master, name, sizeof name) != 0) {
        closePtyPair(pair);
        return pair;
    }
    pair.devicePath = QString::fromLocal8Bit(name);
    pair.keptSlave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios tio{};
    if (pair.keptSlave < 0 || ::tcgetattr(pair.keptSlave, &tio) != 0) {
        closePtyPair(pair);
        return pair;
    }
    ::cfmakeraw(&tio);
    ::cfsetspeed(&tio, speed);
    if (::tcsetattr(pair.keptSlave, TCSANOW, &tio) != 0)
        closePtyPair(pair);
    return pair;
}

// A speed_t is a code that need not equal the rate in number, hence the table; B0 gives 0 too.
qint32 baudOfSpeed(speed_t speed)
{
    switch (speed) {
    case B1200: return 1200;
    case B2400: return 2400;
    case B4800: return 4800;
    case B9600: return 9600;
    case B19200: return 19200;
    case B38400: return 38400;
    case B57600: return 57600;
    case B115200: return 115200;
    case B230400: return 230400;
    case B460800: return 460800;
    case B921600: return 921600;
    default: return 0;
    }
}

void closePtyPair(PtyPair& pair)
{
    // These checks allow a half-open pair, and the -1s set below make a second call do nothing.
    if (pair.keptSlave >= 0)
        ::close(pair.keptSlave);
    if (pair.master >= 0)
        ::close(pair.master);
    pair.keptSlave = -1;
    pair.master = -1;
}

} // namespace sim
