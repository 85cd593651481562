// SPDX-License-Identifier: MIT
#pragma once

// Frames and bitmaps as QImages, for programs that use QtGui (CMake: Tarsic4::Image,
// pkg-config: tarsic4-image). The library itself needs only QtCore and QtSerialPort.

#include "tarsic4_pixels.h"

#include <QImage>

namespace tarsic4 {

// Converts the columns from ... to - 1 of a frame (pixels as sendFrame gives them) into
// `image`, a Format_RGB32 image of the frame's size; for showing a frame while it arrives.
inline void convertFrameColumns(const uint16_t* pixels, int from, int to, QImage& image)
{
    const int width = image.width();
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        const uint16_t* row = pixels + size_t(y) * size_t(width);
        for (int x = from; x < to; ++x) {
            const Rgb c = rgbOf(row[x]);
            line[x] = qRgb(c.red, c.green, c.blue);
        }
    }
}

// The frame of width x height pixels as an image (Format_RGB32), colours as frameToRgb gives
// them; a null image when it cannot be made.
inline QImage frameImage(const uint16_t* pixels, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    if (!image.isNull())
        convertFrameColumns(pixels, 0, width, image);
    return image;
}

// The bitmap as an 80 x 60 image: `tracked` where the camera tracks, else `untracked`;
// qRgba(0, 0, 0, 0) makes them transparent, for a bitmap laid over a frame. The image has an
// alpha channel (Format_ARGB32) only when a colour is not opaque, else it is Format_RGB32.
inline QImage bitmapImage(const Bitmap& bitmap, QRgb tracked = qRgb(255, 255, 255), QRgb untracked = qRgb(0, 0, 0))
{
    const bool opaque = qAlpha(tracked) == 255 && qAlpha(untracked) == 255;
    QImage image(BitmapWidth, BitmapHeight, opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32);
    for (int y = 0; y < BitmapHeight; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < BitmapWidth; ++x)
            line[x] = isTracked(bitmap, x, y) ? tracked : untracked;
    }
    return image;
}

} // namespace tarsic4
