// The pure parts of the motion picture: the grid and markers burnt into a
// YUY2 picture (byte offsets, clipping at the picture's end, no markers on
// narrow pictures), the cell under a point, the mask, and the frame slots.

#include "plugin/wistra/motion_grid.h"
#include "plugin/wistra/frame_buffer_pool.h"

#include <gtest/gtest.h>

#include <vector>

namespace motion_grid_test {

using wistra::DrawMotionGrid;

// Nonzero, so a byte the grid sets to zero stands apart from one it left alone.
constexpr uint8_t kGrey = 0x80;
// Differs from both 0 and kGrey, so a burnt zero landing past the picture shows up in GuardKept.
constexpr uint8_t kGuard = 0xA5;
constexpr size_t kGuardBytes = 64;

// A width x height YUY2 picture of grey, followed by guard bytes.
std::vector<uint8_t> GreyPicture(int width, int height) {
    // Two bytes a pixel, so 720 x 480 takes 691200 bytes. The cast comes first so that the whole
    // product is computed in size_t, not int.
    std::vector<uint8_t> bytes(static_cast<size_t>(width) * height * 2, kGrey);
    bytes.insert(bytes.end(), kGuardBytes, kGuard);
    return bytes;
}

bool GuardKept(const std::vector<uint8_t>& bytes) {
    // Needs a vector from GreyPicture: with fewer than kGuardBytes bytes the unsigned start index
    // would wrap round.
    for (size_t i = bytes.size() - kGuardBytes; i < bytes.size(); ++i)
        if (bytes[i] != kGuard) return false;
    return true;
}

// One byte to look at after drawing. The offset counts bytes from the picture's start, row * width
// * 2 + pixel * 2; zero says whether that byte must be burnt or still be grey.
struct GridByte {
    int width, height;
    uint64_t mask;
    size_t offset;
    bool zero;
    const char* what;
};

TEST(MotionGridPicture, BurnsLinesAndMarkersAtTheirByteOffsets) {
    // C is a cell's width in bytes (720 / 8 * 2 = 180), B a picture row (720 * 2 = 1440) and R a
    // row of cells (480 / 8 * 1440 = 86400). A marker's place adds the cell's corner to the inset:
    // cell 63 is row 7, column 7, so row 7 * 60 + 32 = 452 and pixel 7 * 90 + 45 = 675.
    const GridByte cases[] = {
        // 720 x 480: C 180, R 86400, B 1440; markers 11 x 8 pixels, 32 rows down, 45 pixels right.
        {720, 480, 0, 0, false, "the top-left pixel is no line"},
        {720, 480, 0, 180, true, "first vertical line, row 0"},
        {720, 480, 0, 181, true, "its second byte"},
        {720, 480, 0, 182, false, "the pixel after it"},
        {720, 480, 0, 1440, true, "column 0 from the second row on"},
        {720, 480, 0, 86400, true, "row 60 starts the first horizontal line"},
        {720, 480, 0, 86400 + 1439, true, "which runs the whole row"},
        {720, 480, 0, 86400 + 1440 + 2, false, "the row below is no line"},
        {720, 480, 1, 32 * 1440 + 90, true, "cell 0's marker: row 32, pixel 45"},
        {720, 480, 1, 32 * 1440 + 90 + 21, true, "its 11th pixel"},
        {720, 480, 1, 32 * 1440 + 90 + 22, false, "no 12th pixel"},
        {720, 480, 1, 39 * 1440 + 90, true, "its 8th row"},
        {720, 480, 1, 40 * 1440 + 90, false, "no 9th row"},
        {720, 480, 1, 31 * 1440 + 90, false, "nothing above it"},
        {720, 480, 0, 32 * 1440 + 90, false, "no marker for a clear cell"},
        {720, 480, uint64_t{1} << 63, 452 * 1440 + 675 * 2, true, "cell 63's marker: row 452, pixel 675"},
        {720, 480, uint64_t{1} << 63, 459 * 1440 + 685 * 2 + 1, true, "its last byte"},
        {720, 480, uint64_t{1} << 9, 92 * 1440 + 135 * 2, true,
         "cell 9 (row 1, column 1): row 92, pixel 135"},
        // 320 x 240: C 80, R 19200, B 640; markers 5 x 4 pixels, 16 rows down, 20 pixels right.
        {320, 240, 0, 80, true, "first vertical line"},
        {320, 240, 0, 19200 + 638, true, "the first horizontal line's end"},
        {320, 240, 1, 16 * 640 + 40, true, "cell 0's marker: row 16, pixel 20"},
        {320, 240, 1, 16 * 640 + 49, true, "its 5th pixel"},
        {320, 240, 1, 16 * 640 + 50, false, "no 6th pixel"},
        {320, 240, 1, 19 * 640 + 40, true, "its 4th row"},
        {320, 240, 1, 20 * 640 + 40, false, "no 5th row"},
        {320, 240, uint64_t{1} << 63, 226 * 640 + 300 * 2, true, "cell 63's marker: row 226, pixel 300"},
        // 640 x 480: markers 10 x 6 pixels, 32 rows down.
        {640, 480, 1, 37 * 1280 + 80 + 19, true, "cell 0's marker's last byte"},
        {640, 480, 1, 38 * 1280 + 80, false, "6 rows high"},
        // 160 x 120: byte offsets 0, 2, 4 below C / 8 = 5: 3 pixels, 2 rows, 8 rows down.
        {160, 120, 1, 9 * 320 + 20 + 5, true, "cell 0's marker's last byte"},
        {160, 120, 1, 9 * 320 + 20 + 6, false, "3 pixels wide"},
    };
    for (const GridByte& c : cases) {
        // A fresh picture for each case, since burnt bytes stay zero and would carry over into the
        // next mask's checks.
        std::vector<uint8_t> picture = GreyPicture(c.width, c.height);
        DrawMotionGrid(picture.data(), c.width, c.height, c.mask);
        EXPECT_EQ(picture[c.offset], c.zero ? 0 : kGrey) << c.width << "x" << c.height << ": " << c.what;
    }
}

TEST(MotionGridPicture, WritesStayInsideThePicture) {
    struct Size {
        int width, height;
        const char* why;
    };
    // At 720 x 240 a cell is 30 rows high but the marker still starts 32 rows down, so the bottom
    // row's would begin at 7 * 30 + 32 = 242, past the last row, 239. With 7 rows the cell height,
    // 7 / 8, comes to 0 in whole numbers.
    const Size sizes[] = {
        {720, 240, "the bottom row's markers would start at row 242"},
        {724, 480, "W / 4 odd"},
        {726, 136, "the last vertical-line pixel would start at the picture's last byte"},
        {720, 7, "fewer rows than cells"},
        {8, 8, "a tiny picture"},
    };
    for (const Size& s : sizes) {
        std::vector<uint8_t> picture = GreyPicture(s.width, s.height);
        // All 64 bits set, so each cell asks for a marker, including those at the right and bottom
        // edges.
        DrawMotionGrid(picture.data(), s.width, s.height, ~uint64_t{0});
        EXPECT_TRUE(GuardKept(picture)) << s.width << "x" << s.height << ": " << s.why;
    }
    // The markers that fit are still drawn: 720 x 240, cell 48 (row 6) at row 180 + 32.
    std::vector<uint8_t> picture = GreyPicture(720, 240);
    DrawMotionGrid(picture.data(), 720, 240, uint64_t{1} << 48);
    // Cell 48 is row 6, column 0, and byte 90 is pixel 45. Its 8 rows, 212 to 219, end before row
    // 240, so clipping the bottom row of cells must not cost this one its marker.
    EXPECT_EQ(picture[212 * 1440 + 90], 0);
}

TEST(MotionGridPicture, NarrowPicturesGetTheGridWithoutMarkers) {
    std::vector<uint8_t> clear = GreyPicture(128, 96);
    std::vector<uint8_t> all = GreyPicture(128, 96);
    DrawMotionGrid(clear.data(), 128, 96, 0);
    DrawMotionGrid(all.data(), 128, 96, ~uint64_t{0});
    EXPECT_EQ(clear[32], 0) << "the first vertical line";
    // Whole buffers are compared, guard bytes included: a full mask must change nothing that an
    // empty one does not.
    EXPECT_EQ(clear, all);
}

TEST(MotionGridCells, CellFromPointCoversTheClientAreaAndClampsTheStrip) {
    // The point is in the same coordinates as the client rectangle, not relative to its corner.
    struct Point {
        QRect client;
        QPoint point;
        int cell;
    };
    const QRect view(0, 0, 320, 240);    // cells of 40 x 30
    const QRect uneven(0, 0, 325, 245);  // cells of 40 x 30 and a strip past them
    // A point on a cell's far edge still belongs to that cell: x 40 gives column 0 and x 41 column
    // 1. The cell is row * 8 + column, so (160, 120) is 3 * 8 + 3 = 27. In the uneven area x 323
    // lies past 8 * 40 = 320 and is held at column 7. With the client at x 10, point 51 is 41
    // pixels in, hence column 1.
    const Point cases[] = {
        {view, {0, 0}, 0},
        {view, {40, 30}, 0},
        {view, {41, 30}, 1},
        {view, {40, 31}, 8},
        {view, {319, 239}, 63},
        {view, {160, 120}, 27},
        {uneven, {323, 10}, 7},
        {uneven, {10, 243}, 56},
        {uneven, {324, 244}, 63},
        {QRect(10, 20, 320, 240), {10, 20}, 0},
        {QRect(10, 20, 320, 240), {51, 20}, 1},
    };
    for (const Point& c : cases)
        EXPECT_EQ(wistra::CellFromPoint(c.client, c.point), c.cell)
            << c.point.x() << "," << c.point.y() << " in " << c.client.width() << "x" << c.client.height();
}

TEST(MotionGridCells, TheMaskCarriesCellKInBitK) {
    const wistra::MotionCells corners = wistra::CellsFromMask(0x8000000000000001);
    EXPECT_EQ(corners[0], 1);
    EXPECT_EQ(corners[63], 1);
    EXPECT_EQ(corners[1] + corners[7] + corners[56] + corners[62], 0);
    EXPECT_EQ(wistra::MaskFromCells(corners), 0x8000000000000001u);
    wistra::MotionCells odd{};
    odd[9] = 1;
    odd[10] = 2;  // only 1 selects
    // Shifting the raw 2 into place would set bit 11. Cell 9 also fixes the direction: a reversed
    // order would give bit 54, while the corner mask above reads the same both ways.
    EXPECT_EQ(wistra::MaskFromCells(odd), uint64_t{1} << 9);
}

TEST(FrameSlots, FreeSlotsComeOldestFreedFirstAndAFullPoolGivesNone) {
    wistra::FrameBufferPool pool;
    std::vector<wistra::FrameBuffer*> taken;
    for (int i = 0; i < wistra::FrameBufferPool::kSlots; ++i) {
        taken.push_back(pool.Get());
        // A new pool hands out its slots in index order, so taken[i] is slot i in the steps below.
        ASSERT_EQ(pool.IndexOf(taken.back()), i);
    }
    EXPECT_EQ(pool.Get(), nullptr);
    // Slot 5 is freed before slot 2, so handing out the lowest index or the latest freed first
    // would give 2 and fail below.
    pool.Release(taken[5]);
    pool.Release(taken[2]);
    pool.Release(taken[5]);  // already free: ignored
    wistra::FrameBuffer foreign;
    pool.Release(&foreign);
    pool.Release(nullptr);
    // Had the second release of slot 5 been queued, the count would be 3 and two callers could be
    // given the same slot.
    EXPECT_EQ(pool.FreeCount(), 2);
    EXPECT_EQ(pool.Get(), taken[5]);
    EXPECT_EQ(pool.Get(), taken[2]);
    EXPECT_EQ(pool.Get(), nullptr);
}

TEST(FrameSlots, ASlotCopiesExactlyTheFrameAndKeepsItsCapacity) {
    wistra::FrameBufferPool pool;
    wistra::FrameBuffer* slot = pool.Get();
    EXPECT_GE(slot->bytes.capacity(), 512u);
    std::vector<uint8_t> big(2000, 7);
    // The source holds 2001 bytes, so a copy that ran past frame.length would bring the 9 along.
    big.push_back(9);  // past the length the record gives
    LiveFrameInfo frame{};
    frame.codec = 0;
    frame.width = 720;
    frame.data = big.data();
    frame.length = 2000;
    slot->CopyFrom(frame);
    EXPECT_EQ(slot->bytes, std::vector<uint8_t>(2000, 7));
    // The copied record must point at the slot's own bytes, not at the caller's buffer, which may
    // change or go away after the copy.
    EXPECT_EQ(slot->info.data, slot->bytes.data());
    EXPECT_EQ(slot->info.width, 720);
    const size_t capacity = slot->bytes.capacity();
    frame.length = 10;
    slot->CopyFrom(frame);
    EXPECT_EQ(slot->bytes.size(), 10u);
    // A shorter frame shrinks the size but keeps the allocation, so a slot in reuse need not
    // allocate again for frames that fit.
    EXPECT_EQ(slot->bytes.capacity(), capacity);
    frame.data = nullptr;
    frame.length = 50;
    slot->CopyFrom(frame);
    // The length is reset to 0 although the record said 50, so a reader going by info.length does
    // not touch bytes that were not delivered.
    EXPECT_EQ(slot->info.length, 0) << "no payload without data";
}

}  // namespace motion_grid_test
