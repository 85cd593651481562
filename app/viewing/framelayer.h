#pragma once

#include <QGraphicsPixmapItem>

class QImage;

// The frame in the Viewing tab's scene. While a frame arrives it is drawn straight from the
// picture that fills in, and only the columns that came since the last look are redrawn, not
// the whole frame; pixmap() stays what it was when the filling began until endFilling().
class FrameLayer : public QGraphicsPixmapItem
{
public:
    FrameLayer();

    // Draws `picture` (of the pixmap's size, owned by the caller) from now on.
    void fillFrom(const QImage* picture);
    // Columns `from` to `to` - 1 of the picture changed: only they are redrawn.
    void columnsChanged(int from, int to);
    // Back to drawing the pixmap; set the finished frame with setPixmap() before.
    void endFilling();
    bool isFilling() const { return m_filling != nullptr; }

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    // The whole picture, when nothing shows through it: a camera's frame, or an opened
    // picture without transparency.
    QPainterPath opaqueArea() const override;

private:
    const QImage* m_filling = nullptr;
};
