#pragma once

#include "colour/colourbounds.h"

#include <QObject>
#include <QPoint>
#include <QString>

#include <functional>
#include <optional>

class QGraphicsPixmapItem;
class QGraphicsView;
class QLabel;
class QStatusBar;

// The colour under the pointer in the Viewing tab's picture, in the status bar: the pixel's
// position, its RGB565 value as 8-bit red, green and blue, and whether it lies within the
// colour bounds shown. In the live picture it follows each new frame under a resting pointer.
class PixelReadout : public QObject
{
    Q_OBJECT

public:
    struct Host
    {
        // The frame's RGB565 pixel at a frame position; none outside the picture.
        std::function<std::optional<uint16_t>(QPoint)> pixelAt;
        std::function<ColourBounds::Bounds()> bounds;
        // The readout came into sight or went: the status bar's other notes give way to it.
        std::function<void(bool shown)> shown;
    };

    PixelReadout(QGraphicsView* view, QGraphicsPixmapItem* frame, QStatusBar* statusBar, const Host& host,
                 QObject* parent = nullptr);

    // The picture or the bounds changed under the pointer.
    void refresh();
    QString text() const;
    // What it says of the pixel at a frame position; empty outside the picture.
    QString describe(QPoint at) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QGraphicsView* m_view;
    QGraphicsPixmapItem* m_frame;
    Host m_host;
    QLabel* m_label;
    std::optional<QPoint> m_at;
};
