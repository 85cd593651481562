// SPDX-License-Identifier: MIT
#include "portproblems.h"

#include "networkstream.h"

#include <QCoreApplication>
#include <QFile>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <unistd.h>
#endif

namespace tarsic4 {

namespace {

// "%1" is the port, "%2" the system's reason.
const char* const OpenFailureTexts[] = {
    QT_TRANSLATE_NOOP("MainWindow", "The serial port %1 was not found.\n\n"
                                    "Check that the camera's adapter is plugged in and that this is its port."),
    QT_TRANSLATE_NOOP("MainWindow", "You may not use the serial port %1.\n\n"
                                    "Join the group that owns serial ports, usually dialout "
                                    "(sudo adduser $USER dialout), then log out and log in again."),
    QT_TRANSLATE_NOOP("MainWindow", "The serial port %1 is in use by another program.\n\n"
                                    "Close the other program (a terminal, another Tarsic4GUI, a client run "
                                    "that is still going), then try again."),
    QT_TRANSLATE_NOOP("MainWindow", "Unable to open the serial port %1: %2"),
    QT_TRANSLATE_NOOP("MainWindow", "%1 is not a network port: %2.\n\n"
                                    "Write it as rfc2217://HOST:PORT, for example rfc2217://robot.local:3333 "
                                    "or rfc2217://[::1]:3333."),
    QT_TRANSLATE_NOOP("MainWindow", "The computer named in %1 was not found (%2).\n\n"
                                    "Check the spelling of its name, or use its address instead."),
    QT_TRANSLATE_NOOP("MainWindow", "Nothing accepts connections at %1.\n\n"
                                    "Check the port number, and that ser2net (or tarsic4-sim --listen) runs on "
                                    "that computer and listens there."),
    QT_TRANSLATE_NOOP("MainWindow", "The network cannot reach the computer of %1 (%2).\n\n"
                                    "Check that this computer and that one are on the same network."),
    QT_TRANSLATE_NOOP("MainWindow", "The computer of %1 did not answer within 3 seconds.\n\n"
                                    "Check that it is switched on and on the network, and that no firewall "
                                    "drops the connection."),
    QT_TRANSLATE_NOOP("MainWindow", "%1 answered, but not as a serial port server (RFC 2217): %2.\n\n"
                                    "In ser2net's configuration the connection's accepter must be "
                                    "telnet(rfc2217),tcp,..., not a plain tcp one."),
    QT_TRANSLATE_NOOP("MainWindow", "%1 is in use: the server turned this connection away (%2).\n\n"
                                    "Another program is connected to it (another Tarsic4GUI, a client run "
                                    "that is still going): end that, then try again."),
};

// For a port on this computer. QT_TRANSLATE_NOOP only marks the text for the translation tools;
// noAnswerText() translates it at each call and must use the same "MainWindow" context. "%1"
// stands here twice, and a single arg() fills both places.
const char NoAnswerText[] = QT_TRANSLATE_NOOP("MainWindow",
                                              "The Tarsic4 is not responding on %1.\n\n"
                                              "Check that:\n"
                                              "- the camera has power;\n"
                                              "- the camera's TX goes to the adapter's RX, and its RX to the "
                                              "adapter's TX;\n"
                                              "- the adapter works at 3.3 V levels;\n"
                                              "- %1 is the port of the camera's adapter;\n"
                                              "- the camera is not asleep: switch it off and on again.");

// For a port behind a server. The advice turns to the far computer, because the connection to the
// server has worked by the time this is shown.
const char NoAnswerOverNetworkText[] = QT_TRANSLATE_NOOP("MainWindow",
                                              "The Tarsic4 is not responding on %1.\n\n"
                                              "The server there answered, so look at the camera's side of it:\n"
                                              "- the camera has power;\n"
                                              "- the server's serial port is the camera's adapter (in ser2net's "
                                              "configuration, the connector: serialdev,/dev/ttyUSB0,...);\n"
                                              "- no other program on that computer uses the adapter;\n"
                                              "- the camera's TX goes to the adapter's RX, and its RX to the "
                                              "adapter's TX, at 3.3 V levels;\n"
                                              "- the camera is not asleep: switch it off and on again.");

} // namespace

QString serialPortLocation(const QString& portName)
{
#ifdef Q_OS_UNIX
    // A bare name gets the directory in front: "ttyUSB0" becomes "/dev/ttyUSB0". A full path stays
    // as it is.
    return portName.startsWith(QLatin1Char('/')) ? portName : QStringLiteral("/dev/") + portName;
#else
    return portName;
#endif
}

// Qt reports PermissionError both for missing rights and for a port someone else holds, so this
// case needs a second look at the device file. That look shows the file as it is now, so call this
// soon after the failed opening.
PortOpenFailure portOpenFailure(QSerialPort::SerialPortError error, const QString& portName)
{
    switch (error) {
    case QSerialPort::DeviceNotFoundError:
        return PortOpenFailure::NotFound;
    case QSerialPort::PermissionError: {
#ifdef Q_OS_UNIX
        const QByteArray path = QFile::encodeName(serialPortLocation(portName));
        // access() checks reading and writing for the real user, and errno has to be read before
        // another call changes it. A user outside the port's group gets EACCES and so
        // PermissionDenied; a device unplugged in the meantime gives ENOENT and so NotFound. When
        // access() succeeds, the rights are there and the port counts as busy.
        if (::access(path.constData(), R_OK | W_OK) != 0)
            return errno == ENOENT ? PortOpenFailure::NotFound : PortOpenFailure::PermissionDenied;
#endif
        // The file may be used, so someone holds it: its lock, or the port opened exclusively.
        return PortOpenFailure::Busy;
    }
    // The text for Other shows the system's reason. The network kinds do not come from here;
    // NetworkStream::open() sets them.
    default:
        return PortOpenFailure::Other;
    }
}

QString portOpenFailureText(PortOpenFailure failure, const QString& portName, const QString& reason)
{
    // The enum value is the index, so the table must keep the order of PortOpenFailure, and a new
    // kind needs its text at the matching place. Nothing checks the range.
    const QString text = QCoreApplication::translate("MainWindow", OpenFailureTexts[int(failure)]);
    // Tested on the translated text, so a translation has to keep "%2" for the reason to appear.
    // Giving two values to a text with one marker would make Qt print a warning.
    if (!text.contains(QLatin1String("%2")))
        return text.arg(portName);
    return text.arg(portName, reason.isEmpty() ? QCoreApplication::translate("MainWindow", "unknown error") : reason);
}

QString noAnswerText(const QString& portName)
{
    const char* text = isNetworkPortName(portName) ? NoAnswerOverNetworkText : NoAnswerText;
    return QCoreApplication::translate("MainWindow", text).arg(portName);
}

} // namespace tarsic4
