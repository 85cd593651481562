// SPDX-License-Identifier: MIT
// Streamed packets (bitmap, histogram, statistics, tracking) and the bitmap pixel helpers.
#include "tarsic4.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tarsic4 {

namespace {

constexpr int BitmapRows = 60;
constexpr int BitmapColumns = 80;
constexpr size_t BitmapBytes = sizeof(Bitmap::pixels);

// Passes a null histogram on as null bins, which _histogramPacket refuses before it reads
// anything.
template <typename Histogram>
uint8_t* binsOf(Histogram* pointer)
{
    return pointer ? pointer->bins : nullptr;
}

// Must hold before byteOf and maskOf are used, since neither checks its arguments.
bool inBitmap(const Bitmap* pointer, int row, int column)
{
    return pointer && row >= 0 && row < BitmapRows && column >= 0 && column < BitmapColumns;
}

// Ten bytes make a row, so row 2, column 13 is in byte 2 * 10 + 1 = 21.
size_t byteOf(int row, int column)
{
    return size_t(row) * (BitmapColumns / 8) + size_t(column) / 8;
}

// The leftmost pixel is the top bit: column 13 gives 0x80 >> 5 = 0x04.
uint8_t maskOf(int column)
{
    return uint8_t(0x80u >> (column % 8));
}

// Each byte holds eight pixels, so one bitwise operation combines eight at a time. All three
// pointers must be non-null.
template <typename Combine>
int combinePixels(Bitmap* destination, const Bitmap* source0,
                  const Bitmap* source1, Combine combine)
{
    if (!destination || !source0 || !source1)
        return ERROR_INVALID_CALL;
    // Byte by byte, so the destination may be one of the sources.
    for (size_t i = 0; i < BitmapBytes; ++i)
        destination->pixels[i] = uint8_t(combine(source0->pixels[i], source1->pixels[i]));
    return SUCCESS;
}

} // namespace

// Reads the pixels and the line end after them, once the "F " header or the acknowledgement is out
// of the way. A null pointer still takes the bytes off the line. The caller must have set a
// deadline.
void Camera::_readBitmap(Bitmap* pointer)
{
    _readBinary(pointer ? pointer->pixels : nullptr, BitmapBytes, BitmapBytes, 0);
    if (_readWithTimeout() != '\r')
        throw Abort{ERROR_UNEXPECTED_RESPONSE};
}

int Camera::getTypeFDataPacket(Bitmap* pointer)
{
    if (!pointer)
        return ERROR_INVALID_CALL;
    OperationScope operation(*this);
    const int result = _responceWrapper('F');
    if (result != SUCCESS)
        return result;
    // _responceWrapper compares the first character alone, so another line starting with F gets
    // this far. Only after the exact header do pixel bytes follow.
    if (std::strcmp(_resBuffer, "F ") != 0)
        return ERROR_UNEXPECTED_RESPONSE;
    // The pixels share the one-second deadline that _responceWrapper started for the header.
    try {
        _readBitmap(pointer);
    } catch (const Abort& abort) {
        return abort.code;
    }
    return SUCCESS;
}

// Parses the numbers after the 'H' straight from _resBuffer and needs exactly count of them. With
// a count of 4, "H 1 2 3 4" is accepted, while a missing or a fifth number is an error. Bins
// parsed before an error keep their new values.
int Camera::_histogramPacket(uint8_t* bins, size_t count)
{
    if (!bins)
        return ERROR_INVALID_CALL;
    const int result = _responceWrapper('H');
    if (result != SUCCESS)
        return result;
    const char* next = _resBuffer + 1;
    for (size_t i = 0; i < count; ++i) {
        char* end = nullptr;
        const long value = std::strtol(next, &end, 10);
        // strtol leaves end at the start when it finds no number, which here means that the line
        // ran out early or holds something else.
        if (end == next)
            return ERROR_UNEXPECTED_RESPONSE;
        // A bin is one byte: larger counts keep their low 8 bits instead of spilling over.
        bins[i] = uint8_t(static_cast<unsigned long>(value));
        next = end;
    }
    return *next == '\0' ? SUCCESS : ERROR_UNEXPECTED_RESPONSE;
}

// A bin is one byte, so the size of the array is also the number of values expected. sizeof does
// not evaluate its operand, so a null pointer is not followed here. The other overloads differ
// only in that size.
int Camera::getTypeHDataPacket(Histogram<1>* pointer)
{
    return _histogramPacket(binsOf(pointer), sizeof pointer->bins);
}

int Camera::getTypeHDataPacket(Histogram<2>* pointer)
{
    return _histogramPacket(binsOf(pointer), sizeof pointer->bins);
}

int Camera::getTypeHDataPacket(Histogram<4>* pointer)
{
    return _histogramPacket(binsOf(pointer), sizeof pointer->bins);
}

int Camera::getTypeHDataPacket(Histogram<8>* pointer)
{
    return _histogramPacket(binsOf(pointer), sizeof pointer->bins);
}

int Camera::getTypeHDataPacket(Histogram<16>* pointer)
{
    return _histogramPacket(binsOf(pointer), sizeof pointer->bins);
}

int Camera::getTypeHDataPacket(Histogram<32>* pointer)
{
    return _histogramPacket(binsOf(pointer), sizeof pointer->bins);
}

int Camera::getTypeHDataPacket(Histogram<64>* pointer)
{
    return _histogramPacket(binsOf(pointer), sizeof pointer->bins);
}

// Waits for a packet of the given type and scans its line into the pointers that follow the
// format. fields must equal the number of conversions in the format, and each pointer must match
// its conversion, as the compiler cannot check them here. Fields converted before a mismatch stay
// written.
int Camera::_scanPacket(char type, int fields, const char* format, ...)
{
    const int result = _responceWrapper(type);
    if (result != SUCCESS)
        return result;
    va_list args;
    va_start(args, format);
    const int read = std::vsscanf(_resBuffer, format, args);
    va_end(args);
    return read == fields ? SUCCESS : ERROR_UNEXPECTED_RESPONSE;
}

int Camera::getTypeSDataPacket(Statistics* pointer)
{
    if (!pointer)
        return ERROR_INVALID_CALL;
    Statistics& s = *pointer;
    // The order of the pointers is the order of the numbers on the line: means, medians, modes,
    // then deviations, each as red, green, blue. The space ending the format also matches when the
    // line has none.
    return _scanPacket('S', 12, "S %d %d %d %d %d %d %d %d %d %d %d %d ", &s.RMean, &s.GMean, &s.BMean, &s.RMedian,
                       &s.GMedian, &s.BMedian, &s.RMode, &s.GMode, &s.BMode, &s.RStDev, &s.GStDev, &s.BStDev);
}

int Camera::getTypeTDataPacket(TrackingResult* pointer)
{
    if (!pointer)
        return ERROR_INVALID_CALL;
    TrackingResult& t = *pointer;
    return _scanPacket('T', 8, "T %d %d %d %d %d %d %d %d ", &t.mx, &t.my, &t.x1, &t.y1, &t.x2, &t.y2, &t.pixels,
                       &t.confidence);
}

// Returns 1 or 0 for the pixel, or ERROR_INVALID_CALL for a null bitmap or a place outside it, so
// test for that code before using the result as a truth value.
int Camera::getPixel(Bitmap* pointer, int row, int column)
{
    if (!inBitmap(pointer, row, column))
        return ERROR_INVALID_CALL;
    return (pointer->pixels[byteOf(row, column)] & maskOf(column)) ? 1 : 0;
}

// Any non-zero value sets the pixel. The other seven pixels in the byte keep their state.
int Camera::setPixel(Bitmap* pointer, int row, int column, int value)
{
    if (!inBitmap(pointer, row, column))
        return ERROR_INVALID_CALL;
    uint8_t& byte = pointer->pixels[byteOf(row, column)];
    if (value)
        byte = uint8_t(byte | maskOf(column));
    else
        byte = uint8_t(byte & ~maskOf(column));
    return SUCCESS;
}

int Camera::andPixels(Bitmap* destination, Bitmap* source0,
                       Bitmap* source1)
{
    return combinePixels(destination, source0, source1, [](uint8_t a, uint8_t b) { return a & b; });
}

int Camera::orPixels(Bitmap* destination, Bitmap* source0,
                      Bitmap* source1)
{
    return combinePixels(destination, source0, source1, [](uint8_t a, uint8_t b) { return a | b; });
}

int Camera::xorPixels(Bitmap* destination, Bitmap* source0,
                       Bitmap* source1)
{
    return combinePixels(destination, source0, source1, [](uint8_t a, uint8_t b) { return a ^ b; });
}

// Inverts all the pixels in place, eight to a byte.
int Camera::notPixels(Bitmap* destination)
{
    if (!destination)
        return ERROR_INVALID_CALL;
    for (uint8_t& byte : destination->pixels)
        byte = uint8_t(~byte);
    return SUCCESS;
}

} // namespace tarsic4
