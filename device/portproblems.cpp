#include "portproblems.h"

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
};

const char NoAnswerText[] = QT_TRANSLATE_NOOP("MainWindow",
                                              "The Tarsic4 is not responding on %1.\n\n"
                                              "Check that:\n"
                                              "- the camera has power;\n"
                                              "- the camera's TX goes to the adapter's RX, and its RX to the "
                                              "adapter's TX;\n"
                                              "- the adapter works at 3.3 V levels;\n"
                                              "- %1 is the port of the camera's adapter;\n"
                                              "- the camera is not asleep: switch it off and on again.");

} // namespace

QString serialPortLocation(const QString& portName)
{
#ifdef Q_OS_UNIX
    return portName.startsWith(QLatin1Char('/')) ? portName : QStringLiteral("/dev/") + portName;
#else
    return portName;
#endif
}

PortOpenFailure portOpenFailure(QSerialPort::SerialPortError error, const QString& portName)
{
    switch (error) {
    case QSerialPort::DeviceNotFoundError:
        return PortOpenFailure::NotFound;
    case QSerialPort::PermissionError: {
#ifdef Q_OS_UNIX
        const QByteArray path = QFile::encodeName(serialPortLocation(portName));
        if (::access(path.constData(), R_OK | W_OK) != 0)
            return errno == ENOENT ? PortOpenFailure::NotFound : PortOpenFailure::PermissionDenied;
#endif
        // The file may be used, so someone holds it: its lock, or the port opened exclusively.
        return PortOpenFailure::Busy;
    }
    default:
        return PortOpenFailure::Other;
    }
}

QString portOpenFailureText(PortOpenFailure failure, const QString& portName, const QString& reason)
{
    const QString text = QCoreApplication::translate("MainWindow", OpenFailureTexts[int(failure)]);
    if (failure == PortOpenFailure::Other)
        return text.arg(portName, reason.isEmpty() ? QCoreApplication::translate("MainWindow", "unknown error") : reason);
    return text.arg(portName);
}

QString noAnswerText(const QString& portName)
{
    return QCoreApplication::translate("MainWindow", NoAnswerText).arg(portName);
}

} // namespace tarsic4
