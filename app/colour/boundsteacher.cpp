/*
 * Turns marked samples into a lesson: colour bounds for the object, and advice when those bounds
 * miss too much of it. The teach function converts each picture once to RGB565, clips the samples
 * to regions, counts object and background pixels by colour and hands both counts to the search.
 * Only when the chosen box falls short of GoodCoverage does it walk the background regions again,
 * now with a wider box, to find where colours collide and which advice fits. The walk over a
 * region's pixels is shared by the counting, the colour means and this second look.
 */
#include "colour/boundsteacher.h"

#include "tarsic4_pixels.h"

#include <QCoreApplication>
#include <QHash>

#include <algorithm>
#include <array>

namespace BoundsTeacher {

namespace {

using BoundsSearch::Box;
using BoundsSearch::ColourCounts;

// Pixels of one picture that count for the object or for the background: an area, less
// the holes cut into it.
struct Region {
    // Index into the caller's samples, or -1 for a background made up from the rest of a picture.
    int sample = -1;
    int frame = 0;
    QImage picture; // RGB565
    QRect area;
    // Holes may overlap each other and reach past the area.
    QList<QRect> holes;

    // Counts by walking, since subtracting the sizes of overlapping holes would take their common
    // pixels off twice.
    qint64 pixelCount() const
    {
        qint64 n = 0;
        forEach([&](int, int, uint16_t) { ++n; });
        return n;
    }

    // Visits pixels row by row, left to right. The area must lie within the picture, as rows are
    // read without a further check, and the picture must already be RGB565, as each row is read as
    // 16-bit values.
    template <typename F>
    void forEach(F&& visit) const
    {
        for (int y = area.top(); y <= area.bottom(); ++y) {
            const auto* line = reinterpret_cast<const uint16_t*>(picture.constScanLine(y));
            // The holes' spans on this row, so that each pixel is looked at once.
            QList<std::pair<int, int>> spans;
            for (const QRect& hole : holes) {
                if (y >= hole.top() && y <= hole.bottom())
                    spans.append({hole.left(), hole.right()});
            }
            for (int x = area.left(); x <= area.right(); ++x) {
                bool cut = false;
                for (const auto& span : spans) {
                    if (x >= span.first && x <= span.second) {
                        cut = true;
                        // Jumps to the hole's last column, and the loop's own step then leaves it:
                        // in a hole from 10 to 20, x goes from 10 to 20 and on to 21. That column
                        // is tested against all spans again, so overlapping holes work.
                        x = std::min(span.second, area.right());
                        break;
                    }
                }
                if (!cut)
                    visit(x, y, line[x]);
            }
        }
    }
};

// Compares steps, not camera values. An empty box, with a minimum above its maximum, matches no
// pixel.
bool inBox(const Box& box, uint16_t pixel)
{
    const int r = ColourBounds::red5(pixel), g = ColourBounds::green6(pixel), b = ColourBounds::blue5(pixel);
    return r >= box.redMin && r <= box.redMax && g >= box.greenMin && g <= box.greenMax && b >= box.blueMin
        && b <= box.blueMax;
}

// Half the object's pixels are at most this bright (the largest of their three channels).
int medianBrightness(const ColourCounts& counts)
{
    std::array<qint64, 256> levels{};
    for (int p = 0; p < 65536; ++p) {
        if (const qint64 n = counts.count(uint16_t(p))) {
            const tarsic4::Rgb c = tarsic4::rgbOf(uint16_t(p));
            levels[std::max({c.red, c.green, c.blue})] += n;
        }
    }
    qint64 seen = 0;
    for (int level = 0; level < 256; ++level) {
        seen += levels[size_t(level)];
        // Doubling avoids a rounded half: with five pixels at 40, 50, 60, 70 and 80, seen is 3 at
        // level 60, and 6 >= 5 gives 60. Without any pixels the answer is 0.
        if (2 * seen >= counts.total())
            return level;
    }
    return 255;
}

// The mean is taken over pixels, not over regions, so a large box weighs more than a small one.
// Without pixels it is black.
std::array<double, 3> meanColour(const QList<Region>& regions)
{
    std::array<double, 3> sum{};
    qint64 n = 0;
    for (const Region& region : regions) {
        region.forEach([&](int, int, uint16_t pixel) {
            const tarsic4::Rgb c = tarsic4::rgbOf(pixel);
            sum[0] += c.red;
            sum[1] += c.green;
            sum[2] += c.blue;
            ++n;
        });
    }
    for (double& s : sum)
        s = n > 0 ? s / double(n) : 0.0;
    return sum;
}

// Levels apart before the object's colour counts as drifting between pictures, or as grey.
constexpr double DriftLevels = 12;
constexpr int GreyLevels = 24;
// A dark object: half its pixels below this level.
constexpr int DarkLevel = 96;

// Boxes are pooled per picture first, so that differently coloured parts of one object within a
// picture do not pass for drift. One channel is enough: mean reds of 100 and 112 in two pictures
// are 12 apart and count.
bool coloursDrift(const QList<Region>& include)
{
    QHash<int, QList<Region>> byFrame;
    for (const Region& region : include)
        byFrame[region.frame].append(region);
    if (byFrame.size() < 2)
        return false;
    std::array<double, 3> low{255, 255, 255}, high{0, 0, 0};
    for (const QList<Region>& regions : std::as_const(byFrame)) {
        const auto mean = meanColour(regions);
        for (size_t i = 0; i < 3; ++i) {
            low[i] = std::min(low[i], mean[i]);
            high[i] = std::max(high[i], mean[i]);
        }
    }
    for (size_t i = 0; i < 3; ++i) {
        if (high[i] - low[i] >= DriftLevels)
            return true;
    }
    return false;
}

// Looks at the mean of all pictures together: 120, 110, 100 spans 20 levels and counts as grey, a
// span of 24 does not.
bool nearlyGrey(const QList<Region>& include)
{
    const auto mean = meanColour(include);
    return *std::max_element(mean.begin(), mean.end()) - *std::min_element(mean.begin(), mean.end()) < GreyLevels;
}

} // namespace

QString adviceText(Advice advice)
{
    switch (advice) {
    case Advice::MarkBackground:
        return QCoreApplication::translate("BoundsTeacher", "marking some of the background too: without it, "
                                                            "everything away from the object's boxes counts as "
                                                            "background");
    case Advice::PlainerBackground:
        return QCoreApplication::translate("BoundsTeacher", "a darker or plainer background behind the object");
    case Advice::MoreLight:
        return QCoreApplication::translate("BoundsTeacher", "more light on the object: the colours of dark "
                                                            "things lie close together");
    case Advice::NoiseFilter:
        return QCoreApplication::translate("BoundsTeacher", "the camera's noise filter, which clears the scattered "
                                                            "background pixels the bounds take in");
    case Advice::WhiteBalanceOff:
        return QCoreApplication::translate("BoundsTeacher", "the camera's automatic white balance off, so that the "
                                                            "object keeps its colour from picture to picture");
    }
    return {};
}

// The margin goes on every side, so a box of 30 x 12 gets 30 and blocks out 90 x 72 pixels. A box
// of 3 x 3 gets the least margin, 8.
int backgroundMargin(const QRect& box)
{
    constexpr int Least = 8;
    return std::max({Least, box.width(), box.height()});
}

Lesson teach(const QList<Sample>& samples, double spill)
{
    // One conversion per picture, shared by every sample drawn on it.
    QHash<int, QImage> pictures;
    // The first sample of a frame supplies the picture for all samples with that number. Each area
    // is still clipped to its own sample's picture, so pictures sharing a number must have the
    // same size.
    for (const Sample& sample : samples) {
        if (!pictures.contains(sample.frame))
            pictures.insert(sample.frame, sample.picture.format() == QImage::Format_RGB16
                                              ? sample.picture
                                              : sample.picture.convertToFormat(QImage::Format_RGB16));
    }

    QList<Region> include, exclude;
    for (int i = 0; i < samples.size(); ++i) {
        const Sample& sample = samples[i];
        // A sample wholly outside its picture is dropped here, so an exclude box without pixels
        // does not stop the implicit background below. The index i still refers to the caller's
        // list.
        if (sample.pixelCount() == 0)
            continue;
        Region region{i, sample.frame, pictures.value(sample.frame), sample.area(), {}};
        (sample.kind == Sample::Kind::Include ? include : exclude).append(region);
    }

    Lesson lesson;
    lesson.implicitBackground = exclude.isEmpty();
    if (lesson.implicitBackground) {
        // Every picture with an object box gives its background: all of it but the boxes
        // and the margin around each.
        QHash<int, int> regionOfFrame;
        // One region per picture collects the holes of all its objects. With a region per object,
        // each would count the shared background again and take in the other objects.
        for (const Region& object : include) {
            if (!regionOfFrame.contains(object.frame)) {
                regionOfFrame.insert(object.frame, int(exclude.size()));
                exclude.append({-1, object.frame, object.picture, object.picture.rect(), {}});
            }
            const int m = backgroundMargin(object.area);
            exclude[regionOfFrame.value(object.frame)].holes.append(object.area.adjusted(-m, -m, m, m));
        }
    }

    ColourCounts objectCounts, backgroundCounts;
    // Regions are walked independently: a pixel under two include boxes counts twice, and one
    // under both an include and an exclude box counts on both sides.
    for (const Region& region : include)
        region.forEach([&](int, int, uint16_t pixel) { objectCounts.add(pixel); });
    for (const Region& region : exclude)
        region.forEach([&](int, int, uint16_t pixel) { backgroundCounts.add(pixel); });
    lesson.objectPixels = objectCounts.total();
    lesson.backgroundPixels = backgroundCounts.total();

    const BoundsSearch::Search search(objectCounts, backgroundCounts);
    // The asked-for spill rides along as the last limit, so one search answers everything. The
    // points come back in the order of the limits, which is why the last one is taken off as the
    // chosen answer.
    QList<double> limits = BoundsSearch::curveLimits();
    limits.append(spill);
    lesson.curve = search.curve(limits);
    lesson.chosen = lesson.curve.takeLast();
    if (lesson.objectPixels == 0)
        return lesson;
    lesson.separates = lesson.chosen.coverage >= GoodCoverage;
    if (lesson.separates)
        return lesson;

    // The bounds that would take in enough of the object, with the least background: which
    // background pixels come with them.
    const auto enough = std::find_if(lesson.curve.cbegin(), lesson.curve.cend(), [](const BoundsSearch::Point& p) {
        return p.coverage >= GoodCoverage;
    });
    // Coverage never falls as the limit grows, so the first hit has the strictest limit: with 0.93
    // at limit 0.02 and 0.97 at 0.05, the box for 0.05 is used.
    const Box wide = enough != lesson.curve.cend() ? enough->box : lesson.curve.constLast().box;
    // Both run over all background regions, while the collision keeps a single one. Five isolated
    // pixels of ten taken are enough for the noise filter advice.
    qint64 taken = 0, isolated = 0;
    for (const Region& region : exclude) {
        qint64 within = 0;
        const QImage& picture = region.picture;
        const auto marked = [&](int x, int y) {
            // Neighbours are looked up in the whole picture, even inside holes or outside the
            // region. Beyond the picture's edge nothing is marked, and no row is read there.
            if (!picture.rect().contains(x, y))
                return false;
            return inBox(wide, reinterpret_cast<const uint16_t*>(picture.constScanLine(y))[x]);
        };
        region.forEach([&](int x, int y, uint16_t pixel) {
            if (!inBox(wide, pixel))
                return;
            ++within;
            // Only the four direct neighbours count, so a pixel touching others just at a corner
            // is isolated.
            if (!marked(x - 1, y) && !marked(x + 1, y) && !marked(x, y - 1) && !marked(x, y + 1))
                ++isolated;
        });
        taken += within;
        // On a tie the earlier region stays. If no background pixel lies within the box, the
        // collision keeps its defaults.
        if (within > lesson.collision.pixels) {
            const qint64 all = region.pixelCount();
            lesson.collision = {region.sample, region.frame, within, all > 0 ? double(within) / double(all) : 0.0};
        }
    }

    if (lesson.implicitBackground)
        lesson.advice.append(Advice::MarkBackground);
    // Given with every lesson that does not separate, so the advice is never empty there.
    lesson.advice.append(Advice::PlainerBackground);
    if (medianBrightness(objectCounts) < DarkLevel)
        lesson.advice.append(Advice::MoreLight);
    // The camera's noise filter clears marks without a marked neighbour.
    if (taken > 0 && 2 * isolated >= taken)
        lesson.advice.append(Advice::NoiseFilter);
    if (coloursDrift(include) || nearlyGrey(include))
        lesson.advice.append(Advice::WhiteBalanceOff);
    return lesson;
}

} // namespace BoundsTeacher
