/*
 * Divides a rectangle into equal cells and converts between points, view rectangles and ranges of
 * cells. Build fills a list row by row, and the other methods search it or compute an index into
 * it as row * columns + column, so its order must not change. Clamp moves stray points onto the
 * grid for Snap and ForEachOverlapping; the two range conversions do not clamp and return 0 for
 * corners that match no cell.
 */
#include "plugin/video/cell_grid.h"

namespace preview {

int CellGrid::Build(const Rect& base, int columns, int rows) {
    cells_.clear();
    if (columns < 1 || rows < 1) return 0;
    columns_ = columns;
    rows_ = rows;
    // Integer division drops the remainder: a base 100 wide in 24 columns gives cells of 4 pixels
    // covering 96, and the last 4 pixels belong to no cell.
    cellWidth_ = base.Width() / columns;
    cellHeight_ = base.Height() / rows;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            cells_.push_back(
                Rect{c * cellWidth_, r * cellHeight_, (c + 1) * cellWidth_, (r + 1) * cellHeight_}.Moved(
                    base.left, base.top));
    return 1;
}

int CellGrid::CellAt(int x, int y) const {
    for (size_t i = 0; i < cells_.size(); ++i)
        if (cells_[i].Contains(x, y)) return static_cast<int>(i);
    return -1;
}

void CellGrid::ClampLow(int& x, int& y) const {
    const Rect first = cells_.empty() ? Rect{} : cells_.front();
    if (x < first.left) x = first.left + 1;
    if (y < first.top) y = first.top + 1;
}

void CellGrid::Clamp(int& x, int& y) const {
    ClampLow(x, y);
    if (cells_.empty()) return;
    const Rect& last = cells_.back();
    if (x >= last.right) x = last.right - 1;
    if (y >= last.bottom) y = last.bottom - 1;
}

int CellGrid::Snap(int x1, int y1, int x2, int y2, Rect* out) const {
    Clamp(x1, y1);
    Clamp(x2, y2);
    const int first = CellAt(x1, y1), last = CellAt(x2, y2);
    if (first < 0 || last < 0 || out == nullptr) return 0;
    const Rect& a = cells_[static_cast<size_t>(first)];
    const Rect& b = cells_[static_cast<size_t>(last)];
    *out = {a.left, a.top, b.right, b.bottom};
    return 1;
}

int CellGrid::ViewRectToCells(const Rect& view, Rect* cells) const {
    // Shrinking moves the corners off the cell borders, so a rectangle lying exactly on them does
    // not reach into the neighbouring cells.
    const Rect inner = view.Shrunk(1);
    const int first = CellAt(inner.left, inner.top), last = CellAt(inner.right, inner.bottom);
    if (first < 0 || last < 0 || cells == nullptr) return 0;
    *cells = {first % columns_, first / columns_, last % columns_ + 1, last / columns_ + 1};
    return 1;
}

int CellGrid::CellsToViewRect(const Rect& cells, Rect* view) const {
    const long long count = static_cast<long long>(cells_.size());
    // Widened before multiplying, so the product cannot overflow. With 24 columns the range {2, 1,
    // 4, 3} gives first = 1 * 24 + 2 = 26 and last = 2 * 24 + 3 = 51.
    const long long first = static_cast<long long>(cells.top) * columns_ + cells.left;
    const long long last = static_cast<long long>(cells.bottom - 1) * columns_ + (cells.right - 1);
    if (first < 0 || first >= count || last < 0 || last >= count || view == nullptr) return 0;
    const Rect& a = cells_[static_cast<size_t>(first)];
    const Rect& b = cells_[static_cast<size_t>(last)];
    *view = {a.left, a.top, b.right, b.bottom};
    return 1;
}

void CellGrid::ForEachOverlapping(Rect area, const std::function<void(const Rect&)>& visit) const {
    if (cells_.empty()) return;
    Clamp(area.left, area.top);
    Clamp(area.right, area.bottom);
    // The strict comparisons leave out cells that merely touch the area's edge.
    for (const Rect& cell : cells_)
        if (cell.right > area.left && cell.left < area.right && cell.bottom > area.top &&
            cell.top < area.bottom)
            visit(cell);
}

}  // namespace preview
