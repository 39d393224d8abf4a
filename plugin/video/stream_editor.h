#pragma once
// The mouse, keyboard and right-click menu of a preview window: the view
// menu (freeze, aspect ratio, deinterlace), the region editor of the motion
// and mask pages and the rule editor of the analytics page. GUI thread only.

#include <QPoint>

#include "plugin/video/editor_context.h"
#include "plugin/video/region_editor.h"
#include "plugin/video/rule_editor.h"

class QMenu;

namespace ui {
class WndBase;
}

namespace preview {

class StreamEditor {
public:
    static constexpr int kRemove = 2222;
    static constexpr int kFreeze = 2223;
    static constexpr int kAspect = 2224;
    static constexpr int kDeinterlace = 2227;
    static constexpr int kMenuSets = 8;

    explicit StreamEditor(FrameDispatcher& dispatcher);
    ~StreamEditor();
    StreamEditor(const StreamEditor&) = delete;
    StreamEditor& operator=(const StreamEditor&) = delete;

    // The preview window, its events and its commands.
    void Attach(ui::WndBase* window);
    void ButtonDown(QPoint p);
    void MouseMove(QPoint p, bool buttonHeld);
    void ButtonUp(QPoint p);
    void DoubleClick(QPoint p);
    void RightButtonUp(QPoint p);
    void KeyDown(int key);
    bool OnCommand(int id);
    // Builds the menu of the set for the slot under p; false when the set shows none.
    bool BuildMenu(QMenu& menu, QPoint p);

    // Values of 8 and above are ignored.
    void SetMenuMode(int set) {
        if (set < kMenuSets) menuSet_ = set;
    }
    int MenuMode() const { return menuSet_; }
    void SetEditMode(int enable, int keep, int kind, int columns, int rows) {
        regions_.SetEditMode(enable, keep, kind, columns, rows, menuSet_);
    }

    EditorContext& Context() { return context_; }
    const EditorContext& Context() const { return context_; }
    RegionEditor& Regions() { return regions_; }
    RuleEditor& Rules() { return rules_; }
    const RuleEditor& Rules() const { return rules_; }

private:
    void AddViewEntries(QMenu& menu);
    // The picture may have moved on the view (it came, changed size or shape, or the view
    // did): the grids and everything laid on them move with it. True when the regions
    // lie on the motion grid, which alone places them.
    bool FollowBase(int slot, const Rect& base);

    EditorContext context_;
    RegionEditor regions_{context_};
    RuleEditor rules_{context_};
    ui::WndBase* window_ = nullptr;
    int menuSet_ = 1;
    QPoint pointer_;  // where the mouse was last seen
};

}  // namespace preview
