/*
 * Converts between the cell array and its mask, finds the cell under a point, and burns the grid
 * with its markers into a picture. Drawing works in byte offsets from the picture's start, and
 * GridPicture checks each write against the total size. The cell numbering, row * 8 + column, is
 * shared by the mask, the mouse lookup and the markers.
 */
#include "plugin/wistra/motion_grid.h"

#include <algorithm>
#include <cstring>

namespace wistra {

namespace {

// The picture's bytes with every write clipped to them.
struct GridPicture {
    uint8_t* bytes;
    int64_t total;

    void ZeroPixelAt(int64_t offset) const {
        if (offset >= 0 && offset + 2 <= total) std::memset(bytes + offset, 0, 2);
    }
    void ZeroRun(int64_t offset, int64_t length) const {
        if (offset < 0 || offset >= total) return;
        std::memset(bytes + offset, 0, static_cast<size_t>(std::min(length, total - offset)));
    }
};

// The upper bound is inclusive: with cells of 40 pixels, offset 40 still gives 0 and 41 gives 1.
// Offsets beyond the last bound give 7.
int GridIndex(int offset, int cellSize) {
    for (int j = 0; j < kGridSide; ++j)
        if (offset <= (j + 1) * cellSize) return j;
    return kGridSide - 1;
}

}  // namespace

uint64_t MaskFromCells(const MotionCells& cells) {
    uint64_t mask = 0;
    for (int k = 0; k < kCellCount; ++k)
        if (cells[k] == 1) mask |= uint64_t{1} << k;
    return mask;
}

MotionCells CellsFromMask(uint64_t mask) {
    MotionCells cells{};
    for (int k = 0; k < kCellCount; ++k)
        cells[k] = (mask >> k) & 1;
    return cells;
}

std::optional<MarkerSize> MarkerSizeFor(int width) {
    if (width >= 720) return MarkerSize{8, 32};
    if (width >= 640) return MarkerSize{6, 32};
    if (width >= 320) return MarkerSize{4, 16};
    if (width >= 160) return MarkerSize{2, 8};
    return std::nullopt;
}

int CellFromPoint(const QRect& client, QPoint point) {
    const int column = GridIndex(point.x() - client.left(), client.width() / kGridSide);
    const int row = GridIndex(point.y() - client.top(), client.height() / kGridSide);
    return row * kGridSide + column;
}

void DrawMotionGrid(uint8_t* picture, int width, int height, uint64_t mask) {
    if (picture == nullptr || width <= 0 || height <= 0) return;
    const int64_t w = width;
    // Both steps are in bytes at two per pixel: 320 x 240 gives a column step of 80 bytes (40
    // pixels) and a row step of 19200 bytes (30 rows of 640).
    const int64_t columnStep = w / 4;        // W / 8 pixels
    const int64_t rowStep = w * height / 4;  // H / 8 rows
    const int64_t rowBytes = w * 2;
    const GridPicture out{picture, w * height * 2};
    if (columnStep > 0)
        for (int64_t offset = columnStep; offset < out.total; offset += columnStep)
            out.ZeroPixelAt(offset);
    if (rowStep > 0)
        for (int64_t offset = rowStep; offset < out.total; offset += rowStep)
            out.ZeroRun(offset, rowBytes);
    const std::optional<MarkerSize> marker = MarkerSizeFor(width);
    if (!marker) return;
    for (int k = 0; k < kCellCount; ++k) {
        if (((mask >> k) & 1) == 0) continue;
        const int64_t base = (k / kGridSide) * rowStep + (k % kGridSide) * columnStep;
        // The marker starts w / 8 bytes, half a cell, to the right. At 320 x 240, cell 9 has base
        // 19280 and start 19280 + 40 + 16 * 640 = 29560, which is row 46, pixel 60; each marker
        // row is 10 bytes wide.
        const int64_t start = base + w / 8 + marker->offsetRows * rowBytes;
        for (int row = 0; row < marker->rows; ++row)
            for (int64_t byte = 0; byte < columnStep / 8; byte += 2)
                out.ZeroPixelAt(start + row * rowBytes + byte);
    }
}

}  // namespace wistra
