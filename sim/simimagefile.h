#pragma once

#include <QByteArray>

namespace sim {

class Picture;

// The files the camera writes when it dumps an image onto its card: Windows bitmaps.
// A frame is 24 bits a pixel, with the colours the frame would carry over the line
// (RGB565, widened again); the tracking bitmap is 1 bit a pixel, tracked pixels white.
QByteArray frameFile(const Picture& picture, int hShift, int vShift);
QByteArray bitmapFile(const QByteArray& bitmap);

} // namespace sim
