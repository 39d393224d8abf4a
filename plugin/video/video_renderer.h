#pragma once
// Draws the decoded pictures of a preview: the view is divided into cells by
// a layout, each slot keeps the latest picture in a buffer of the picture's
// own size, and the picture is stretched into its cell (or into its aspect
// rectangle), with digital zoom and a picture-in-picture window, under the
// overlays of renderer_overlays.
//
// Threads: DrawPicture runs on the decoding worker; it only fills the slot's
// buffer under the slot's lock and asks for a repaint. Everything else,
// painting included, runs on the GUI thread. Locks: slot locks in ascending
// order, then the renderer's own lock.

#include <QImage>
#include <QString>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "plugin/video/rect.h"
#include "plugin/video/region_info.h"

class QPainter;

namespace preview {

struct LayoutTable;

constexpr int kRegionOverlays = 16;
constexpr int kEventBoxes = 10;
constexpr int kDisplayFormat = 64;  // 32-bit B, G, R, A: QImage::Format_RGB32 on little-endian
constexpr int kYuy2Format = 8;

struct RegionOverlay {
    int visible = 0;
    Rect viewRect;
    Rect pictureRect;
    int index = 0;
    int id = 0;
    int type = 0;  // 1 include; above 1 drawn as exclude
    int kind = 0;  // 2: keeps its view rectangle when the picture size changes
    QString label;
    int threshold = 0;
    int sensitivity = 0;
    int time = 0;
};

struct RenderSlot {
    // Geometry and overlays: GUI thread.
    Rect cell;
    Rect textRect;
    Rect shadowRect;
    int spaceWidth = 0;
    int spaceHeight = 0;
    int useSpace = 0;
    int zoomOn = 0;
    Rect zoomRect;
    int pipOn = 0;
    Rect pipRect;
    Rect zoomMarker;
    int aspectOn = 0;
    Rect aspectRect;
    int overlayKind = 0;
    int regionMask = 0;
    int regionCapacity = kRegionOverlays;
    int selectedMask = 0;
    std::array<RegionOverlay, kRegionOverlays> regions;
    int boxOn = 0;
    Rect box;
    QString title;
    int titleOn = 0;
    QString time;
    int timeOn = 0;
    std::atomic<int> flags{0};  // set from the worker (event bits) and the GUI thread
    // The picture size the geometry above was last computed for.
    int shownWidth = 0;
    int shownHeight = 0;

    // Under lock: what the worker reads and writes.
    std::mutex lock;
    bool placed = false;
    QImage picture;
    int pictureWidth = 0;
    int pictureHeight = 0;
    int surfaceFormat = 0;
    // In the coordinates of eventSpace (0 x 0: view coordinates), placed over the base when read.
    std::array<Rect, kEventBoxes> eventBoxes{};
    std::array<Rect, kEventBoxes> eventSpace{};
};

class VideoRenderer {
public:
    // Asked for with the rectangle to paint again; may be called from any thread.
    using RepaintRequest = std::function<void(const Rect&)>;
    // Told on the GUI thread whenever a slot's region views are laid against its base
    // rectangle (which may have moved); true when it places them itself (regions on a cell grid).
    using BaseFollower = std::function<bool(int slot, const Rect& base)>;

    VideoRenderer();
    ~VideoRenderer();
    VideoRenderer(const VideoRenderer&) = delete;
    VideoRenderer& operator=(const VideoRenderer&) = delete;

    // Makes count + 4 slots and the buffers for a view of width x height; 0 for a zero size.
    int CreateSurfaces(int width, int height, int count, int* pixelFormat, int keepSlots);
    void ReleaseSurfaces(int keepSlots);
    void SetRepaintRequest(RepaintRequest request) { repaint_ = std::move(request); }
    void SetBaseFollower(BaseFollower follower) { baseFollower_ = std::move(follower); }

    int SetViewSize(int width, int height);
    void SetLayout(int mode);
    int Layout() const { return layout_; }
    int ViewWidth() const { return viewWidth_; }
    int ViewHeight() const { return viewHeight_; }
    int Count() const { return count_; }

    // 0 drawn; -1 refused; -3 a fault while copying; -10 the slot now wants
    // the display format (*pixelFormat changed), the picture was not drawn.
    int DrawPicture(int slot, const uint8_t* picture, int width, int height, int* pixelFormat);
    // Asks for a repaint of rect (null: the whole view); 0 when there is no view.
    int Present(const Rect* rect);
    // Presents asked for so far (any thread): what was drawn straight on the window lasts until the next.
    uint64_t Presents() const { return presents_; }
    void RedrawSlot(int slot);
    void ClearSlot(int slot);
    void ClearAllSlots();
    // Paints the view: pictures, grid and overlays; returns the number of pictures. GUI thread.
    int Paint(QPainter& painter);
    // Pictures copied in so far (any thread).
    uint64_t PicturesDrawn() const { return picturesDrawn_; }

    int HitTestSlot(int x, int y) const;
    int HitTestAndSelect(int x, int y);
    int SelectSlot(int slot);
    int SelectedSlot() const { return selected_; }
    int ToggleLayout();

    void SetAspectMode(int slot, int on);
    int GetAspectMode(int slot) const;
    void ComputeAspectRect(int slot);
    void SetCoordinateSpace(int slot, int on, int width, int height);
    int ViewRectToPicture(int slot, const Rect* base, Rect* rect) const;
    int PictureRectToView(int slot, const Rect* base, Rect* rect) const;
    // Where the picture lies on the view (the aspect rectangle, or the cell while
    // the aspect is free or no picture has come): regions, event boxes and the
    // editor's grids are placed against it.
    int GetRegionBase(int slot, Rect* out) const;

    void SetZoom(int slot, int on, Rect* rect);
    int IsZoomed(int slot) const;
    int PtInPip(int slot, int x, int y) const;
    void MoveZoomMarker(int slot, int dx, int dy);
    void ScaleZoomMarker(int slot, int step, int dy);

    // ---- overlays (renderer_overlays.cpp) ----
    void SetRegionOverlay(int slot, int kind, int max);
    int SetRegionCapacity(int slot, int n);
    int GetOverlayKind(int slot) const;
    void SetRegionRect(int slot, int region, int on, const Rect* rect);
    int SetRegionViewRect(int slot, int region, const Rect* rect);
    int GetRegionViewRect(int slot, int region, Rect* rect) const;
    int GetRegionPictureRect(int slot, int region, Rect* rect) const;
    int SetRegionPictureRect(int slot, int region, const Rect* rect);
    // Both rectangles as they were read before (an editor's undo); the overlay must be in use.
    int SetRegionRects(int slot, int region, const Rect& view, const Rect& picture);
    int MoveRegion(int slot, int region, int dx, int dy);
    int ResizeRegion(int slot, int region, int handle, int dx, int dy, int keepAspect);
    int HitTestRegion(int slot, int x, int y, int region, int* hit);
    int HitTestRegions(int slot, int x, int y, int* region, int* hit);
    int HitTestRegionLabel(int slot, int x, int y, int* region);
    int FindFreeRegion(int slot, int* region) const;
    int MakeUniqueRegionName(int slot, QString& name) const;
    int SelectRegion(int slot, int region);
    int SelectRegionById(int slot, int id, int* region);
    int RemoveRegion(int slot, int region);
    int SetRegionLabel(int slot, int region, int set, const QString& text);
    int SetRegionId(int slot, int region, int value);
    int SetRegionType(int slot, int region, int value);
    int GetRegionType(int slot, int region, int* value) const;
    int SetRegionInfo(int slot, int region, const RegionInfo* info);
    int GetRegionInfo(int slot, int region, RegionInfo* info) const;
    int CollectRegions(int slot, std::vector<const RegionOverlay*>* out);
    // A copy of the whole overlay, with its own copy of the label.
    int GetRegionRecord(int slot, int region, RegionOverlay* out) const;
    void ClearEventBoxes(int slot);
    // A box in view coordinates.
    void SetEventBox(int slot, int box, int left, int top, int right, int bottom);
    // A box in a space of width x height that covers the picture (any thread).
    void SetEventBoxIn(int slot, int box, const Rect& rect, int width, int height);
    // The boxes in view coordinates, over the base as it is now (GUI thread).
    std::array<Rect, kEventBoxes> EventBoxes(int slot);
    void SetSlotBox(int slot, int on, const Rect* rect);
    void SetSlotTimestamp(int slot, int year, int month, int day, int hour, int minute, int second);
    void SetSlotTitle(int slot, const QString& text);
    void SetTitleOn(int slot, int value);
    void SetTimeOn(int slot, int value);
    void SetSlotFlags(int slot, int bits, int set);
    int SlotFlags(int slot) const;

    void SetEditShape(int type, int on);
    void ToggleBlock(int add, const Rect* rect);
    std::vector<Rect> GetBlocks();
    void ClearBlocks();
    void SetShapeRect(const Rect* rect);
    Rect GetShapeRect() const { return shapeRect_; }
    void ClearShapeRect();
    void SetSpotSize(int index);
    void ClearSpot();
    Rect SpotRect() const { return spotRect_; }
    void SetSpotCell(const Rect* cell, int left, int top, int right, int bottom);
    void ShowSpotCell(int on);
    Rect GetSpotCell() const { return spotCell_; }
    void ClearSpotCell();

    RenderSlot* Slot(int slot);
    const RenderSlot* Slot(int slot) const;

private:
    // Holds every slot lock (ascending) and then the renderer's lock.
    class AllLocks;
    bool ValidSlot(int slot) const { return slot >= 0 && slot <= count_ && !slots_.empty(); }
    void PlaceSlots(int mode, int firstSlot);
    // The cells of the layout, under every lock; the slots it placed.
    std::vector<int> PlaceSlotsLocked(const LayoutTable& table, int unitX, int unitY, int firstSlot);
    // Brings the geometry up to the picture size the worker last stored.
    void SyncPictureSize(int slot);
    // Asks for a repaint of the whole view; safe on the decoding worker.
    void RepaintAll() const {
        if (repaint_) repaint_({0, 0, 1 << 15, 1 << 15});
    }
    void UpdateRegionViews(int slot, bool keepKindTwo);
    Rect BaseRect(const RenderSlot& s) const {
        return s.aspectOn && !s.aspectRect.IsEmpty() ? s.aspectRect : s.cell;
    }
    // The slot's event boxes over base; the caller holds the slot's lock.
    static std::array<Rect, kEventBoxes> PlacedEventBoxes(const RenderSlot& s, const Rect& base);
    void FitMarkerHeight(const RenderSlot& s, Rect& marker) const;
    bool RegionUsable(int slot, int region) const;
    bool PaintSlotPicture(QPainter& painter, RenderSlot& s);
    void PaintGrid(QPainter& painter) const;
    void PaintSlotOverlays(QPainter& painter, RenderSlot& s);
    void PaintEditorOverlays(QPainter& painter);

    std::mutex lock_;
    std::vector<std::unique_ptr<RenderSlot>> slots_;
    RepaintRequest repaint_;
    BaseFollower baseFollower_;
    int count_ = 0;
    int surfaceWidth_ = 0;
    int surfaceHeight_ = 0;
    int viewWidth_ = 0;
    int viewHeight_ = 0;
    int displayFormatCode_ = kDisplayFormat;
    int layout_ = 4;
    int selected_ = 0;
    int multiLayout_ = 0;
    int running_ = 0;
    std::atomic<uint64_t> picturesDrawn_{0};
    std::atomic<uint64_t> presents_{0};

    int shapeOn_ = 0;
    int shapeType_ = 3000;
    std::vector<Rect> blocks_;
    Rect shapeRect_;
    Rect spotRect_;
    int spotOn_ = 0;
    Rect spotCell_;
    Rect spotOutline_;
    int spotCellOn_ = 0;
};

}  // namespace preview
