/*
 * Fills a picture column by column across two threads. The observer publishes a column count on
 * the device thread, and update() on the window's thread converts the range between that count and
 * the last one it converted. start() must come before deviceObserver(), because the observer
 * copies the frame's width and its shared counters at that moment.
 */
#include "viewing/progressiveframe.h"

#include "tarsic4_qimage.h"

#include <chrono>

namespace {

int64_t steadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

} // namespace

void ProgressiveFrame::start(int w, int h, bool overLast)
{
    if (!overLast || w != width || h != height || picture.isNull()) {
        width = w;
        height = h;
        pixels.assign(size_t(w) * size_t(h), 0);
        picture = QImage(w, h, QImage::Format_RGB32);
        picture.fill(Qt::black);
    }
    converted = 0;
    // A new counter: an observer of an earlier frame cannot touch this one's.
    received = std::make_shared<std::atomic<int>>(0);
    told = std::make_shared<std::atomic<bool>>(false);
    lookedNs = std::make_shared<std::atomic<int64_t>>(0);
}

Tarsic4ProgressObserver ProgressiveFrame::deviceObserver(std::function<void()> columnsArrived, int holdMs) const
{
    const int64_t holdNs = int64_t(holdMs) * 1000000;
    return [counter = received, told = told, looked = lookedNs, w = width, holdNs,
            columnsArrived](const Tarsic4Progress& progress) {
        if (progress.operation != Tarsic4Progress::Frame)
            return;
        // Limited to the width the observer was made with, so a larger count cannot send convert()
        // past the picture.
        const int columns = int(qMin<unsigned long>(progress.done, unsigned(w)));
        // Pairs with the acquire in columnsReceived(): whoever reads this count also sees the
        // pixels written before it.
        counter->store(columns, std::memory_order_release);
        if (columns <= 0 || !columnsArrived)
            return;
        const int64_t last = looked->load(std::memory_order_acquire);
        // The count is stored already, so a report kept quiet here loses no columns.
        if (last != 0 && steadyNs() - last < holdNs)
            return;
        if (!told->exchange(true))
            columnsArrived();
    };
}

bool ProgressiveFrame::update()
{
    // An exchange, so that a column noted after this look is told again.
    lookedNs->store(steadyNs(), std::memory_order_release);
    told->exchange(false);
    const int now = columnsReceived();
    if (now <= converted)
        return false;
    convert(converted, now);
    converted = now;
    return true;
}

void ProgressiveFrame::complete()
{
    received->store(width, std::memory_order_release);
    update();
}

void ProgressiveFrame::convert(int from, int to)
{
    tarsic4::convertFrameColumns(pixels.data(), from, to, picture);
}
