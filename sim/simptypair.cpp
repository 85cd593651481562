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

void closePtyPair(PtyPair& pair)
{
    if (pair.keptSlave >= 0)
        ::close(pair.keptSlave);
    if (pair.master >= 0)
        ::close(pair.master);
    pair.keptSlave = -1;
    pair.master = -1;
}

} // namespace sim
