// SPDX-License-Identifier: MIT
#include "globals.h"

namespace tarsic4 {

// Built in this order before main and destroyed in reverse order at exit.
Camera camera;
LinkPort port(LinkPort::EventDriven);
QMutex cameraMutex;

} // namespace tarsic4
