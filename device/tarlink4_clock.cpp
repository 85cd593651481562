// SPDX-License-Identifier: MIT
// The link's clock, in a file of its own: the deadline tests link a clock of their own in its
// place, so that hour-long deadlines pass in moments.
#include "tarlink4.h"

namespace tarsic4 {

unsigned long SerialLink::milliseconds()
{
    return static_cast<uint32_t>(_timer.elapsed());
}

} // namespace tarsic4
