#pragma once

#include <QMutex>

// The window's busy lock (the "interface lock"): held while the window waits for a camera
// call or runs a stream, so that another action reports that the window is busy. It guards
// nothing in the library or on the link despite its name; programs other than the window do
// not use it, and it is not installed.
extern QMutex TarlinkMutex;
