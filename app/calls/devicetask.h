#pragma once

#include "calls/callprogress.h"
#include "devicethread.h"
#include "globals.h"

#include <QFuture>
#include <QPromise>
#include <QtConcurrent>

// Runs a wrapper on the device thread as a call the window watches: the library reports its
// progress into the future for the length of the call. The future's first result is the
// wrapper's, the second whether the call ended because of a stop.
template <typename Wrapper, typename... Args>
QFuture<int> runWatchedOnDevice(const CallProgress::Call& call, Wrapper wrapper, Args... args)
{
    return QtConcurrent::run(deviceThreadPool(), [call, wrapper, args...](QPromise<int>& promise) {
        Tarsic.setProgressObserver(CallProgress::reporter(promise, call));
        const int result = wrapper(args...);
        Tarsic.setProgressObserver({});
        promise.addResult(result);
        promise.addResult(Tarsic.wasStopped() ? 1 : 0);
    });
}
