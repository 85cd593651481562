// SPDX-License-Identifier: MIT
#pragma once

// Frames and bitmaps as 8-bit colours.
//
// A frame from Camera::sendFrame is width x height RGB565 pixels, row after row from the top,
// each row left to right: the pixel at column x, row y is pixels[y * width + x]. Red is in
// bits 15 to 11, green in bits 10 to 5, blue in bits 4 to 0. Widened to 8 bits, a field is
// multiplied by 255 and divided by its top value (31 or 63), rounding down: 31 gives 255,
// 16 gives 131; green 63 gives 255, 32 gives 129. The window shows frames so, and the client
// saves them so.
//
// The tracking bitmap (Bitmap) is 80 x 60 pixels of one bit, 1 where the camera tracks.

#include "tarsic4_export.h"
#include "tarsic4_records.h"

#include <cstddef>
#include <cstdint>

namespace tarsic4 {

constexpr int FrameWidth = 640;
constexpr int FrameHeight = 480;
constexpr int BitmapWidth = 80;
constexpr int BitmapHeight = 60;

// The frame's size for the resolution codes of sendFrame and dumpFrame (0 to 3): 640, 320,
// 160 or 80 pixels across, 480, 240, 120 or 60 down.
constexpr int frameWidth(int horizontalResolution) { return FrameWidth >> horizontalResolution; }
constexpr int frameHeight(int verticalResolution) { return FrameHeight >> verticalResolution; }

struct Rgb
{
    uint8_t red;
    uint8_t green;
    uint8_t blue;
};

// The colour of one frame pixel.
constexpr Rgb rgbOf(uint16_t pixel)
{
    return {uint8_t(((pixel >> 11) & 0x1f) * 255 / 31), uint8_t(((pixel >> 5) & 0x3f) * 255 / 63),
            uint8_t((pixel & 0x1f) * 255 / 31)};
}

// Widens `count` frame pixels into 3 * count bytes: red, green and blue of each pixel in turn
// (a whole frame gives an image of height rows, width columns and 3 channels).
TARSIC4_EXPORT void frameToRgb(const uint16_t* pixels, size_t count, uint8_t* rgb);

// Whether the camera tracks the bitmap's pixel at column x (0 to 79), row y (0 to 59): bit
// 7 - x % 8 of byte 10 y + x / 8, the leftmost pixel in the most significant bit.
constexpr bool isTracked(const Bitmap& bitmap, int x, int y)
{
    return (bitmap.pixels[y * (BitmapWidth / 8) + x / 8] & (0x80 >> (x % 8))) != 0;
}

// The bitmap as 80 x 60 bytes, row after row: 1 where the camera tracks, else 0.
TARSIC4_EXPORT void bitmapToMask(const Bitmap& bitmap, uint8_t* mask);
// The bitmap as 80 x 60 x 3 bytes, row after row: `tracked` where the camera tracks, else
// `untracked`.
TARSIC4_EXPORT void bitmapToRgb(const Bitmap& bitmap, uint8_t* rgb, Rgb tracked = {255, 255, 255},
                                Rgb untracked = {0, 0, 0});

} // namespace tarsic4
