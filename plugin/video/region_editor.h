#pragma once
// Drawing, picking, moving, resizing and deleting the motion regions and
// privacy masks of a preview on the live picture. Regions live in the
// renderer's region overlays; every change goes to the device at once through
// the owning page's region client, and the picture, the counters and the page
// change only when the device accepted it.
//
// Editor kinds: 2 motion regions on the device's motion grid (in cells), 3
// privacy masks (picture coordinates), others plain rectangles.

#include <QPoint>

#include <vector>

#include "platform/ui/popup_menu.h"
#include "plugin/protocol/key_value_map.h"
#include "plugin/video/editor_context.h"
#include "plugin/video/editor_pages.h"

class QMenu;

namespace preview {

class RegionEditor {
public:
    static constexpr int kNewMotion = 2228;
    static constexpr int kNewMask = 2229;
    static constexpr int kDeleteRegion = 2230;
    static constexpr int kSelectRegion = 2231;  // + entry, up to 16 entries
    static constexpr int kNewPrivacyMask = 2280;
    static constexpr int kDeleteMask = 2281;
    static constexpr int kSelectMask = 2282;  // + entry
    static constexpr int kMinimumDrawn = 10;  // pixels, both ways
    static constexpr int kLabelStrip = 30;

    explicit RegionEditor(EditorContext& context) : c_(context) {}

    // Pages: editing on or off (menu set 5 for masks, else 4, when on), grid size, kind; counters cleared.
    void SetEditMode(int enable, int keep, int kind, int columns, int rows, int& menuSet);
    void SetRegionLimits(int maxRegions, int maxMasks);
    // Shows a region read from the device; 0 when no overlay of the slot is free.
    int AddRegion(int slot, const RegionInfo& region);
    int SelectRegion(int slot, int id);
    void SetRegionName(int slot, int id, const QString& name);
    void SetMotionPage(MotionRegionPage* page) { motionPage_ = page; }
    // A moved or resized region (not a mask) goes only to the motion page,
    // which sends it with its save.
    void SetMovesKeptByPage(bool kept) { movesKeptByPage_ = kept; }
    void SetMaskPage(PrivacyMaskPage* page) { maskPage_ = page; }
    int BuildRegionGrid();
    // The grid was laid again over a new base: regions on the motion grid keep their cells.
    void FollowBase(int slot, const CellGrid& before);
    // The regions lie on the motion grid (cells), not in picture coordinates.
    bool OnGrid() const { return kind_ == 2 && !c_.grid.Empty(); }
    int ViewRectToCells(const Rect& view, Rect* cells) const { return c_.grid.ViewRectToCells(view, cells); }
    int CellsToViewRect(const Rect& cells, Rect* view) const { return c_.grid.CellsToViewRect(cells, view); }

    // The mouse on a slot.
    bool IsRegionSlot(int slot) const;
    void ButtonDown(int slot, QPoint p);
    // With the button held; true when the region editor used the move.
    bool DragMove(int slot, QPoint p);
    void HoverMove(int slot, QPoint p);
    void ButtonUp(int slot);

    // Menu sets 4 and 5.
    void AddMenuEntries(QMenu& menu, int set);
    // true when id was one of the editor's commands.
    bool OnCommand(int id);
    void DeleteSelectedRegion();

    int Selected() const { return selected_; }
    int RegionCount() const { return regionCount_; }
    int MaskCount() const { return maskCount_; }
    int Kind() const { return kind_; }
    bool EditOn() const { return editOn_ != 0; }
    bool NewPending() const { return newPending_; }

private:
    struct Grab {
        int part = 0;        // 0 none, 1 inside, 2-9 corners and edges
        Rect view, picture;  // the region before the drag
    };
    void UpdateGrab(int slot, QPoint p);
    void PickByLabel(int slot, QPoint p);
    void MoveGrabbed(int slot, QPoint p);
    void RubberBand(int slot, QPoint p);
    void FinishCreate(int slot);
    void FinishModify(int slot);
    void TellSelected(int slot, int region);
    // The coordinates a request carries: cells on the motion grid, else picture coordinates.
    bool DeviceRect(int slot, int region, Rect* out) const;
    RegionClientPage* RequestPage() const;
    // 1 when the device took the request; reply holds its pairs.
    // Sends the change of region id (0: a new one) through the page that carries it.
    bool Send(int id, const QString& tail, protocol::KeyValueMap* reply) const;
    bool FreeOverlay(int slot) const;
    int* CounterOf(int type);

    EditorContext& c_;
    MotionRegionPage* motionPage_ = nullptr;
    PrivacyMaskPage* maskPage_ = nullptr;
    int editOn_ = 0;
    int keptValue_ = 0;
    int kind_ = 4;
    int columns_ = 0;
    int rows_ = 0;
    int selected_ = -1;
    Grab grab_;
    bool modified_ = false;
    bool movesKeptByPage_ = false;
    bool newPending_ = false;
    int newType_ = 1;
    int newIndex_ = -1;
    Rect dragRect_;
    std::vector<int> menuEntries_;  // overlay indexes of the "Select" entries
    int maxRegions_ = 8;
    int maxMasks_ = 8;
    int regionCount_ = 0;
    int maskCount_ = 0;
};

}  // namespace preview
