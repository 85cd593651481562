/*
 * Builds Windows bitmap files in memory, byte by byte. Both public functions write the headers
 * first, then the rows from the bottom up, each padded to the stride that the header's image size
 * was computed from.
 */
#include "simimagefile.h"

#include "simsensor.h"

namespace sim {

namespace {

// Low byte first, as the format wants it; put32() keeps that order by writing the low half first.
void put16(QByteArray& out, int v)
{
    out.append(char(v & 0xff)).append(char((v >> 8) & 0xff));
}

void put32(QByteArray& out, qint64 v)
{
    put16(out, int(v & 0xffff));
    put16(out, int((v >> 16) & 0xffff));
}

// File and information headers; rows follow bottom-up.
QByteArray header(int width, int height, int bitsPerPixel, int paletteSize, qint64 imageBytes)
{
    // Where the pixels start: 54 without a palette, 62 with the two entries of the tracking
    // bitmap, which the caller must append right after the header.
    const int offset = 14 + 40 + 4 * paletteSize;
    QByteArray out;
    out.append("BM");
    put32(out, offset + imageBytes);
    put32(out, 0);
    put32(out, offset);
    put32(out, 40);
    put32(out, width);
    put32(out, height);
    put16(out, 1);
    put16(out, bitsPerPixel);
    put32(out, 0); // no compression
    put32(out, imageBytes);
    put32(out, 2835); // 72 dpi
    put32(out, 2835);
    put32(out, paletteSize);
    put32(out, 0);
    return out;
}

// Rows fill whole 32-bit words: 80 pixels of 1 bit give (80 + 31) / 32 = 3 words, so 12 bytes.
int rowBytes(int width, int bitsPerPixel)
{
    return ((width * bitsPerPixel + 31) / 32) * 4;
}

} // namespace

QByteArray frameFile(const Picture& picture, int hShift, int vShift)
{
    const int width = Picture::Width >> hShift;
    const int height = Picture::Height >> vShift;
    const int stride = rowBytes(width, 24);
    QByteArray out = header(width, height, 24, 0, qint64(stride) * height);
    out.reserve(out.size() + stride * height);
    for (int y = height - 1; y >= 0; --y) {
        const qsizetype start = out.size();
        for (int x = 0; x < width; ++x) {
            const Rgb c = fromRgb565(toRgb565(picture.pixel(x, y, hShift, vShift)));
            out.append(char(c.b)).append(char(c.g)).append(char(c.r));
        }
        out.append(QByteArray(stride - (out.size() - start), '\0'));
    }
    return out;
}

QByteArray bitmapFile(const QByteArray& bitmap)
{
    constexpr int Width = 80, Height = 60;
    const int stride = rowBytes(Width, 1);
    QByteArray out = header(Width, Height, 1, 2, qint64(stride) * Height);
    put32(out, 0x00000000); // 0: black
    put32(out, 0x00ffffff); // 1: white, a tracked pixel
    for (int y = Height - 1; y >= 0; --y) {
        // A source row is 80 / 8 = 10 bytes; two zero bytes fill the stride of 12.
        out.append(bitmap.mid(y * 10, 10));
        out.append(QByteArray(stride - 10, '\0'));
    }
    return out;
}

} // namespace sim
