// SPDX-License-Identifier: MIT
// Watching and stopping long operations: progress reports, stop requests, and discarding
// what a stopped transfer still sends before the next command.
#include "tarsic4.h"

#include <algorithm>

namespace tarsic4 {

namespace {

// A line that was sending counts as quiet only after a pause this long.
constexpr uint32_t DrainBusyQuietMs = 500;
// A transfer of unknown size is over once the line was quiet this long; one of known size
// once its bytes came or the camera paused for as long as a column may take.
constexpr uint32_t DrainQuietMs = 250;
constexpr uint32_t DrainKnownQuietMs = 1000;
constexpr uint32_t DrainLimitMs = 60000;

// Line time of `bytes` at 10 bits a byte, in milliseconds.
uint32_t lineMs(unsigned long bytes, long baud)
{
    const unsigned long long ms = (unsigned long long)bytes * 10000ull / (unsigned long long)(baud > 0 ? baud : 19200);
    return ms > 0xffffffffull ? 0xffffffffu : uint32_t(ms);
}

} // namespace

Camera::OperationScope::OperationScope(Camera& camera, int operation, unsigned long total)
    : _camera(camera)
    , _outer(camera._depth++ == 0)
{
    if (!_outer)
        return;
    Camera& t = _camera;
    if (++t._generation == 0)
        ++t._generation; // 0 means "no operation"
    t._activeOperation.store(t._generation);
    t._stopped.store(false);
    t._commandWritten = false;
    t._reporting = operation != NO_PROGRESS && bool(t._observer);
    if (t._reporting) {
        t._progress = Progress{Progress::Operation(operation), 0, total, 0, t._com.baudRate()};
        t._operationStart = uint32_t(t._com.milliseconds());
        t._report(true);
    }
}

Camera::OperationScope::~OperationScope()
{
    Camera& t = _camera;
    if (--t._depth != 0)
        return;
    t._activeOperation.store(0);
    // A stopped command leaves its reply on the line; what it is, nobody knows.
    if (t._stopped.load() && t._commandWritten && t._drainMode == DRAIN_NONE)
        t._drainMode = DRAIN_QUIET;
    if (t._reporting)
        t._report(true);
    t._reporting = false;
}

void Camera::setProgressObserver(ProgressObserver observer)
{
    _observer = std::move(observer);
}

void Camera::requestStop()
{
    const unsigned running = _activeOperation.load();
    if (running != 0) {
        _stopOperation.store(running);
        _com.wake();
    }
}

bool Camera::wasStopped() const
{
    return _stopped.load();
}

bool Camera::lineLost() const
{
    return _com.lineLost();
}

void Camera::_checkStop()
{
    if (_depth > 0 && _stopOperation.load(std::memory_order_relaxed) == _generation) {
        _stopped.store(true);
        throw Abort{ERROR_NOT_RESPONDING};
    }
}

void Camera::_report(bool force)
{
    if (!_reporting || !_observer)
        return;
    const uint32_t now = uint32_t(_com.milliseconds());
    if (!force && uint32_t(now - _lastReport) < REPORT_PERIOD_MS)
        return;
    _lastReport = now;
    _progress.elapsedMs = uint32_t(now - _operationStart);
    if (_progress.operation != Progress::Begin)
        _progress.baud = _com.baudRate();
    _observer(_progress);
}

void Camera::_expectDrain(long long bytes, int code)
{
    // A camera that fell silent past the deadline may go on where it stopped; on a lost line
    // nothing more comes.
    if (!(_stopped.load() || code == ERROR_NOT_RESPONDING) || _com.lineLost() || _com.interrupted())
        return;
    if (bytes > 0) {
        _drainMode = DRAIN_KNOWN;
        _drainBytes = (unsigned long)bytes;
    } else {
        _drainMode = DRAIN_QUIET;
    }
}

void Camera::_drainPending()
{
    if (_drainMode != DRAIN_NONE)
        _drain(_drainMode == DRAIN_KNOWN ? DrainKnownQuietMs : DrainQuietMs, DrainLimitMs, true);
}

int Camera::drainLine()
{
    OperationScope operation(*this);
    try {
        _drainPending();
    } catch (const Abort& abort) {
        return abort.code;
    }
    return SUCCESS;
}

void Camera::_drain(uint32_t quietMs, uint32_t limitMs, bool reportAtOnce)
{
    const bool known = _drainMode == DRAIN_KNOWN;
    // The drain reports as an operation of its own, then the caller's reports resume.
    struct Saved
    {
        Camera& t;
        Progress progress;
        bool reporting;
        uint32_t start;
        ~Saved()
        {
            t._progress = progress;
            t._reporting = reporting;
            t._operationStart = start;
        }
    } saved{*this, _progress, _reporting, _operationStart};
    const SerialLink::Transfer transfer(_com, "discarded");

    const uint32_t start = uint32_t(_com.milliseconds());
    if (known)
        limitMs = lineMs(_drainBytes, _com.baudRate()) * 2 + 2000;
    _progress = Progress{Progress::Drain, 0, known ? _drainBytes : 0, 0, _com.baudRate()};
    _operationStart = start;
    _reporting = reportAtOnce && bool(_observer);
    _report(true);

    unsigned long discarded = 0;
    uint32_t lastByte = start;
    for (;;) {
        if (known && discarded >= _drainBytes)
            break;
        const uint32_t now = uint32_t(_com.milliseconds());
        // Once something came, a pause of the sender (a busy machine) does not end the wait.
        const uint32_t quiet = discarded > 0 ? std::max(quietMs, DrainBusyQuietMs) : quietMs;
        if (uint32_t(now - lastByte) >= quiet || uint32_t(now - start) >= limitMs)
            break;
        if (_com.interrupted())
            throw Abort{ERROR_NOT_RESPONDING};
        try {
            _checkStop();
        } catch (const Abort&) {
            if (known)
                _drainBytes -= discarded; // the rest waits for the next command
            throw;
        }
        uint32_t wait = std::min(quiet - uint32_t(now - lastByte), limitMs - uint32_t(now - start));
        if (_reporting)
            wait = std::min(wait, REPORT_PERIOD_MS);
        if (_com.waitAvailable(wait)) {
            _com.read();
            ++_bytesRead;
            ++discarded;
            lastByte = now;
            if (!_reporting && bool(_observer)) {
                _reporting = true; // something is coming after all: say so
                _report(true);
            }
            _progress.done = discarded;
            _report(false);
            continue;
        }
        if (_com.lineLost())
            break;
        _report(false);
    }
    _drainMode = DRAIN_NONE;
    _drainBytes = 0;
    _progress.done = discarded;
    if (known)
        _progress.total = discarded; // ends at its total even when the camera sent less
    _report(true);
}

} // namespace tarsic4
