/*
 * Fits a picture to the full window width first and, when that is too tall, to the full height,
 * then maps the result into picture pixels. DestRectKeeper runs the fit again under its mutex when
 * a size changes and hands out copies, so a reader does not see a half-written rectangle.
 */
#include "viewer/dest_rect.h"

namespace viewer {

bool UpdateDestRect(int pw, int ph, int ww, int wh, DestRect& out) {
    if (pw < 1 || ph <= 0 || ww <= 0 || wh <= 0) return false;
    // A 1920x1080 picture in an 800x600 window gives h = 1080 * 800 / 1920 = 450, which fits; y
    // becomes (600 - 450) / 2 = 75. The products are taken in long long because they can exceed
    // int.
    long long h = static_cast<long long>(ph) * ww / pw;
    long long w = ww;
    long long x = 0;
    if (wh < h) {
        // In an 800x300 window h = 450 is too tall: w = 300 * 1920 / 1080 = 533, h follows from
        // the truncated w as 299, and x = (800 - 533) / 2 = 133.
        w = static_cast<long long>(wh) * pw / ph;
        h = static_cast<long long>(ph) * w / pw;
        x = w < ww ? (ww - w) / 2 : 0;
    }
    const long long y = h < wh ? (wh - h) / 2 : 0;
    out.window = {static_cast<int>(x), static_cast<int>(y), static_cast<int>(x + w), static_cast<int>(y + h)};
    const long long left = x * pw / ww;
    const long long top = ph * y / wh;
    out.picture = {static_cast<int>(left), static_cast<int>(top), static_cast<int>(left + pw * w / ww),
                   static_cast<int>(top + ph * h / wh)};
    return true;
}

void DestRectKeeper::SetWindowSize(int width, int height) {
    if (width <= 0 || height <= 0) return;
    std::lock_guard lock(lock_);
    windowWidth_ = width;
    windowHeight_ = height;
    UpdateDestRect(pictureWidth_, pictureHeight_, windowWidth_, windowHeight_, rect_);
}

void DestRectKeeper::SetPictureSize(int width, int height) {
    std::lock_guard lock(lock_);
    if (width == pictureWidth_ && height == pictureHeight_) return;
    pictureWidth_ = width;
    pictureHeight_ = height;
    UpdateDestRect(pictureWidth_, pictureHeight_, windowWidth_, windowHeight_, rect_);
}

DestRect DestRectKeeper::Current() const {
    std::lock_guard lock(lock_);
    return rect_;
}

}  // namespace viewer
