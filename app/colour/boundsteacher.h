#pragma once

// Colour bounds taught by examples: the user marks boxes on the object ("include") and on
// the background ("exclude"), on one picture or several, and the teacher finds the bounds
// that take in the most of the object while taking in at most a chosen share of the
// background, with the whole range from strict to generous, and says why when no bounds
// can tell the two apart.

#include "colour/boundssearch.h"

#include <QImage>
#include <QList>
#include <QRect>
#include <QString>

namespace BoundsTeacher {

struct Sample {
    enum class Kind { Include, Exclude };
    Kind kind = Kind::Include;
    // Samples with the same number come from the same picture.
    int frame = 0;
    // The whole picture the box was drawn on; any format, taken as RGB565.
    QImage picture;
    // In the picture's pixels; the part outside the picture counts for nothing.
    QRect box;

    QRect area() const { return box & picture.rect(); }
    qint64 pixelCount() const
    {
        const QRect a = area();
        return a.isEmpty() ? 0 : qint64(a.width()) * a.height();
    }
};

// The spill a teacher allows unless told otherwise: 0.5 % of the background.
constexpr double DefaultSpill = 0.005;
// Bounds that take in this share of the object tell it from the background.
constexpr double GoodCoverage = 0.95;

// With no exclude sample, the pixels outside every include box, this far around it, count
// as background: a box drawn inside an object seldom reaches more than its own size from
// the object's edge.
int backgroundMargin(const QRect& box);

// Where the background's pixels most often share the object's colours.
struct Collision {
    int sample = -1;   // index of the exclude sample, or -1 for the background of `frame`
    int frame = 0;
    qint64 pixels = 0; // its pixels within bounds that take in GoodCoverage of the object
    double share = 0;  // of all its pixels
};

enum class Advice {
    MarkBackground,    // no exclude sample: mark some background
    PlainerBackground, // a darker or plainer background behind the object
    MoreLight,         // the object is dark, where colours crowd together
    NoiseFilter,       // the background pixels taken in lie scattered
    WhiteBalanceOff,   // the object's colours drift between pictures, or it is nearly grey
};
// The advice in words, to follow "What may help: ", translated in the context "BoundsTeacher".
QString adviceText(Advice advice);

struct Lesson {
    qint64 objectPixels = 0;       // include pixels
    qint64 backgroundPixels = 0;   // exclude pixels, or the background's without exclude samples
    bool implicitBackground = false;
    // The answer for the spill asked for, and the curve from strict to generous.
    BoundsSearch::Point chosen;
    QList<BoundsSearch::Point> curve;
    // The chosen bounds take in GoodCoverage of the object.
    bool separates = false;
    // When they do not: what collides most, and what may help.
    Collision collision;
    QList<Advice> advice;
};

// Needs at least one include sample with pixels; without one the lesson has no object
// pixels and its bounds take in nothing.
Lesson teach(const QList<Sample>& samples, double spill = DefaultSpill);

} // namespace BoundsTeacher
