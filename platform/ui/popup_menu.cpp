/*
 * Builds right-click menus whose entries carry a numeric id in the action's data, shows one and
 * sends the picked id to its owner as a click. Tracking goes through one hook shared by the whole
 * process, which replaces QMenu::exec while it is set. The cursor and mouse-grab helpers do
 * nothing for a null widget.
 */
#include "platform/ui/popup_menu.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

#include "platform/ui/window.h"

namespace ui {
namespace {

MenuHook& Hook() {
    static MenuHook hook;
    return hook;
}

}  // namespace

QAction* AddMenuCommand(QMenu* menu, int id, const QString& text, bool checked, bool enabled) {
    QAction* action = menu->addAction(text);
    action->setData(id);
    action->setCheckable(checked);
    action->setChecked(checked);
    action->setEnabled(enabled);
    return action;
}

int MenuCommandId(const QAction* action) {
    if (action == nullptr || action->menu() != nullptr || !action->data().isValid()) return 0;
    return action->data().toInt();
}

int TrackPopupMenu(QMenu& menu, WndBase& owner, QPoint screenPoint) {
    QAction* chosen = Hook() ? Hook()(menu, screenPoint) : menu.exec(screenPoint);
    // A grey entry cannot be chosen.
    const int id = chosen != nullptr && chosen->isEnabled() ? MenuCommandId(chosen) : 0;
    // Id 0 stands for no choice, so an entry built with id 0 is not sent either.
    if (id != 0) owner.SendCommand(id, kClicked);
    return id;
}

void SetMenuHook(MenuHook hook) {
    Hook() = std::move(hook);
}

void SetCursorShape(QWidget* widget, CursorShape shape) {
    // Indexed by the value of CursorShape: both lists must keep the same order.
    static constexpr Qt::CursorShape kShapes[] = {
        Qt::ArrowCursor,     Qt::CrossCursor,     Qt::PointingHandCursor, Qt::SizeAllCursor,
        Qt::SizeFDiagCursor, Qt::SizeBDiagCursor, Qt::SizeVerCursor,      Qt::SizeHorCursor};
    if (widget != nullptr) widget->setCursor(kShapes[static_cast<int>(shape)]);
}

void SetCapture(QWidget* widget) {
    // A grab that some widget already holds is left alone.
    if (widget != nullptr && widget->isVisible() && QWidget::mouseGrabber() == nullptr) widget->grabMouse();
}

void ReleaseCapture(QWidget* widget) {
    if (widget != nullptr && QWidget::mouseGrabber() == widget) widget->releaseMouse();
}

}  // namespace ui
