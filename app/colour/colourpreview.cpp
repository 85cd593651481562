/*
 * Finds which pixels of an RGB565 frame lie within the colour bounds and prepares that result for
 * display and comparison. The mask made here carries the answer in its alpha, zero for unmarked
 * pixels, and the outline, the mean colour and the comparison with the camera's bitmap all read it
 * from there. Frames of another format go through the conversion first, since the mask reads rows
 * as 16-bit values. Nothing is kept between calls; a caller may hand an old image back to save an
 * allocation.
 */
#include "colour/colourpreview.h"

#include "tarsic4_pixels.h"

#include <QColor>

#include <vector>

namespace ColourPreview {

namespace {
using tarsic4::BitmapHeight;
using tarsic4::BitmapWidth;

// ColourBounds::contains for every RGB565 value. The rule looks at each channel's step on
// its own, so it is asked once per step of each channel, with the other channels open.
std::vector<uint8_t> withinTable(const ColourBounds::Bounds& b)
{
    // This takes 128 calls in place of 65536. It holds only while contains() judges each channel
    // by itself; a rule that links channels would need to be asked for each pixel value.
    const ColourBounds::Bounds redOnly{b.redMin, b.redMax, 0, 255, 0, 255};
    const ColourBounds::Bounds greenOnly{0, 255, b.greenMin, b.greenMax, 0, 255};
    const ColourBounds::Bounds blueOnly{0, 255, 0, 255, b.blueMin, b.blueMax};
    bool red[32], green[64], blue[32];
    for (int v = 0; v < 32; ++v) {
        red[v] = ColourBounds::contains(redOnly, uint16_t(v << 11));
        blue[v] = ColourBounds::contains(blueOnly, uint16_t(v));
    }
    for (int v = 0; v < 64; ++v)
        green[v] = ColourBounds::contains(greenOnly, uint16_t(v << 5));
    std::vector<uint8_t> table(65536);
    // The value is split into its fields: 0x8410 gives red 16, green 32 and blue 16. Entries are
    // exactly 0 or 1, as mask() uses them both as an index and as a number to add.
    for (int p = 0; p < 65536; ++p)
        table[size_t(p)] = red[p >> 11] && green[(p >> 5) & 63] && blue[p & 31];
    return table;
}
} // namespace

QImage outlined(const QImage& maskImage, QRgb colour)
{
    if (maskImage.isNull())
        return QImage();
    const int w = maskImage.width(), h = maskImage.height();
    QImage out(maskImage.size(), QImage::Format_ARGB32_Premultiplied);
    const QRgb edge = qPremultiply(qRgba(qRed(colour), qGreen(colour), qBlue(colour), 255));
    const QRgb tint = qPremultiply(qRgba(qRed(colour), qGreen(colour), qBlue(colour), 60));
    // Reads the rows as 32-bit pixels, so the image has to be in the format that mask() makes.
    const auto marked = [&maskImage](int x, int y) {
        return qAlpha(reinterpret_cast<const QRgb*>(maskImage.constScanLine(y))[x]) != 0;
    };
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            if (!marked(x, y)) {
                line[x] = 0;
                continue;
            }
            // The border tests come first and keep the neighbour reads inside the image; marked
            // pixels on the border count as edge. Diagonal neighbours are not asked: a lone 3 by 3
            // block gets one tinted pixel and eight edge pixels.
            const bool inner = x > 0 && y > 0 && x < w - 1 && y < h - 1 && marked(x - 1, y) && marked(x + 1, y)
                && marked(x, y - 1) && marked(x, y + 1);
            line[x] = inner ? tint : edge;
        }
    }
    return out;
}

QRgb meanWithin(const QImage& frame, const QImage& maskImage)
{
    // The loops walk both images with the same x and y, so differing sizes end here, with black as
    // for a mask without marks.
    if (frame.isNull() || frame.size() != maskImage.size())
        return qRgb(0, 0, 0);
    const QImage rgb = frame.convertToFormat(QImage::Format_RGB32);
    double r = 0, g = 0, b = 0;
    qint64 n = 0;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        const auto* m = reinterpret_cast<const QRgb*>(maskImage.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            if (qAlpha(m[x]) == 0)
                continue;
            r += qRed(in[x]);
            g += qGreen(in[x]);
            b += qBlue(in[x]);
            ++n;
        }
    }
    return n == 0 ? qRgb(0, 0, 0) : qRgb(int(r / n), int(g / n), int(b / n));
}

QImage rgb565(const QImage& image)
{
    // An image already in RGB565 is returned as it is, sharing its pixels.
    return image.format() == QImage::Format_RGB16 ? image : image.convertToFormat(QImage::Format_RGB16);
}

Mask mask(const QImage& frame, const ColourBounds::Bounds& bounds, const QRect& selection, QImage reuse)
{
    Mask result;
    if (frame.isNull())
        return result;
    // An image of the right size and format is overwritten in full, so its old content does not
    // matter. If another QImage still shares its pixels, scanLine() copies them first, so a caller
    // gains by moving its image in.
    if (reuse.size() != frame.size() || reuse.format() != QImage::Format_ARGB32_Premultiplied)
        reuse = QImage(frame.size(), QImage::Format_ARGB32_Premultiplied);
    const QRgb blue = QColor(Qt::blue).rgba();
    // An empty selection, or one outside the frame, gives an empty rectangle whose bottom is above
    // its top, and no row counts as selected.
    const QRect chosen = selection & frame.rect();
    const std::vector<uint8_t> within = withinTable(bounds);
    const QRgb colours[2] = {0, blue};
    for (int y = 0; y < frame.height(); ++y) {
        const auto* in = reinterpret_cast<const uint16_t*>(frame.constScanLine(y));
        auto* out = reinterpret_cast<QRgb*>(reuse.scanLine(y));
        const bool rowSelected = y >= chosen.top() && y <= chosen.bottom();
        qint64 count = 0;
        for (int x = 0; x < frame.width(); ++x) {
            const uint8_t marked = within[in[x]];
            out[x] = colours[marked];
            count += marked;
        }
        result.frame.within += count;
        if (rowSelected) {
            for (int x = chosen.left(); x <= chosen.right(); ++x)
                result.selection.within += within[in[x]];
        }
    }
    result.frame.pixels = qint64(frame.width()) * frame.height();
    result.selection.pixels = chosen.isEmpty() ? 0 : qint64(chosen.width()) * chosen.height();
    result.image = reuse;
    return result;
}

Comparison compare(const QImage& previewMask, const Tarsic4_image_data_t& bitmap)
{
    Comparison result;
    result.picture = QImage(BitmapWidth, BitmapHeight, QImage::Format_RGB32);
    const int width = previewMask.width(), height = previewMask.height();
    std::vector<int> marked(BitmapWidth * BitmapHeight, 0), total(BitmapWidth * BitmapHeight, 0);
    for (int y = 0; y < height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(previewMask.constScanLine(y));
        // Scales the row down to the bitmap: at four times the bitmap's height, rows 0 to 3 fall
        // in cell row 0 and row 4 begins the next. A null mask skips both loops, and with them the
        // division by its size.
        const int cy = y * BitmapHeight / height;
        for (int x = 0; x < width; ++x) {
            const int cell = cy * BitmapWidth + x * BitmapWidth / width;
            ++total[cell];
            marked[cell] += qAlpha(line[x]) != 0;
        }
    }
    const QRgb colours[4] = {qRgb(24, 24, 24), qRgb(255, 150, 0), qRgb(230, 0, 230), QColor(Qt::blue).rgb()};
    for (int cy = 0; cy < BitmapHeight; ++cy) {
        for (int cx = 0; cx < BitmapWidth; ++cx) {
            const int cell = cy * BitmapWidth + cx;
            // At least half of a cell must be marked: 8 of 16 pixels will do, 7 will not. A cell
            // that no mask pixel falls in counts as unmarked.
            const bool preview = total[cell] > 0 && 2 * marked[cell] >= total[cell];
            const bool camera = tarsic4::isTracked(bitmap, cx, cy);
            (camera ? (preview ? result.both : result.cameraOnly) : (preview ? result.previewOnly : result.neither))++;
            // The index adds 1 for the camera and 2 for the preview: dark grey for neither, orange
            // for the camera alone, magenta for the preview alone, blue for both.
            result.picture.setPixel(cx, cy, colours[(camera ? 1 : 0) + (preview ? 2 : 0)]);
        }
    }
    return result;
}

} // namespace ColourPreview
