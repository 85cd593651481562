/*
 * Defines the single window busy mutex that the header declares extern.
 */
#include "windowbusylock.h"

QMutex TarlinkMutex;
