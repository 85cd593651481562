// SPDX-License-Identifier: MIT
#pragma once

#include "tarsic4_export.h"

#include <QFuture>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <functional>
#include <future>
#include <type_traits>
#include <utility>

namespace tarsic4 {

// The one thread on which the serial port is opened, used and closed, and on which every
// call into the camera runs. A pool of exactly one thread that never expires: tasks run one
// after the other in the order they were started, and the port's notifiers, created on that
// thread when it opens the port, never see another thread.
TARSIC4_EXPORT QThreadPool* deviceThreadPool();

template <typename Function, typename... Args>
auto runOnDevice(Function&& function, Args&&... args)
{
    return QtConcurrent::run(deviceThreadPool(), std::forward<Function>(function), std::forward<Args>(args)...);
}

// Runs function on the device thread and waits for its result; for callers without an event
// loop of their own to keep alive (the command-line client, tests, shutdown).
// QFuture::waitForFinished() and result() are not used for this on purpose: on a task that has
// not started yet they run it on the waiting thread, which would move the port's calls off the
// device thread. Wait on a device future only once its watcher reported it finished.
// Never call waitForDone() on the device pool either: it ends the pool's thread, and the next
// task would run on a new one. Queue a call instead: it runs after every call before it.
template <typename Function, typename... Args>
auto callOnDevice(Function&& function, Args&&... args)
{
    using Result = std::invoke_result_t<Function, Args...>;
    std::packaged_task<Result()> task(
        [&]() -> Result { return std::invoke(std::forward<Function>(function), std::forward<Args>(args)...); });
    std::future<Result> result = task.get_future();
    deviceThreadPool()->start([&task] { task(); });
    return result.get();
}

} // namespace tarsic4

#ifdef TARSIC4_GLOBAL_NAMES
using tarsic4::deviceThreadPool;
using tarsic4::runOnDevice;
using tarsic4::callOnDevice;
#endif
