#pragma once

#include "simsensor.h"

#include <QByteArray>
#include <QList>

#include <array>
#include <optional>
#include <vector>

namespace sim {

// Colour bounds, per channel inclusive.
struct Bounds {
    std::array<int, 3> min{0, 0, 0};
    std::array<int, 3> max{255, 255, 255};
    friend bool operator==(const Bounds& a, const Bounds& b) { return a.min == b.min && a.max == b.max; }
};

// The part of the 160 x 120 tracking image that tracking and statistics look at, inclusive.
struct Window {
    int x1 = 0, y1 = 0, x2 = 159, y2 = 119;
    bool contains(int x, int y) const { return x >= x1 && x <= x2 && y >= y1 && y <= y2; }
    int area() const { return (x2 - x1 + 1) * (y2 - y1 + 1); }
    friend bool operator==(const Window& a, const Window& b)
    {
        return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2;
    }
};

// What tracking is set to. Defaults are the power-up state.
struct TrackingSettings {
    Bounds bounds;
    Window window;
    bool ycbcr = false;        // bounds, statistics and histograms work on Cr, Y, Cb in place of R, G, B
    bool inverted = false;     // track the pixels outside the bounds
    int noiseThreshold = 0;    // horizontal runs of tracked pixels shorter than this are noise
    bool histogramTracking = false; // histograms count the tracked pixels only
    bool pollMode = false;
    bool lineMode = false;
    bool switchingMode = false;

    static bool validBounds(const Bounds& b);
    static bool validWindow(const Window& w);
};

// The 160 x 120 image the camera tracks on: every fourth pixel of the sensor, in the
// tracking colour space. It holds the camera's own 8-bit values, the very ones a frame
// carries the top bits of (RGB565: red and blue >> 3, green >> 2).
class TrackingImage
{
public:
    static constexpr int Width = 160;
    static constexpr int Height = 120;

    TrackingImage(const Picture& picture, bool ycbcr);
    const Rgb& at(int x, int y) const { return m_pixels[size_t(y * Width + x)]; }

    static Rgb toYCbCr(const Rgb& rgb); // as (Cr, Y, Cb), in the order of the bounds

private:
    std::vector<Rgb> m_pixels;
};

// Which pixels of the tracking image are tracked.
class TrackingMask
{
public:
    TrackingMask(const TrackingImage& image, const TrackingSettings& settings);
    bool at(int x, int y) const { return m_bits[size_t(y * TrackingImage::Width + x)]; }

    // The 80 x 60 bitmap: every second pixel of the mask, most significant bit leftmost.
    QByteArray bitmap() const;

private:
    std::vector<bool> m_bits;
};

// What a T packet carries. The box and centroid are in tracking-image pixels; `pixels` is
// the count of tracked pixels, and `confidence` how much of the box they fill (0 ... 255).
struct TrackingResult {
    int mx = 0, my = 0, x1 = 0, y1 = 0, x2 = 0, y2 = 0, pixels = 0, confidence = 0;
    friend bool operator==(const TrackingResult& a, const TrackingResult& b)
    {
        return a.mx == b.mx && a.my == b.my && a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2
            && a.pixels == b.pixels && a.confidence == b.confidence;
    }
};
TrackingResult measure(const TrackingMask& mask);

// Per channel over the window: mean, median, mode (lowest on a tie), standard deviation
// (population), all rounded to integers.
struct Statistics {
    std::array<int, 3> mean{}, median{}, mode{}, deviation{};
};
Statistics statistics(const TrackingImage& image, const Window& window);

// 2^exponent bins of one channel over the window (or the tracked pixels with histogram
// tracking); each bin is its share of the pixels, 255 for all of them.
QList<int> histogram(const TrackingImage& image, const TrackingMask& mask, const TrackingSettings& settings,
                     int channel, int exponent);

// Bounds of +- range around the colour at the window's centre (the mean of the 3 x 3
// pixels there), cut to 0 ... 255.
Bounds boundsAround(const TrackingImage& image, const Window& window, const std::array<int, 3>& range);

// Packet lines as they go out, each with its line end.
QByteArray trackingPacket(const TrackingResult& r);
QByteArray statisticsPacket(const Statistics& s);
QByteArray histogramPacket(const QList<int>& bins);
QByteArray bitmapPacket(const QByteArray& bitmap);

} // namespace sim
