#pragma once
// The view layouts: cells and grid segments in units of view / n.

#include <span>

#include "plugin/video/rect.h"

namespace preview {

struct LayoutTable {
    int mode;
    int units;  // n: the grid unit is viewWidth / n by viewHeight / n
    int needs;  // the slot count the layout needs; 0: any
    std::span<const Rect> cells;
    std::span<const Rect> grid;  // segments (x1, y1, x2, y2)
};

// The table of a mode, or null for a mode no layout has.
const LayoutTable* FindLayout(int mode);

}  // namespace preview
