#pragma once
// The cell grids of the preview editor: the device's motion grid, the
// analytics rule grid (24 x 16) and the spot-exposure grid (16 x 16). Cells
// have integer sizes from the base rectangle and start at its top-left corner
// (the picture's, also when it is letterboxed), stored row by row.

#include <functional>
#include <vector>

#include "plugin/video/rect.h"

namespace preview {

class CellGrid {
public:
    // 0 (and no grid) unless columns and rows are at least 1.
    int Build(const Rect& base, int columns, int rows);
    void Clear() { cells_.clear(); }
    bool Empty() const { return cells_.empty(); }
    int Columns() const { return columns_; }
    int Rows() const { return rows_; }
    int CellWidth() const { return cellWidth_; }
    int CellHeight() const { return cellHeight_; }
    const std::vector<Rect>& Cells() const { return cells_; }
    // The first cell (row order) containing the point, or -1.
    int CellAt(int x, int y) const;
    // A point before the first cell moved one pixel past its edge (also without cells: past 0).
    void ClampLow(int& x, int& y) const;
    // ClampLow, and a point beyond the last cell pulled one pixel inside it.
    void Clamp(int& x, int& y) const;

    // From the top-left of the cell containing (x1, y1) to the bottom-right of
    // the one containing (x2, y2), after Clamp; 0 when either lies in no cell.
    int Snap(int x1, int y1, int x2, int y2, Rect* out) const;
    // The cells a view rectangle covers (shrunk by 1): left, top as column and
    // row of its first cell, right, bottom one past its last; 0 when not found.
    int ViewRectToCells(const Rect& view, Rect* cells) const;
    // The view rectangle of a cell range; 0 when it names a cell outside the grid.
    int CellsToViewRect(const Rect& cells, Rect* view) const;
    // Every cell that one pixel of the rectangle overlaps, after Clamp.
    void ForEachOverlapping(Rect area, const std::function<void(const Rect&)>& visit) const;

private:
    int columns_ = 0;
    int rows_ = 0;
    int cellWidth_ = 0;
    int cellHeight_ = 0;
    std::vector<Rect> cells_;
};

}  // namespace preview
