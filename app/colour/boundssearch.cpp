#include "colour/boundssearch.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numeric>

namespace BoundsSearch {

namespace {

constexpr int Reds = 32, Greens = 64, Blues = 32;
constexpr int TableBlues = Blues + 1;
constexpr int TableGreens = Greens + 1;
constexpr size_t TableSize = size_t(Reds + 1) * TableBlues * TableGreens;

// Where the sum of all cells below (r, g, b) is kept; 0 ... 32, 0 ... 64, 0 ... 32. Green,
// the channel with the most steps, runs fastest: the search sweeps along it.
constexpr size_t at(int r, int g, int b)
{
    return (size_t(r) * TableBlues + size_t(b)) * TableGreens + size_t(g);
}

std::vector<qint64> summedVolume(const ColourCounts& counts)
{
    std::vector<qint64> table(TableSize, 0);
    for (int r = 1; r <= Reds; ++r) {
        for (int b = 1; b <= Blues; ++b) {
            qint64 row = 0;
            for (int g = 1; g <= Greens; ++g) {
                row += counts.count(uint16_t(((r - 1) << 11) | ((g - 1) << 5) | (b - 1)));
                table[at(r, g, b)] = row + table[at(r - 1, g, b)] + table[at(r, g, b - 1)] - table[at(r - 1, g, b - 1)];
            }
        }
    }
    return table;
}

bool isEmpty(const Box& box)
{
    return box.redMin > box.redMax || box.greenMin > box.greenMax || box.blueMin > box.blueMax;
}

} // namespace

ColourCounts::ColourCounts()
    : m_counts(65536, 0)
{
}

void ColourCounts::add(uint16_t pixel, qint64 count)
{
    m_counts[pixel] += count;
    m_total += count;
}

void ColourCounts::add(const ColourCounts& other)
{
    for (size_t i = 0; i < m_counts.size(); ++i)
        m_counts[i] += other.m_counts[i];
    m_total += other.m_total;
}

ColourBounds::Bounds boundsOf(const Box& box)
{
    using namespace ColourBounds;
    return {fiveBitRange(box.redMin).min,   fiveBitRange(box.redMax).max, sixBitRange(box.greenMin).min,
            sixBitRange(box.greenMax).max, fiveBitRange(box.blueMin).min, fiveBitRange(box.blueMax).max};
}

Box boxOf(const ColourBounds::Bounds& b)
{
    const auto steps = [](int min, int max, int shift, int last) {
        if (min > max || max < 0 || min > 255)
            return std::pair{last, 0};
        return std::pair{std::clamp(min, 0, 255) >> shift, std::clamp(max, 0, 255) >> shift};
    };
    const auto [r0, r1] = steps(b.redMin, b.redMax, 3, Reds - 1);
    const auto [g0, g1] = steps(b.greenMin, b.greenMax, 2, Greens - 1);
    const auto [b0, b1] = steps(b.blueMin, b.blueMax, 3, Blues - 1);
    return {r0, r1, g0, g1, b0, b1};
}

const QList<double>& curveLimits()
{
    static const QList<double> limits = {0,     0.0001, 0.0002, 0.0005, 0.001, 0.002, 0.005,
                                         0.01,  0.02,   0.05,   0.1,    0.2,   0.5,   1.0};
    return limits;
}

// The best box found so far; `included` is -1 until there is one.
struct Search::Candidate {
    Box box;
    qint64 included = -1;
    qint64 excluded = 0;

    bool worseThan(qint64 i, qint64 e) const { return i > included || (i == included && e < excluded); }
    // No box taking in at most `bound` include pixels can do better.
    bool beats(qint64 bound) const { return bound < included || (bound == included && excluded == 0); }
};

Search::Search(const ColourCounts& include, const ColourCounts& exclude)
    : m_include(summedVolume(include))
    , m_exclude(summedVolume(exclude))
    , m_includeTotal(include.total())
    , m_excludeTotal(exclude.total())
{
    std::array<bool, Reds> reds{};
    std::array<bool, Greens> greens{};
    std::array<bool, Blues> blues{};
    for (int p = 0; p < 65536; ++p) {
        if (include.count(uint16_t(p)) == 0)
            continue;
        reds[size_t(ColourBounds::red5(uint16_t(p)))] = true;
        greens[size_t(ColourBounds::green6(uint16_t(p)))] = true;
        blues[size_t(ColourBounds::blue5(uint16_t(p)))] = true;
    }
    for (int v = 0; v < Greens; ++v) {
        if (v < Reds && reds[size_t(v)])
            m_reds.push_back(v);
        if (greens[size_t(v)])
            m_greens.push_back(v);
        if (v < Blues && blues[size_t(v)])
            m_blues.push_back(v);
    }
}

qint64 Search::sum(const std::vector<qint64>& t, const Box& box)
{
    if (isEmpty(box))
        return 0;
    const int r0 = box.redMin, r1 = box.redMax + 1;
    const int g0 = box.greenMin, g1 = box.greenMax + 1;
    const int b0 = box.blueMin, b1 = box.blueMax + 1;
    return t[at(r1, g1, b1)] - t[at(r0, g1, b1)] - t[at(r1, g0, b1)] - t[at(r1, g1, b0)] + t[at(r0, g0, b1)]
        + t[at(r0, g1, b0)] + t[at(r1, g0, b0)] - t[at(r0, g0, b0)];
}

void Search::search(const std::vector<qint64>& limits, std::vector<Candidate>* bests) const
{
    std::vector<Candidate>& best = *bests;
    const int count = int(limits.size());
    if (m_reds.empty() || count == 0)
        return;
    // A box within one limit is within every greater one.
    const auto found = [&](int k, const Candidate& candidate) {
        for (int j = k; j < count && best[size_t(j)].worseThan(candidate.included, candidate.excluded); ++j)
            best[size_t(j)] = candidate;
    };
    // The limits for which a box of at most `bound` include pixels may still win: the
    // strictest ones, since the answers only get better as the limit grows.
    const auto open = [&](qint64 bound) {
        int k = 0;
        while (k < count && !best[size_t(k)].beats(bound))
            ++k;
        return k;
    };

    const int greenLow = m_greens.front(), greenHigh = m_greens.back();
    const int blueHigh = m_blues.back();
    // Per green step, the pixels of the red and blue range below it: the include and exclude
    // pixels of green interval [g0, g1] are column[g1 + 1] - column[g0].
    std::array<qint64, TableGreens + 1> includeColumn{}, excludeColumn{};
    // The first green step at or above g whose cell holds include pixels.
    std::array<int, TableGreens + 1> nextInclude{};

    const int reds = int(m_reds.size()), blues = int(m_blues.size());
    for (int i0 = 0; i0 < reds; ++i0) {
        const int r0 = m_reds[size_t(i0)];
        // From the widest red range inwards: once a range cannot win, no narrower one can.
        for (int i1 = reds - 1; i1 >= i0; --i1) {
            const int r1 = m_reds[size_t(i1)];
            if (open(includeIn({r0, r1, greenLow, greenHigh, 0, blueHigh})) == 0)
                break;
            for (int j0 = 0; j0 < blues; ++j0) {
                const int b0 = m_blues[size_t(j0)];
                if (open(includeIn({r0, r1, greenLow, greenHigh, b0, blueHigh})) == 0)
                    break;
                for (int j1 = blues - 1; j1 >= j0; --j1) {
                    const int b1 = m_blues[size_t(j1)];
                    const int kEnd = open(includeIn({r0, r1, greenLow, greenHigh, b0, b1}));
                    if (kEnd == 0)
                        break;
                    const qint64* in[4] = {&m_include[at(r1 + 1, 0, b1 + 1)], &m_include[at(r0, 0, b1 + 1)],
                                           &m_include[at(r1 + 1, 0, b0)], &m_include[at(r0, 0, b0)]};
                    const qint64* ex[4] = {&m_exclude[at(r1 + 1, 0, b1 + 1)], &m_exclude[at(r0, 0, b1 + 1)],
                                           &m_exclude[at(r1 + 1, 0, b0)], &m_exclude[at(r0, 0, b0)]};
                    for (int g = greenLow; g <= greenHigh + 1; ++g) {
                        includeColumn[size_t(g)] = in[0][g] - in[1][g] - in[2][g] + in[3][g];
                        excludeColumn[size_t(g)] = ex[0][g] - ex[1][g] - ex[2][g] + ex[3][g];
                    }
                    // The fewest exclude pixels of any one green step with include pixels:
                    // limits below it take in nothing here.
                    qint64 fewest = std::numeric_limits<qint64>::max();
                    nextInclude[size_t(greenHigh + 1)] = greenHigh + 1;
                    for (int g = greenHigh; g >= greenLow; --g) {
                        const bool holds = includeColumn[size_t(g + 1)] != includeColumn[size_t(g)];
                        nextInclude[size_t(g)] = holds ? g : nextInclude[size_t(g + 1)];
                        if (holds)
                            fewest = std::min(fewest, excludeColumn[size_t(g + 1)] - excludeColumn[size_t(g)]);
                    }
                    int k = 0;
                    while (k < kEnd && limits[size_t(k)] < fewest)
                        ++k;
                    for (; k < kEnd; ++k) {
                        const qint64 limit = limits[size_t(k)];
                        // For each top step that holds include pixels, the lowest bottom step
                        // within the limit; it only ever moves up as the top does.
                        int low = greenLow;
                        for (int g1 = greenLow; g1 <= greenHigh; ++g1) {
                            if (nextInclude[size_t(g1)] != g1)
                                continue;
                            while (excludeColumn[size_t(g1 + 1)] - excludeColumn[size_t(low)] > limit)
                                ++low;
                            if (low > g1)
                                continue;
                            const int g0 = nextInclude[size_t(low)];
                            const qint64 included = includeColumn[size_t(g1 + 1)] - includeColumn[size_t(g0)];
                            const qint64 excluded = excludeColumn[size_t(g1 + 1)] - excludeColumn[size_t(g0)];
                            if (best[size_t(k)].worseThan(included, excluded))
                                found(k, {{r0, r1, g0, g1, b0, b1}, included, excluded});
                        }
                    }
                }
            }
        }
    }
}

// Each face moved in while the slice it leaves holds no include pixel: the same include
// pixels, never more exclude pixels.
Box Search::tightened(const Box& box) const
{
    Box t = box;
    const qint64 all = includeIn(t);
    if (all == 0)
        return t;
    const auto shrink = [&](int Box::*low, int Box::*high) {
        while (t.*low < t.*high) {
            Box in = t;
            ++(in.*low);
            if (includeIn(in) != all)
                break;
            t = in;
        }
        while (t.*high > t.*low) {
            Box in = t;
            --(in.*high);
            if (includeIn(in) != all)
                break;
            t = in;
        }
    };
    shrink(&Box::redMin, &Box::redMax);
    shrink(&Box::greenMin, &Box::greenMax);
    shrink(&Box::blueMin, &Box::blueMax);
    return t;
}

Point Search::pointOf(const Box& box, double spillLimit) const
{
    Point point;
    point.spillLimit = spillLimit;
    point.box = box;
    point.included = includeIn(box);
    point.excluded = excludeIn(box);
    point.coverage = m_includeTotal > 0 ? double(point.included) / double(m_includeTotal) : 0.0;
    point.spill = m_excludeTotal > 0 ? double(point.excluded) / double(m_excludeTotal) : 0.0;
    return point;
}

Point Search::measure(const Box& box) const
{
    return pointOf(box, 1.0);
}

QList<Point> Search::curve(const QList<double>& limits) const
{
    QList<int> order(limits.size());
    std::iota(order.begin(), order.end(), 0);
    // Not a number counts as no spill at all.
    const auto share = [&](int i) { return std::isnan(limits[i]) ? 0.0 : std::clamp(limits[i], 0.0, 1.0); };
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return share(a) < share(b); });

    // In pixels, ascending. A hair over, so that 0.5 % of 1000 pixels allows 5 even where
    // 0.005 * 1000 comes out a little below.
    std::vector<qint64> pixels;
    for (int index : order)
        pixels.push_back(qint64(std::floor(share(index) * double(m_excludeTotal) + 1e-6)));
    std::vector<Candidate> best(pixels.size());
    // Where the box of every include pixel is within a limit, nothing beats it there.
    const Box whole{m_reds.empty() ? 1 : m_reds.front(), m_reds.empty() ? 0 : m_reds.back(),
                    m_greens.empty() ? 1 : m_greens.front(), m_greens.empty() ? 0 : m_greens.back(),
                    m_blues.empty() ? 1 : m_blues.front(), m_blues.empty() ? 0 : m_blues.back()};
    if (!isEmpty(whole)) {
        const qint64 wholeExcluded = excludeIn(whole);
        for (size_t k = 0; k < pixels.size(); ++k) {
            if (wholeExcluded <= pixels[k])
                best[k] = {whole, m_includeTotal, wholeExcluded};
        }
    }
    search(pixels, &best);

    QList<Point> points(limits.size());
    for (size_t k = 0; k < pixels.size(); ++k) {
        const int index = order[qsizetype(k)];
        const Box box = best[k].included >= 0 ? tightened(best[k].box) : Box{1, 0, 1, 0, 1, 0};
        points[index] = pointOf(box, limits[index]);
    }
    return points;
}

Point Search::best(double spillLimit) const
{
    return curve({spillLimit}).front();
}

} // namespace BoundsSearch
