#pragma once
// Where a picture goes in a window with its aspect ratio kept: the largest
// centred rectangle of the picture's shape, black bars elsewhere. Integer
// arithmetic, truncating.

#include <mutex>

namespace viewer {

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const Rect& o) const {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
};

struct DestRect {
    Rect window;   // in window pixels
    Rect picture;  // the same rectangle in picture pixels
};

// False, with out untouched, while the picture or window has no area.
bool UpdateDestRect(int pictureWidth, int pictureHeight, int windowWidth, int windowHeight, DestRect& out);

// The window and picture sizes and their rectangle, shared by the thread that
// resizes and the one that draws.
class DestRectKeeper {
public:
    // A zero width or height keeps the previous rectangle.
    void SetWindowSize(int width, int height);
    void SetPictureSize(int width, int height);
    DestRect Current() const;

private:
    mutable std::mutex lock_;
    int windowWidth_ = 0, windowHeight_ = 0;
    int pictureWidth_ = 0, pictureHeight_ = 0;
    DestRect rect_;
};

}  // namespace viewer
