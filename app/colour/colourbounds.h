#pragma once

// Colour bounds against the camera's RGB565 steps.
//
// The camera tracks on its own 8-bit values c (0 ... 255 a channel) but a frame carries only
// the top bits: c >> 3 for red and blue (5 bits), c >> 2 for green (6 bits). So a 5-bit value v
// stands for the camera values 8v ... 8v + 7 and a 6-bit value for 4v ... 4v + 3. A frame
// pixel widened back to 8 bits (by scaling with 255/31 and 255/63, or by repeating the top
// bits) keeps its step: d >> 3 == v (red, blue) and d >> 2 == v (green). Every function here
// takes 8-bit values in that sense and works on whole steps.

#include <QImage>

#include <cstddef>
#include <cstdint>

namespace ColourBounds {

// Inclusive, 0 ... 255, in the order of the camera's tracking parameters.
struct Bounds {
    int redMin = 0, redMax = 255;
    int greenMin = 0, greenMax = 255;
    int blueMin = 0, blueMax = 255;

    friend bool operator==(const Bounds& a, const Bounds& b)
    {
        return a.redMin == b.redMin && a.redMax == b.redMax && a.greenMin == b.greenMin
            && a.greenMax == b.greenMax && a.blueMin == b.blueMin && a.blueMax == b.blueMax;
    }
    friend bool operator!=(const Bounds& a, const Bounds& b) { return !(a == b); }
};

// Inclusive range of camera values.
struct Range {
    int min = 0, max = 0;
    friend bool operator==(const Range& a, const Range& b) { return a.min == b.min && a.max == b.max; }
};

// The camera values a 5-bit (red, blue; 0 ... 31) or a 6-bit (green; 0 ... 63) value stands for.
Range fiveBitRange(int value);
Range sixBitRange(int value);

// Each minimum down to the first and each maximum up to the last camera value of its step,
// cut to 0 ... 255 first. Bounds already on step ends stay as they are.
Bounds widened(const Bounds& bounds);

// The bounds that cover every camera value that shows as one of the pixels: each channel's
// smallest and largest value, widened to the ends of their steps. No pixels: full bounds.
Bounds ofPixels(const uint16_t* pixels, size_t count);

// Track Selection's bounds from a picture's pixels at a level of 0 ... 99: each channel's mean
// plus or minus sqrt(1 / (1 - level / 100)) times its standard deviation (over all pixels, not
// a sample), floored and ceiled, cut to 0 ... 255, widened to whole steps. Level 50 takes
// half of each channel's spread again, by Chebyshev's inequality. An empty picture: full bounds.
Bounds ofSpread(const QImage& image, double level);

// Whether the camera may track a pixel it shows as this RGB565 value: in every channel the
// bounds meet the pixel's step. For bounds on step ends (what `widened` and `ofPixels` give)
// this is exact: every camera value behind the pixel is inside or every one is outside. For
// other bounds a step only partly inside counts as inside, since the camera value behind the
// pixel may be any of the step's; so a preview shows all the camera may track, never less.
bool contains(const Bounds& bounds, uint16_t pixel);

// The channels of an RGB565 pixel.
constexpr int red5(uint16_t pixel) { return (pixel >> 11) & 0x1f; }
constexpr int green6(uint16_t pixel) { return (pixel >> 5) & 0x3f; }
constexpr int blue5(uint16_t pixel) { return pixel & 0x1f; }

} // namespace ColourBounds
