// SPDX-License-Identifier: MIT
#pragma once

#include "linkport.h"
#include "tarsic4.h"
#include "tarsic4_export.h"

#include <QMutex>

namespace tarsic4 {

// The program's one camera and its one serial port: every camera call goes out on this port,
// which the program opens first (port.openForCamera). Built before main in this order.
TARSIC4_EXPORT extern Camera camera;
TARSIC4_EXPORT extern LinkPort port;
// For programs that call the camera from more than one thread: hold it for each call, so
// that calls never overlap. The library itself does not take it.
TARSIC4_EXPORT extern QMutex cameraMutex;

} // namespace tarsic4

#ifdef TARSIC4_GLOBAL_NAMES
inline tarsic4::Camera& Tarsic = tarsic4::camera;
inline tarsic4::LinkPort& Tarlink = tarsic4::port;
inline QMutex& TarsicMutex = tarsic4::cameraMutex;
#endif
