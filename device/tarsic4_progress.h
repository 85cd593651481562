// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

namespace tarsic4 {

// How far a long operation has come; reported on the thread that runs the operation.
struct Progress {
    enum Operation { Begin, Frame, Bitmap, FileRead, Listing, DumpFrame, DumpBitmap, Format, DiskInformation, Drain };
    Operation operation;
    unsigned long done;      // Frame: columns received; Bitmap, FileRead: bytes; Listing: entries; Begin: attempt (1..4); Drain: bytes discarded
    unsigned long total;     // Frame: columns of the frame; Bitmap: 600; FileRead: the file's size; Begin: 4; Drain: bytes expected or 0; 0 when the camera does not say (Listing, dumps, Format, DiskInformation: elapsed time only)
    unsigned long elapsedMs; // since the operation began
    long baud;               // the line's rate now (Begin: the rate of the sweep being tried)
};
using ProgressObserver = std::function<void(const Progress&)>;

} // namespace tarsic4

#ifdef TARSIC4_GLOBAL_NAMES
using Tarsic4Progress = tarsic4::Progress;
using Tarsic4ProgressObserver = tarsic4::ProgressObserver;
#endif
