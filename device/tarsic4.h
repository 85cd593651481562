#pragma once

#include "returncode.h"
#include "tarlink4.h"

#include <cstddef>
#include <cstdint>

// The camera. Synchronous and blocking: each operation returns when its exchange with the
// camera has finished or failed, with a ReturnCode. Not thread-safe: one thread at a time.
class Tarsic4
{
public:
    Tarsic4();
    explicit Tarsic4(int port);

    // Connection
    int begin();
    int end();
    int getVersion();
    int resetSystem();
    int sleepDeeply();
    int sleepLightly();
    int idleCamera();

private:
    enum _Tarsic4_state { DEACTIVATED = 0, ACTIVATED = 1 };
    enum _Tarsic4_version { VERSION_100 = 100, VERSION_101 = 101, VERSION_102 = 102, VERSION_103 = 103 };

    // Thrown by the reading helpers to abandon an exchange; caught by the operation that
    // started the reading, never outside the library.
    struct Abort
    {
        int code;
    };

    int _formatCommand(const char* format, ...);

    int _commandWrapper(const char* command, unsigned long timeout);
    int _voidCommandWrapper(const char* command, unsigned long timeout);
    int _intCommandWrapper(const char* command, unsigned long timeout);
    int _responceWrapper(char responce);

    void _waitForResponce();
    void _receiveData();
    void _waitForIdle();
    void _handleError();
    void _waitForString(const char* string);
    int _startsWithString(const char* string);
    void _readBinary(uint8_t* buffer, size_t size, unsigned long packetSize, unsigned long packetOffset);
    void _readText();
    void _setReadTimeout(unsigned long timeout);
    int _readWithTimeout();

    static int _errorCode(const char* line);
    int _beginAttempt(bool retry, bool lastAttempt);

    uint32_t _timeout = 0;
    uint32_t _milliseconds = 0;
    _Tarsic4_state _state;
    _Tarsic4_version _version = VERSION_100;
    char _resBuffer[256] = {};
    char _cmdBuffer[256] = {};
    Tarlink4 _com;
    int _idleAttempts = 0;
    int _beginAttempts = 0;
};
