#pragma once

// The host's preview of colour tracking: which pixels of a frame fall within six colour
// bounds, by ColourBounds' rule for RGB565 pixels, drawn as a mask in the tracking bitmap's
// blue; how many do, in the frame and in a selection; and how that compares with the
// camera's own 80 x 60 bitmap.

#include "colour/colourbounds.h"
#include "tarsic4_records.h"

#include <QImage>
#include <QRect>

#include <cstdint>

namespace ColourPreview {

struct Counts
{
    qint64 pixels = 0; // looked at
    qint64 within = 0; // within the bounds
};

struct Mask
{
    QImage image;      // the frame's size; blue where within the bounds, transparent elsewhere
    Counts frame;      // the whole frame
    Counts selection;  // the selection's pixels (none without a selection)
};

// `frame` is Format_RGB16 (RGB565, as the camera sends it); `selection` in frame pixels,
// empty for none. Reuses `reuse`'s pixel buffer when it has the right size and format.
Mask mask(const QImage& frame, const ColourBounds::Bounds& bounds, const QRect& selection, QImage reuse = QImage());

// The mask as it is drawn over the picture: its outline solid in `colour`, its inside a faint
// tint of it, so that the marks show over the object they mark and apart from the camera's
// hatched bitmap.
QImage outlined(const QImage& maskImage, QRgb colour);
// The mean colour of the frame's pixels the mask marks (as the window shows them); black for
// none.
QRgb meanWithin(const QImage& frame, const QImage& maskImage);

// The frame's pixels as the camera sends them: any image converted to RGB565. A frame shown
// from the camera's RGB565 pixels comes back exactly.
QImage rgb565(const QImage& image);

// The camera's bitmap against the preview, cell by cell over the 80 x 60 grid the bitmap
// is stretched to: a cell counts as marked by the preview when at least half its pixels are.
struct Comparison
{
    int both = 0, cameraOnly = 0, previewOnly = 0, neither = 0;
    QImage picture; // 80 x 60: blue both, orange only the camera, magenta only the preview
};
Comparison compare(const QImage& previewMask, const Tarsic4_image_data_t& bitmap);

} // namespace ColourPreview
