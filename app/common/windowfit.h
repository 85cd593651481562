#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

class QMainWindow;
class QScrollArea;
class QTabWidget;
class QWidget;

// The window's size: large enough that no page of the tab widget needs its scroll bars,
// but never beyond the screen's available area (where the pages scroll instead).
namespace WindowFit {

// The size the window needs to show every page's content at its preferred size, with the
// menu, tool bars, status bar and tab bar around it.
QSize neededSize(QMainWindow* window, QTabWidget* tabs);

// `frame` is put back inside `available`: shrunk where larger, then moved in.
QRect clampedTo(const QRect& frame, const QRect& available);

// What the window system puts around the window: its real frame once it has told it, a
// guess on the safe side until then (and where it never does).
QMargins frameMargins(const QWidget* window);

// The size of a window that needs `needed`, never below `minimum`, whose frame (`frame`
// around it) fits in `available`.
QSize fittedSize(const QSize& needed, const QSize& minimum, const QSize& available, const QMargins& frame);

// Resizes the window to its needed size, its frame within `available`; once the window
// system has framed the shown window, again with the real frame.
void fitWindow(QMainWindow* window, QTabWidget* tabs, const QRect& available);

// The window, as restored, kept inside `available`: now, and with its frame once framed.
void keepInside(QMainWindow* window, const QRect& available);
// The window with `frame` around it kept inside `available`: shrunk where larger, then moved.
void keepInside(QWidget* window, const QRect& available, const QMargins& frame);

// A column of controls that scrolls up and down where the window is too short: the area is
// always as wide as its content, plus its scroll bar while that shows, so nothing is cut off
// at the side and no sideways scroll bar is needed.
void keepColumnWidth(QScrollArea* area);

} // namespace WindowFit
