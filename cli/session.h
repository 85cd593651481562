#pragma once

#include "operations.h"

#include <QString>

#include <QStringList>

#include <functional>

// From now on, every command, reply line and transfer on the line goes to `write` as one
// line of text, timed from now.
void traceTraffic(std::function<void(const QByteArray&)> write);
// Probes the ports one after the other (every port the system lists when none are given)
// and prints one JSON line for each, in order; true when a camera answered on any. With
// `progress`, retried connections show on standard error.
bool findCameras(QStringList ports, const Print& print, bool progress);

// These run on the device thread and wait for it: the port and the camera are used from
// that thread only.
// Opens the port and sets up its line; on failure, a message naming the port and the reason.
bool openPort(const QString& name, QString* failure);
void closePort();
// Connects to the camera, runs the operation and disconnects; what the operation prints goes
// to `print` as it comes, from the device thread. With `progress`, the camera's progress
// reports show on standard error. A failure on a line that was lost (an adapter pulled out)
// says the camera was disconnected.
Outcome runOperation(const Operation& operation, const Arguments& arguments, const Print& print, bool progress);
