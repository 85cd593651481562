// SPDX-License-Identifier: MIT
#include "tarsic4_pixels.h"

namespace tarsic4 {

void frameToRgb(const uint16_t* pixels, size_t count, uint8_t* rgb)
{
    for (size_t i = 0; i < count; ++i) {
        // For example, 0xF800 has only the red field full and gives 255, 0, 0.
        const Rgb c = rgbOf(pixels[i]);
        *rgb++ = c.red;
        *rgb++ = c.green;
        *rgb++ = c.blue;
    }
}

// Unpacks one bit to one byte, so mask must have room for 80 * 60 = 4800 bytes.
void bitmapToMask(const Bitmap& bitmap, uint8_t* mask)
{
    for (int y = 0; y < BitmapHeight; ++y) {
        for (int x = 0; x < BitmapWidth; ++x)
            *mask++ = isTracked(bitmap, x, y) ? 1 : 0;
    }
}

// Writes three bytes a pixel, 14400 in all.
void bitmapToRgb(const Bitmap& bitmap, uint8_t* rgb, Rgb tracked, Rgb untracked)
{
    for (int y = 0; y < BitmapHeight; ++y) {
        for (int x = 0; x < BitmapWidth; ++x) {
            // Refers to one of the two parameters, which last for the whole call.
            const Rgb& c = isTracked(bitmap, x, y) ? tracked : untracked;
            *rgb++ = c.red;
            *rgb++ = c.green;
            *rgb++ = c.blue;
        }
    }
}

} // namespace tarsic4
