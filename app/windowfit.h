#pragma once

#include <QRect>
#include <QSize>

class QMainWindow;
class QScrollArea;
class QTabWidget;

// The window's size: large enough that no page of the tab widget needs its scroll bars,
// but never beyond the screen's available area (where the pages scroll instead).
namespace WindowFit {

// The size the window needs to show every page's content at its preferred size, with the
// menu, tool bars, status bar and tab bar around it.
QSize neededSize(QMainWindow* window, QTabWidget* tabs);

// `frame` is put back inside `available`: shrunk where larger, then moved in.
QRect clampedTo(const QRect& frame, const QRect& available);

// Resizes the window to its needed size, within `available` (frame included where known).
void fitWindow(QMainWindow* window, QTabWidget* tabs, const QRect& available);

// The window, as restored, kept inside `available`.
void keepInside(QMainWindow* window, const QRect& available);

// A column of controls that scrolls up and down where the window is too short: the area is
// always as wide as its content, plus its scroll bar while that shows, so nothing is cut off
// at the side and no sideways scroll bar is needed.
void keepColumnWidth(QScrollArea* area);

} // namespace WindowFit
