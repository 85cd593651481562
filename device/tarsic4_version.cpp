// SPDX-License-Identifier: MIT
#include "tarsic4_version.h"

namespace tarsic4 {

// Compiled into the library, so it can differ from the macro a program was built with.
const char* libraryVersion()
{
    return TARSIC4_VERSION_STRING;
}

int libraryVersionNumber()
{
    return TARSIC4_VERSION;
}

} // namespace tarsic4
