/*
 * Divides a view into cells, copies incoming pictures into per-slot buffers and converts
 * rectangles between picture and view coordinates. CreateSurfaces makes the slots, but DrawPicture
 * refuses them until SetViewSize has laid out their cells. DrawPicture stores the picture's size
 * under the slot's lock; the GUI side later carries it into shownWidth and shownHeight, from which
 * the aspect rectangle and region views follow. Painting is requested through the repaint
 * callback. The record of placed slots is shared by the whole process and has its own lock, taken
 * after the slot and renderer locks.
 */
#include "plugin/video/video_renderer.h"

#include <bitset>
#include <cstring>

#include "plugin/video/layouts.h"

namespace preview {
namespace {

// The slots the last layout placed and its first slot: one set for the process.
std::mutex placedLock;
std::bitset<256> placedSlots;
int placedFirst = 0;

// a / b rounded up when a remainder is left.
long long CeilDiv(long long a, long long b) {
    long long q = a / b;
    // Division truncates toward zero, so one is added just for a positive quotient: 7 / 2 gives 3
    // and becomes 4, while -7 / 2 gives -3, already the ceiling.
    if (a % b != 0 && ((a > 0) == (b > 0))) ++q;
    return q;
}

int MultiLayoutFor(int count) {
    if (count < 4) return 0;
    if (count < 8) return 1;
    if (count < 13) return 2;
    if (count < 15) return 3;
    return 4;
}

}  // namespace

// One fixed order keeps two threads from waiting for each other in a circle. The mutexes are not
// recursive, so code that runs while this object lives must not lock a slot or lock_ again, and
// slots_ must keep its elements until the destructor has run.
class VideoRenderer::AllLocks {
public:
    explicit AllLocks(VideoRenderer& renderer) : renderer_(renderer) {
        for (auto& slot : renderer_.slots_)
            slot->lock.lock();
        renderer_.lock_.lock();
    }
    ~AllLocks() {
        renderer_.lock_.unlock();
        for (auto it = renderer_.slots_.rbegin(); it != renderer_.slots_.rend(); ++it)
            (*it)->lock.unlock();
    }

private:
    VideoRenderer& renderer_;
};

VideoRenderer::VideoRenderer() = default;

VideoRenderer::~VideoRenderer() {
    ReleaseSurfaces(0);
}

// Index count_ is accepted too, one past the slots a layout fills; CreateSurfaces builds count + 4
// slots, so that element exists. A full release leaves count_ set, and the check for empty slots_
// is what gives null then.
RenderSlot* VideoRenderer::Slot(int slot) {
    return ValidSlot(slot) ? slots_[static_cast<size_t>(slot)].get() : nullptr;
}

const RenderSlot* VideoRenderer::Slot(int slot) const {
    return ValidSlot(slot) ? slots_[static_cast<size_t>(slot)].get() : nullptr;
}

int VideoRenderer::CreateSurfaces(int width, int height, int count, int* pixelFormat, int keepSlots) {
    if (width <= 0 || height <= 0 || count <= 0) return 0;
    // Bad arguments have returned by now, so a refused call leaves the existing slots and pictures
    // as they were.
    ReleaseSurfaces(keepSlots);
    multiLayout_ = MultiLayoutFor(count);
    if (!keepSlots) {
        slots_.clear();
        for (int i = 0; i < count + 4; ++i)
            slots_.push_back(std::make_unique<RenderSlot>());
    }
    if (pixelFormat != nullptr) *pixelFormat = kDisplayFormat;
    count_ = count;
    surfaceWidth_ = width;
    surfaceHeight_ = height;
    displayFormatCode_ = kDisplayFormat;
    running_ = 1;
    return 1;
}

void VideoRenderer::ReleaseSurfaces(int keepSlots) {
    if (!keepSlots) {
        running_ = 0;
        slots_.clear();
        viewWidth_ = viewHeight_ = 0;
    }
    surfaceWidth_ = surfaceHeight_ = 0;
}

int VideoRenderer::SetViewSize(int width, int height) {
    if (!slots_.empty() && (width > surfaceWidth_ || height > surfaceHeight_)) {
        // Grows only: a smaller view keeps the larger buffers.
        AllLocks locks(*this);
        surfaceWidth_ = std::max(width, surfaceWidth_);
        surfaceHeight_ = std::max(height, surfaceHeight_);
    }
    viewWidth_ = width;
    viewHeight_ = height;
    SetLayout(layout_);
    return Present(nullptr);
}

void VideoRenderer::SetLayout(int mode) {
    if (slots_.empty()) return;
    const LayoutTable* table = FindLayout(mode);
    // An unknown mode, or one that needs more slots than there are, leaves the present layout in
    // force. PlaceSlots dereferences the table relying on this check.
    if (table == nullptr || table->needs > count_) return;
    int first = 0;
    {
        // Held for this block alone: PlaceSlots locks placedLock again, and locking a std::mutex
        // twice on one thread would deadlock.
        std::lock_guard guard(placedLock);
        switch (mode) {
            case 0:
                first = selected_;
                break;
            case 1:
                // Integer division finds the start of the group of four that holds the selection:
                // slot 6 gives 4. Mode 2 does the same by eights, so slot 11 gives 8.
                first = selected_ / 4 * 4;
                break;
            case 2:
                first = selected_ / 8 * 8;
                break;
            case 3:
                first = !placedSlots.test(static_cast<size_t>(selected_) % placedSlots.size()) ? selected_
                        : selected_ >= 13                                                      ? 13
                                                                                               : 0;
                break;
            default:
                first = 0;
                break;
        }
        placedFirst = first;
    }
    if (mode >= 1 && mode <= 3) multiLayout_ = mode;
    PlaceSlots(mode, first);
    layout_ = mode;
}

void VideoRenderer::PlaceSlots(int mode, int firstSlot) {
    const LayoutTable& table = *FindLayout(mode);
    // Whole pixels per unit, with the remainder left unused: at 4 units, a view 703 pixels wide
    // gives 175 each and leaves 3.
    const int unitX = viewWidth_ / table.units;
    const int unitY = viewHeight_ / table.units;
    std::vector<int> placed;
    {
        AllLocks locks(*this);
        std::lock_guard guard(placedLock);
        placed = PlaceSlotsLocked(table, unitX, unitY, firstSlot);
    }
    // Outside the locks: whoever follows the base may draw on the renderer.
    for (int index : placed)
        UpdateRegionViews(index, false);
}

std::vector<int> VideoRenderer::PlaceSlotsLocked(const LayoutTable& table, int unitX, int unitY,
                                                 int firstSlot) {
    std::vector<int> placed;
    // selected_ may equal count_, which ValidSlot allows; such a start falls back to 0.
    int index = firstSlot >= 0 && firstSlot < count_ ? firstSlot : 0;
    // Visits each of the count_ slots once, wrapping at the end: with 16 slots and a start of 12
    // the order is 12 to 15, then 0 to 11. Slots beyond the table's cells are marked unplaced,
    // which makes DrawPicture refuse them.
    for (int position = 0; position < count_; ++position, index = (index + 1) % count_) {
        RenderSlot& s = *slots_[static_cast<size_t>(index)];
        if (position < static_cast<int>(table.cells.size())) {
            const Rect& unit = table.cells[static_cast<size_t>(position)];
            s.cell = {unit.left * unitX, unit.top * unitY, unit.right * unitX, unit.bottom * unitY};
            s.textRect = s.cell.Shrunk(3);
            s.shadowRect = s.cell.Shrunk(4);
            const int w = s.cell.Width(), h = s.cell.Height();
            // A quarter of the cell each way, 5 pixels in from the lower right corner: a 400 x 300
            // cell at the origin gives 295, 220, 395, 295.
            s.pipRect = {s.cell.right - w / 4 - 5, s.cell.bottom - h / 4 - 5, s.cell.right - 5,
                         s.cell.bottom - 5};
            // Copied directly because the slot's lock is already held and SyncPictureSize would
            // lock it again. The conversions below compute from the shown size, so it has to be
            // set first.
            s.shownWidth = s.pictureWidth;
            s.shownHeight = s.pictureHeight;
            s.zoomMarker = s.zoomRect;
            if (PictureRectToView(index, &s.pipRect, &s.zoomMarker) == 0) s.zoomMarker = {};
            ComputeAspectRect(index);
            placed.push_back(index);
            s.placed = true;
            placedSlots.set(static_cast<size_t>(index));
        } else {
            s.cell = s.textRect = s.pipRect = s.zoomMarker = {};
            s.placed = false;
            placedSlots.reset(static_cast<size_t>(index));
        }
    }
    return placed;
}

void VideoRenderer::UpdateRegionViews(int slot, bool keepKindTwo) {
    RenderSlot* s = Slot(slot);
    if (s == nullptr) return;
    const Rect base = BaseRect(*s);
    // Regions on a cell grid follow the grid the editor lays over the base.
    if (baseFollower_ && baseFollower_(slot, base)) return;
    for (int i = 0; i < kRegionOverlays; ++i) {
        RegionOverlay& region = s->regions[static_cast<size_t>(i)];
        if ((s->regionMask & (1 << i)) == 0 || (keepKindTwo && region.kind == 2)) continue;
        // Converted in a copy, so a failed conversion leaves the old view rectangle alone.
        Rect view = region.pictureRect;
        if (PictureRectToView(slot, &base, &view) != 0) region.viewRect = view;
    }
}

void VideoRenderer::SyncPictureSize(int slot) {
    RenderSlot* s = Slot(slot);
    if (s == nullptr) return;
    int width, height;
    {
        std::lock_guard guard(s->lock);
        width = s->pictureWidth;
        height = s->pictureHeight;
    }
    if (width == s->shownWidth && height == s->shownHeight) return;
    s->shownWidth = width;
    s->shownHeight = height;
    ComputeAspectRect(slot);
    UpdateRegionViews(slot, true);
}

int VideoRenderer::DrawPicture(int slot, const uint8_t* picture, int width, int height, int* pixelFormat) {
    if (slot < 0 || slot >= count_ || width <= 0 || height <= 0 || slots_.empty() || picture == nullptr ||
        pixelFormat == nullptr)
        return -1;
    RenderSlot& s = *slots_[static_cast<size_t>(slot)];
    Rect cell;
    {
        std::lock_guard guard(s.lock);
        if (!s.placed || s.cell.IsEmpty()) return -1;
        cell = s.cell;
        // A format change is turned into a size mismatch, so the old buffer is dropped even when
        // the dimensions are equal.
        if (s.surfaceFormat != *pixelFormat) s.pictureWidth = s.pictureHeight = 0;
        if (s.pictureWidth != width || s.pictureHeight != height) {
            s.picture = QImage();
            if (*pixelFormat == kYuy2Format) {
                // No YUY2 buffers here: the slot switches to the display format once per open.
                s.pictureWidth = width;
                s.pictureHeight = height;
                s.surfaceFormat = *pixelFormat;
                *pixelFormat = displayFormatCode_;
                return -10;
            }
            if (*pixelFormat != displayFormatCode_) return -1;
            s.picture = QImage(width, height, QImage::Format_RGB32);
            if (s.picture.isNull()) {
                // Zero sizes make the next picture mismatch and try the allocation again.
                s.pictureWidth = s.pictureHeight = 0;
                return -1;
            }
            s.pictureWidth = width;
            s.pictureHeight = height;
            s.surfaceFormat = *pixelFormat;
        }
        if (s.picture.isNull()) return -1;
        // The source must be tightly packed, top row first, at 4 bytes a pixel: a width of 704
        // means 2816 bytes a row.
        const size_t lineBytes = static_cast<size_t>(width) * 4;
        try {
            for (int y = 0; y < height; ++y)
                std::memcpy(s.picture.scanLine(y), picture + lineBytes * static_cast<size_t>(y), lineBytes);
        } catch (...) {
            return -3;
        }
    }
    ++picturesDrawn_;
    // Called with a copy of the cell after the slot's lock is released, so a callback that takes
    // that lock does not deadlock.
    if (repaint_) repaint_(cell);
    return 0;
}

int VideoRenderer::Present(const Rect* rect) {
    if (viewWidth_ <= 0 || viewHeight_ <= 0 || !running_) return 0;
    ++presents_;
    if (repaint_) repaint_(rect != nullptr ? *rect : Rect{0, 0, viewWidth_, viewHeight_});
    return 1;
}

void VideoRenderer::RedrawSlot(int slot) {
    if (const RenderSlot* s = Slot(slot); s != nullptr && !s->cell.IsEmpty()) Present(&s->cell);
}

void VideoRenderer::ClearSlot(int slot) {
    RenderSlot* s = Slot(slot);
    if (s == nullptr) return;
    {
        std::lock_guard slotGuard(s->lock);
        std::lock_guard guard(lock_);
        s->picture = QImage();
        s->pictureWidth = s->pictureHeight = 0;
        s->surfaceFormat = 0;
        s->title.clear();
        s->time.clear();
        s->flags = 0;
        s->zoomOn = s->pipOn = s->boxOn = s->useSpace = 0;
        s->regionMask = 0;
        for (auto& region : s->regions)
            region.visible = 0;
    }
    // Outside the block because it takes the slot's lock itself. The zero size empties the aspect
    // rectangle, so the base falls back to the cell.
    SyncPictureSize(slot);
    if (s->cell.Width() > 0) Present(&s->cell);
}

void VideoRenderer::ClearAllSlots() {
    for (int i = 0; i < static_cast<int>(slots_.size()); ++i)
        ClearSlot(i);
}

int VideoRenderer::HitTestSlot(int x, int y) const {
    for (int i = 0; i <= count_ && i < static_cast<int>(slots_.size()); ++i)
        if (slots_[static_cast<size_t>(i)]->cell.Contains(x, y)) return i;
    return -1;
}

int VideoRenderer::HitTestAndSelect(int x, int y) {
    const int hit = HitTestSlot(x, y);
    if (hit >= 0 && hit != selected_) {
        selected_ = hit;
        Present(nullptr);
    }
    return hit;
}

int VideoRenderer::SelectSlot(int slot) {
    if (!ValidSlot(slot)) return -1;
    selected_ = slot;
    // The first slot shown depends on the selection: in layout 1, going from slot 2 to slot 5
    // moves the start from 0 to 4.
    SetLayout(layout_);
    if (layout_ < 4) SetViewSize(viewWidth_, viewHeight_);
    Present(nullptr);
    return selected_;
}

int VideoRenderer::ToggleLayout() {
    if (layout_ != 0) {
        multiLayout_ = layout_;
        SetLayout(0);
    } else {
        SetLayout(multiLayout_);
    }
    SetViewSize(viewWidth_, viewHeight_);
    // SetLayout may have refused, so the caller gets the layout actually in force.
    return layout_;
}

void VideoRenderer::SetAspectMode(int slot, int on) {
    RenderSlot* s = Slot(slot);
    if (s == nullptr) return;
    s->aspectOn = on;
    SyncPictureSize(slot);
    // SyncPictureSize does nothing when the size is unchanged, so the rectangle is computed here
    // too. Regions of kind 2 are moved as well, because switching the aspect changes the base.
    ComputeAspectRect(slot);
    UpdateRegionViews(slot, false);
}

int VideoRenderer::GetAspectMode(int slot) const {
    const RenderSlot* s = Slot(slot);
    return s != nullptr ? s->aspectOn : 0;
}

void VideoRenderer::ComputeAspectRect(int slot) {
    RenderSlot* s = Slot(slot);
    if (s == nullptr) return;
    const int pw = s->shownWidth, ph = s->shownHeight;
    if (pw <= 0 || ph <= 0) {
        s->aspectRect = {};
        return;
    }
    const int cw = s->cell.Width(), ch = s->cell.Height();
    // Fits to the width first, then to the height if that is too tall. In a 400 x 300 cell, 1920 x
    // 1080 gives 400 x 225, set 37 down; 480 x 640 would be 533 high, so it becomes 225 x 300, set
    // 87 in.
    int w = cw;
    int h = static_cast<int>(static_cast<long long>(w) * ph / pw);
    if (h > ch) {
        w = static_cast<int>(static_cast<long long>(ch) * pw / ph);
        h = static_cast<int>(static_cast<long long>(w) * ph / pw);
    }
    const int left = s->cell.left + (w < cw ? (cw - w) / 2 : 0);
    const int top = s->cell.top + (h < ch ? (ch - h) / 2 : 0);
    s->aspectRect = {left, top, left + w, top + h};
}

void VideoRenderer::SetCoordinateSpace(int slot, int on, int width, int height) {
    RenderSlot* s = Slot(slot);
    if (s == nullptr) return;
    s->useSpace = on;
    s->spaceWidth = width;
    s->spaceHeight = height;
}

int VideoRenderer::PictureRectToView(int slot, const Rect* base, Rect* rect) const {
    const RenderSlot* s = Slot(slot);
    if (s == nullptr || base == nullptr || rect == nullptr) return 0;
    const long long w = s->useSpace ? s->spaceWidth : s->shownWidth;
    const long long h = s->useSpace ? s->spaceHeight : s->shownHeight;
    if (w <= 0 || h <= 0) return 0;
    const long long bw = base->Width(), bh = base->Height();
    const Rect in = *rect;
    // Position and size are rounded up separately, so rectangles of equal size stay equal wherever
    // they lie. On a base 400 wide, x = 101 of a 1920 wide picture is 21.04 and becomes 22.
    rect->left = base->left + static_cast<int>(CeilDiv(in.left * bw, w));
    rect->top = base->top + static_cast<int>(CeilDiv(in.top * bh, h));
    rect->right = rect->left + static_cast<int>(CeilDiv(in.Width() * bw, w));
    rect->bottom = rect->top + static_cast<int>(CeilDiv(in.Height() * bh, h));
    return 1;
}

int VideoRenderer::ViewRectToPicture(int slot, const Rect* base, Rect* rect) const {
    const RenderSlot* s = Slot(slot);
    if (s == nullptr || base == nullptr || rect == nullptr) return 0;
    const long long w = s->useSpace ? s->spaceWidth : s->shownWidth;
    const long long h = s->useSpace ? s->spaceHeight : s->shownHeight;
    const long long bw = base->Width(), bh = base->Height();
    if (w <= 0 || h <= 0 || bw <= 0 || bh <= 0) return 0;
    const Rect in = *rect;
    // Truncates where PictureRectToView rounds up, so a round trip is not exact: with the same
    // sizes, 101 goes to 22 and comes back as 105.
    const int x = static_cast<int>((in.left - base->left) * w / bw);
    const int y = static_cast<int>((in.top - base->top) * h / bh);
    *rect = {x, y, x + static_cast<int>(in.Width() * w / bw), y + static_cast<int>(in.Height() * h / bh)};
    // In plain picture coordinates a negative corner is shifted to 0 with the size kept; the right
    // and bottom are not limited.
    if (!s->useSpace) {
        if (rect->left < 0) *rect = rect->Moved(-rect->left, 0);
        if (rect->top < 0) *rect = rect->Moved(0, -rect->top);
    }
    return 1;
}

int VideoRenderer::GetRegionBase(int slot, Rect* out) const {
    const RenderSlot* s = Slot(slot);
    if (s == nullptr || out == nullptr) return 0;
    *out = BaseRect(*s);
    return 1;
}

}  // namespace preview
