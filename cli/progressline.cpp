/*
 * Draws the progress reports of the camera object as one line on standard error that overwrites
 * itself. While a ProgressLine lives, draw is the observer: it drops reports that come too fast,
 * has lineOf word the rest and notes that a line is showing. That flag is shared with
 * clearProgressLine, which wipes the line once.
 */
#include "progressline.h"

#include "globals.h"

#include <QByteArray>

#include <atomic>
#include <cstdio>
#include <unistd.h>

namespace {

// The terminal is redrawn at most this often.
constexpr unsigned long RedrawMs = 100;
constexpr char Clear[] = "\r\033[K";

std::atomic<bool> shown{false};
unsigned long lastDrawn = 0;
bool drawnOnce = false;

QByteArray seconds(unsigned long ms)
{
    // One decimal below ten seconds, then whole seconds rounded to the nearest: 4200 gives 4.2 s,
    // 12500 gives 13 s.
    return ms < 10000 ? QByteArray::number(ms / 1000.0, 'f', 1) + " s" : QByteArray::number((ms + 500) / 1000) + " s";
}

const char* unitOf(Tarsic4Progress::Operation operation)
{
    switch (operation) {
    case Tarsic4Progress::Frame: return "columns";
    case Tarsic4Progress::Listing: return "entries";
    case Tarsic4Progress::Begin: return "attempts";
    default: return "bytes";
    }
}

const char* titleOf(Tarsic4Progress::Operation operation)
{
    switch (operation) {
    case Tarsic4Progress::Begin: return "Connecting";
    case Tarsic4Progress::Frame: return "Receiving the frame";
    case Tarsic4Progress::Bitmap: return "Receiving the bitmap";
    case Tarsic4Progress::FileRead: return "Reading the file";
    case Tarsic4Progress::Listing: return "Listing the directory";
    case Tarsic4Progress::DumpFrame: return "Storing the frame on the card";
    case Tarsic4Progress::DumpBitmap: return "Storing the bitmap on the card";
    case Tarsic4Progress::Format: return "Formatting the card";
    case Tarsic4Progress::DiskInformation: return "Reading the card's information";
    case Tarsic4Progress::Drain: return "Waiting for the camera to finish sending";
    }
    return "Working";
}

QByteArray lineOf(const Tarsic4Progress& p)
{
    QByteArray line = QByteArray(titleOf(p.operation)) + ": ";
    if (p.operation == Tarsic4Progress::Begin)
        return line + "attempt " + QByteArray::number(qulonglong(p.done)) + " of " + QByteArray::number(qulonglong(p.total));
    if (p.total == 0) {
        if (p.done > 0)
            line += QByteArray::number(qulonglong(p.done)) + ' ' + unitOf(p.operation) + ", ";
        return line + seconds(p.elapsedMs);
    }
    line += QByteArray::number(qulonglong(p.done)) + " of " + QByteArray::number(qulonglong(p.total)) + ' '
        + unitOf(p.operation) + ", " + QByteArray::number(qulonglong(p.done * 100 / p.total)) + " %";
    if (p.done > 0 && p.done < p.total) {
        // Assumes the rest comes at the pace so far: 25 of 100 after 3000 ms gives 3000 * 75 / 25
        // = 9000, shown as 9.0 s.
        const double left = double(p.elapsedMs) * double(p.total - p.done) / double(p.done);
        line += ", " + seconds((unsigned long)left) + " left";
    }
    return line;
}

void draw(const Tarsic4Progress& p)
{
    // A connection that works needs no word; one that needs retries says so.
    if (p.operation == Tarsic4Progress::Begin && (p.done < 2 || p.done == p.total))
        return;
    const bool finished = p.total > 0 && p.done == p.total;
    // The last report of an operation is drawn however soon it comes, so the line does not stop
    // short of 100 %. An elapsed time below the last one drawn means the clock has started again,
    // and is drawn at once.
    if (drawnOnce && !finished && p.elapsedMs - lastDrawn < RedrawMs && p.elapsedMs >= lastDrawn)
        return;
    drawnOnce = true;
    lastDrawn = p.elapsedMs;
    const QByteArray text = Clear + lineOf(p);
    std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
    std::fflush(stderr);
    shown = true;
}

} // namespace

bool errorIsTerminal()
{
    return ::isatty(STDERR_FILENO) == 1;
}

ProgressLine::ProgressLine()
{
    Tarsic.setProgressObserver(draw);
}

ProgressLine::~ProgressLine()
{
    // The observer goes first, so that no later report can draw the line again after it was
    // cleared.
    Tarsic.setProgressObserver({});
    clearProgressLine();
}

void clearProgressLine()
{
    // exchange() reads and resets the flag in one step, so a second call writes nothing.
    if (shown.exchange(false)) {
        // write() may be called in a signal handler, stdio may not. The - 1 leaves out the
        // terminating null.
        [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, Clear, sizeof Clear - 1);
    }
}
