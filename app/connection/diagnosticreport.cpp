/*
 * Builds a plain text report and puts it on the clipboard. The port and the last error are kept
 * here as they are reported, while the firmware, the traffic lines and the system's details are
 * asked for each time text() runs. Error boxes reach noteError() through a taker that is installed
 * for as long as this object lives.
 */
#include "connection/diagnosticreport.h"

#include "networkstream.h"

#include "common/errorbox.h"
#include "connection/trafficdock.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMainWindow>
#include <QStatusBar>
#include <QSerialPortInfo>
#include <QSysInfo>

DiagnosticReport::DiagnosticReport(TrafficDock* traffic, std::function<QString()> firmware, QMainWindow* window)
    : QObject(window), traffic(traffic), firmware(std::move(firmware))
{
    setErrorBoxTaker([this](const QString& title, const QString& text) { noteError(title, text); });
}

DiagnosticReport::~DiagnosticReport()
{
    // The taker captured `this`, so it must go before the object does, or the next error box would
    // call into a destroyed report.
    setErrorBoxTaker({});
}

void DiagnosticReport::setAction(QAction* copy)
{
    connect(copy, &QAction::triggered, this, &DiagnosticReport::copyToClipboard);
}

void DiagnosticReport::noteError(const QString& title, const QString& text)
{
    // Each error replaces the one before. Title "Connect" and text "No answer" give "Connect: No
    // answer"; without a title the text stands alone.
    lastError = title.isEmpty() ? text : QStringLiteral("%1: %2").arg(title, text);
}

namespace {
// What the system knows of a serial port: its description, maker and USB identity.
QString portDescription(const QString& name)
{
    // Asked first, because a port served over the network is not one the system can describe.
    NetworkPortName network;
    if (parseNetworkPortName(name, &network))
        return QCoreApplication::translate("DiagnosticReport", "a serial port served over the network by %1 on TCP port %2 (RFC 2217)")
            .arg(network.host)
            .arg(network.port);
    const QSerialPortInfo info(name);
    QStringList parts;
    if (!info.description().isEmpty())
        parts.append(info.description());
    if (!info.manufacturer().isEmpty())
        parts.append(info.manufacturer());
    // Both numbers are padded to four hex digits: 0x403 is written 0403.
    if (info.hasVendorIdentifier() && info.hasProductIdentifier())
        parts.append(QStringLiteral("USB %1:%2")
                         .arg(info.vendorIdentifier(), 4, 16, QLatin1Char('0'))
                         .arg(info.productIdentifier(), 4, 16, QLatin1Char('0')));
    if (!info.serialNumber().isEmpty())
        parts.append(QCoreApplication::translate("DiagnosticReport", "serial number %1").arg(info.serialNumber()));
    return parts.isEmpty() ? QCoreApplication::translate("DiagnosticReport", "no description from the system")
                           : parts.join(QStringLiteral(", "));
}
} // namespace

QString DiagnosticReport::text() const
{
    const QString none = tr("none");
    QString report;
    auto line = [&report](const QString& name, const QString& value) {
        report += name + QStringLiteral(": ") + value + u'\n';
    };
    report += tr("Tarsic4GUI diagnostic report") + u'\n';
    line(tr("Program"), QStringLiteral("Tarsic4GUI " TARSIC4GUI_VERSION));
    // The first is the Qt loaded at run time, the second the one compiled against; they can
    // differ.
    line(tr("Qt"), tr("%1 (built with %2)").arg(QString::fromLatin1(qVersion()), QStringLiteral(QT_VERSION_STR)));
    line(tr("Platform"), QStringLiteral("%1, %2 %3, %4, %5")
                             .arg(QSysInfo::prettyProductName(), QSysInfo::kernelType(), QSysInfo::kernelVersion(),
                                  QSysInfo::currentCpuArchitecture(), QGuiApplication::platformName()));
    line(tr("Port"), port.isEmpty() ? tr("none chosen yet") : port + QStringLiteral(" (") + portDescription(port) + u')');
    // Calling an empty std::function throws, so a report made without a firmware source says "not
    // connected" instead.
    const QString version = firmware ? firmware() : QString();
    line(tr("Camera firmware"), version.isEmpty() ? tr("not connected") : version);
    line(tr("Last error"), lastError.isEmpty() ? none : lastError);
    const QStringList lines = traffic ? traffic->recentLines() : QStringList();
    report += tr("Serial traffic, the last lines (%1):").arg(lines.size()) + u'\n';
    for (const QString& traffic : lines)
        report += traffic + u'\n';
    return report;
}

void DiagnosticReport::copyToClipboard()
{
    QApplication::clipboard()->setText(text());
    // The parent is the window given to the constructor; the message leaves its status bar after
    // four seconds.
    if (auto* window = qobject_cast<QMainWindow*>(parent()))
        window->statusBar()->showMessage(tr("Diagnostic report copied to the clipboard"), 4000);
}
