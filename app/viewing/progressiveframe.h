#pragma once

#include "tarsic4_progress.h"

#include <QImage>
#include <QSize>

#include <atomic>
#include <functional>
#include <cstdint>
#include <memory>
#include <vector>

// A frame that fills in while its columns arrive: the camera's RGB565 pixels, and the
// picture of the columns received so far at their final place. The library writes the
// pixels on the device thread and reports each finished column (deviceObserver()); the
// window's thread converts only the columns that are new since its last look (update()).
class ProgressiveFrame
{
public:
    ProgressiveFrame() = default;

    // A new frame of this size, no column received yet: every pixel black, or, when asked
    // and the size is the same, the last frame's pixels, which the new columns replace.
    void start(int width, int height, bool overLast = false);
    // Where the library writes the frame, row after row.
    uint16_t* pixelBuffer() { return pixels.data(); }
    // Give the library this for the length of the transfer: it notes each finished column, and
    // calls `columnsArrived` (on the device thread) when columns came that the window has not
    // looked at yet: once until the next update(), however many come meanwhile, and not
    // sooner than `holdMs` after that update, so that the window is woken only when it would
    // redraw. The first columns are told at once.
    Tarsic4ProgressObserver deviceObserver(std::function<void()> columnsArrived = {}, int holdMs = 0) const;

    // Converts the columns received since the last update; true when there were any.
    bool update();
    // All columns have arrived (the transfer succeeded): converts the rest.
    void complete();

    // The frame as the camera sent it so far: RGB565, row after row, size().width() pixels a
    // row. While a frame arrives, the library writes the columns from columnsReceived() on.
    const uint16_t* rgb565() const { return pixels.data(); }
    QSize size() const { return QSize(width, height); }
    // The columns received so far, and those of them in image().
    int columnsReceived() const { return received->load(std::memory_order_acquire); }
    int columnsShown() const { return converted; }
    const QImage& image() const { return picture; }

private:
    void convert(int from, int to);

    int width = 0;
    int height = 0;
    std::vector<uint16_t> pixels;
    QImage picture;
    int converted = 0;
    // Written on the device thread once a column's pixels are in place, read here. Shared,
    // so that an observer outliving a frame still writes somewhere valid.
    std::shared_ptr<std::atomic<int>> received = std::make_shared<std::atomic<int>>(0);
    // Columns arrived was called and update() has not run since.
    std::shared_ptr<std::atomic<bool>> told = std::make_shared<std::atomic<bool>>(false);
    // When update() last ran, on the steady clock; 0 before the first.
    std::shared_ptr<std::atomic<int64_t>> lookedNs = std::make_shared<std::atomic<int64_t>>(0);
};
