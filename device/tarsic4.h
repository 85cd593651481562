// SPDX-License-Identifier: MIT
#pragma once

#include "returncode.h"
#include "tarlink4.h"
#include "tarsic4_export.h"
#include "tarsic4_progress.h"
#include "tarsic4_records.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace tarsic4 {

// The camera. Synchronous and blocking: each operation returns when its exchange with the
// camera has finished or failed, with a ReturnCode. Not thread-safe: every call comes from
// the thread that opened the port; a call from another thread, or with the port not open,
// returns ERROR_INVALID_CALL at once.
class TARSIC4_EXPORT Camera
{
public:
    Camera();
    explicit Camera(int port);
    Camera(const Camera&) = delete;
    Camera& operator=(const Camera&) = delete;

    // Watching and stopping long operations.
    // On the device thread; empty = none. Reports come on the thread running the operation,
    // in order; when the total is known the last report of a successful operation has
    // done == total. Byte counts are throttled; the first and the final state always come.
    void setProgressObserver(ProgressObserver observer);
    // Safe from any thread and from a signal handler: the operation running now ends at once
    // with a negative code; one that starts after this returned runs normally.
    void requestStop();
    // The last operation ended because of requestStop().
    bool wasStopped() const;
    // Safe from any thread: the line hung up or failed since the port was opened.
    bool lineLost() const;
    // Safe from any thread: a transfer that was stopped or fell silent past its deadline may
    // still be coming in. The next command waits for the line to be quiet first.
    bool isDrainPending() const { return _drainMode.load() != DRAIN_NONE; }
    // Reads and drops the rest of such a transfer now, so that the next command need not wait
    // for it: progress comes as Drain reports, and requestStop() leaves what is still to come
    // pending. 0 once the line is quiet (at once when nothing was pending), else a code.
    int drainLine();

    // Connection
    int begin();
    int end();
    int getVersion();
    int resetSystem();
    int sleepDeeply();
    int sleepLightly();
    int idleCamera();
    // Shows every command, reply line and binary transfer to `observer`, on the thread that
    // calls the camera; an empty one (the default) turns it off. Only while no operation runs.
    void setTrafficObserver(TrafficObserver observer) { _com.setTrafficObserver(std::move(observer)); }

    // Command set
    int cameraBrightness(int brightness);
    int cameraContrast(int contrast);
    int cameraRegisterRead(int reg);
    int cameraRegisterWrite(int reg, int value, int mask);
    int autoGainControl(int active);
    int autoWhiteBalance(int active);
    int horizontalMirror(int active);
    int verticalFlip(int active);
    int blackAndWhiteMode(int active);
    int negativeMode(int active);
    int getButtonState();
    long getButtonDuration();
    int getButtonPressed();
    int getButtonReleased();
    int panInput();
    int panOutput(int direction, int output);
    int tiltInput();
    int tiltOutput(int direction, int output);
    int getInputs();
    int setOutputs(int directions, int outputs);
    int LEDOff();
    int LEDOn(long frequency);
    int getServoPosition(int servo);
    int setServoPosition(int servo, int active, int pulseLength);
    int automaticPan(int active, int reverse);
    int automaticTilt(int active, int reverse);
    int autoPanParameters(int proportionalGain, int derivativeGain);
    int autoTiltParameters(int proportionalGain, int derivativeGain);
    int monitorOff();
    int monitorOn();
    int monitorFreeze(int active);
    int monitorSignal(int active);
    int getTrackingParameters(TrackingParameters* pointer);
    int getTrackingWindow(TrackingWindow* pointer);
    int setTrackingParameters();
    int setTrackingParameters(int redMin, int redMax, int greenMin, int greenMax, int blueMin, int blueMax);
    int setTrackingWindow();
    int setTrackingWindow(int topLeftX, int topLeftY, int bottomRightX, int bottomRightY);
    int trackColor();
    int trackColor(int redMin, int redMax, int greenMin, int greenMax, int blueMin, int blueMax);
    int trackWindow(int redRange, int greenRange, int blueRange);
    int getHistogram(int channel, int bins);
    int getMean();
    int pollMode(int active);
    int lineMode(int active);
    int switchingMode(int active);
    int testMode(int active);
    int colorTracking(int active);
    int histogramTracking(int active);
    int invertedFilter(int active);
    int noiseFilter(int threshold);

    // Data packets
    int getTypeFDataPacket(Bitmap* pointer);
    int getTypeHDataPacket(Histogram<1>* pointer);
    int getTypeHDataPacket(Histogram<2>* pointer);
    int getTypeHDataPacket(Histogram<4>* pointer);
    int getTypeHDataPacket(Histogram<8>* pointer);
    int getTypeHDataPacket(Histogram<16>* pointer);
    int getTypeHDataPacket(Histogram<32>* pointer);
    int getTypeHDataPacket(Histogram<64>* pointer);
    int getTypeSDataPacket(Statistics* pointer);
    int getTypeTDataPacket(TrackingResult* pointer);
    static int getPixel(Bitmap* pointer, int row, int column);
    static int setPixel(Bitmap* pointer, int row, int column, int value);
    static int andPixels(Bitmap* destination, Bitmap* source0, Bitmap* source1);
    static int orPixels(Bitmap* destination, Bitmap* source0, Bitmap* source1);
    static int xorPixels(Bitmap* destination, Bitmap* source0, Bitmap* source1);
    static int notPixels(Bitmap* destination);

    // Disk. A name or text argument is sent inside double quotes: one that is null or holds a
    // double quote or a control character (below 0x20, or 0x7f) gives -1 and nothing is sent.
    int changeAttributes(const char* fileOrDirectoryPathName, const char* attributes);
    int changeDirectory(const char* directoryPathAndName);
    int diskInformation(DiskInformation* pointer);
    int diskSpace(DiskSpace* pointer);
    int formatDisk();
    // Stores the entries offset ... offset + size - 1 of the current directory (none when
    // pointer is null) and returns the number of entries in the whole directory.
    int listDirectory(DirectoryEntry* pointer, size_t size, unsigned long offset);
    int makeDirectory(const char* directoryPathAndName);
    int moveEntry(const char* oldEntryPathAndName, const char* newEntryPathAndName);
    int printLine(const char* filePathAndName, const char* textToAppend);
    // Reads the whole file, keeps the bytes offset ... offset + size - 1 in buffer (none when
    // buffer is null) and returns the file size.
    int filePrint(const char* filePathAndName, uint8_t* buffer, size_t size, unsigned long offset);
    int removeEntry(const char* fileOrDirectoryPathAndName);
    int unmountDisk();
    static int isReadOnly(DirectoryEntry* pointer);
    static int isHidden(DirectoryEntry* pointer);
    static int isSystem(DirectoryEntry* pointer);
    static int isVolumeID(DirectoryEntry* pointer);
    static int isDirectory(DirectoryEntry* pointer);
    static int isArchive(DirectoryEntry* pointer);

    // Image transfer
    int dumpBitmap();
    int dumpFrame(int horizontalResolution, int verticalResolution);
    int sendBitmap(Bitmap* pointer);
    // Reads a frame of (640 >> horizontalResolution) x (480 >> verticalResolution) pixels and
    // keeps the window of horizonalSize x verticalSize pixels at the two offsets, row-major
    // with a stride of horizonalSize; buffer may be null.
    int sendFrame(int horizontalResolution, int verticalResolution, uint16_t* buffer, size_t horizonalSize,
                  size_t horizontalOffset, size_t verticalSize, size_t verticalOffset);

private:
    enum _Tarsic4_state { DEACTIVATED = 0, ACTIVATED = 1 };
    enum _Tarsic4_version { VERSION_100 = 100, VERSION_101 = 101, VERSION_102 = 102, VERSION_103 = 103 };

    // One public operation on the device thread: stop requests and progress reports belong
    // to the outermost one running.
    class OperationScope;
    static constexpr int NO_PROGRESS = -1;
    // Reports of fast-moving counts come at most this often; a wait reports its time as often.
    static constexpr uint32_t REPORT_PERIOD_MS = 100;
    enum DrainMode { DRAIN_NONE, DRAIN_KNOWN, DRAIN_QUIET };

    // Thrown by the reading helpers to abandon an exchange; caught by the operation that
    // started the reading, never outside the library.
    struct Abort
    {
        int code;
    };

    int _formatCommand(const char* format, ...);

    using Wrapper = int (Camera::*)(const char* command, unsigned long timeout);
    // Formats a command and runs it through a wrapper; -6 when it does not fit.
    template <typename... Args>
    int _formattedCommand(Wrapper wrapper, unsigned long timeout, const char* format, Args... args)
    {
        const int result = _formatCommand(format, args...);
        return result == SUCCESS ? (this->*wrapper)(_cmdBuffer, timeout) : result;
    }
    // Runs a command whose one reply line `parse` decodes into `record`; the prompt must
    // follow. Returns what `parse` returned, or a code.
    using Parser = long (*)(const char* line, void* record);
    long _recordCommand(const char* command, unsigned long timeout, Parser parse, void* record);
    int _histogramPacket(uint8_t* bins, size_t count);
    int _scanPacket(char type, int fields, const char* format, ...);
    void _readBitmap(Bitmap* pointer);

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
    // Lets a block of `bytes` arrive before reading it, inside the deadline.
    void _gather(unsigned long bytes);

    static int _errorCode(const char* line);
    int _beginAttempt(bool retry, bool lastAttempt);
    // Waits out a transfer a previous session left on the line before the reset sweep.
    void _settleLine(uint32_t watchMs);

    // Throws when a stop was asked for the running operation.
    void _checkStop();
    void _report(bool force);
    // A transfer failed with `code` and `bytes` of its reply still to come (0: not known):
    // when it was stopped or ran out of time, the camera may still send them.
    void _expectDrain(long long bytes, int code);
    // Discards what a stopped transfer still sends, until the known size has come or the
    // line was quiet for quietMs (limitMs at most). Throws when stopped.
    void _drain(uint32_t quietMs, uint32_t limitMs, bool reportAtOnce);
    // _drain() with the wait that the pending transfer calls for, when one is pending.
    void _drainPending();
    // More than any answer of the idle step or the reset: a transfer is on the line.
    static constexpr unsigned long BUSY_LINE_BYTES = 256;

    uint32_t _timeout = 0;
    uint32_t _milliseconds = 0;
    _Tarsic4_state _state;
    _Tarsic4_version _version = VERSION_100;
    char _resBuffer[256] = {};
    char _cmdBuffer[256] = {};
    SerialLink _com;
    int _idleAttempts = 0;
    int _beginAttempts = 0;

    ProgressObserver _observer;
    Progress _progress{};
    bool _reporting = false;
    uint32_t _operationStart = 0;
    uint32_t _lastReport = 0;
    int _depth = 0;
    unsigned _generation = 0;
    std::atomic<unsigned> _activeOperation{0};
    std::atomic<unsigned> _stopOperation{0};
    std::atomic<bool> _stopped{false};
    bool _commandWritten = false;
    std::atomic<DrainMode> _drainMode{DRAIN_NONE};
    unsigned long _drainBytes = 0;
    unsigned long _bytesRead = 0; // every byte the engine took from the line
};

class Camera::OperationScope
{
public:
    explicit OperationScope(Camera& camera, int operation = NO_PROGRESS, unsigned long total = 0);
    ~OperationScope();
    OperationScope(const OperationScope&) = delete;
    OperationScope& operator=(const OperationScope&) = delete;

private:
    Camera& _camera;
    bool _outer;
};

} // namespace tarsic4

#ifdef TARSIC4_GLOBAL_NAMES
using Tarsic4 = tarsic4::Camera;
#endif
