// SPDX-License-Identifier: MIT
#include "resultmessages.h"

#include <QtGlobal>

#include <iterator>

namespace tarsic4 {

namespace {
// Indexed by the code's magnitude.
const char* const Messages[] = {
    nullptr,
    QT_TRANSLATE_NOOP("MainWindow", "Graphical user interface programing bug detected"),
    QT_TRANSLATE_NOOP("MainWindow", "Already terminated serial communication with the Tarsic4"),
    QT_TRANSLATE_NOOP("MainWindow", "The Tarsic4 rejected the command"),
    QT_TRANSLATE_NOOP("MainWindow", "Unsupported Tarsic4 firmware detected"),
    QT_TRANSLATE_NOOP("MainWindow", "The Tarsic4 responded unexpectedly"),
    QT_TRANSLATE_NOOP("MainWindow", "The serial command buffer overflowed"),
    QT_TRANSLATE_NOOP("MainWindow", "The serial responce buffer overflowed"),
    QT_TRANSLATE_NOOP("MainWindow", "The Tarsic4 is not streaming data packets"),
    QT_TRANSLATE_NOOP("MainWindow", "The Tarsic4 is not responding"),
    QT_TRANSLATE_NOOP("MainWindow", "An error occured with the camera module's parallel data bus"),
    QT_TRANSLATE_NOOP("MainWindow", "An error occured with the camera module's serial data bus"),
    QT_TRANSLATE_NOOP("MainWindow", "A disk input output error occured with the micro SD card"),
    QT_TRANSLATE_NOOP("MainWindow", "The micro SD card file system is corrupted"),
    QT_TRANSLATE_NOOP("MainWindow", "The micro SD card file system is unsupported"),
    QT_TRANSLATE_NOOP("MainWindow", "A micro SD card was not detected"),
    QT_TRANSLATE_NOOP("MainWindow", "The disk may be full"),
    QT_TRANSLATE_NOOP("MainWindow", "The directory is full"),
    QT_TRANSLATE_NOOP("MainWindow", "Could not evaluate the name of the target file or directory"),
    QT_TRANSLATE_NOOP("MainWindow", "Could not evaluate the name of an intermediate directory"),
    QT_TRANSLATE_NOOP("MainWindow", "Cannot access the file or directory"),
    QT_TRANSLATE_NOOP("MainWindow", "Cannot modify the file or directory"),
    QT_TRANSLATE_NOOP("MainWindow", "The file or directory was not found"),
    QT_TRANSLATE_NOOP("MainWindow", "The file or directory already exists"),
    QT_TRANSLATE_NOOP("MainWindow", "The directory link is missing"),
    QT_TRANSLATE_NOOP("MainWindow", "The directory is not empty"),
    QT_TRANSLATE_NOOP("MainWindow", "Please select a directory instead of a file"),
    QT_TRANSLATE_NOOP("MainWindow", "Please select a file instead of a directory"),
};
} // namespace

// The table position is the code's magnitude, so the order of Messages has to follow the numbers
// in ReturnCode: -9 picks "The Tarsic4 is not responding". An entry inserted or removed in the
// middle would shift the text of each code after it. The result points at a string literal, which
// the caller must not free.
const char* resultMessage(int code)
{
    // Zero and positive results are successes and have no message. The table holds 28 entries with
    // the null one, so the lowest code accepted is -27, and -28 gives nullptr. Checking before
    // negating also keeps INT_MIN, whose negation would overflow, away from the line below.
    if (code >= 0 || code < -int(std::size(Messages) - 1))
        return nullptr;
    // Here -code lies between 1 and 27, so the null entry at index 0 is never read.
    return Messages[-code];
}

} // namespace tarsic4
