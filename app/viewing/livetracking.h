#pragma once

#include "tarsic4_records.h"
#include "viewing/liveview.h"

#include <QObject>
#include <QSize>

class QComboBox;
class QGraphicsItem;
class QGraphicsPathItem;
class QGraphicsPixmapItem;
class QGraphicsRectItem;
class QGraphicsSimpleTextItem;
class QLabel;
class QWidget;

// Tracking in the live picture: the workspace's choice of what each live cycle tracks
// (nothing, the colour bounds, the tracking window), and the camera's result drawn over the
// frame it was taken after: the bounding box, the centroid, and mx, my, pixels and
// confidence beside them and in the workspace. A result belongs to its frame: while the next
// frame fills in it is drawn dashed, and it goes when the live view ends.
class LiveTracking : public QObject
{
    Q_OBJECT

public:
    // The box and its numbers go over the frame layer, in its pixels.
    LiveTracking(LiveView* live, QGraphicsPixmapItem* frameLayer, QObject* parent = nullptr);

    // The workspace's section: the choice and the numbers.
    QWidget* section() const { return m_section; }
    QComboBox* modeBox() const { return m_mode; }

    // A result of the camera's 160 x 120 tracking image, over a frame of this size.
    void show(const Tarsic4_tracking_data_t& result, QSize frame);
    // The next frame starts over the one the result was taken after.
    void frameStarted();
    // No result over the picture any more.
    void clear();

    bool shown() const;
    // The box as drawn, in frame pixels; empty when none is drawn.
    QRectF boxInFrame() const;
    QPointF centroidInFrame() const;
    QString numbers() const;
    // The numbers beside the box, on their plate.
    const QGraphicsRectItem* labelPlate() const { return m_plate; }

private:
    void showMode(LiveView::Tracking mode);
    void setCurrent(bool current);

    LiveView* m_live;
    QWidget* m_section;
    QComboBox* m_mode;
    QLabel* m_numbers;
    QGraphicsRectItem* m_box;
    QGraphicsPathItem* m_centroid;
    QGraphicsRectItem* m_plate;
    QGraphicsSimpleTextItem* m_label;
    bool m_shown = false;
};
