// SPDX-License-Identifier: MIT
#pragma once

#include "tarsic4_export.h"

#include <QString>

namespace tarsic4 {

// Whether a Tarsic4 answers on a serial port, and with which firmware.
struct TARSIC4_EXPORT CameraProbe
{
    QString port;
    // Why the port did not open (busy, missing, not allowed); empty when it opened.
    QString openError;
    // The firmware version (100 to 103) when a camera answered, else the connection's code.
    int result = 0;

    bool found() const { return openError.isEmpty() && result >= 0; }
    // "1.03" for a camera that answered.
    QString firmware() const;
    // What was found, or why not, in a sentence of its own.
    QString message() const;
};

// Opens the port, runs the normal connection sequence (which resets whatever listens there),
// ends the connection and closes the port again. Uses the program's one camera and port, so
// it runs on the device thread, with the port closed.
TARSIC4_EXPORT CameraProbe probeCamera(const QString& portName);

} // namespace tarsic4

#ifdef TARSIC4_GLOBAL_NAMES
using CameraProbe = tarsic4::CameraProbe;
using tarsic4::probeCamera;
#endif
