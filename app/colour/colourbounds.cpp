#include "colour/colourbounds.h"

#include <algorithm>

namespace ColourBounds {

namespace {

int clampByte(int v)
{
    return std::clamp(v, 0, 255);
}

// Step width 8 (5 bits) or 4 (6 bits) as a shift.
Range stepRange(int value, int shift)
{
    return {value << shift, (value << shift) | ((1 << shift) - 1)};
}

// Whether the camera values min ... max meet the step of `value`.
bool meets(int min, int max, int value, int shift)
{
    return (clampByte(min) >> shift) <= value && value <= (clampByte(max) >> shift) && min <= max;
}

} // namespace

Range fiveBitRange(int value)
{
    return stepRange(std::clamp(value, 0, 31), 3);
}

Range sixBitRange(int value)
{
    return stepRange(std::clamp(value, 0, 63), 2);
}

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

bool contains(const Bounds& b, uint16_t pixel)
{
    return meets(b.redMin, b.redMax, red5(pixel), 3) && meets(b.greenMin, b.greenMax, green6(pixel), 2)
        && meets(b.blueMin, b.blueMax, blue5(pixel), 3);
}

} // namespace ColourBounds
