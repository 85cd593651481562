#pragma once

#include <QString>
#include <QtGlobal>

#include <termios.h>

namespace sim {

// A pseudo-terminal whose device side stays open here too, so that the host closing its end
// never hangs the line up; raw, at the given speed. Both descriptors are -1 on failure.
struct PtyPair
{
    int master = -1;
    int keptSlave = -1;
    QString devicePath;

    bool isOpen() const { return master >= 0 && keptSlave >= 0; }
};

PtyPair openPtyPair(speed_t speed);
// Closes what is open and marks it closed.
void closePtyPair(PtyPair& pair);

// The rate of a terminal speed setting; 0 for one of no standard rate.
qint32 baudOfSpeed(speed_t speed);

} // namespace sim
