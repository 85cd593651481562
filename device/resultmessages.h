// SPDX-License-Identifier: MIT
#pragma once

#include "tarsic4_export.h"

namespace tarsic4 {

// The user's message for a result code, untranslated (the window passes it through its
// translation function); nullptr for a code that has none.
TARSIC4_EXPORT const char* resultMessage(int code);

} // namespace tarsic4

#ifdef TARSIC4_GLOBAL_NAMES
using tarsic4::resultMessage;
#endif
