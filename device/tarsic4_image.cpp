// SPDX-License-Identifier: MIT
// Whole images: frames and the tracking bitmap over the serial line, or onto the card.
#include "tarsic4.h"

#include <cstring>

namespace tarsic4 {

namespace {

// Limits the acknowledgement and, for a bitmap, the pixels and prompt too, while ColumnTimeout
// starts afresh for each frame column.
constexpr unsigned long TransferTimeout = 1000;
constexpr unsigned long ColumnTimeout = 1000;
// Writing to the card may take long.
constexpr unsigned long DumpTimeout = 3600000;

constexpr int FrameWidth = 640;
constexpr int FrameHeight = 480;

// Whether `position` falls in the window of `size` starting at `offset`.
bool inWindow(size_t position, size_t offset, size_t size)
{
    // Testing the lower bound first keeps the subtraction from wrapping, and there is no sum of
    // offset and size to overflow. A size of 0 matches nothing.
    return position >= offset && position - offset < size;
}

} // namespace

int Camera::dumpBitmap()
{
    OperationScope operation(*this, Progress::DumpBitmap);
    return _voidCommandWrapper("DB\r", DumpTimeout);
}

int Camera::dumpFrame(int horizontalResolution, int verticalResolution)
{
    OperationScope operation(*this, Progress::DumpFrame);
    return _formattedCommand(&Camera::_voidCommandWrapper, DumpTimeout, "DF %d %d\r", horizontalResolution,
                             verticalResolution);
}

// Reads the bitmap in one go under the deadline set by _commandWrapper. The caller's pixels may be
// partly overwritten when it fails.
int Camera::sendBitmap(Bitmap* pointer)
{
    if (!pointer)
        return ERROR_INVALID_CALL;
    OperationScope operation(*this, Progress::Bitmap, sizeof pointer->pixels);
    const int result = _commandWrapper("SB\r", TransferTimeout);
    if (result != SUCCESS)
        return result;
    // Counted from after the acknowledgement. If the reading aborts 250 bytes later, 600 + 2 - 250
    // = 352 bytes are still expected.
    const unsigned long start = _bytesRead;
    try {
        _readBitmap(pointer);
        _waitForIdle();
    } catch (const Abort& abort) {
        // The pixels, their line end and the prompt.
        _expectDrain((long long)sizeof pointer->pixels + 2 - (long long)(_bytesRead - start), abort.code);
        return abort.code;
    }
    return SUCCESS;
}

// The camera sends the frame column by column, while the buffer is filled row by row. The buffer
// must hold horizonalSize * verticalSize pixels; a null one reads the frame and drops it.
int Camera::sendFrame(int horizontalResolution, int verticalResolution, uint16_t* buffer, size_t horizonalSize,
                       size_t horizontalOffset, size_t verticalSize, size_t verticalOffset)
{
    // The codes are shift counts; only their low five bits count.
    const size_t width = size_t(FrameWidth >> (horizontalResolution & 31));
    const size_t height = size_t(FrameHeight >> (verticalResolution & 31));
    OperationScope operation(*this, Progress::Frame, width);
    const int result = _formattedCommand(&Camera::_commandWrapper, TransferTimeout, "SF %d %d\r",
                                         horizontalResolution, verticalResolution);
    if (result != SUCCESS)
        return result;
    const char* header = (_version == VERSION_100 || _version == VERSION_101) ? "DAT:" : "DAT: ";
    // Header, two bytes a pixel and the line end: 4 + 960 + 1 = 965 bytes for a full-height column
    // with the four-character header.
    const long long columnBytes = (long long)(std::strlen(header) + 2 * height + 1);
    size_t x = 0;
    unsigned long columnStart = _bytesRead;
    try {
        SerialLink::Transfer transfer(_com, "frame columns");
        for (; x < width; ++x) {
            columnStart = _bytesRead;
            _setReadTimeout(ColumnTimeout);
            _gather((unsigned long)columnBytes);
            _receiveData();
            if (std::strcmp(_resBuffer, header) != 0)
                return ERROR_UNEXPECTED_RESPONSE; // also an early prompt
            const bool column = inWindow(x, horizontalOffset, horizonalSize);
            // Every pixel is read, inside the window or not, or the next header would be out of
            // step. The low byte comes first. With horizonalSize 10 and offsets 5 across and 2
            // down, the pixel at x 7, y 4 goes to index 2 * 10 + 2 = 22.
            for (size_t y = 0; y < height; ++y) {
                const unsigned low = unsigned(_readWithTimeout()) & 0xff;
                const unsigned high = unsigned(_readWithTimeout()) & 0xff;
                if (buffer && column && inWindow(y, verticalOffset, verticalSize))
                    buffer[(y - verticalOffset) * horizonalSize + (x - horizontalOffset)] = uint16_t(high << 8 | low);
            }
            if (_readWithTimeout() != '\r')
                return ERROR_UNEXPECTED_RESPONSE;
            _progress.done = x + 1;
            _report(true);
        }
        // With x now equal to width, an abort from here on expects just the prompt, less what has
        // been read since.
        columnStart = _bytesRead;
        transfer.end();
        _waitForIdle();
    } catch (const Abort& abort) {
        // The columns still to come and the prompt.
        _expectDrain((long long)(width - x) * columnBytes + 1 - (long long)(_bytesRead - columnStart), abort.code);
        return abort.code;
    }
    return SUCCESS;
}

} // namespace tarsic4
