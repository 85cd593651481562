#pragma once

// Bindings for what `call()` cannot bind by itself: operations that fill buffers or records
// of a size the caller chooses, and the verbs that run several library calls.

#include "binding.h"

#include <cstddef>

// The most bytes `call filePrint` keeps of a file.
constexpr int FileWindow = 64 * 1024 * 1024;

// Disk
Binding listDirectoryCall();
Binding filePrintCall();
// `ls`, and `ls PATH`: every entry, from one listing.
Binding listAll(bool inPath);
// `cat FILE`: the file's bytes to standard output, from one reading.
Binding printFile();
// `attrib PATH ATTRIBUTES`, the attributes checked before anything is sent.
Binding changeAttributesVerb();

// Image transfer
Binding sendFrameCall();
// `frame` and `bitmap`: the image saved to a file, and `dump-frame`.
Binding saveFrame();
Binding saveBitmap();
Binding dumpFrameVerb();

// Packets and streams
Binding histogramPacketCall();
Binding streamTrackColor();
Binding streamTrackColorWithin();
Binding streamTrackWindow();
Binding streamMean();
Binding streamHistogram();

// Pictures alone, no camera
// `teach IMAGE --object X,Y,W,H ...`: colour bounds from boxes on a picture.
Binding teachBounds();
