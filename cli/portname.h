#pragma once

// Which serial port a run uses: the name as the user gave it, read the way the shell and Qt
// read names, or the one adapter that can only be the camera's.

#include <QList>
#include <QString>

// The port a name from the command line or TARSIC4_PORT stands for: a path as the shell
// gives it (relative to `folder` when it holds a slash or names something there), else a
// device in /dev as Qt Serial Port takes a bare name; a link is followed to the device. A
// network port (rfc2217://...) is passed on as it is.
QString resolvePortName(const QString& name, const QString& folder);

// A serial port the system lists.
struct ListedPort
{
    QString location;
    // Behind a USB adapter (it has a vendor identifier), as a camera's port is.
    bool usb = false;
    // The adapter's product and maker, for the user to tell ports apart; may be empty.
    QString description;
};
QList<ListedPort> listedPorts();

// The port to use when none was named: the only USB serial adapter, else none and a message
// that lists the ports and says how to name one.
struct PortChoice
{
    QString port;
    QString problem;
};
PortChoice choosePort(const QList<ListedPort>& listed);
