// Digital zoom with its picture-in-picture window: the marker in the window
// shows which part of the picture fills the cell.
#include "plugin/video/video_renderer.h"

namespace preview {
namespace {
// Least width and height, in view pixels, that SetZoom accepts before it corrects the rectangle.
constexpr int kMinimumZoom = 10;
}

// Gives the marker the proportions of the small window, keeping its width: in a 160 by 120 window
// a marker 40 wide becomes 30 high. If that passes the window's bottom, the marker moves up rather
// than shrinking.
void VideoRenderer::FitMarkerHeight(const RenderSlot& s, Rect& marker) const {
    const int pipWidth = s.pipRect.Width();
    if (pipWidth <= 0) return;
    marker.bottom =
        marker.top + static_cast<int>(static_cast<long long>(marker.Width()) * s.pipRect.Height() / pipWidth);
    if (marker.bottom > s.pipRect.bottom) marker = marker.Moved(0, s.pipRect.bottom - marker.bottom);
}

// Takes a rectangle in view coordinates, turns it into the picture part to show, then maps that
// part into the small window as the marker. A null rect only switches zoom, keeping the last part.
// Corrections are made on a copy and do not reach the caller.
void VideoRenderer::SetZoom(int slot, int on, Rect* rect) {
    RenderSlot* s = Slot(slot);
    if (s == nullptr) return;
    SyncPictureSize(slot);
    if (s->shownWidth <= 0 || s->shownHeight <= 0) return;
    if (rect != nullptr) {
        Rect r = *rect;
        bool corrected = false;
        if (r.Width() < kMinimumZoom || r.left < 0) {
            // The right edge stays: 50 to 53 becomes 43 to 53. With right at 4 the result, -6 to
            // 4, is moved to 0 to 10.
            r.left = r.right - kMinimumZoom;
            if (r.left < 0) r = r.Moved(-r.left, 0);
            corrected = true;
        }
        if (r.Height() < kMinimumZoom || r.top < 0) {
            r.top = r.bottom - kMinimumZoom;
            if (r.top < 0) r = r.Moved(0, -r.top);
            corrected = true;
        }
        if (corrected) FitMarkerHeight(*s, r);
        const Rect base = BaseRect(*s);
        if (ViewRectToPicture(slot, &base, &r) != 0) {
            s->zoomRect = r;
            Rect marker = r;
            if (PictureRectToView(slot, &s->pipRect, &marker) != 0) s->zoomMarker = marker;
        }
    }
    s->zoomOn = on;
    s->pipOn = on;
    Present(&s->cell);
}

int VideoRenderer::IsZoomed(int slot) const {
    const RenderSlot* s = Slot(slot);
    return s != nullptr ? s->zoomOn : 0;
}

int VideoRenderer::PtInPip(int slot, int x, int y) const {
    const RenderSlot* s = Slot(slot);
    return s != nullptr && s->pipOn && s->pipRect.Contains(x, y) ? 1 : 0;
}

void VideoRenderer::MoveZoomMarker(int slot, int dx, int dy) {
    RenderSlot* s = Slot(slot);
    if (s == nullptr) return;
    const Rect moved = s->zoomMarker.Moved(dx, dy);
    const Rect& pip = s->pipRect;
    // A move that would leave the window is refused as a whole, not cut short.
    if (moved.left < pip.left || moved.top < pip.top || moved.right > pip.right || moved.bottom > pip.bottom)
        return;
    Rect picture = moved;
    if (ViewRectToPicture(slot, &pip, &picture) == 0) return;
    s->zoomMarker = moved;
    s->zoomRect = picture;
    Present(&s->cell);
}

// A positive step widens the marker by twice the step on each side, a negative one narrows it:
// step 3 adds 12 pixels in all.
void VideoRenderer::ScaleZoomMarker(int slot, int step, int dy) {
    RenderSlot* s = Slot(slot);
    if (s == nullptr) return;
    const Rect& pip = s->pipRect;
    Rect m = {s->zoomMarker.left - 2 * step, s->zoomMarker.top - dy, s->zoomMarker.right + 2 * step,
              s->zoomMarker.bottom + dy};
    m = {std::max(m.left, pip.left), std::max(m.top, pip.top), std::min(m.right, pip.right),
         std::min(m.bottom, pip.bottom)};
    // A marker filling the window would show the whole picture, so zoom is switched off instead.
    if (m == pip) {
        s->zoomOn = s->pipOn = 0;
        Present(&s->cell);
        return;
    }
    FitMarkerHeight(*s, m);
    if (step < 0 && (m.Width() <= 9 || m.Height() <= 9)) return;
    Rect picture = m;
    // Converted before anything is stored, so marker and zoomRect change together or not at all.
    if (ViewRectToPicture(slot, &pip, &picture) == 0) return;
    s->zoomMarker = m;
    s->zoomRect = picture;
    Present(&s->cell);
}

}  // namespace preview
