#pragma once

// One plane of the colour-bounds editor: two colour channels against each other (the first
// across, the second upwards), the pixels of a picture as a density over the plane, and the
// bounds of the two channels as a rectangle, on axes with value ticks. Dragging an edge or a
// corner moves those bounds, dragging inside (or anywhere on it with Shift or Ctrl held)
// moves the rectangle, at any size: a narrow rectangle keeps a middle to hold. From the
// keyboard, Space picks the part (the whole, then each edge) and the arrow keys move it by
// one RGB565 step. Values snap to the ends of the steps.

#include <QImage>
#include <QWidget>

#include <algorithm>
#include <array>
#include <cstdint>

class ColourPlane : public QWidget
{
    Q_OBJECT

public:
    enum Channel { Red = 0, Green = 1, Blue = 2 };
    struct Span
    {
        int min = 0, max = 255;
        friend bool operator==(const Span& a, const Span& b) { return a.min == b.min && a.max == b.max; }
    };

    ColourPlane(Channel across, Channel upwards, QWidget* parent = nullptr);

    Channel across() const { return m_channels[0]; }
    Channel upwards() const { return m_channels[1]; }

    // The pixels shown as the density: RGB565 values, row after row.
    void setPixels(const QImage& rgb565, const QRect& area);
    void setSpans(const Span& across, const Span& upwards);
    Span acrossSpan() const { return m_spans[0]; }
    Span upwardsSpan() const { return m_spans[1]; }

    // The widget point of a channel pair (0 ... 255 each), for drawing and for tests.
    QPointF pointOf(double acrossValue, double upwardsValue) const;
    QRectF plotArea() const;
    // Where the upwards axis's name and a tick's value (0, 128, 255) are written.
    QRectF upwardsNameRect() const;
    QRectF upwardsValueRect(int value) const;
    // The ticks' values are written smaller than the names.
    QFont valueFont() const;

    // The side it asks for; 240 unless set.
    void setPreferredSide(int side);
    QSize sizeHint() const override { return {m_side, m_side}; }
    QSize minimumSizeHint() const override { return {std::min(140, m_side), std::min(140, m_side)}; }

Q_SIGNALS:
    // The user dragged: the new spans of the two channels.
    void spansDragged(const ColourPlane::Span& across, const ColourPlane::Span& upwards);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // Which parts of the rectangle a press holds: edges as bits, all four for the inside.
    enum Grip { None = 0, Left = 1, Right = 2, Bottom = 4, Top = 8, Inside = 15 };
    int gripAt(const QPointF& point, Qt::KeyboardModifiers modifiers) const;
    QRectF boxOf(const std::array<Span, 2>& spans) const;
    // Moves the held parts by whole steps of each axis, from the spans at the press.
    std::array<Span, 2> moved(int grip, const std::array<Span, 2>& from, const int steps[2]) const;
    void emitIfChanged(const std::array<Span, 2>& spans);
    // Channel values (0 ... 255) at a widget point, not clamped.
    QPointF valuesAt(const QPointF& point) const;
    void updateCursor(const QPointF& point);
    void makeDensity();
    static const QImage& background(Channel across, Channel upwards);
    double leftMargin() const;

    std::array<Channel, 2> m_channels;
    std::array<Span, 2> m_spans;
    // Pixel counts over the two channels' steps (32 or 64 a channel), drawn as an image; made
    // from the pixels when next painted, so that a plane out of sight costs nothing.
    QImage m_density;
    QImage m_pixels;
    QRect m_pixelArea;
    bool m_densityStale = false;
    int m_side = 240;
    int m_grip = None;
    // The part the arrow keys move.
    int m_keyGrip = Inside;
    QPointF m_pressValues;
    std::array<Span, 2> m_pressSpans;
};

Q_DECLARE_METATYPE(ColourPlane::Span)
