/*
 * Routes the preview window's mouse, key and menu events to a region editor and a rule editor,
 * which share one context holding the grid, the picture's base rectangle, the drag flag and the
 * menu slot. A press selects a slot and opens a drag, moves then count as drag moves while the
 * button is held, and the release closes it. A right click builds the menu of the current set and
 * stores the slot under the pointer, which the chosen command reads later. The renderer reports a
 * moved picture through a callback, and the grids follow it.
 */
#include "plugin/video/stream_editor.h"

#include <QMenu>

#include "platform/ui/popup_menu.h"
#include "platform/ui/window.h"

namespace preview {

StreamEditor::StreamEditor(FrameDispatcher& dispatcher) : context_(dispatcher) {
    context_.Renderer().SetBaseFollower(
        [this](int slot, const Rect& base) { return FollowBase(slot, base); });
}

StreamEditor::~StreamEditor() {
    // The callback holds this object's address, so an empty one replaces it before the editors and
    // the context are destroyed.
    context_.Renderer().SetBaseFollower({});
}

bool StreamEditor::FollowBase(int slot, const Rect& base) {
    // The grids belong to the slot the mouse works on.
    if (slot != context_.Renderer().SelectedSlot()) return false;
    if (base != context_.baseRect) {
        // Both editors convert from the old grid, and the rules from the old base too, so these
        // are copied before the new ones overwrite them.
        const CellGrid before = context_.grid;
        const Rect beforeBase = context_.baseRect;
        context_.baseRect = base;
        // The column and row counts stay the same, so a cell keeps covering the same part of the
        // picture. An empty grid has nothing to lay again.
        if (!before.Empty()) context_.grid.Build(base, before.Columns(), before.Rows());
        rules_.FollowBase(before, beforeBase);
        regions_.FollowBase(slot, before);
    }
    return regions_.OnGrid();
}

void StreamEditor::Attach(ui::WndBase* window) {
    window_ = window;
    context_.window = window != nullptr ? window->Widget() : nullptr;
}

void StreamEditor::ButtonDown(QPoint p) {
    pointer_ = p;
    VideoRenderer& r = context_.Renderer();
    // Selecting comes first, so the slot read next already reflects this press.
    r.HitTestAndSelect(p.x(), p.y());
    const int slot = r.SelectedSlot();
    if (context_.window != nullptr) context_.window->setFocus();
    ui::SetCapture(context_.window);
    context_.dragging = true;
    context_.lastPoint = p;
    // The base is refreshed before either editor handles the press, as both work from the shared
    // context.
    r.GetRegionBase(slot, &context_.baseRect);
    rules_.ButtonDown(p);
    regions_.ButtonDown(slot, p);
}

void StreamEditor::MouseMove(QPoint p, bool buttonHeld) {
    pointer_ = p;
    const int slot = context_.Renderer().SelectedSlot();
    // A held button alone is no drag: the press must also have gone through ButtonDown.
    if (!(context_.dragging && buttonHeld)) {
        regions_.HoverMove(slot, p);
        rules_.HoverMove(p);
        return;
    }
    regions_.DragMove(slot, p);
    rules_.DragMove(p);
    // A redraw would wipe the guides the rule editor has just painted over the picture, so none is
    // made while a rule is on.
    if (!rules_.RuleOn()) context_.Renderer().RedrawSlot(slot);
}

void StreamEditor::ButtonUp(QPoint p) {
    pointer_ = p;
    // The second release of a double click ends here, since DoubleClick opens no drag.
    if (!context_.dragging) return;
    context_.dragging = false;
    const int slot = context_.Renderer().SelectedSlot();
    if (regions_.IsRegionSlot(slot))
        regions_.ButtonUp(slot);
    else
        rules_.ButtonUp(p);
    context_.Renderer().RedrawSlot(slot);
    ui::ReleaseCapture(context_.window);
}

void StreamEditor::DoubleClick(QPoint p) {
    context_.Renderer().HitTestAndSelect(p.x(), p.y());
    if (!regions_.EditOn()) context_.dispatcher.ToggleLayout();
    if (context_.window != nullptr) context_.window->setFocus();
}

void StreamEditor::KeyDown(int key) {
    // The key event brings no position, so the last mouse position stands in.
    rules_.KeyDown(key, pointer_);
}

bool StreamEditor::BuildMenu(QMenu& menu, QPoint p) {
    if (menuSet_ == 0) return false;
    // The command arrives later without a position, so the slot is kept now for OnCommand.
    context_.menuSlot = context_.Renderer().HitTestSlot(p.x(), p.y());
    if (menuSet_ == 4 || menuSet_ == 5) {
        regions_.AddMenuEntries(menu, menuSet_);
        menu.addSeparator();
        ui::AddMenuCommand(&menu, kFreeze, QStringLiteral("Freeze"),
                           context_.dispatcher.IsFrozen(static_cast<unsigned>(context_.menuSlot)) != 0);
    } else if (menuSet_ == 6) {
        rules_.BuildRuleMenu(menu);
    } else if (menuSet_ == 7) {
        rules_.BuildSpotMenu(menu);
    } else {
        AddViewEntries(menu);
    }
    // An editor may add no entries, and an empty menu is not shown.
    return !menu.actions().isEmpty();
}

void StreamEditor::AddViewEntries(QMenu& menu) {
    const int slot = context_.menuSlot;
    const unsigned index = static_cast<unsigned>(slot);
    // Set 1 alone offers this entry, and set 3 stops before the filter submenu; set 2 gets
    // everything in between and the submenu.
    if (menuSet_ == 1) ui::AddMenuCommand(&menu, kRemove, QStringLiteral("Remove"));
    ui::AddMenuCommand(&menu, kFreeze, QStringLiteral("Freeze"), context_.dispatcher.IsFrozen(index) != 0);
    menu.addSeparator();
    ui::AddMenuCommand(&menu, kAspect, QStringLiteral("Aspect ratio"),
                       slot >= 0 && context_.dispatcher.GetAspectMode(slot) != 0);
    if (menuSet_ == 3) return;
    QMenu* filter = menu.addMenu(QStringLiteral("Filter"));
    ui::AddMenuCommand(filter, kDeinterlace, QStringLiteral("Deinterlace"),
                       (context_.dispatcher.GetSlotOptions(index) & 1) != 0);
}

void StreamEditor::RightButtonUp(QPoint p) {
    QMenu menu(context_.window);
    if (window_ == nullptr || !BuildMenu(menu, p)) return;
    ui::TrackPopupMenu(menu, *window_, context_.window->mapToGlobal(p));
}

bool StreamEditor::OnCommand(int id) {
    FrameDispatcher& d = context_.dispatcher;
    const int slot = context_.menuSlot;
    const bool valid = slot >= 0 && slot < d.SlotCount();
    switch (id) {
        case kRemove:
            return true;
        case kFreeze:
            // Leaving freeze makes the slot wait for a key frame.
            d.SetFreeze(static_cast<unsigned>(slot), d.IsFrozen(static_cast<unsigned>(slot)) ? 0 : 1);
            return true;
        case kAspect:
            if (valid) {
                d.SetAspectMode(slot, d.GetAspectMode(slot) ? 0 : 1);
                d.Renderer().RedrawSlot(slot);
            }
            return true;
        case kDeinterlace:
            if (valid)
                d.SetSlotOptions(static_cast<unsigned>(slot),
                                 (d.GetSlotOptions(static_cast<unsigned>(slot)) & 1) ? 0 : 1, 1);
            return true;
        default:
            // Other ids go to the region editor first; the rule editor sees only those it
            // declines.
            return regions_.OnCommand(id) || rules_.OnCommand(id, window_);
    }
}

}  // namespace preview
