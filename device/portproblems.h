// SPDX-License-Identifier: MIT
#pragma once

#include "tarsic4_export.h"

#include <QSerialPort>
#include <QString>

namespace tarsic4 {

// Why a serial port did not open, told apart by what the user can do about it.
enum class PortOpenFailure {
    NotFound,         // no such port (unplugged, mistyped)
    PermissionDenied, // the user may not use it
    Busy,             // another program has it open
    Other,            // anything else; the system's reason says what
    // A network port (rfc2217://HOST:PORT):
    BadAddress,       // the name is not HOST:PORT
    HostNotFound,     // the name could not be looked up
    Refused,          // nothing listens on that port
    NoRoute,          // the network cannot reach the host
    NoAnswer,         // the host did not answer in time
    NotComPortServer, // something answered, but not a serial port server (RFC 2217)
    ServerBusy,       // the server turned the connection away: its port is in use
};

// The device a port name stands for, as Qt Serial Port resolves it: on Unix a bare name is
// a device in /dev.
TARSIC4_EXPORT QString serialPortLocation(const QString& portName);

// Qt reports a port that is in use and a port the user may not open alike; the device
// file's permissions tell them apart.
TARSIC4_EXPORT PortOpenFailure portOpenFailure(QSerialPort::SerialPortError error, const QString& portName);

// The user's messages for a connection that did not come about, naming the port and what to
// do. Shared by the window and the command-line client; translated in the context
// "MainWindow". `reason` is the system's own text, shown where there is no better one.
TARSIC4_EXPORT QString portOpenFailureText(PortOpenFailure failure, const QString& portName, const QString& reason);
// The port opened, but no camera answered on it.
TARSIC4_EXPORT QString noAnswerText(const QString& portName);

} // namespace tarsic4

#ifdef TARSIC4_GLOBAL_NAMES
using PortOpenFailure = tarsic4::PortOpenFailure;
using tarsic4::serialPortLocation;
using tarsic4::portOpenFailure;
using tarsic4::portOpenFailureText;
using tarsic4::noAnswerText;
#endif
