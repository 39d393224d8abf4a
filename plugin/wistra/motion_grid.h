#pragma once
// The 8 x 8 motion grid of the live view: cells and their 64-bit mask (bit k
// is cell k, row k / 8 and column k mod 8 from the top left), the cell under
// a point, and the grid and cell markers burnt into a YUY2 picture.

#include <array>
#include <cstdint>
#include <optional>

#include <QPoint>
#include <QRect>

namespace wistra {

constexpr int kGridSide = 8;
constexpr int kCellCount = kGridSide * kGridSide;
using MotionCells = std::array<uint8_t, kCellCount>;  // 1 selected, 0 not

uint64_t MaskFromCells(const MotionCells& cells);
MotionCells CellsFromMask(uint64_t mask);

// Rows of a cell marker and how far below the cell's top it starts, by
// picture width; none below 160 pixels (such pictures get the grid alone).
struct MarkerSize {
    int rows;
    int offsetRows;
};
std::optional<MarkerSize> MarkerSizeFor(int width);

// Cell index of a point in client coordinates: the client area is cut into
// 8 x 8 cells of (width / 8) x (height / 8) pixels; a point in the strip past
// the last whole cell belongs to column or row 7.
int CellFromPoint(const QRect& client, QPoint point);

// Burns the grid lines and a marker for every selected cell into a packed
// YUY2 picture (width x height, two bytes per pixel); every touched pixel
// becomes two zero bytes. Offsets follow the picture's width and height; a
// write that would leave the picture is dropped.
void DrawMotionGrid(uint8_t* picture, int width, int height, uint64_t mask);

}  // namespace wistra
