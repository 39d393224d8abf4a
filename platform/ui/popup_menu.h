#pragma once
// Right-click menus built at run time, cursor shapes and mouse capture.
//
// A menu is a plain QMenu whose command entries carry their numeric id;
// TrackPopupMenu shows it at a screen point and hands the chosen id to the
// owner's OnCommand. Like message boxes, tracking goes through one replaceable
// hook, so tests see the menu as built and choose an entry.

#include <QPoint>
#include <QString>

#include <functional>

class QAction;
class QMenu;
class QWidget;

namespace ui {

class WndBase;

// A command entry with its id; checked shows a check mark, a disabled entry is grey.
QAction* AddMenuCommand(QMenu* menu, int id, const QString& text, bool checked = false, bool enabled = true);
// The id of a command entry; 0 for a separator, a submenu or null.
int MenuCommandId(const QAction* action);

// Shows menu at the screen point and runs owner's OnCommand(id, kClicked) with
// the chosen entry. Returns the id, 0 when the menu was dismissed.
int TrackPopupMenu(QMenu& menu, WndBase& owner, QPoint screenPoint);

// Replaces the menu's tracking: the hook gets the menu as built and returns
// the chosen entry (null: dismissed). An empty hook restores QMenu::exec.
using MenuHook = std::function<QAction*(QMenu& menu, QPoint screenPoint)>;
void SetMenuHook(MenuHook hook);

enum class CursorShape { kArrow, kCross, kHand, kSizeAll, kSizeNWSE, kSizeNESW, kSizeNS, kSizeWE };
void SetCursorShape(QWidget* widget, CursorShape shape);

// Mouse capture: while set, the window gets the mouse wherever the pointer is.
void SetCapture(QWidget* widget);
void ReleaseCapture(QWidget* widget);

}  // namespace ui
