// SPDX-License-Identifier: MIT
// Connection management: reset and identification, baud-rate negotiation, end and sleep.
#include "tarsic4.h"

#include <cstdio>
#include <cstring>

namespace tarsic4 {

namespace {
constexpr int BeginAttempts = 4;
constexpr unsigned long ResetTimeout = 2250;
constexpr unsigned long SetupTimeout = 1000;
constexpr unsigned long SleepTimeout = 1000;
// A transfer going out delivers bytes every few milliseconds, even through a USB adapter: a
// line that brings nothing for this long at a rate carries none.
constexpr uint32_t SettleWatchMs = 3;
// After an attempt that met no banner the line may be busy after all: a busy machine or a slow
// adapter can keep a transfer's bytes back for longer than the first watch.
constexpr uint32_t RetryWatchMs = 50;
// Between the resets of a retry. A busy machine or a slow port server may hold bytes back
// past their line time, so that the camera met the last attempt's reset after the rate had
// changed, as garbage; the first attempt stays quick. The sweep stays well inside the
// camera's boot after the reset it hears, so that it hears only one.
constexpr unsigned long RetryRateMarginMs = 20;
// The longest transfer the camera makes: a 640 x 480 frame at 115200 baud.
constexpr uint32_t SettleLimitMs = 60000;
constexpr unsigned long CameraRates[] = {230400ul, 115200ul};
constexpr uint8_t Wake[] = {0, 0, 0};
constexpr uint8_t WakeAndReset[] = {0, 0, 0, '\r', 'R', 'S', '\r'};
} // namespace

void Camera::_settleLine(uint32_t watchMs)
{
    // A stopped transfer of known size first, then whatever an earlier session left: zero
    // bytes end a stream at either rate (a camera at its prompt ignores them), but a transfer
    // goes on to its end and the camera hears nothing meanwhile. So watch each rate the camera
    // sends at briefly, and wait only while bytes come.
    if (_drainMode == DRAIN_KNOWN)
        _drain(1000, 0, true);
    for (unsigned long rate : CameraRates) {
        _com.begin(rate);
        _com.write(Wake, sizeof Wake);
        _drainMode = DRAIN_QUIET;
        _drain(watchMs, SettleLimitMs, false);
    }
}

int Camera::_beginAttempt(bool retry, bool lastAttempt)
{
    _state = DEACTIVATED;
    _setReadTimeout(ResetTimeout);
    if (retry)
        _com.end();

    // The camera may still be at any rate a previous session left it at.
    const unsigned long rates[] = {lastAttempt ? 115200ul : 230400ul, 115200ul, 19200ul};
    for (unsigned long rate : rates) {
        _com.begin(rate, retry ? RetryRateMarginMs : 0);
        _com.write(WakeAndReset, sizeof WakeAndReset);
        _com.end();
    }

    _waitForString("\rTarsic4 v");
    _readText();
    int major = 0;
    int minor = 0;
    if (std::sscanf(_resBuffer, "%1d.%2d ", &major, &minor) != 2)
        throw Abort{ERROR_UNEXPECTED_RESPONSE};
    const int version = major * 100 + minor;
    if (version < VERSION_100 || version > VERSION_103)
        throw Abort{ERROR_UNSUPPORTED_FIRMWARE};
    _version = _Tarsic4_version(version);
    _waitForIdle();

    const bool fast = (_version == VERSION_102 || _version == VERSION_103) && !lastAttempt;
    const char* newRate = fast ? "230400" : "115200";
    _setReadTimeout(SetupTimeout);
    _com.write("BM ");
    _com.write(newRate);
    _com.write("\r");
    _waitForResponce(); // at the old rate
    _com.end();
    _com.begin(fast ? 230400ul : 115200ul);
    _com.write("\r");
    _waitForResponce(); // at the new rate
    _waitForIdle();

    _setReadTimeout(SetupTimeout);
    _com.write("DM ");
    _com.write("0");
    _com.write("\r");
    _waitForResponce();
    _waitForIdle();

    _state = ACTIVATED;
    return SUCCESS;
}

int Camera::begin()
{
    if (!_com.usable())
        return ERROR_INVALID_CALL;
    OperationScope operation(*this, Progress::Begin, BeginAttempts);
    int last = ERROR_NOT_RESPONDING;
    bool retry = false;
    try {
        _settleLine(SettleWatchMs);
    } catch (const Abort& abort) {
        _state = DEACTIVATED;
        return abort.code;
    }
    for (_beginAttempts = BeginAttempts;;) {
        if (_beginAttempts <= 0 || _stopped.load() || _com.lineLost()) {
            _com.end();
            return last;
        }
        --_beginAttempts;
        _progress.done = static_cast<unsigned long>(BeginAttempts - _beginAttempts);
        _progress.baud = _beginAttempts == 0 ? 115200 : 230400;
        _report(true);
        const unsigned long before = _bytesRead;
        try {
            const int result = _beginAttempt(retry, _beginAttempts == 0);
            _progress.done = BeginAttempts;
            return result;
        } catch (const Abort& abort) {
            last = abort.code;
        }
        retry = true;
        // Data kept coming instead of the banner: a transfer is still going out. Or nothing
        // came: one may be going out at a rate we were not listening at. Let it end.
        const unsigned long heard = _bytesRead - before;
        if ((heard == 0 || heard > BUSY_LINE_BYTES) && _beginAttempts > 0 && !_stopped.load() && !_com.lineLost()) {
            try {
                _settleLine(heard == 0 ? RetryWatchMs : SettleWatchMs);
            } catch (const Abort& abort) {
                return abort.code;
            }
        }
    }
}

int Camera::end()
{
    if (_state != ACTIVATED)
        return ERROR_NOT_ACTIVATED;
    if (!_com.usable())
        return ERROR_INVALID_CALL;
    _state = DEACTIVATED;
    _com.end();
    return SUCCESS;
}

int Camera::getVersion()
{
    return _state == ACTIVATED ? int(_version) : ERROR_NOT_ACTIVATED;
}

int Camera::resetSystem()
{
    return _state == ACTIVATED ? begin() : ERROR_NOT_ACTIVATED;
}

int Camera::sleepDeeply()
{
    return _commandWrapper("SD\r", SleepTimeout);
}

int Camera::sleepLightly()
{
    return _commandWrapper("SL\r", SleepTimeout);
}

} // namespace tarsic4
