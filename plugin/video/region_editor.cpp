/*
 * Lets the user draw, move, resize, select and delete regions on a slot, and keeps the renderer,
 * the device and the owning page in step. A menu command arms a new region; the press takes a free
 * overlay, the drag shapes it and the release sends it. Without that, hovering finds the grabbed
 * part of the selected region, dragging changes it, and the release sends the change or puts the
 * region back. selected_ indexes the renderer's overlays, while pages and device use ids. kind_ 2
 * works in whole grid cells, and kind_ 3 talks to the mask page.
 */
#include "plugin/video/region_editor.h"

#include <QMenu>

#include <algorithm>
#include <cstdlib>

#include "platform/ui/live_wait.h"

namespace preview {
namespace {

QString N(int value) {
    return QString::number(value);
}

int ReplyInt(const protocol::KeyValueMap& reply, const wchar_t* key) {
    return protocol::CVardexVMD::ToInt(reply.Get(key));
}

// Parts as MoveGrabbed reads them: 1 is the whole region, 2 to 4 run along the top from left to
// right, 5 and 6 are the left and right edges, 7 to 9 run along the bottom. Opposite corners share
// a cursor.
ui::CursorShape CursorOfPart(int part) {
    switch (part) {
        case 1:
            return ui::CursorShape::kSizeAll;
        case 2:
        case 9:
            return ui::CursorShape::kSizeNWSE;
        case 3:
        case 8:
            return ui::CursorShape::kSizeNS;
        case 4:
        case 7:
            return ui::CursorShape::kSizeNESW;
        default:
            return ui::CursorShape::kSizeWE;
    }
}

Rect Ordered(QPoint a, QPoint b) {
    return {std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::max(a.x(), b.x()), std::max(a.y(), b.y())};
}

// Without an overlap the result has right below left, which IsEmpty reports: 5 to 8 clipped to 10
// to 20 gives 10 to 8.
Rect Clipped(const Rect& r, const Rect& base) {
    return {std::max(r.left, base.left), std::max(r.top, base.top), std::min(r.right, base.right),
            std::min(r.bottom, base.bottom)};
}

// From a towards b, with the base's aspect ratio: the axis that moved more leads.
Rect AspectBand(QPoint a, QPoint b, const Rect& base) {
    // An empty base has no ratio, and would mean a division by zero below.
    if (base.Width() <= 0 || base.Height() <= 0) return {a.x(), a.y(), a.x(), a.y()};
    const long long bw = base.Width(), bh = base.Height();
    long long w = std::abs(b.x() - a.x()), h = std::abs(b.y() - a.y());
    // Compares w / bw with h / bh by cross products, free of rounding. With a base of 400 x 300
    // and a drag of 200 by 90, 60000 exceeds 36000, so the width leads and the height becomes 150.
    if (w * bh >= h * bw)
        h = w * bh / bw;
    else
        w = h * bw / bh;
    const int sx = b.x() < a.x() ? -1 : 1, sy = b.y() < a.y() ? -1 : 1;
    // Room up to the base's edge in the drag's direction; the band shrinks with its ratio kept.
    const long long roomX = sx > 0 ? base.right - a.x() : a.x() - base.left;
    const long long roomY = sy > 0 ? base.bottom - a.y() : a.y() - base.top;
    // That 200 x 150 band with 100 pixels of room across becomes 100 x 75; with 60 down it then
    // becomes 80 x 60. The second step can only lower the width, so the first limit still holds.
    if (w > roomX) w = std::max(0LL, roomX), h = w * bh / bw;
    if (h > roomY) h = std::max(0LL, roomY), w = h * bw / bh;
    const QPoint end(a.x() + sx * static_cast<int>(w), a.y() + sy * static_cast<int>(h));
    return Ordered(a, end);
}

}  // namespace

// Starts an editing setup from nothing: the counts return to 0 and rise again as AddRegion is
// called. menuSet is written just when enabling, 5 for kind 3 and 4 otherwise, and keeps its value
// when editing ends.
void RegionEditor::SetEditMode(int enable, int keep, int kind, int columns, int rows, int& menuSet) {
    if (enable) {
        keptValue_ = keep;
        menuSet = kind == 3 ? 5 : 4;
    } else {
        keptValue_ = 0;
    }
    editOn_ = enable;
    columns_ = columns;
    rows_ = rows;
    kind_ = kind;
    regionCount_ = maskCount_ = 0;
    // Built again with the new size when next needed.
    c_.grid.Clear();
}

void RegionEditor::SetRegionLimits(int maxRegions, int maxMasks) {
    maxRegions_ = maxRegions;
    maxMasks_ = maxMasks;
}

int RegionEditor::BuildRegionGrid() {
    if (c_.baseRect.IsEmpty()) c_.baseRect = c_.ClientRect();
    return c_.grid.Build(c_.baseRect, columns_, rows_);
}

// Keeps regions on their cells when the base rectangle changes. Call it after the grid is rebuilt,
// with a copy of the old one: each view rectangle becomes cells through before, and those cells
// become a view rectangle through the new grid. A region that either step fails for stays where it
// is.
void RegionEditor::FollowBase(int slot, const CellGrid& before) {
    if (kind_ != 2 || before.Empty()) return;
    VideoRenderer& r = c_.Renderer();
    for (int i = 0; i < kRegionOverlays; ++i) {
        Rect view, cells;
        if (r.GetRegionViewRect(slot, i, &view) && before.ViewRectToCells(view, &cells) &&
            c_.grid.CellsToViewRect(cells, &view))
            r.SetRegionViewRect(slot, i, &view);
    }
}

int* RegionEditor::CounterOf(int type) {
    return type == 1 ? &regionCount_ : type == 2 ? &maskCount_ : nullptr;
}

// Puts a region on the picture without sending anything. Kind 2 gives its rectangle in cells, the
// other kinds in picture coordinates, and the new overlay becomes the selected one. Returns 0 when
// no overlay is free.
int RegionEditor::AddRegion(int slot, const RegionInfo& region) {
    if (c_.grid.Empty() && region.kind == 2) {
        // Over the picture as it lies now; the grid follows it from here on.
        c_.Renderer().GetRegionBase(slot, &c_.baseRect);
        BuildRegionGrid();
    }
    VideoRenderer& r = c_.Renderer();
    int index = -1;
    if (!r.FindFreeRegion(slot, &index)) return 0;
    r.SetRegionInfo(slot, index, &region);
    const Rect rect{region.left, region.top, region.right, region.bottom};
    if (region.kind == 2) {
        Rect view;
        if (CellsToViewRect(rect, &view)) r.SetRegionRect(slot, index, 1, &view);
    } else {
        r.SetRegionRect(slot, index, 1, &rect);
        r.SetRegionPictureRect(slot, index, &rect);
    }
    selected_ = index;
    if (int* counter = CounterOf(region.type)) ++*counter;
    r.RedrawSlot(slot);
    return 1;
}

int RegionEditor::SelectRegion(int slot, int id) {
    int index = -1;
    if (!c_.Renderer().SelectRegionById(slot, id, &index)) return 0;
    selected_ = index;
    c_.Renderer().RedrawSlot(slot);
    return 1;
}

void RegionEditor::SetRegionName(int slot, int id, const QString& name) {
    const RenderSlot* s = c_.Renderer().Slot(slot);
    if (s == nullptr) return;
    for (int i = 0; i < s->regionCapacity; ++i)
        if (s->regions[static_cast<size_t>(i)].visible && s->regions[static_cast<size_t>(i)].id == id) {
            c_.Renderer().SetRegionLabel(slot, i, name.isEmpty() ? 0 : 1, name);
            c_.Renderer().RedrawSlot(slot);
            return;
        }
}

bool RegionEditor::IsRegionSlot(int slot) const {
    return c_.Renderer().GetOverlayKind(slot) != 0;
}

bool RegionEditor::FreeOverlay(int slot) const {
    int index = -1;
    return c_.Renderer().FindFreeRegion(slot, &index) != 0;
}

// Prepares the drag in one of two ways: an armed new region claims a free overlay, or is called
// off when none is left; otherwise the grabbed part, or a label under the pointer, starts a
// change.
void RegionEditor::ButtonDown(int slot, QPoint p) {
    if (!IsRegionSlot(slot)) return;
    VideoRenderer& r = c_.Renderer();
    if (newPending_) {
        if (!r.FindFreeRegion(slot, &newIndex_)) {
            newIndex_ = -1;
            newPending_ = false;
        }
    } else {
        if (grab_.part == 0) PickByLabel(slot, p);
        // Kept to put the region back when the device refuses the change.
        if (grab_.part != 0) {
            r.GetRegionViewRect(slot, selected_, &grab_.view);
            r.GetRegionPictureRect(slot, selected_, &grab_.picture);
        }
    }
    dragRect_ = {p.x(), p.y(), p.x(), p.y()};
    BuildRegionGrid();
}

void RegionEditor::PickByLabel(int slot, QPoint p) {
    int region = -1;
    if (!c_.Renderer().HitTestRegionLabel(slot, p.x(), p.y(), &region)) return;
    // Must come before UpdateGrab, which tests only the selected region.
    selected_ = region;
    UpdateGrab(slot, p);
    TellSelected(slot, region);
}

void RegionEditor::TellSelected(int slot, int region) {
    RegionOverlay record;
    if (!c_.Renderer().GetRegionRecord(slot, region, &record)) return;
    if (motionPage_ != nullptr)
        motionPage_->SelectRegion(record.id);
    else if (maskPage_ != nullptr)
        maskPage_->SelectMask(record.id);
}

void RegionEditor::UpdateGrab(int slot, QPoint p) {
    int hit = 0;
    if (IsRegionSlot(slot) && selected_ >= 0 &&
        c_.Renderer().HitTestRegion(slot, p.x(), p.y(), selected_, &hit) && hit != 0) {
        grab_.part = hit;
        ui::SetCursorShape(c_.window, CursorOfPart(hit));
        return;
    }
    // Restores the arrow only on leaving a part, so plain moves over the picture do not touch the
    // cursor.
    if (grab_.part != 0) ui::SetCursorShape(c_.window, ui::CursorShape::kArrow);
    grab_.part = 0;
}

void RegionEditor::HoverMove(int slot, QPoint p) {
    if (newPending_)
        ui::SetCursorShape(c_.window, ui::CursorShape::kCross);
    else
        UpdateGrab(slot, p);
}

// A grabbed part comes first, then a band. False means the slot takes no regions and the drag was
// not used.
bool RegionEditor::DragMove(int slot, QPoint p) {
    if (grab_.part != 0 && selected_ >= 0) {
        MoveGrabbed(slot, p);
        return true;
    }
    if (!IsRegionSlot(slot)) return false;
    RubberBand(slot, p);
    return true;
}

void RegionEditor::MoveGrabbed(int slot, QPoint p) {
    VideoRenderer& r = c_.Renderer();
    modified_ = true;
    const int dx = p.x() - c_.lastPoint.x(), dy = p.y() - c_.lastPoint.y();
    const std::vector<Rect>& cells = c_.grid.Cells();
    // The steps below read cells 0 and 1, so a grid of fewer than two cells falls through to free
    // movement.
    if (kind_ == 2 && cells.size() >= 2) {
        Rect view;
        if (!r.GetRegionViewRect(slot, selected_, &view)) return;
        // Pulled in by 2 pixels so the edges lie inside the region, not on its border, when they
        // are snapped.
        int x1 = view.left + 2, y1 = view.top + 2, x2 = view.right - 2, y2 = view.bottom - 2;
        if (grab_.part == 1) {
            // Whole cells only.
            const int stepX = cells[0].Width() - 1, stepY = cells[1].Height() - 1;
            // With a step of 20, a dx of -25 moves the region by -20 and a dx of 15 by nothing.
            const int mx = std::abs(dx) >= stepX ? (dx < 0 ? -stepX : stepX) : 0;
            const int my = std::abs(dy) >= stepY ? (dy < 0 ? -stepY : stepY) : 0;
            // Leaves lastPoint as it was, so small movements add up until they reach a step.
            if (mx == 0 && my == 0) return;
            r.MoveRegion(slot, selected_, mx, my);
            r.GetRegionViewRect(slot, selected_, &view);
            x1 = view.left + 2, y1 = view.top + 2, x2 = view.right - 2, y2 = view.bottom - 2;
        } else {
            // The grabbed corner or edge follows the pointer; the opposite one stays.
            const int part = grab_.part;
            if (part == 2 || part == 5 || part == 7) x1 = p.x();
            if (part == 4 || part == 6 || part == 9) x2 = p.x();
            if (part == 2 || part == 3 || part == 4) y1 = p.y();
            if (part == 7 || part == 8 || part == 9) y2 = p.y();
        }
        Rect snapped;
        // An edge can be pulled past the opposite one; min and max put the corners in order again.
        if (c_.grid.Snap(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2), &snapped))
            r.SetRegionViewRect(slot, selected_, &snapped);
    } else if (grab_.part == 1) {
        r.MoveRegion(slot, selected_, dx, dy);
    } else {
        r.ResizeRegion(slot, selected_, grab_.part, dx, dy, kind_ == 1 || kind_ == 3 ? 0 : 1);
    }
    c_.lastPoint = p;
}

// Draws the band from lastPoint, which stays the fixed corner for the whole drag, to the pointer.
// Kinds 1 and 3 take any shape inside the base, kind 2 whole cells, other kinds the base's ratio.
// When snapping fails, the band of the former move stays.
void RegionEditor::RubberBand(int slot, QPoint p) {
    const QPoint a = c_.lastPoint;
    if (kind_ == 1 || kind_ == 3) {
        dragRect_ = Clipped(Ordered(a, p), c_.baseRect);
    } else if (kind_ == 2) {
        const Rect band = Ordered(a, p);
        Rect snapped;
        if (c_.grid.Snap(band.left, band.top, band.right, band.bottom, &snapped)) dragRect_ = snapped;
    } else {
        dragRect_ = AspectBand(a, p, c_.baseRect);
    }
    // The renderer ignores a band under 10 x 10 pixels.
    if (newIndex_ >= 0) c_.Renderer().SetRegionRect(slot, newIndex_, 1, &dragRect_);
}

// A press and release without movement leaves modified_ false, so selecting a region sends
// nothing.
void RegionEditor::ButtonUp(int slot) {
    if (newPending_ && newIndex_ >= 0)
        FinishCreate(slot);
    else if (editOn_ && modified_)
        FinishModify(slot);
}

// Gives the coordinates the device is sent: cells for kind 2, the picture rectangle otherwise.
// False means they could not be had, and the caller must not use out.
bool RegionEditor::DeviceRect(int slot, int region, Rect* out) const {
    if (kind_ != 2) return c_.Renderer().GetRegionPictureRect(slot, region, out) != 0;
    Rect view;
    return c_.Renderer().GetRegionViewRect(slot, region, &view) && ViewRectToCells(view, out);
}

RegionClientPage* RegionEditor::RequestPage() const {
    if (kind_ == 3) return maskPage_;
    return motionPage_;
}

// Delivers one change and parses the answer into reply; false means no page, a refusal or a wait
// that ended without success, and reply is then untouched. The id matters only to a page that
// writes changes itself; on the direct way it must already be in tail.
bool RegionEditor::Send(int id, const QString& tail, protocol::KeyValueMap* reply) const {
    RegionClientPage* page = RequestPage();
    const char* raw = nullptr;
    if (page == nullptr) return false;
    if (page->WritesRegionChanges()) {
        const std::optional<QString> text = page->WriteRegionChange(id, tail);
        if (!text) return false;
        reply->Parse(text->toStdWString().c_str(), L'=', L'&');
        return true;
    }
    // The window paints and its Cancel acts while the device answers.
    const auto send = [&] { return page->RegionClient().SendSet(tail.toStdWString(), &raw); };
    if (!ui::WaitLiveFor(c_.window, send, 0)) return false;
    reply->Parse(QString::fromUtf8(raw != nullptr ? raw : "").toStdWString().c_str(), L'=', L'&');
    return true;
}

// Ends the drawing and asks for the region to be created. The overlay is already selected while
// the request runs, and is removed again if it fails, so the page and the count learn only of
// regions that got an answer.
void RegionEditor::FinishCreate(int slot) {
    VideoRenderer& r = c_.Renderer();
    const int index = newIndex_;
    // Cleared before any return below, so a failed or tiny drawing still ends the new-region mode.
    newIndex_ = -1;
    newPending_ = false;
    ui::SetCursorShape(c_.window, ui::CursorShape::kArrow);
    Rect coords;
    if (!r.GetRegionViewRect(slot, index, &coords) || coords.IsEmpty() || !DeviceRect(slot, index, &coords)) {
        r.RemoveRegion(slot, index);  // under 10 x 10 pixels: nothing was shown, nothing is sent
        return;
    }
    QString label = QStringLiteral("New");
    r.MakeUniqueRegionName(slot, label);
    r.SetRegionLabel(slot, index, 1, label);
    r.SelectRegion(slot, index);
    r.SetRegionType(slot, index, newType_);
    selected_ = index;
    const QString tail = kind_ == 3 ? JoinQuery({{"method", "create"},
                                                 {"masking_name", label},
                                                 {"masking_left", N(coords.left)},
                                                 {"masking_top", N(coords.top)},
                                                 {"masking_right", N(coords.right)},
                                                 {"masking_bottom", N(coords.bottom)}})
                                    : JoinQuery({{"method", "create"},
                                                 {"md_rgn_name", label},
                                                 {"md_rgn_type", N(newType_)},
                                                 {"md_rgn_left", N(coords.left)},
                                                 {"md_rgn_top", N(coords.top)},
                                                 {"md_rgn_right", N(coords.right)},
                                                 {"md_rgn_bottom", N(coords.bottom)}});
    protocol::KeyValueMap reply;
    if (!Send(0, tail, &reply)) {
        // Refused: the drawing goes, the counters stay.
        r.RemoveRegion(slot, index);
        selected_ = -1;
        return;
    }
    if (int* counter = CounterOf(newType_)) ++*counter;
    RegionInfo info;
    const bool mask = kind_ == 3;
    // Taken from the answer, not from the drawing: it supplies the id, and its coordinates are the
    // ones the page gets.
    info.id = ReplyInt(reply, mask ? L"masking_id" : L"md_rgn_id");
    info.name = reply.Get(mask ? L"masking_name" : L"md_rgn_name");
    info.left = ReplyInt(reply, mask ? L"masking_left" : L"md_rgn_left");
    info.top = ReplyInt(reply, mask ? L"masking_top" : L"md_rgn_top");
    info.right = ReplyInt(reply, mask ? L"masking_right" : L"md_rgn_right");
    info.bottom = ReplyInt(reply, mask ? L"masking_bottom" : L"md_rgn_bottom");
    if (mask) {
        info.kind = 3;
    } else {
        info.kind = newType_;
        info.type = ReplyInt(reply, L"md_rgn_type");
        info.threshold = ReplyInt(reply, L"md_rgn_thre");
        info.sensitivity = ReplyInt(reply, L"md_rgn_sen");
        info.time = ReplyInt(reply, L"md_rgn_time");
    }
    // The overlay keeps the type it was counted by, so its delete gives the count back.
    RegionInfo overlay = info;
    overlay.type = mask ? newType_ : info.type;
    r.SetRegionInfo(slot, index, &overlay);
    if (mask && maskPage_ != nullptr) maskPage_->AddMask(info);
    if (!mask && motionPage_ != nullptr) motionPage_->AddRegion(info);
}

// Sends the changed rectangle once the drag ends. A rectangle that cannot be converted, or a
// failed request, restores both the view and picture rectangles that ButtonDown saved.
void RegionEditor::FinishModify(int slot) {
    VideoRenderer& r = c_.Renderer();
    modified_ = false;
    RegionInfo info;
    Rect coords;
    if (selected_ < 0 || !r.GetRegionInfo(slot, selected_, &info)) return;
    const bool mask = kind_ == 3;
    protocol::KeyValueMap reply;
    const bool placed = DeviceRect(slot, selected_, &coords);
    // A page that keeps moves sends them with its save: the device is not asked now.
    const bool keptByPage = !mask && movesKeptByPage_;
    const auto sent = [&] {
        const QString query = mask ? JoinQuery({{"method", "modify"},
                                                {"masking_id", N(info.id)},
                                                {"masking_name", QString::fromStdWString(info.name)},
                                                {"masking_left", N(coords.left)},
                                                {"masking_top", N(coords.top)},
                                                {"masking_right", N(coords.right)},
                                                {"masking_bottom", N(coords.bottom)}})
                                   : JoinQuery({{"method", "modify"},
                                                {"md_rgn_id", N(info.id)},
                                                {"md_rgn_left", N(coords.left)},
                                                {"md_rgn_top", N(coords.top)},
                                                {"md_rgn_right", N(coords.right)},
                                                {"md_rgn_bottom", N(coords.bottom)}});
        return Send(info.id, query, &reply);
    };
    if (!placed || (!keptByPage && !sent())) {
        // Refused: the region goes back to where the device has it.
        r.SetRegionRects(slot, selected_, grab_.view, grab_.picture);
        return;
    }
    // The mask page gets the rectangle from the reply; the motion page gets the one computed here,
    // as a kept move has no reply.
    if (mask) {
        info.left = ReplyInt(reply, L"masking_left");
        info.top = ReplyInt(reply, L"masking_top");
        info.right = ReplyInt(reply, L"masking_right");
        info.bottom = ReplyInt(reply, L"masking_bottom");
        if (maskPage_ != nullptr) maskPage_->UpdateMask(info);
        return;
    }
    info.left = coords.left, info.top = coords.top, info.right = coords.right, info.bottom = coords.bottom;
    if (motionPage_ != nullptr) motionPage_->UpdateRegion(info);
}

// Works on the slot the menu was opened on. The id and type come from a copy of the record, which
// is still needed after RemoveRegion has dropped the overlay.
void RegionEditor::DeleteSelectedRegion() {
    VideoRenderer& r = c_.Renderer();
    const int slot = c_.menuSlot;
    RegionOverlay record;
    if (slot < 0 || selected_ < 0 || !r.GetRegionRecord(slot, selected_, &record) || !record.visible) return;
    const bool mask = kind_ == 3;
    protocol::KeyValueMap reply;
    std::wstring res;
    const QString tail = JoinQuery({{"method", "delete"}, {mask ? "masking_id" : "md_rgn_id", N(record.id)}});
    // Only a confirmed delete changes the picture, the count and the page.
    if (!Send(record.id, tail, &reply) || !reply.TryGet(L"res", res) ||
        protocol::CVardexVMD::ToInt(res) != 200)
        return;
    r.RemoveRegion(slot, selected_);
    if (int* counter = CounterOf(record.type)) --*counter;
    if (mask && maskPage_ != nullptr) maskPage_->RemoveMask(record.id);
    if (!mask && motionPage_ != nullptr) motionPage_->RemoveRegion(record.id);
    selected_ = -1;
    r.RedrawSlot(slot);
}

// Select commands are numbered by position in the list, and menuEntries_ turns that position back
// into an overlay index, as overlays in use may have gaps. With overlays 0, 2 and 5, the command
// first + 1 means overlay 2.
void RegionEditor::AddMenuEntries(QMenu& menu, int set) {
    const bool free = FreeOverlay(c_.menuSlot);
    if (set == 4) {
        if (maxRegions_ > 0)
            ui::AddMenuCommand(&menu, kNewMotion, QStringLiteral("New Motion"), false,
                               regionCount_ < maxRegions_ && free);
        if (maxMasks_ > 0)
            ui::AddMenuCommand(&menu, kNewMask, QStringLiteral("New Mask"), false,
                               maskCount_ < maxMasks_ && free);
    } else if (maxRegions_ > 0) {
        // OnCommand gives a privacy mask type 1, so it is counted and limited by the region
        // numbers.
        ui::AddMenuCommand(&menu, kNewPrivacyMask, QStringLiteral("New Privacy Mask"), false,
                           regionCount_ < maxRegions_ && free);
    }
    QMenu* select = menu.addMenu(QStringLiteral("Select"));
    menuEntries_.clear();
    std::vector<const RegionOverlay*> regions;
    c_.Renderer().CollectRegions(c_.menuSlot, &regions);
    const int first = set == 4 ? kSelectRegion : kSelectMask;
    for (const RegionOverlay* o : regions) {
        ui::AddMenuCommand(select, first + static_cast<int>(menuEntries_.size()), o->label,
                           o->index == selected_);
        menuEntries_.push_back(o->index);
    }
    ui::AddMenuCommand(&menu, set == 4 ? kDeleteRegion : kDeleteMask, QStringLiteral("Delete"), false,
                       selected_ >= 0);
}

// Returns false for ids that belong to others. A New command sends nothing; it arms the next
// press.
bool RegionEditor::OnCommand(int id) {
    if (id == kNewMotion || id == kNewMask || id == kNewPrivacyMask) {
        newType_ = id == kNewMask ? 2 : 1;
        // DragMove looks at the grab first, so one left over would move the old region instead of
        // drawing.
        grab_.part = 0;
        newPending_ = true;
        return true;
    }
    if (id == kDeleteRegion || id == kDeleteMask) {
        DeleteSelectedRegion();
        return true;
    }
    const bool motion = id >= kSelectRegion && id < kSelectRegion + kRegionOverlays;
    const bool masks = id >= kSelectMask && id < kSelectMask + kRegionOverlays;
    if (!motion && !masks) return false;
    const size_t n = static_cast<size_t>(id - (motion ? kSelectRegion : kSelectMask));
    if (n >= menuEntries_.size()) return true;
    selected_ = menuEntries_[n];
    c_.Renderer().SelectRegion(c_.menuSlot, selected_);
    RegionOverlay record;
    if (c_.Renderer().GetRegionRecord(c_.menuSlot, selected_, &record)) {
        if (motion && motionPage_ != nullptr) motionPage_->SelectRegion(record.id);
        if (masks && maskPage_ != nullptr) maskPage_->SelectMask(record.id);
    }
    c_.Renderer().RedrawSlot(c_.menuSlot);
    return true;
}

}  // namespace preview
