#pragma once

// The best colour bounds for marked pixels: of every box on the camera's RGB565 steps, the
// one that takes in the most "include" pixels while taking in at most a given share of the
// "exclude" pixels.
//
// The pixels are counted per RGB565 value on a 32 x 64 x 32 grid; summed-volume tables of
// both counts give the pixels of any box in constant time. The search tries every box whose
// faces lie on steps the include pixels use, pruned only where a bound proves a box cannot
// win, so its answer is exact: no box on the steps does better.

#include "colour/colourbounds.h"

#include <QList>

#include <cstdint>
#include <vector>

namespace BoundsSearch {

// Pixels counted by RGB565 value.
class ColourCounts
{
public:
    ColourCounts();

    void add(uint16_t pixel, qint64 count = 1);
    void add(const ColourCounts& other);
    qint64 count(uint16_t pixel) const { return m_counts[pixel]; }
    qint64 total() const { return m_total; }
    bool isEmpty() const { return m_total == 0; }

private:
    std::vector<qint64> m_counts;
    qint64 m_total = 0;
};

// A box of whole steps, inclusive: red and blue 0 ... 31, green 0 ... 63.
struct Box {
    int redMin = 0, redMax = 31;
    int greenMin = 0, greenMax = 63;
    int blueMin = 0, blueMax = 31;

    friend bool operator==(const Box& a, const Box& b)
    {
        return a.redMin == b.redMin && a.redMax == b.redMax && a.greenMin == b.greenMin
            && a.greenMax == b.greenMax && a.blueMin == b.blueMin && a.blueMax == b.blueMax;
    }
    friend bool operator!=(const Box& a, const Box& b) { return !(a == b); }
};

// The camera bounds of a box: each step's first and last camera value.
ColourBounds::Bounds boundsOf(const Box& box);
// The steps that camera bounds meet, the same pixels ColourBounds::contains takes in. Empty
// bounds (a minimum above its maximum) give an empty box (a minimum above its maximum).
Box boxOf(const ColourBounds::Bounds& bounds);

// One answer: a box and what it takes in.
struct Point {
    double spillLimit = 0; // the share of exclude pixels it was allowed
    Box box;
    qint64 included = 0;   // include pixels inside
    qint64 excluded = 0;   // exclude pixels inside
    double coverage = 0;   // included / all include pixels; 0 without any
    double spill = 0;      // excluded / all exclude pixels; 0 without any
    ColourBounds::Bounds bounds() const { return boundsOf(box); }
};

// The spill limits a slider steps through, from strict (none) to generous (every exclude
// pixel: the box of all include pixels).
const QList<double>& curveLimits();

class Search
{
public:
    Search(const ColourCounts& include, const ColourCounts& exclude);

    qint64 includeTotal() const { return m_includeTotal; }
    qint64 excludeTotal() const { return m_excludeTotal; }

    // The box that takes in the most include pixels and at most spillLimit (0 ... 1) of the
    // exclude pixels; of equally good boxes, one with few exclude pixels, tight around its
    // include pixels. Without include pixels: the full box, taking in nothing marked.
    Point best(double spillLimit) const;
    // best() for each limit, in the order given, all in one search.
    QList<Point> curve(const QList<double>& limits = curveLimits()) const;
    // What any box takes in, as a Point with no limit.
    Point measure(const Box& box) const;

private:
    struct Candidate;
    qint64 includeIn(const Box& box) const { return sum(m_include, box); }
    qint64 excludeIn(const Box& box) const { return sum(m_exclude, box); }
    static qint64 sum(const std::vector<qint64>& table, const Box& box);
    // Improves each limit's best box; limits in pixels, ascending.
    void search(const std::vector<qint64>& limits, std::vector<Candidate>* best) const;
    Box tightened(const Box& box) const;
    Point pointOf(const Box& box, double spillLimit) const;

    // Summed-volume tables, (32 + 1) x (64 + 1) x (32 + 1), blue fastest.
    std::vector<qint64> m_include;
    std::vector<qint64> m_exclude;
    qint64 m_includeTotal = 0;
    qint64 m_excludeTotal = 0;
    // The steps include pixels use in each channel, ascending.
    std::vector<int> m_reds, m_greens, m_blues;
};

} // namespace BoundsSearch
