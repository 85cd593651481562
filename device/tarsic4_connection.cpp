// Connection management: reset and identification, baud-rate negotiation, end and sleep.
#include "tarsic4.h"

#include <cstdio>
#include <cstring>

namespace {
constexpr int BeginAttempts = 4;
constexpr unsigned long ResetTimeout = 2250;
constexpr unsigned long SetupTimeout = 1000;
constexpr unsigned long SleepTimeout = 1000;
} // namespace

int Tarsic4::_beginAttempt(bool retry, bool lastAttempt)
{
    _state = DEACTIVATED;
    _setReadTimeout(ResetTimeout);
    if (retry)
        _com.end();

    // The camera may still be at any rate a previous session left it at.
    const unsigned long rates[] = {lastAttempt ? 115200ul : 230400ul, 115200ul, 19200ul};
    for (unsigned long rate : rates) {
        _com.begin(rate);
        for (int i = 0; i < 3; ++i)
            _com.write(uint8_t(0));
        _com.write("\rRS\r");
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

int Tarsic4::begin()
{
    int last = ERROR_NOT_RESPONDING;
    bool retry = false;
    for (_beginAttempts = BeginAttempts;;) {
        if (_beginAttempts <= 0) {
            _com.end();
            return last;
        }
        --_beginAttempts;
        try {
            return _beginAttempt(retry, _beginAttempts == 0);
        } catch (const Abort& abort) {
            last = abort.code;
        }
        retry = true;
    }
}

int Tarsic4::end()
{
    if (_state != ACTIVATED)
        return ERROR_NOT_ACTIVATED;
    _state = DEACTIVATED;
    _com.end();
    return SUCCESS;
}

int Tarsic4::getVersion()
{
    return _state == ACTIVATED ? int(_version) : ERROR_NOT_ACTIVATED;
}

int Tarsic4::resetSystem()
{
    return _state == ACTIVATED ? begin() : ERROR_NOT_ACTIVATED;
}

int Tarsic4::sleepDeeply()
{
    return _commandWrapper("SD\r", SleepTimeout);
}

int Tarsic4::sleepLightly()
{
    return _commandWrapper("SL\r", SleepTimeout);
}
