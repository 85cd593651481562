/*
 * Turns a port name given by the user into a path to open, or picks a port when none was given.
 * For the second case listedPorts collects what the system reports and choosePort decides from
 * that list alone, returning either a port or a message.
 */
#include "portname.h"

#include <QDir>
#include <QFileInfo>
#include <QSerialPortInfo>

QString resolvePortName(const QString& name, const QString& folder)
{
    if (name.startsWith(QLatin1String("rfc2217://"), Qt::CaseInsensitive))
        return name;
    // A bare name that exists in the folder wins over the one in /dev. With no such file there,
    // ttyUSB0 becomes /dev/ttyUSB0.
    const QDir here(folder);
    if (!name.contains(u'/') && !QFileInfo::exists(here.filePath(name)))
        return QStringLiteral("/dev/") + name;
    // The device itself, not a link to it: the port's lock is taken by the device's name, so
    // that a program using another name for it (the window, /dev/serial/by-id/...) is told.
    const QFileInfo path(here.absoluteFilePath(name));
    // canonicalFilePath() is empty for a path that does not exist, so such a path is only made
    // absolute and tidied, and can still be named in an error.
    return path.exists() ? path.canonicalFilePath() : QDir::cleanPath(path.absoluteFilePath());
}

QList<ListedPort> listedPorts()
{
    QList<ListedPort> ports;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        QStringList about;
        for (const QString& part : {info.description(), info.manufacturer()}) {
            if (!part.isEmpty() && !about.contains(part))
                about.append(part);
        }
        ports.append({info.systemLocation(), info.hasVendorIdentifier(), about.join(QLatin1String(", "))});
    }
    return ports;
}

PortChoice choosePort(const QList<ListedPort>& listed)
{
    QList<const ListedPort*> adapters;
    for (const ListedPort& port : listed) {
        if (port.usb)
            adapters.append(&port);
    }
    // Only a single USB adapter is taken; with none or two, the choice is left to the user.
    if (adapters.size() == 1)
        return {adapters.first()->location, {}};

    QString text = QStringLiteral("no port named (-p PORT, or TARSIC4_PORT), and ");
    if (listed.isEmpty()) {
        return {{}, text + QStringLiteral("the system lists no serial port: plug the camera's adapter in, or name "
                                          "its port")};
    }
    text += adapters.isEmpty() ? QStringLiteral("no USB serial adapter to take; the system lists:\n")
                               : QStringLiteral("more than one USB serial adapter; the system lists:\n");
    for (const ListedPort& port : listed) {
        text += QStringLiteral("  ") + port.location;
        if (!port.description.isEmpty())
            text += QStringLiteral(" (%1)").arg(port.description);
        text += u'\n';
    }
    return {{}, text + QStringLiteral("'tarsic4 find' tries each of them and tells which one has the camera.")};
}
