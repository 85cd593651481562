/*
 * Defines the one mutex that busylock.h declares for the program.
 */
#include "window/busylock.h"

QMutex TarlinkMutex;
