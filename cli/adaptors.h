#pragma once

// Bindings for what `call()` cannot bind by itself: operations that fill buffers or records
// of a size the caller chooses, and the verbs that run several library calls.

#include "binding.h"

#include <cstddef>

// Entries `ls` asks for at a time: the listing is paged through this window.
constexpr int ListingWindow = 16;
// Bytes `cat` keeps of one reading of a file, and the most `call filePrint` takes; a larger
// file is read again for each further window.
constexpr int FileWindow = 64 * 1024 * 1024;

// Disk
Binding listDirectoryCall();
Binding filePrintCall();
// `ls`, and `ls PATH`: every entry, window after window.
Binding listAll(bool inPath);
// `cat FILE`: the file's bytes to standard output.
Binding printFile();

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
