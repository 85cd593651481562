// SPDX-License-Identifier: MIT
#include "devicethread.h"

namespace tarsic4 {

// Builds a one-thread pool on the first call, then returns that same pool every time.
QThreadPool* deviceThreadPool()
{
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(1);
        p->setExpiryTimeout(-1);
        return p;
    }();
    return pool;
}

} // namespace tarsic4
