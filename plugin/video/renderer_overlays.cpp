// The state drawn over the picture: region overlays with labels, selection,
// hit tests, moves and resizes; event boxes, the dotted box, texts; and the
// editor's rule shapes and spot rectangles.
#include <algorithm>

#include "plugin/video/video_renderer.h"

namespace preview {
namespace {

// Each slot holds an array of region overlays, and each overlay has a rectangle in view
// coordinates and one in picture coordinates; most edits change one and convert it to the other
// through the slot's base rectangle. A bit in regionMask marks an index as taken, while the
// visible flag decides what hit tests and drags accept. A region is normally set up by fixing the
// capacity, finding a free index, switching it on with a rectangle and then filling in its record.
// A hit test yields the handle code that a resize expects. Event boxes are guarded by the slot's
// lock and the block list by the renderer's own.
constexpr int kMinimumRegion = 10;
// Pixels inward from each edge that still count as grabbing that edge.
constexpr int kHitMargin = 5;
// Height of the strip along a region's top where its label can be clicked.
constexpr int kLabelStrip = 30;

struct SpotSize {
    int width, height;
};
// Sizes 1 to 5 grow in steps of 22 by 28, so 5 gives 110 by 140. Sizes 6 to 9 skip one step, so 6
// gives 154 by 196. Anything else gets the fixed last size; the range check in SetSpotSize means
// only index 10 gets there.
SpotSize SpotSizeOf(int index) {
    if (index >= 1 && index <= 5) return {22 * index, 28 * index};
    if (index >= 6 && index <= 9) return {22 * (index + 1), 28 * (index + 1)};
    return {242, 342};
}

// Splits the rectangle into a three by three grid and returns the part under the point: 1 inside,
// 2 to 4 along the top, 5 and 6 at the left and right, 7 to 9 along the bottom. For a region from
// 100 to 200 across and 50 to 150 down, the point (198, 52) falls in column 2, row 0 and gives 4,
// the top right corner. Left and top are tested first, so they win when a region is too small for
// both margins.
int HitCode(const Rect& r, int x, int y) {
    static constexpr int kCodes[3][3] = {{2, 3, 4}, {5, 1, 6}, {7, 8, 9}};
    const int column = x < r.left + kHitMargin ? 0 : x > r.right - kHitMargin ? 2 : 1;
    const int row = y < r.top + kHitMargin ? 0 : y > r.bottom - kHitMargin ? 2 : 1;
    return kCodes[row][column];
}

// Shared edges count as inside, so a region may touch the border of the base.
bool Inside(const Rect& r, const Rect& base) {
    return r.left >= base.left && r.right <= base.right && r.top >= base.top && r.bottom <= base.bottom;
}

}  // namespace

// Also covers the missing slot, which is why callers use Slot(slot) without a null check once this
// has passed.
bool VideoRenderer::RegionUsable(int slot, int region) const {
    const RenderSlot* s = Slot(slot);
    return s != nullptr && region >= 0 && region < kRegionOverlays && region <= s->regionCapacity;
}

// A max outside 1 to 15, such as 0, selects the full number of overlays. Setting the capacity also
// drops the regions already shown, so this must come before any are added.
void VideoRenderer::SetRegionOverlay(int slot, int kind, int max) {
    if (Slot(slot) == nullptr) return;
    SetRegionCapacity(slot, max >= 1 && max <= 15 ? max : kRegionOverlays);
    Slot(slot)->overlayKind = kind;
}

// Frees and hides the first n overlays but leaves their labels, ids and rectangles as they were.
// An n out of range changes nothing.
int VideoRenderer::SetRegionCapacity(int slot, int n) {
    RenderSlot* s = Slot(slot);
    if (s == nullptr || n > kRegionOverlays || n < 0) return 0;
    s->regionCapacity = n;
    s->regionMask = 0;
    for (int i = 0; i < n; ++i)
        s->regions[static_cast<size_t>(i)].visible = 0;
    return 1;
}

int VideoRenderer::GetOverlayKind(int slot) const {
    const RenderSlot* s = Slot(slot);
    return s != nullptr ? s->overlayKind : 0;
}

// Switches a region on or off, optionally with a new view rectangle; a null rect keeps the old
// geometry. This is the call that takes an index, since the other rectangle setters refuse one
// whose mask bit is clear.
void VideoRenderer::SetRegionRect(int slot, int region, int on, const Rect* rect) {
    if (!RegionUsable(slot, region)) return;
    RenderSlot& s = *Slot(slot);
    RegionOverlay& r = s.regions[static_cast<size_t>(region)];
    if (rect != nullptr) {
        // Returns before the mask is touched, so a rectangle under 10 pixels either way leaves the
        // region's on or off state unchanged too.
        if (rect->Width() < kMinimumRegion || rect->Height() < kMinimumRegion) return;
        r.viewRect = *rect;
        Rect picture = *rect;
        const Rect base = BaseRect(s);
        // The conversion works in place on a copy, so the old picture rectangle survives when it
        // fails.
        if (ViewRectToPicture(slot, &base, &picture) != 0) r.pictureRect = picture;
    }
    if (on)
        s.regionMask |= 1 << region;
    else
        s.regionMask &= ~(1 << region);
    r.visible = on ? 1 : 0;
}

// Changes the view side only; the picture rectangle stays, unlike in MoveRegion and ResizeRegion.
int VideoRenderer::SetRegionViewRect(int slot, int region, const Rect* rect) {
    if (!RegionUsable(slot, region) || rect == nullptr || (Slot(slot)->regionMask & (1 << region)) == 0)
        return 0;
    Slot(slot)->regions[static_cast<size_t>(region)].viewRect = *rect;
    return 1;
}

int VideoRenderer::GetRegionViewRect(int slot, int region, Rect* rect) const {
    if (!RegionUsable(slot, region) || rect == nullptr || (Slot(slot)->regionMask & (1 << region)) == 0)
        return 0;
    *rect = Slot(slot)->regions[static_cast<size_t>(region)].viewRect;
    return 1;
}

int VideoRenderer::GetRegionPictureRect(int slot, int region, Rect* rect) const {
    if (!RegionUsable(slot, region) || rect == nullptr || (Slot(slot)->regionMask & (1 << region)) == 0)
        return 0;
    *rect = Slot(slot)->regions[static_cast<size_t>(region)].pictureRect;
    return 1;
}

// The reverse of SetRegionRect: the picture rectangle is taken as given and the view rectangle
// derived from it. If the conversion fails, the view rectangle stays but the call still returns 1.
int VideoRenderer::SetRegionPictureRect(int slot, int region, const Rect* rect) {
    if (!RegionUsable(slot, region) || rect == nullptr || (Slot(slot)->regionMask & (1 << region)) == 0)
        return 0;
    RenderSlot& s = *Slot(slot);
    RegionOverlay& r = s.regions[static_cast<size_t>(region)];
    r.pictureRect = *rect;
    Rect view = *rect;
    const Rect base = BaseRect(s);
    if (PictureRectToView(slot, &base, &view) != 0) r.viewRect = view;
    return 1;
}

// Stores both rectangles without converting either, so a pair saved earlier comes back exactly,
// with no rounding.
int VideoRenderer::SetRegionRects(int slot, int region, const Rect& view, const Rect& picture) {
    if (!RegionUsable(slot, region) || (Slot(slot)->regionMask & (1 << region)) == 0) return 0;
    RegionOverlay& r = Slot(slot)->regions[static_cast<size_t>(region)];
    r.viewRect = view;
    r.pictureRect = picture;
    return 1;
}

// Moves the whole region or not at all; there is no clamping. With a base ending at 640 and a
// region ending at 630, a dx of 15 would reach 645 and is refused, leaving the region where it
// was.
int VideoRenderer::MoveRegion(int slot, int region, int dx, int dy) {
    if (!RegionUsable(slot, region)) return 0;
    RenderSlot& s = *Slot(slot);
    RegionOverlay& r = s.regions[static_cast<size_t>(region)];
    const Rect base = BaseRect(s);
    const Rect moved = r.viewRect.Moved(dx, dy);
    if (!r.visible || !Inside(moved, base)) return 0;
    r.viewRect = moved;
    Rect picture = moved;
    if (ViewRectToPicture(slot, &base, &picture) != 0) r.pictureRect = picture;
    return 1;
}

// Works on a copy and stores it only if the result lies within the base and is large enough. The
// handle is a code from HitCode; 1, the inside, is refused because that is a move.
int VideoRenderer::ResizeRegion(int slot, int region, int handle, int dx, int dy, int keepAspect) {
    if (!RegionUsable(slot, region)) return 0;
    RenderSlot& s = *Slot(slot);
    RegionOverlay& r = s.regions[static_cast<size_t>(region)];
    const Rect b = BaseRect(s);
    // An empty base would make the aspect calculations below divide by zero.
    if (!r.visible || b.Width() <= 0 || b.Height() <= 0) return 0;
    Rect n = r.viewRect;
    // Both helpers use the base's aspect ratio, not the region's own, and read n as it is when
    // called, so the dragged edges must be moved first. The product is formed in 64 bits to avoid
    // overflow.
    const auto heightForWidth = [&] {
        return static_cast<int>(static_cast<long long>(n.Width()) * b.Height() / b.Width());
    };
    const auto widthForHeight = [&] {
        return static_cast<int>(static_cast<long long>(n.Height()) * b.Width() / b.Height());
    };
    // With keepAspect, width decides height at the corners and side edges, which discards dy, and
    // height decides width at the top and bottom edges. Example for handle 9 on a 640 by 360 base:
    // a 100 by 50 region with dx 28 becomes 128 wide, so its height is set to 128 * 360 / 640 =
    // 72.
    switch (handle) {
        case 2:
            n.left += dx, n.top += dy;
            if (keepAspect) n.top = n.bottom - heightForWidth();
            break;
        case 3:
            n.top += dy;
            if (keepAspect) n.right = n.left + widthForHeight();
            break;
        case 4:
            n.right += dx, n.top += dy;
            if (keepAspect) n.top = n.bottom - heightForWidth();
            break;
        case 5:
            n.left += dx;
            if (keepAspect) n.top = n.bottom - heightForWidth();
            break;
        case 6:
            n.right += dx;
            if (keepAspect) n.bottom = n.top + heightForWidth();
            break;
        case 7:
            n.left += dx, n.bottom += dy;
            if (keepAspect) n.bottom = n.top + heightForWidth();
            break;
        case 8:
            n.bottom += dy;
            if (keepAspect) n.right = n.left + widthForHeight();
            break;
        case 9:
            n.right += dx, n.bottom += dy;
            if (keepAspect) n.bottom = n.top + heightForWidth();
            break;
        default:
            return 0;
    }
    // An edge dragged past its opposite gives a negative width or height, which the minimum check
    // also rejects.
    if (!Inside(n, b) || n.Width() < kMinimumRegion || n.Height() < kMinimumRegion) return 0;
    r.viewRect = n;
    Rect picture = n;
    if (ViewRectToPicture(slot, &b, &picture) != 0) r.pictureRect = picture;
    return 1;
}

// Tests one known region and selects it even when the point misses. On a miss inside a slot with
// capacity, hit is left untouched, so callers must look at the return value.
int VideoRenderer::HitTestRegion(int slot, int x, int y, int region, int* hit) {
    if (!RegionUsable(slot, region) || hit == nullptr) return 0;
    RenderSlot& s = *Slot(slot);
    s.selectedMask = 1 << region;
    if (s.regionCapacity == 0) {
        *hit = 0;
        return 0;
    }
    const RegionOverlay& r = s.regions[static_cast<size_t>(region)];
    if (!r.visible || !r.viewRect.Contains(x, y)) return 0;
    *hit = HitCode(r.viewRect, x, y);
    return 1;
}

// The lowest index wins where regions overlap. A miss clears the selection, unlike in
// HitTestRegion and HitTestRegionLabel.
int VideoRenderer::HitTestRegions(int slot, int x, int y, int* region, int* hit) {
    RenderSlot* s = Slot(slot);
    if (s == nullptr || region == nullptr || hit == nullptr) return 0;
    s->selectedMask = 0;
    if (s->regionCapacity == 0) {
        *region = *hit = 0;
        return 0;
    }
    for (int i = 0; i < s->regionCapacity; ++i) {
        const RegionOverlay& r = s->regions[static_cast<size_t>(i)];
        if (r.visible && r.viewRect.Contains(x, y)) {
            s->selectedMask = 1 << i;
            *region = i;
            *hit = HitCode(r.viewRect, x, y);
            return 1;
        }
    }
    return 0;
}

int VideoRenderer::HitTestRegionLabel(int slot, int x, int y, int* region) {
    RenderSlot* s = Slot(slot);
    if (s == nullptr || region == nullptr) return 0;
    for (int i = 0; i < s->regionCapacity; ++i) {
        const RegionOverlay& r = s->regions[static_cast<size_t>(i)];
        Rect strip = r.viewRect;
        // The strip keeps its full height even when the region is shorter, so it can reach below
        // the region.
        strip.bottom = strip.top + kLabelStrip;
        if (r.visible && strip.Contains(x, y)) {
            s->selectedMask = 1 << i;
            *region = i;
            return 1;
        }
    }
    return 0;
}

// Goes by the mask, not by visible or label, and reserves nothing: the same index is returned
// until SetRegionRect switches it on.
int VideoRenderer::FindFreeRegion(int slot, int* region) const {
    const RenderSlot* s = Slot(slot);
    if (s == nullptr || region == nullptr) return 0;
    for (int i = 0; i < s->regionCapacity; ++i)
        if ((s->regionMask & (1 << i)) == 0) {
            *region = i;
            return 1;
        }
    return 0;
}

// Labels of hidden overlays within the capacity count as taken too. With "New" and "New(1)"
// present, an empty name becomes "New", then "New(1)", then "New(2)".
int VideoRenderer::MakeUniqueRegionName(int slot, QString& name) const {
    const RenderSlot* s = Slot(slot);
    if (s == nullptr) return 0;
    if (name.isEmpty()) name = QStringLiteral("New");
    const QString given = name;
    for (int n = 0, i = 0; i < s->regionCapacity; ++i)
        if (s->regions[static_cast<size_t>(i)].label == name) {
            // Built from the given name, not the last attempt, so suffixes don't pile up.
            name = QStringLiteral("%1(%2)").arg(given).arg(++n);
            // Starts the scan again from index 0, because the new name may match a label already
            // passed.
            i = -1;
        }
    return 1;
}

int VideoRenderer::SelectRegion(int slot, int region) {
    if (!RegionUsable(slot, region)) return 0;
    Slot(slot)->selectedMask = 1 << region;
    return 1;
}

// Finds only visible regions; without a match the selection stays as it was. The region pointer
// may be null when the index isn't needed.
int VideoRenderer::SelectRegionById(int slot, int id, int* region) {
    RenderSlot* s = Slot(slot);
    if (s == nullptr) return 0;
    for (int i = 0; i < s->regionCapacity; ++i)
        if (s->regions[static_cast<size_t>(i)].visible && s->regions[static_cast<size_t>(i)].id == id) {
            s->selectedMask = 1 << i;
            if (region != nullptr) *region = i;
            return 1;
        }
    return 0;
}

// Clears the label as well, which makes the name available to MakeUniqueRegionName again. The id,
// type and rectangles remain until overwritten.
int VideoRenderer::RemoveRegion(int slot, int region) {
    if (!RegionUsable(slot, region)) return 0;
    RenderSlot& s = *Slot(slot);
    if (s.selectedMask & (1 << region)) s.selectedMask = 0;
    s.regionMask &= ~(1 << region);
    s.regions[static_cast<size_t>(region)].visible = 0;
    s.regions[static_cast<size_t>(region)].label.clear();
    return 1;
}

// Checked against the array size rather than the capacity, so a label can be set before the
// capacity is. With set at 0 the text is ignored and the label cleared.
int VideoRenderer::SetRegionLabel(int slot, int region, int set, const QString& text) {
    if (Slot(slot) == nullptr || region < 0 || region >= kRegionOverlays) return 0;
    Slot(slot)->regions[static_cast<size_t>(region)].label = set ? text : QString();
    return 1;
}

int VideoRenderer::SetRegionId(int slot, int region, int value) {
    if (!RegionUsable(slot, region)) return 0;
    Slot(slot)->regions[static_cast<size_t>(region)].id = value;
    return 1;
}

int VideoRenderer::SetRegionType(int slot, int region, int value) {
    if (!RegionUsable(slot, region)) return 0;
    Slot(slot)->regions[static_cast<size_t>(region)].type = value;
    return 1;
}

int VideoRenderer::GetRegionType(int slot, int region, int* value) const {
    if (!RegionUsable(slot, region) || value == nullptr) return 0;
    *value = Slot(slot)->regions[static_cast<size_t>(region)].type;
    return 1;
}

// Copies the descriptive fields only; rectangles and visibility are set separately through
// SetRegionRect.
int VideoRenderer::SetRegionInfo(int slot, int region, const RegionInfo* info) {
    if (!RegionUsable(slot, region) || info == nullptr) return 0;
    RegionOverlay& r = Slot(slot)->regions[static_cast<size_t>(region)];
    r.id = info->id;
    r.type = info->type;
    r.label = QString::fromStdWString(info->name);
    r.threshold = info->threshold;
    r.sensitivity = info->sensitivity;
    r.time = info->time;
    r.kind = info->kind;
    return 1;
}

int VideoRenderer::GetRegionInfo(int slot, int region, RegionInfo* info) const {
    if (!RegionUsable(slot, region) || info == nullptr) return 0;
    const RegionOverlay& r = Slot(slot)->regions[static_cast<size_t>(region)];
    info->id = r.id;
    info->type = r.type;
    info->name = r.label.toStdWString();
    info->threshold = r.threshold;
    info->sensitivity = r.sensitivity;
    info->time = r.time;
    info->kind = r.kind;
    return 1;
}

// Appends without clearing out first, and returns 1 even when no region is visible. The pointers
// refer to the slot's own overlays, so later changes show through them; GetRegionRecord gives a
// copy instead.
int VideoRenderer::CollectRegions(int slot, std::vector<const RegionOverlay*>* out) {
    RenderSlot* s = Slot(slot);
    if (s == nullptr || out == nullptr || s->regionCapacity == 0) return 0;
    for (int i = 0; i < s->regionCapacity; ++i) {
        RegionOverlay& r = s->regions[static_cast<size_t>(i)];
        if (!r.visible) continue;
        // Lets the receiver tell which overlay it holds, as hidden ones are left out and positions
        // in the list don't match.
        r.index = i;
        out->push_back(&r);
    }
    return 1;
}

int VideoRenderer::GetRegionRecord(int slot, int region, RegionOverlay* out) const {
    if (!RegionUsable(slot, region) || out == nullptr) return 0;
    const RegionOverlay& r = Slot(slot)->regions[static_cast<size_t>(region)];
    *out = r;
    out->label = QString(r.label.constData(), r.label.size());  // detached: the copy owns its text
    return 1;
}

void VideoRenderer::ClearEventBoxes(int slot) {
    if (RenderSlot* s = Slot(slot)) {
        std::lock_guard guard(s->lock);
        s->eventBoxes.fill({});
        s->eventSpace.fill({});
    }
    RepaintAll();
}

// A space of 0 by 0 means the box is never scaled and is used in the coordinates given.
void VideoRenderer::SetEventBox(int slot, int box, int left, int top, int right, int bottom) {
    SetEventBoxIn(slot, box, {left, top, right, bottom}, 0, 0);
}

// Width and height are the size of the space the box was measured in, such as a frame size. Box
// and space are written under one lock, so a reader can't pair a new box with an old space.
void VideoRenderer::SetEventBoxIn(int slot, int box, const Rect& rect, int width, int height) {
    RenderSlot* s = Slot(slot);
    if (s == nullptr || box < 0 || box >= kEventBoxes) return;
    {
        std::lock_guard guard(s->lock);
        s->eventBoxes[static_cast<size_t>(box)] = rect;
        s->eventSpace[static_cast<size_t>(box)] = {0, 0, std::max(width, 0), std::max(height, 0)};
    }
    RepaintAll();
}

// Takes no lock itself; EventBoxes holds the slot's lock around it because it reads both arrays.
// For a space 1920 wide and a base at left 100 and 640 wide, x 960 lands at 100 + 960 * 640 / 1920
// = 420.
std::array<Rect, kEventBoxes> VideoRenderer::PlacedEventBoxes(const RenderSlot& s, const Rect& base) {
    std::array<Rect, kEventBoxes> placed = s.eventBoxes;
    for (size_t i = 0; i < placed.size(); ++i) {
        const Rect& space = s.eventSpace[i];
        Rect& box = placed[i];
        // Skipping an empty space keeps unscaled boxes as they are and avoids a division by zero.
        if (space.IsEmpty() || box.IsEmpty()) continue;
        // Over the picture wherever it lies on the view, so a box meets what moved.
        const auto x = [&](int v) {
            return base.left + static_cast<int>(static_cast<long long>(v) * base.Width() / space.Width());
        };
        const auto y = [&](int v) {
            return base.top + static_cast<int>(static_cast<long long>(v) * base.Height() / space.Height());
        };
        box = {x(box.left), y(box.top), x(box.right), y(box.bottom)};
    }
    return placed;
}

std::array<Rect, kEventBoxes> VideoRenderer::EventBoxes(int slot) {
    RenderSlot* s = Slot(slot);
    if (s == nullptr) return {};
    const Rect base = BaseRect(*s);
    std::lock_guard guard(s->lock);
    return PlacedEventBoxes(*s, base);
}

// A null rect keeps the last box, so it can be switched on and off without being given again.
void VideoRenderer::SetSlotBox(int slot, int on, const Rect* rect) {
    if (RenderSlot* s = Slot(slot)) {
        s->boxOn = on;
        if (rect != nullptr) s->box = *rect;
    }
}

// Year counts from 1900 and month from 0, as in the C struct tm: 124, 0, 5 is shown as 2024-01-05.
void VideoRenderer::SetSlotTimestamp(int slot, int year, int month, int day, int hour, int minute,
                                     int second) {
    if (RenderSlot* s = Slot(slot))
        s->time = QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", year + 1900, month + 1, day, hour,
                                    minute, second);
}

void VideoRenderer::SetSlotTitle(int slot, const QString& text) {
    if (RenderSlot* s = Slot(slot)) s->title = text;
}

void VideoRenderer::SetTitleOn(int slot, int value) {
    if (RenderSlot* s = Slot(slot)) s->titleOn = value;
}

void VideoRenderer::SetTimeOn(int slot, int value) {
    if (RenderSlot* s = Slot(slot)) s->timeOn = value;
}

// Changes only the given bits, each time in one atomic step, so simultaneous changes to other bits
// aren't lost.
void VideoRenderer::SetSlotFlags(int slot, int bits, int set) {
    RenderSlot* s = Slot(slot);
    if (s == nullptr) return;
    if (set)
        s->flags.fetch_or(bits);
    else
        s->flags.fetch_and(~bits);
}

int VideoRenderer::SlotFlags(int slot) const {
    const RenderSlot* s = Slot(slot);
    return s != nullptr ? s->flags.load() : 0;
}

void VideoRenderer::SetEditShape(int type, int on) {
    shapeType_ = type;
    shapeOn_ = on;
}

// The add argument decides, not the present state: 1 adds the block unless an equal one is there,
// any other value removes it. Repeating a call therefore has no further effect.
void VideoRenderer::ToggleBlock(int add, const Rect* rect) {
    if (rect == nullptr) return;
    std::lock_guard guard(lock_);
    const auto found = std::find(blocks_.begin(), blocks_.end(), *rect);
    if (add == 1) {
        if (found == blocks_.end()) blocks_.push_back(*rect);
    } else if (found != blocks_.end()) {
        blocks_.erase(found);
    }
}

// Returns a copy, so the caller can go through it without holding the lock.
std::vector<Rect> VideoRenderer::GetBlocks() {
    std::lock_guard guard(lock_);
    return blocks_;
}

void VideoRenderer::ClearBlocks() {
    std::lock_guard guard(lock_);
    blocks_.clear();
}

void VideoRenderer::SetShapeRect(const Rect* rect) {
    if (rect != nullptr) shapeRect_ = *rect;
}

void VideoRenderer::ClearShapeRect() {
    shapeRect_ = {};
}

// Centres the spot in the view and turns it on. In a 640 by 480 view, index 2 is 44 by 56 and runs
// from (298, 212) to (342, 268). An index outside 1 to 10 leaves the current spot alone.
void VideoRenderer::SetSpotSize(int index) {
    if (index < 1 || index > 10) return;
    const SpotSize size = SpotSizeOf(index);
    spotRect_.left = viewWidth_ / 2 - size.width / 2;
    spotRect_.top = viewHeight_ / 2 - size.height / 2;
    spotRect_.right = spotRect_.left + size.width;
    spotRect_.bottom = spotRect_.top + size.height;
    spotOn_ = 1;
}

void VideoRenderer::ClearSpot() {
    spotOn_ = 0;
    spotRect_ = {};
}

// A null cell updates the outline only.
void VideoRenderer::SetSpotCell(const Rect* cell, int left, int top, int right, int bottom) {
    if (cell != nullptr) spotCell_ = *cell;
    spotOutline_ = {left, top, right, bottom};
}

void VideoRenderer::ShowSpotCell(int on) {
    spotCellOn_ = on;
}

// Empties the cell but leaves its outline and the on switch as they are.
void VideoRenderer::ClearSpotCell() {
    spotCell_ = {};
}

}  // namespace preview
