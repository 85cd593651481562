#pragma once

#include "linkport.h"
#include "tarsic4.h"

#include <QMutex>

// The program's one camera, its one serial port, the device mutex that serialises calls
// into the camera, and the interface lock the window uses as its busy flag.
extern Tarsic4 Tarsic;
extern LinkPort Tarlink;
extern QMutex TarsicMutex;
extern QMutex TarlinkMutex;
