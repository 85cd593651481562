#pragma once

#include <QMutex>

// The window's busy lock (the "interface lock"): held while the window waits for a camera
// call or runs a stream, so that another action says the window is busy. It guards nothing
// in the camera library or on the link, whatever its name says; the library does not know it.
extern QMutex TarlinkMutex;
