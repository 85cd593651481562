#pragma once

#include <QObject>
#include <QRect>
#include <QSize>

#include <optional>

class QWidget;

// A selection drawn from the keyboard in the picture: Shift with the arrow keys grows or
// shrinks the box from its bottom-right corner (the first press puts a box in the middle of
// the picture), Ctrl with the arrow keys moves it; each press one cell of the camera's
// bitmap (a frame's eightieth), so a box lines up with what the camera marks.
namespace SelectionKeys {

// The box after a key of `key` with `modifiers`, over a frame of `frame` pixels; none when
// the key is not one of these.
std::optional<QRect> moved(const QRect& box, QSize frame, int key, Qt::KeyboardModifiers modifiers);

} // namespace SelectionKeys
