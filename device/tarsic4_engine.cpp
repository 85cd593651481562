// SPDX-License-Identifier: MIT
// The protocol engine: deadlines, line framing, acknowledgements, error reports and the
// command exchanges every operation is built on.
#include "tarsic4.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace tarsic4 {

namespace {

// One row of the table _errorCode searches: the character sum of a whole report line and the
// library code returned for it.
struct ErrorSum
{
    int sum;
    int code;
};

// The camera's error reports are told apart by the sum of their characters.
constexpr ErrorSum ErrorSums[] = {
    {2237, ERROR_CAMERA_PARALLEL_BUS}, {2534, ERROR_CAMERA_SERIAL_BUS},
    {1456, ERROR_DISK_IO},             {2368, ERROR_DISK_CORRUPTED},
    {2609, ERROR_DISK_UNSUPPORTED},    {1872, ERROR_DISK_NOT_DETECTED},
    {1679, ERROR_DISK_FULL},           {1707, ERROR_DIRECTORY_FULL},
    {1910, ERROR_BAD_TARGET_NAME},     {2219, ERROR_BAD_INTERMEDIATE_NAME},
    {2228, ERROR_ACCESS_DENIED},       {2226, ERROR_MODIFY_DENIED},
    {1730, ERROR_NOT_FOUND},           {2148, ERROR_ALREADY_EXISTS},
    {2263, ERROR_ALREADY_EXISTS},      {2464, ERROR_DIRECTORY_LINK_MISSING},
    {2168, ERROR_DIRECTORY_NOT_EMPTY}, {1706, ERROR_NOT_A_DIRECTORY},
    {1141, ERROR_NOT_A_FILE},
};

// Long binary blocks are taken in pieces of this many bytes, each with one wake-up.
constexpr unsigned long GatherBlock = 1024;

// Four attempts of 750 ms each bound the waits for an answer in idleCamera to about 3 seconds, not
// counting any draining.
constexpr int IdleAttempts = 4;
constexpr unsigned long IdleTimeout = 750;

} // namespace

// A camera starts deactivated, and idleCamera and _responceWrapper refuse to touch the line until
// _state is ACTIVATED.
Camera::Camera()
    : _state(DEACTIVATED)
{
}

Camera::Camera(int port)
    : _state(DEACTIVATED), _com(port)
{
}

int Camera::_formatCommand(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // vsnprintf returns the length the whole text needs, so a result equal to the buffer size
    // already means the last character was cut off. A shortened command is reported, never passed
    // off as complete.
    const int length = std::vsnprintf(_cmdBuffer, sizeof _cmdBuffer, format, args);
    va_end(args);
    if (length < 0 || length >= int(sizeof _cmdBuffer))
        return ERROR_COMMAND_OVERFLOW;
    return SUCCESS;
}

// Starts one deadline that all following reads share until the next call. It does not restart with
// each byte, so a slow trickle of data cannot stretch it.
void Camera::_setReadTimeout(unsigned long timeout)
{
    _timeout = uint32_t(timeout);
    _milliseconds = uint32_t(_com.milliseconds());
}

// Returns the next byte or throws Abort when the deadline passes, the line is lost or interrupted,
// or _checkStop ends the call. Each byte delivered is counted in _bytesRead, which the callers use
// to work out what is still to come.
int Camera::_readWithTimeout()
{
    // A byte that has arrived already came within the deadline: take it without the clock.
    if (!_com.interrupted()) {
        _checkStop();
        const int c = _com.readBuffered();
        if (c >= 0) {
            ++_bytesRead;
            return c;
        }
    }
    for (;;) {
        const uint32_t now = uint32_t(_com.milliseconds());
        // Unsigned 32-bit subtraction stays right when the clock wraps: a start of 4294967290 and
        // a present time of 10 give 16 ms.
        const uint32_t elapsed = uint32_t(now - _milliseconds);
        if (elapsed >= _timeout || _com.interrupted())
            throw Abort{ERROR_NOT_RESPONDING};
        _checkStop();
        // Wait for data until the deadline (or the next progress report) rather than in
        // short slices: data, a hang-up and a stop each end the wait at once.
        uint32_t wait = _timeout - elapsed;
        if (_reporting) {
            const uint32_t sinceReport = uint32_t(now - _lastReport);
            if (sinceReport >= REPORT_PERIOD_MS) {
                _report(true);
                continue;
            }
            wait = std::min(wait, REPORT_PERIOD_MS - sinceReport);
        }
        if (_com.waitAvailable(wait))
            break;
        // Nothing more will come on a lost line, whatever the deadline.
        if (_com.lineLost())
            throw Abort{ERROR_NOT_RESPONDING};
    }
    ++_bytesRead;
    return _com.read();
}

// Passes on a time limit 1 ms short of what is left of the deadline: with 200 of 1000 ms gone it
// is 799. With 1 ms or less left it does nothing, so the subtraction cannot reach zero or wrap.
void Camera::_gather(unsigned long bytes)
{
    const uint32_t elapsed = uint32_t(uint32_t(_com.milliseconds()) - _milliseconds);
    if (elapsed + 1 < _timeout)
        _com.gather(bytes, _timeout - elapsed - 1);
}

// Reads one line into _resBuffer without its '\r'. Clearing the buffer first keeps the text
// terminated, and a line that would fill the last byte throws. Three things have no line end and
// must stop the reading early: the prompt and the two binary headers. Reading on would swallow
// pixel bytes as text.
void Camera::_readText()
{
    std::memset(_resBuffer, 0, sizeof _resBuffer);
    size_t length = 0;
    for (;;) {
        const char c = char(_readWithTimeout());
        if (c == '\r')
            return;
        _resBuffer[length++] = c;
        switch (length) {
        case 1:
            if (c == ':')
                return; // the prompt has no line end
            break;
        case 2:
            if (std::memcmp(_resBuffer, "F ", 2) == 0)
                return; // a binary bitmap follows
            break;
        case 4:
            if (_state == ACTIVATED && (_version == VERSION_100 || _version == VERSION_101)
                && std::memcmp(_resBuffer, "DAT:", 4) == 0)
                return; // binary frame data follows
            break;
        // These versions send a space after the colon. Stopping at four characters would leave
        // that space to be taken for the first pixel byte.
        case 5:
            if (_state == ACTIVATED && (_version == VERSION_102 || _version == VERSION_103)
                && std::memcmp(_resBuffer, "DAT: ", 5) == 0)
                return;
            break;
        case sizeof _resBuffer:
            throw Abort{ERROR_RESPONSE_OVERFLOW};
        default:
            break;
        }
    }
}

// Slides a window as long as the string over the incoming bytes, so a match is found wherever it
// starts and leftovers before it are dropped. An empty string, or one that does not fit the
// buffer, returns at once without reading.
void Camera::_waitForString(const char* string)
{
    std::memset(_resBuffer, 0, sizeof _resBuffer);
    const size_t length = std::strlen(string);
    if (length == 0 || length >= sizeof _resBuffer)
        return;
    for (;;) {
        std::memmove(_resBuffer, _resBuffer + 1, length - 1);
        _resBuffer[length - 1] = char(_readWithTimeout());
        if (std::memcmp(_resBuffer, string, length) == 0)
            return;
    }
}

int Camera::_startsWithString(const char* string)
{
    return std::strncmp(_resBuffer, string, std::strlen(string)) == 0 ? 1 : 0;
}

// Takes all packetSize bytes off the line, but stores only those in the window. With a packet of
// 600, offset 100 and size 50, bytes 100 to 149 land in buffer[0] to buffer[49]. A null buffer
// discards everything, which keeps the line in step.
void Camera::_readBinary(uint8_t* buffer, size_t size, unsigned long packetSize, unsigned long packetOffset)
{
    const SerialLink::Transfer transfer(_com, "binary data");
    for (unsigned long k = 0; k < packetSize; ++k) {
        if (k % GatherBlock == 0)
            _gather(std::min(GatherBlock, packetSize - k));
        const uint8_t byte = uint8_t(_readWithTimeout());
        if (buffer && k >= packetOffset && k - packetOffset < size)
            buffer[k - packetOffset] = byte;
        if (_reporting && (k & 255) == 255) {
            _progress.done = k + 1;
            _report(false);
        }
    }
    // The loop reports after every 256 bytes, so a 600-byte packet gets reports at 256 and 512;
    // this one brings the count to 600.
    if (_reporting) {
        _progress.done = packetSize;
        _report(false);
    }
}

int Camera::_errorCode(const char* line)
{
    int sum = 0;
    // The cast keeps characters above 127 from counting as negative where char is signed.
    for (const char* p = line; *p; ++p)
        sum += static_cast<unsigned char>(*p);
    for (const ErrorSum& entry : ErrorSums) {
        if (entry.sum == sum)
            return entry.code;
    }
    return ERROR_UNEXPECTED_RESPONSE;
}

void Camera::_handleError()
{
    if (!_startsWithString("ERR"))
        return;
    // The code must be worked out before the next _readText, which overwrites the report in
    // _resBuffer. The report counts only if the prompt follows it.
    const int code = _errorCode(_resBuffer);
    _readText();
    throw Abort{_resBuffer[0] == ':' ? code : ERROR_UNEXPECTED_RESPONSE};
}

// Leaves the first line that is not a "MSG" line in _resBuffer for the caller, and turns an "ERR"
// line into an Abort.
void Camera::_receiveData()
{
    do {
        _readText();
    } while (_startsWithString("MSG"));
    _handleError();
}

void Camera::_waitForIdle()
{
    _receiveData();
    if (_resBuffer[0] != ':')
        throw Abort{ERROR_UNEXPECTED_RESPONSE};
}

// Expects exactly "ACK". After "NCK" the prompt is read as well, so a rejected command leaves
// nothing of its answer behind.
void Camera::_waitForResponce()
{
    _readText();
    if (std::strcmp(_resBuffer, "NCK") == 0) {
        _readText();
        throw Abort{_resBuffer[0] == ':' ? ERROR_COMMAND_REJECTED : ERROR_UNEXPECTED_RESPONSE};
    }
    if (std::strcmp(_resBuffer, "ACK") != 0)
        throw Abort{ERROR_UNEXPECTED_RESPONSE};
}

// Brings the camera back to its prompt before a command, whatever it was sending. It asks for the
// version and waits for the exact answer, retrying on silence.
int Camera::idleCamera()
{
    if (_state != ACTIVATED)
        return ERROR_NOT_ACTIVATED;
    if (!_com.usable())
        return ERROR_INVALID_CALL;
    OperationScope operation(*this);
    try {
        _drainPending();
    } catch (const Abort& abort) {
        return abort.code;
    }
    char expected[24];
    // For version 102 this gives ":ACK\rTarsic4 v1.02\r:", which is 20 characters. Matching from
    // one prompt to the next means the answer has been read to its end.
    const int length = std::snprintf(expected, sizeof expected, ":ACK\rTarsic4 v%d.%02d\r:",
                                      int(_version) / 100, int(_version) % 100);
    if (length < 0 || length >= int(sizeof expected))
        return ERROR_COMMAND_OVERFLOW;
    int last = ERROR_NOT_RESPONDING;
    for (_idleAttempts = IdleAttempts; _idleAttempts > 0; --_idleAttempts) {
        const unsigned long before = _bytesRead;
        try {
            _setReadTimeout(IdleTimeout);
            // Three zero bytes, then "\rGV\r", in one write. Its answer comes even when a
            // stop cuts the wait short, so it counts as a command written.
            static const uint8_t wakeAndAsk[] = {0, 0, 0, '\r', 'G', 'V', '\r'};
            _commandWritten = true;
            _com.write(wakeAndAsk, sizeof wakeAndAsk);
            _waitForString(expected);
            return SUCCESS;
        } catch (const Abort& abort) {
            last = abort.code;
            if (_stopped.load() || _com.lineLost())
                break;
        }
        // Data kept coming instead of the answer: a transfer is still going out (a camera that
        // stalled and went on), and the camera hears nothing until it ends. Let it end.
        if (_bytesRead - before > BUSY_LINE_BYTES) {
            try {
                _drainMode = DRAIN_QUIET;
                _drainPending();
            } catch (const Abort& abort) {
                return abort.code;
            }
        }
    }
    return last;
}

// Gets the camera idle, sends the command and reads the acknowledgement. On SUCCESS the rest of
// the answer is still on the line, and the caller must read it.
int Camera::_commandWrapper(const char* command, unsigned long timeout)
{
    OperationScope operation(*this);
    const int result = idleCamera();
    if (result != SUCCESS)
        return result;
    try {
        // Set only now because idleCamera runs on deadlines of its own.
        _setReadTimeout(timeout);
        _commandWritten = true;
        _com.write(command);
        _waitForResponce();
    } catch (const Abort& abort) {
        return abort.code;
    }
    return SUCCESS;
}

// For commands that answer with nothing but the prompt. The deadline from _commandWrapper goes on
// running, so the timeout covers the acknowledgement and the work together.
int Camera::_voidCommandWrapper(const char* command, unsigned long timeout)
{
    OperationScope operation(*this);
    const int result = _commandWrapper(command, timeout);
    if (result != SUCCESS)
        return result;
    try {
        _waitForIdle();
    } catch (const Abort& abort) {
        return abort.code;
    }
    return SUCCESS;
}

int Camera::_intCommandWrapper(const char* command, unsigned long timeout)
{
    OperationScope operation(*this);
    const int result = _commandWrapper(command, timeout);
    if (result != SUCCESS)
        return result;
    try {
        _receiveData();
        int value = 0;
        // Parsed before _waitForIdle reuses _resBuffer. A failed parse is reported only after the
        // prompt has been taken.
        const bool parsed = std::sscanf(_resBuffer, "%d ", &value) == 1;
        _waitForIdle();
        return parsed ? value : ERROR_UNEXPECTED_RESPONSE;
    } catch (const Abort& abort) {
        return abort.code;
    }
}

// Waits for the next streamed packet whose line starts with the given character, dropping other
// lines. It does not call idleCamera, which would end the stream. For 'F' only the header has been
// read on return; the pixels are still to come.
int Camera::_responceWrapper(char responce)
{
    if (_state != ACTIVATED)
        return ERROR_NOT_ACTIVATED;
    if (!_com.usable())
        return ERROR_INVALID_CALL;
    OperationScope operation(*this);
    try {
        // One deadline for the whole search: skipped packets do not extend it.
        _setReadTimeout(1000);
        for (;;) {
            _receiveData();
            if (_resBuffer[0] == responce)
                return SUCCESS;
            // A prompt means the camera is waiting for a command, so no packet will follow.
            if (_resBuffer[0] == ':')
                return ERROR_NOT_STREAMING;
            if (std::strcmp(_resBuffer, "F ") == 0) {
                // A bitmap packet nobody asked for: skip it whole.
                _readBinary(nullptr, 0, 600, 0);
                if (_readWithTimeout() != '\r')
                    return ERROR_UNEXPECTED_RESPONSE;
            }
        }
    } catch (const Abort& abort) {
        return abort.code;
    }
}

} // namespace tarsic4
