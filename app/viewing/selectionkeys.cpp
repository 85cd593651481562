/*
 * Turns an arrow key with Shift or Ctrl into the next selection box, in steps scaled to the frame.
 */
#include "viewing/selectionkeys.h"

#include <algorithm>

namespace SelectionKeys {

std::optional<QRect> moved(const QRect& box, QSize frame, int key, Qt::KeyboardModifiers modifiers)
{
    const bool grow = modifiers & Qt::ShiftModifier;
    const bool move = modifiers & Qt::ControlModifier;
    // Neither modifier or both at once is no key of ours, so exactly one has to be held.
    if (frame.isEmpty() || grow == move)
        return std::nullopt;
    int dx = 0, dy = 0;
    switch (key) {
    case Qt::Key_Left: dx = -1; break;
    case Qt::Key_Right: dx = 1; break;
    case Qt::Key_Up: dy = -1; break;
    case Qt::Key_Down: dy = 1; break;
    default: return std::nullopt;
    }
    // A 640 x 480 frame gives steps of 8 by 8 pixels; a tiny frame still steps by 1.
    const int stepX = std::max(1, frame.width() / 80), stepY = std::max(1, frame.height() / 60);
    const QRect whole(QPoint(0, 0), frame);
    QRect next = box;
    if (next.isEmpty()) {
        // A box of an eighth of the picture in its middle, then the key as usual.
        const QSize size(std::max(stepX, frame.width() / 8), std::max(stepY, frame.height() / 8));
        // On 640 x 480 this is 80 x 60 at (280, 210), and Shift+Right widens it to 88 in the same
        // press.
        next = QRect(QPoint((frame.width() - size.width()) / 2, (frame.height() - size.height()) / 2), size);
    }
    if (move) {
        next.translate(dx * stepX, dy * stepY);
        // Stays whole inside the picture.
        next.moveLeft(std::clamp(next.left(), 0, frame.width() - next.width()));
        next.moveTop(std::clamp(next.top(), 0, frame.height() - next.height()));
    } else {
        next.setRight(std::clamp(next.right() + dx * stepX, next.left() + stepX - 1, frame.width() - 1));
        next.setBottom(std::clamp(next.bottom() + dy * stepY, next.top() + stepY - 1, frame.height() - 1));
    }
    return next & whole;
}

} // namespace SelectionKeys
