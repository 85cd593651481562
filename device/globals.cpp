#include "globals.h"

// Built in this order before main and destroyed in reverse order at exit.
Tarsic4 Tarsic;
LinkPort Tarlink(LinkPort::EventDriven);
QMutex TarsicMutex;
QMutex TarlinkMutex;
