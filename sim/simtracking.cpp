/*
 * Finds a coloured object in a reduced picture and formats the findings as packet lines.
 * TrackingImage holds the colours, TrackingMask marks the pixels in the window that match the
 * bounds, and measure(), bitmap() and histogram() work from that mask; statistics() and
 * boundsAround() need the image alone. The image is told its colour space separately from the
 * settings, so both must agree or the bounds are compared with the wrong channels. Windows have to
 * pass validWindow() first, because the loops index pixels without checking.
 */
#include "simtracking.h"

#include <algorithm>
#include <cmath>

namespace sim {

namespace {

constexpr int Width = TrackingImage::Width;
constexpr int Height = TrackingImage::Height;

int clampByte(double v)
{
    return v <= 0 ? 0 : v >= 255 ? 255 : int(v + 0.5);
}

bool inBounds(const Rgb& c, const Bounds& b)
{
    for (int ch = 0; ch < 3; ++ch) {
        if (c[ch] < b.min[ch] || c[ch] > b.max[ch])
            return false;
    }
    return true;
}

QByteArray numbers(char kind, std::initializer_list<int> values)
{
    QByteArray line(1, kind);
    // Each value brings its own leading space, so 'T' with 1 and 2 gives "T 1 2" and the line end.
    for (int v : values)
        line += ' ' + QByteArray::number(v);
    return line + '\r';
}

} // namespace

bool TrackingSettings::validBounds(const Bounds& b)
{
    for (int ch = 0; ch < 3; ++ch) {
        if (b.min[ch] < 0 || b.max[ch] > 255 || b.min[ch] > b.max[ch])
            return false;
    }
    return true;
}

bool TrackingSettings::validWindow(const Window& w)
{
    // The ordering tests cover the limits not named: x1 can't pass the right edge when x2 is
    // inside it.
    return w.x1 >= 0 && w.y1 >= 0 && w.x1 <= w.x2 && w.y1 <= w.y2 && w.x2 < Width && w.y2 < Height;
}

TrackingImage::TrackingImage(const Picture& picture, bool ycbcr)
    : m_pixels(size_t(Width * Height))
{
    for (int y = 0; y < Height; ++y) {
        for (int x = 0; x < Width; ++x) {
            // Shifts of 2 take every fourth pixel without averaging: (159, 119) reads sensor pixel
            // (636, 476).
            const Rgb value = picture.pixel(x, y, 2, 2);
            m_pixels[size_t(y * Width + x)] = ycbcr ? toYCbCr(value) : value;
        }
    }
}

Rgb TrackingImage::toYCbCr(const Rgb& c)
{
    const double y = 0.299 * c.r + 0.587 * c.g + 0.114 * c.b;
    const double cb = 128.0 - 0.168736 * c.r - 0.331264 * c.g + 0.5 * c.b;
    const double cr = 128.0 + 0.5 * c.r - 0.418688 * c.g - 0.081312 * c.b;
    // Cr takes red's place and Cb blue's, so bounds and packets keep their channel order. The
    // clamp matters at the extremes: pure blue gives a Cb of 255.5, cut to 255.
    return {clampByte(cr), clampByte(y), clampByte(cb)};
}

TrackingMask::TrackingMask(const TrackingImage& image, const TrackingSettings& settings)
    : m_bits(size_t(Width * Height), false)
{
    const Window& w = settings.window;
    for (int y = w.y1; y <= w.y2; ++y) {
        int runStart = -1;
        // The loop goes one column past the window so that a run touching the right edge is closed
        // as well. The pixel there counts as off without being read, which matters at column 159.
        for (int x = w.x1; x <= w.x2 + 1; ++x) {
            const bool on = x <= w.x2 && (inBounds(image.at(x, y), settings.bounds) != settings.inverted);
            if (on && runStart < 0)
                runStart = x;
            // Here x is the first pixel after the run. With a threshold of 3, a run over columns
            // 10 and 11 ends at x = 12, has length 2 and is dropped; thresholds of 0 and 1 keep
            // every run.
            if (!on && runStart >= 0) {
                // A run too short to be the object is sensor noise.
                if (x - runStart >= settings.noiseThreshold) {
                    for (int i = runStart; i < x; ++i)
                        m_bits[size_t(y * Width + i)] = true;
                }
                runStart = -1;
            }
        }
    }
}

QByteArray TrackingMask::bitmap() const
{
    QByteArray bytes(600, '\0');
    for (int r = 0; r < 60; ++r) {
        for (int c = 0; c < 80; ++c) {
            // Rows take 10 bytes of 8 pixels each. Column 9 lands in byte 1 of its row under mask
            // 0x40.
            if (at(2 * c, 2 * r))
                bytes[r * 10 + c / 8] = char(uchar(bytes[r * 10 + c / 8]) | (0x80 >> (c % 8)));
        }
    }
    return bytes;
}

TrackingResult measure(const TrackingMask& mask)
{
    TrackingResult r;
    qint64 sumX = 0, sumY = 0;
    // The box starts inside out, so the first tracked pixel sets all four edges.
    int x1 = Width, y1 = Height, x2 = -1, y2 = -1;
    for (int y = 0; y < Height; ++y) {
        for (int x = 0; x < Width; ++x) {
            if (!mask.at(x, y))
                continue;
            ++r.pixels;
            sumX += x;
            sumY += y;
            x1 = std::min(x1, x);
            y1 = std::min(y1, y);
            x2 = std::max(x2, x);
            y2 = std::max(y2, y);
        }
    }
    // With nothing tracked the result stays all zeros, and the divisions below are never reached
    // with a count of 0.
    if (r.pixels == 0)
        return r;
    r.mx = int(sumX / r.pixels);
    r.my = int(sumY / r.pixels);
    r.x1 = x1;
    r.y1 = y1;
    r.x2 = x2;
    r.y2 = y2;
    // The box includes its edges, hence the + 1. 50 pixels in a 10 x 10 box give 127, and a full
    // box gives 255.
    r.confidence = r.pixels * 255 / ((x2 - x1 + 1) * (y2 - y1 + 1));
    return r;
}

Statistics statistics(const TrackingImage& image, const Window& window)
{
    Statistics s;
    const int n = window.area();
    for (int ch = 0; ch < 3; ++ch) {
        std::array<int, 256> counts{};
        qint64 sum = 0;
        for (int y = window.y1; y <= window.y2; ++y) {
            for (int x = window.x1; x <= window.x2; ++x) {
                const int v = image.at(x, y)[ch];
                ++counts[size_t(v)];
                sum += v;
            }
        }
        const double mean = double(sum) / n;
        double squares = 0;
        int seen = 0, median = -1, mode = 0;
        for (int v = 0; v < 256; ++v) {
            const int k = counts[size_t(v)];
            // The deviation needs the finished mean, so it is summed from the counts in this
            // second pass instead of rereading the pixels.
            squares += k * (v - mean) * (v - mean);
            seen += k;
            // The first value that reaches half the pixels wins, so an even count gives the lower
            // middle value: 1, 2, 3, 4 has median 2.
            if (median < 0 && 2 * seen >= n)
                median = v;
            if (k > counts[size_t(mode)])
                mode = v;
        }
        s.mean[ch] = int(std::lround(mean));
        s.median[ch] = median;
        s.mode[ch] = mode;
        s.deviation[ch] = int(std::lround(std::sqrt(squares / n)));
    }
    return s;
}

QList<int> histogram(const TrackingImage& image, const TrackingMask& mask, const TrackingSettings& settings,
                     int channel, int exponent)
{
    const int bins = 1 << exponent;
    QList<qint64> counts(bins, 0);
    qint64 total = 0;
    const Window& w = settings.window;
    for (int y = w.y1; y <= w.y2; ++y) {
        for (int x = w.x1; x <= w.x2; ++x) {
            if (settings.histogramTracking && !mask.at(x, y))
                continue;
            // The exponent must be 0 ... 8 to keep the shift valid. At 3 there are 8 bins of 32
            // values, and 200 falls into bin 6.
            ++counts[image.at(x, y)[channel] >> (8 - exponent)];
            ++total;
        }
    }
    QList<int> shares(bins, 0);
    // An empty selection leaves all shares at 0 instead of dividing by zero. Bins are rounded one
    // by one, so the sum can miss 255: four equal bins get 64 each, 256 together.
    for (int i = 0; i < bins && total > 0; ++i)
        shares[i] = int((counts[i] * 255 + total / 2) / total);
    return shares;
}

Bounds boundsAround(const TrackingImage& image, const Window& window, const std::array<int, 3>& range)
{
    const int cx = (window.x1 + window.x2) / 2;
    const int cy = (window.y1 + window.y2) / 2;
    std::array<int, 3> sum{};
    int n = 0;
    // The square is cut to the window, so a small window averages fewer pixels; a valid one has at
    // least its centre, which keeps n above 0.
    for (int y = std::max(cy - 1, window.y1); y <= std::min(cy + 1, window.y2); ++y) {
        for (int x = std::max(cx - 1, window.x1); x <= std::min(cx + 1, window.x2); ++x) {
            for (int ch = 0; ch < 3; ++ch)
                sum[size_t(ch)] += image.at(x, y)[ch];
            ++n;
        }
    }
    Bounds b;
    for (int ch = 0; ch < 3; ++ch) {
        // Adding n / 2 rounds the mean to nearest before the range is applied.
        const int centre = (sum[size_t(ch)] + n / 2) / n;
        b.min[size_t(ch)] = std::max(0, centre - range[size_t(ch)]);
        b.max[size_t(ch)] = std::min(255, centre + range[size_t(ch)]);
    }
    return b;
}

QByteArray trackingPacket(const TrackingResult& r)
{
    return numbers('T', {r.mx, r.my, r.x1, r.y1, r.x2, r.y2, r.pixels, r.confidence});
}

QByteArray statisticsPacket(const Statistics& s)
{
    // Values are grouped by statistic, then by channel: three means come first, three deviations
    // last.
    return numbers('S', {s.mean[0], s.mean[1], s.mean[2], s.median[0], s.median[1], s.median[2], s.mode[0],
                         s.mode[1], s.mode[2], s.deviation[0], s.deviation[1], s.deviation[2]});
}

QByteArray histogramPacket(const QList<int>& bins)
{
    QByteArray line("H");
    for (int v : bins)
        line += ' ' + QByteArray::number(v);
    return line + '\r';
}

QByteArray bitmapPacket(const QByteArray& bitmap)
{
    // The bitmap goes out as raw bytes, which can include the line end's own value, so a receiver
    // has to count its 600 bytes.
    return "F " + bitmap + '\r';
}

} // namespace sim
