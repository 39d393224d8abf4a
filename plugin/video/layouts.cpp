/*
 * Holds each view layout as fixed tables of cells and line segments on a unit grid, and finds one
 * by its mode. A caller scales the units by the view's size over the layout's unit count, so the
 * tables never change with the window.
 */
#include "plugin/video/layouts.h"

#include <array>

namespace preview {
namespace {

constexpr Rect kCells0[] = {{0, 0, 1, 1}};
constexpr Rect kCells1[] = {{0, 0, 1, 1}, {1, 0, 2, 1}, {0, 1, 1, 2}, {1, 1, 2, 2}};
constexpr Rect kCells2[] = {{0, 0, 3, 3}, {3, 0, 4, 1}, {3, 1, 4, 2}, {3, 2, 4, 3},
                            {0, 3, 1, 4}, {1, 3, 2, 4}, {2, 3, 3, 4}, {3, 3, 4, 4}};
// The sixth cell covers the middle two by two units, with twelve single cells around it.
constexpr Rect kCells3[] = {{0, 0, 1, 1}, {1, 0, 2, 1}, {2, 0, 3, 1}, {3, 0, 4, 1}, {0, 1, 1, 2},
                            {1, 1, 3, 3}, {3, 1, 4, 2}, {0, 2, 1, 3}, {3, 2, 4, 3}, {0, 3, 1, 4},
                            {1, 3, 2, 4}, {2, 3, 3, 4}, {3, 3, 4, 4}};

// Fills cells row by row: for N = 4, cell 6 is {2, 1, 3, 2}.
template <int N>
constexpr std::array<Rect, N * N> Grid() {
    std::array<Rect, N * N> cells{};
    for (int i = 0; i < N * N; ++i)
        cells[i] = {i % N, i / N, i % N + 1, i / N + 1};
    return cells;
}
constexpr auto kCells4 = Grid<4>();
constexpr auto kCells9 = Grid<8>();

constexpr Rect kLines0[] = {{0, 0, 1, 0}, {1, 0, 1, 1}, {1, 1, 0, 1}, {0, 1, 0, 0}};
constexpr Rect kLines1[] = {{0, 0, 2, 0}, {2, 0, 2, 2}, {2, 2, 0, 2},
                            {0, 2, 0, 0}, {1, 0, 1, 2}, {0, 1, 2, 1}};
constexpr Rect kLines2[] = {{0, 0, 4, 0}, {4, 0, 4, 4}, {4, 4, 0, 4}, {0, 4, 0, 0}, {1, 3, 1, 4},
                            {2, 3, 2, 4}, {3, 0, 3, 4}, {3, 1, 4, 1}, {3, 2, 4, 2}, {0, 3, 4, 3}};
// Lines at x = 2 and y = 2 come in two pieces, so they do not cross the middle cell.
constexpr Rect kLines3[] = {{0, 0, 4, 0}, {4, 0, 4, 4}, {4, 4, 0, 4}, {0, 4, 0, 0},
                            {0, 1, 4, 1}, {0, 2, 1, 2}, {3, 2, 4, 2}, {0, 3, 4, 3},
                            {1, 0, 1, 4}, {2, 0, 2, 1}, {2, 3, 2, 4}, {3, 0, 3, 4}};
constexpr Rect kLines4[] = {{0, 0, 4, 0}, {4, 0, 4, 4}, {4, 4, 0, 4}, {0, 4, 0, 0}, {0, 1, 4, 1},
                            {0, 2, 4, 2}, {0, 3, 4, 3}, {1, 0, 1, 4}, {2, 0, 2, 4}, {3, 0, 3, 4}};

const LayoutTable kLayouts[] = {
    {0, 1, 1, kCells0, kLines0},  {1, 2, 4, kCells1, kLines1},  {2, 4, 8, kCells2, kLines2},
    {3, 4, 13, kCells3, kLines3}, {4, 4, 16, kCells4, kLines4}, {9, 8, 0, kCells9, kLines0},
};

}  // namespace

// The result points into the static table, so it stays valid and is not to be freed.
const LayoutTable* FindLayout(int mode) {
    for (const auto& layout : kLayouts)
        if (layout.mode == mode) return &layout;
    return nullptr;
}

}  // namespace preview
