/*
 * Converts between 8-bit camera values and the coarser steps of RGB565, where red and blue steps
 * span 8 values and green steps 4. Bounds are built either from the extremes of given pixels or
 * from the mean and spread of a picture, and both ways end on whole steps. The membership test
 * compares steps too, so bounds that cut through a step take in all of it. Nothing is kept between
 * calls.
 */
#include "colour/colourbounds.h"

#include <algorithm>
#include <cmath>

namespace ColourBounds {

namespace {

int clampByte(int v)
{
    return std::clamp(v, 0, 255);
}

// Step width 8 (5 bits) or 4 (6 bits) as a shift.
Range stepRange(int value, int shift)
{
    // Step 5 is 40 ... 47 with a shift of 3, and 20 ... 23 with a shift of 2.
    return {value << shift, (value << shift) | ((1 << shift) - 1)};
}

// Whether the camera values min ... max meet the step of `value`.
bool meets(int min, int max, int value, int shift)
{
    // Bounds of 45 ... 50 meet steps 5 and 6. The last test is needed because a reversed pair such
    // as 47 ... 41 falls into one step and would otherwise match it.
    return (clampByte(min) >> shift) <= value && value <= (clampByte(max) >> shift) && min <= max;
}

} // namespace

// A value past the last step is held there: 40 gives 248 ... 255, as 31 does.
Range fiveBitRange(int value)
{
    return stepRange(std::clamp(value, 0, 31), 3);
}

Range sixBitRange(int value)
{
    return stepRange(std::clamp(value, 0, 63), 2);
}

// Minima go down and maxima up to the ends of their steps: red 45 ... 50 becomes 40 ... 55. Each
// minimum must be at or below its maximum, since 47 ... 41 would come out as 40 ... 47.
Bounds widened(const Bounds& b)
{
    return {fiveBitRange(clampByte(b.redMin) >> 3).min,   fiveBitRange(clampByte(b.redMax) >> 3).max,
            sixBitRange(clampByte(b.greenMin) >> 2).min,  sixBitRange(clampByte(b.greenMax) >> 2).max,
            fiveBitRange(clampByte(b.blueMin) >> 3).min,  fiveBitRange(clampByte(b.blueMax) >> 3).max};
}

Bounds ofPixels(const uint16_t* pixels, size_t count)
{
    if (count == 0)
        return {};
    // Starts reversed so that the first pixel sets both ends. Red steps 4 and 9 then give 32 ...
    // 79.
    int r0 = 31, r1 = 0, g0 = 63, g1 = 0, b0 = 31, b1 = 0;
    for (size_t i = 0; i < count; ++i) {
        const uint16_t p = pixels[i];
        r0 = std::min(r0, red5(p));
        r1 = std::max(r1, red5(p));
        g0 = std::min(g0, green6(p));
        g1 = std::max(g1, green6(p));
        b0 = std::min(b0, blue5(p));
        b1 = std::max(b1, blue5(p));
    }
    return {fiveBitRange(r0).min, fiveBitRange(r1).max, sixBitRange(g0).min,
            sixBitRange(g1).max,  fiveBitRange(b0).min, fiveBitRange(b1).max};
}

// Chebyshev's inequality puts at least 1 - 1/k² of any distribution within k standard deviations
// of its mean. The level is that share in percent, for each channel by itself, and must stay below
// 100: 75 gives k = 2.
Bounds ofSpread(const QImage& picture, double level)
{
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    const double n = double(image.width()) * double(image.height());
    if (n <= 0)
        return {};
    const double k = std::sqrt(1.0 / (1.0 - level / 100.0));

    double redSum = 0, greenSum = 0, blueSum = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            redSum += qRed(line[x]);
            greenSum += qGreen(line[x]);
            blueSum += qBlue(line[x]);
        }
    }
    const double redMean = redSum / n, greenMean = greenSum / n, blueMean = blueSum / n;

    // A second pass, because the differences need the finished means.
    double redSquares = 0, greenSquares = 0, blueSquares = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            redSquares += std::pow(qRed(line[x]) - redMean, 2);
            greenSquares += std::pow(qGreen(line[x]) - greenMean, 2);
            blueSquares += std::pow(qBlue(line[x]) - blueMean, 2);
        }
    }
    const double redStdev = std::sqrt(redSquares / n);
    const double greenStdev = std::sqrt(greenSquares / n);
    const double blueStdev = std::sqrt(blueSquares / n);

    // Rounds outwards and stays within 0 ... 255: mean 100, deviation 10 and k = 2 give 80 ...
    // 120, which widening turns into 80 ... 127 for red.
    const auto lower = [k](double mean, double stdev) { return std::max(0, int(std::floor(mean - k * stdev))); };
    const auto upper = [k](double mean, double stdev) { return std::min(255, int(std::ceil(mean + k * stdev))); };
    // Out to the ends of the RGB565 steps: a pixel stands for every camera value of its step,
    // so a flat colour still gives bounds the camera can match.
    return widened({lower(redMean, redStdev), upper(redMean, redStdev), lower(greenMean, greenStdev),
                    upper(greenMean, greenStdev), lower(blueMean, blueStdev), upper(blueMean, blueStdev)});
}

bool contains(const Bounds& b, uint16_t pixel)
{
    return meets(b.redMin, b.redMax, red5(pixel), 3) && meets(b.greenMin, b.greenMax, green6(pixel), 2)
        && meets(b.blueMin, b.blueMax, blue5(pixel), 3);
}

} // namespace ColourBounds
