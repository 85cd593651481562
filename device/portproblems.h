#pragma once

#include <QSerialPort>
#include <QString>

// Why a serial port did not open, told apart by what the user can do about it.
enum class PortOpenFailure {
    NotFound,         // no such port (unplugged, mistyped)
    PermissionDenied, // the user may not use it
    Busy,             // another program has it open
    Other,            // anything else; the system's reason says what
};

// The device a port name stands for, as Qt Serial Port resolves it: on Unix a bare name is
// a device in /dev.
QString serialPortLocation(const QString& portName);

// Qt reports a port that is in use and a port the user may not open alike; the device
// file's permissions tell them apart.
PortOpenFailure portOpenFailure(QSerialPort::SerialPortError error, const QString& portName);

// The user's messages for a connection that did not come about, naming the port and what to
// do. Shared by the window and the command-line client; translated in the context
// "MainWindow". `reason` is the system's own text, shown where there is no better one.
QString portOpenFailureText(PortOpenFailure failure, const QString& portName, const QString& reason);
// The port opened, but no camera answered on it.
QString noAnswerText(const QString& portName);
