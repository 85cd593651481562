#pragma once

#include "tarsic4_records.h"

#include <QColor>
#include <QGraphicsPixmapItem>
#include <QVector>

// The camera's tracking bitmap over the frame. Its pixmap is the bitmap as the camera sent
// it (80 x 60, tracked pixels blue, the rest transparent: what Save Bitmap writes); it is
// drawn hatched in the mark colour, so that it reads over any object and apart from the
// host's preview (outlined). A bitmap belongs to the frame it was taken with: marked stale
// while a newer frame fills in, it is drawn faint; over a frame that stopped early it is
// drawn only over the columns that came.
class BitmapLayer : public QGraphicsPixmapItem
{
public:
    BitmapLayer();

    void setBitmap(const Tarsic4_image_data_t& bitmap, const QColor& colour);
    void setColour(const QColor& colour);
    QColor colour() const { return m_colour; }
    // The tracked cells, 80 x 60, row after row.
    const QVector<bool>& cells() const { return m_cells; }

    void setStale(bool stale);
    bool isStale() const { return m_stale; }
    // Bitmap columns (0 ... 80) that lie over the frame's columns received.
    void setShownColumns(int columns);
    int shownColumns() const { return m_shownColumns; }

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    QVector<bool> m_cells;
    QColor m_colour = Qt::yellow;
    bool m_stale = false;
    int m_shownColumns = 80;
};
