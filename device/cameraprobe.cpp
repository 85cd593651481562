// SPDX-License-Identifier: MIT
#include "cameraprobe.h"

#include "globals.h"
#include "resultmessages.h"

namespace tarsic4 {

// Opens the port, starts the camera link, asks for the version and closes again, leaving either an
// open error or a result code that the text methods put into words.
QString CameraProbe::firmware() const
{
    // 103 gives "1.03": the remainder 3 is padded to two digits.
    return found() ? QStringLiteral("%1.%2").arg(result / 100).arg(result % 100, 2, 10, QLatin1Char('0')) : QString();
}

QString CameraProbe::message() const
{
    if (!openError.isEmpty())
        return QStringLiteral("The port cannot be opened: %1").arg(openError);
    if (found())
        return QStringLiteral("Tarsic4 with firmware %1").arg(firmware());
    if (const char* text = resultMessage(result))
        return QString::fromUtf8(text);
    return QStringLiteral("No camera answered (result %1)").arg(result);
}

CameraProbe probeCamera(const QString& portName)
{
    CameraProbe probe;
    probe.port = portName;
    if (!port.openForCamera(portName)) {
        probe.openError = port.errorString();
        // found() tests for an empty openError, and result is still 0 here, so a blank reason
        // would pass as a camera found.
        if (probe.openError.isEmpty())
            probe.openError = QStringLiteral("unknown error");
        return probe;
    }
    probe.result = camera.begin();
    if (probe.result >= 0) {
        probe.result = camera.getVersion();
        camera.end();
    }
    port.close();
    return probe;
}

} // namespace tarsic4
