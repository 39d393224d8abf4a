#pragma once
// A rectangle by its edges: right and bottom lie just outside it, so the
// width is right - left. The preview's geometry is computed in this form.

namespace preview {

struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    Rect Shrunk(int by) const { return {left + by, top + by, right - by, bottom - by}; }
    Rect Moved(int dx, int dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
    bool operator==(const Rect&) const = default;
};

template <class Stream>
Stream& operator<<(Stream& out, const Rect& r) {
    out << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
    return out;
}

}  // namespace preview
