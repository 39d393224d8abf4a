#pragma once
// Where a pop-up window (a PTZ remote, a tool window) goes when it opens for
// another window: beside that window where the screen has room, else where it
// covers the fewest of its controls and never its title bar, and always whole
// on the screen when it fits there.

#include <QMargins>
#include <QRect>
#include <QSize>

#include <vector>

class QTreeView;
class QWidget;

namespace ui {

// Title bars are at least this high where the window has no frame of its own
// to measure (offscreen, or before the window manager has framed it).
inline constexpr int kAssumedTitleBarHeight = 30;
// And their other edges at least this thick, for placing a pop-up the window manager will frame.
inline constexpr int kAssumedFrameEdge = 4;

// The band of window's title bar on the screen: its frame above the client
// area, at least kAssumedTitleBarHeight high.
QRect TitleBarBand(const QRect& frame, const QRect& client);

// The frame rectangle for a pop-up whose whole window is popupFrame large,
// opened for a window whose frame and client area are given, on a screen whose
// free area is screen; controls are the places of the window's controls, and
// mayCover the parts of them a pop-up may lie over (a page tree's blank part),
// rows the rows of a page tree (none of them among controls).
// The nearest place right of the window's top-right corner that covers nothing
// of the window; else the place that covers none of its title bar, the fewest
// of its controls (one covered only within mayCover counts for none), then the
// fewest rows (a tree too full to hold the pop-up below its rows gives up its
// last rows before any other control) and, among those, the least of the rest.
QRect PopupPlace(const QRect& frame, const QRect& client, QSize popupFrame, const QRect& screen,
                 const std::vector<QRect>& controls = {}, const std::vector<QRect>& mayCover = {},
                 const std::vector<QRect>& rows = {});

// The places on the screen of tree's shown rows, each as wide as the tree's viewport.
std::vector<QRect> RowPlaces(const QTreeView& tree);

// The places on the screen of window's controls, as far as they show: its shown
// widgets that hold no shown widgets, and lists, combo boxes and spin boxes
// whole; a group box is a frame around controls, not one.
std::vector<QRect> ControlPlaces(const QWidget& window);

// The part of tree below its last row on the screen, frame included (empty
// when the rows fill it): a tree whose rows stay as they are (a setup window's
// page tree) shows nothing there.
QRect BlankBelowRows(const QTreeView& tree);

// The frame a pop-up is placed with, whether or not a window manager has framed it yet: on each side
// the thickest of its own frame (null before it was ever framed, and again after its flags changed),
// the frame of the window it belongs to, and a frame of kAssumedFrameEdge under a title bar of
// kAssumedTitleBarHeight. One rule for every
// showing, so the same window gets its pop-up at the same place, and a title bar added after the
// placing never takes the pop-up past the screen's edge.
QMargins PopupFrameMargins(const QMargins& own, const QMargins& window);

// Moves popup (a top-level window) to PopupPlace beside window's top-level
// window, on the screen that shows that window, framed as PopupFrameMargins says; with pageTree, where
// no place beside the window is free, it may lie over that tree's blank part, and covers its rows only
// where nothing else can hold it, the fewest of them.
void PlacePopupBeside(QWidget& popup, const QWidget& window, const QTreeView* pageTree = nullptr);

}  // namespace ui
