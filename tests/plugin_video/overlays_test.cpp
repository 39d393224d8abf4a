// The overlays: region outlines, labels, event boxes, the dotted box, rule
// blocks and shapes and the spot, in their colours in the grabbed window; and
// the region editing rules (capacity, hit codes, names, moves and resizes).
#include "tests/plugin_video/render_fixture.h"

namespace overlays_test {

using preview::Rect;
using namespace previewtest::colours;
using previewtest::RenderTest;

// Draws overlays on a black picture and checks them pixel by pixel in the grabbed window, then
// checks the rules for editing regions through return values and rectangles. Picture and view are
// both 640 x 480, so a coordinate means the same in either until a test zooms or resizes the view.
// Tests set state on the renderer and must call Grab again to see it, because an earlier image
// does not change. Overlay state lasts through a test, and later steps often build on it.
class OverlayTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        Make(1, 640, 480);
        ASSERT_EQ(Show(0, 640, 480, 0), 0);  // a black picture of the view's size: view = picture coordinates
        Grab();
    }
    void AddRegion(int index, Rect r, int type, const QString& label = {}) {
        preview::RegionInfo info;
        info.id = index + 1;
        info.type = type;
        info.name = label.toStdWString();
        Renderer().SetRegionInfo(0, index, &info);
        Renderer().SetRegionRect(0, index, 1, &r);
    }
};

TEST_F(OverlayTest, RegionOutlinesLabelsAndEventBoxes) {
    AddRegion(0, {100, 100, 200, 200}, 1, "Gate");
    AddRegion(1, {300, 100, 400, 200}, 2, "Door");
    Renderer().SelectRegion(0, 0);
    Renderer().SetEventBox(0, 0, 50, 300, 150, 400);
    const QImage shown = Grab();
    EXPECT_EQ(At(shown, 150, 100), kGreen);
    EXPECT_EQ(At(shown, 100, 150), kGreen);
    EXPECT_EQ(At(shown, 350, 100), kExclude);
    // The box runs from (50, 300) to (150, 400). This probe lies on its top edge and the next on
    // its right edge, which is drawn at x = 150 itself.
    EXPECT_EQ(At(shown, 100, 300), kRed);
    EXPECT_EQ(At(shown, 150, 350), kRed);
    // Selected label in white, the other in grey; no glyph comparison.
    const Rect firstLabel{101, 101, 199, 130}, secondLabel{301, 101, 399, 130};
    EXPECT_GT(Count(shown, firstLabel, kWhite), 0);
    EXPECT_EQ(Count(shown, firstLabel, kGrey), 0);
    EXPECT_GT(Count(shown, secondLabel, kGrey), 0);
    EXPECT_EQ(Count(shown, secondLabel, kWhite), 0);

    // Zoom hides the regions; the event boxes stay.
    Rect drag{0, 0, 320, 240};
    Renderer().SetZoom(0, 1, &drag);
    const QImage zoomed = Grab();
    EXPECT_EQ(At(zoomed, 150, 100), 0u);
    EXPECT_EQ(At(zoomed, 100, 300), kRed);
}

TEST_F(OverlayTest, DottedBoxHatchedBlocksArrowRuleRectangleAndSpotCell) {
    const Rect box{20, 20, 220, 60};
    Renderer().SetSlotBox(0, 1, &box);
    Renderer().SetEditShape(3001, 1);
    const Rect block{300, 300, 400, 400};
    Renderer().ToggleBlock(1, &block);
    QImage shown = Grab();
    // A strip one pixel high along the top edge, 200 pixels long. A solid line would count 200.
    const int dots = Count(shown, {20, 20, 220, 21}, kWhite);
    EXPECT_GT(dots, 20);
    EXPECT_LT(dots, 200) << "dotted, not solid";
    // Shrinking by one leaves the block's border out, so the count covers the hatching alone.
    const int hatch = Count(shown, block.Shrunk(1), kBlock);
    EXPECT_GT(hatch, 100);
    EXPECT_GT(Count(shown, block.Shrunk(1), 0), 100) << "hatched, not filled";

    Renderer().SetEditShape(3003, 1);
    const Rect line{50, 100, 250, 300};
    Renderer().SetShapeRect(&line);
    shown = Grab();
    // Half-transparent red over black.
    const QRgb middle = At(shown, 150, 200);
    // Half of 255 is about 128; the range from 100 to 160 leaves room for rounding in the blend.
    EXPECT_GT(qRed(middle), 100);
    EXPECT_LT(qRed(middle), 160);
    EXPECT_EQ(qGreen(middle), 0);
    EXPECT_EQ(At(shown, 350, 350), 0u) << "blocks are not drawn with the arrow";
    // The arrow head is wider than the line: 4 pixels off the line it is red
    // near the end and black in the middle.
    EXPECT_GT(qRed(At(shown, 238, 294)), 100);
    EXPECT_EQ(At(shown, 146, 204), 0u);

    // The rectangle set for the arrow is still in force and is now drawn as an outline: its top
    // edge is red, and its centre, which the arrow crossed, is black.
    Renderer().SetEditShape(3004, 1);
    shown = Grab();
    EXPECT_GT(qRed(At(shown, 150, 100)), 100);
    EXPECT_EQ(At(shown, 150, 200), 0u) << "a rectangle, not a line";

    Renderer().SetEditShape(3000, 1);
    const Rect cell{450, 50, 550, 150};
    // The cell is hatched in the block colour, while the four numbers give a separate outline
    // around it, probed on its top and right edges.
    Renderer().SetSpotCell(&cell, 440, 40, 560, 160);
    Renderer().ShowSpotCell(1);
    shown = Grab();
    EXPECT_GT(Count(shown, cell.Shrunk(1), kBlock), 100);
    EXPECT_EQ(At(shown, 500, 40), kSpotOutline);
    EXPECT_EQ(At(shown, 560, 100), kSpotOutline);
}

TEST_F(OverlayTest, SpotSizesAreCentredOnTheView) {
    const struct {
        int index, width, height;
    } sizes[] = {{1, 22, 28}, {5, 110, 140}, {6, 154, 196}, {9, 220, 280}, {10, 242, 342}};
    for (const auto& s : sizes) {
        SCOPED_TRACE(s.index);
        Renderer().SetSpotSize(s.index);
        const Rect spot = Renderer().SpotRect();
        // Index 1 gives {309, 226, 331, 254}: 11 and 14 pixels back from the centre (320, 240),
        // then 22 and 28 on.
        EXPECT_EQ(spot, (Rect{320 - s.width / 2, 240 - s.height / 2, 320 - s.width / 2 + s.width,
                              240 - s.height / 2 + s.height}));
        const QImage shown = Grab();
        // The spot is filled solid, and right and bottom are exclusive, so the count is exactly
        // width times height.
        EXPECT_EQ(Count(shown, spot, kSpot), s.width * s.height);
        EXPECT_EQ(At(shown, spot.left - 1, 240), 0u);
    }
    Renderer().ClearSpot();
    EXPECT_EQ(At(Grab(), 320, 240), 0u);
}

TEST_F(OverlayTest, RegionCapacityAndSmallRectangles) {
    struct {
        int given, kept;
    } capacities[] = {{1, 1}, {8, 8}, {15, 15}, {0, 16}, {16, 16}, {40, 16}, {-1, 16}};
    // Values from 1 to 16 are kept; zero, negative and larger values all become 16.
    for (const auto& c : capacities) {
        Renderer().SetRegionOverlay(0, 1, c.given);
        EXPECT_EQ(Renderer().Slot(0)->regionCapacity, c.kept) << c.given;
    }
    EXPECT_EQ(Renderer().GetOverlayKind(0), 1);
    // Nine pixels wide and 90 high: one short side is enough to refuse it.
    const Rect small{10, 10, 19, 100};
    Renderer().SetRegionRect(0, 0, 1, &small);
    Rect out;
    EXPECT_EQ(Renderer().GetRegionViewRect(0, 0, &out), 0) << "a rectangle under 10 x 10 changes nothing";
    int free = -1;
    EXPECT_EQ(Renderer().FindFreeRegion(0, &free), 1);
    // The refused rectangle did not take up region 0, so it is still the first free one.
    EXPECT_EQ(free, 0);
    // With a capacity of 16 the last index is 15.
    EXPECT_EQ(Renderer().SetRegionLabel(0, 16, 1, "x"), 0);
}

TEST_F(OverlayTest, HitCodesUseAFivePixelMarginAndTheLabelStrip) {
    // Index 2 rather than 0, so that the hit tests must report the real index.
    AddRegion(2, {100, 100, 200, 200}, 1);
    struct {
        // Code 1 is the inside. Codes 2 to 9 go round the border in reading order, from the top
        // left corner to the bottom right. ResizeRegion takes the same numbers as handles.
        int x, y, code;
    } hits[] = {
        {101, 101, 2}, {150, 101, 3}, {198, 101, 4}, {101, 150, 5}, {150, 150, 1},
        {198, 150, 6}, {101, 198, 7}, {150, 198, 8}, {198, 198, 9},
    };
    for (const auto& h : hits) {
        int region = -1, code = -1;
        EXPECT_EQ(Renderer().HitTestRegions(0, h.x, h.y, &region, &code), 1);
        EXPECT_EQ(region, 2);
        EXPECT_EQ(code, h.code) << h.x << "," << h.y;
    }
    int region = -1, code = 0;
    EXPECT_EQ(Renderer().HitTestRegions(0, 250, 150, &region, &code), 0);
    // Hit testing only reports; none of the calls above selected the region.
    EXPECT_EQ(Renderer().Slot(0)->selectedMask, 0);
    // The label strip is about 30 pixels high from the region's top at 100, so 129 is inside and
    // 131 outside.
    EXPECT_EQ(Renderer().HitTestRegionLabel(0, 150, 129, &region), 1);
    EXPECT_EQ(Renderer().HitTestRegionLabel(0, 150, 131, &region), 0);
}

TEST_F(OverlayTest, UniqueNamesCountUp) {
    QString name;
    Renderer().MakeUniqueRegionName(0, name);
    EXPECT_EQ(name, "New");
    AddRegion(0, {10, 10, 60, 60}, 1, "New");
    name.clear();
    Renderer().MakeUniqueRegionName(0, name);
    EXPECT_EQ(name, "New(1)");
    // Region 1 has a label but no rectangle, and its name still counts as taken.
    Renderer().SetRegionLabel(0, 1, 1, "New(1)");
    name = "New";
    Renderer().MakeUniqueRegionName(0, name);
    EXPECT_EQ(name, "New(2)");
    // A copied record owns its label.
    preview::RegionOverlay copy;
    ASSERT_EQ(Renderer().GetRegionRecord(0, 0, &copy), 1);
    Renderer().SetRegionLabel(0, 0, 1, "Changed");
    EXPECT_EQ(copy.label, "New");
}

TEST_F(OverlayTest, MovesAndResizesStayInsideTheBase) {
    AddRegion(0, {100, 100, 200, 200}, 1);
    struct Case {
        int handle, dx, dy, keep;
        Rect expected;
    };
    // With keep set, the region takes the base's 4:3 shape. Handle 9 moved by 20 makes the width
    // 120, so the height becomes 90 and the bottom 190, whatever dy says. Handle 3 makes the
    // height 110, so the width is 146, rounded down. A resize that would leave the base or fall
    // under 10 pixels is refused whole, not clamped.
    const Case cases[] = {
        {9, 20, 5, 0, {100, 100, 220, 205}},   {9, 20, 5, 1, {100, 100, 220, 190}},
        {3, 0, -10, 1, {100, 90, 246, 200}},   {2, -20, 0, 1, {80, 110, 200, 200}},
        {6, 1000, 0, 0, {100, 100, 200, 200}}, {6, -95, 0, 0, {100, 100, 200, 200}},
        {0, 5, 5, 0, {100, 100, 200, 200}},    {8, 0, 30, 0, {100, 100, 200, 230}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.handle);
        const Rect start{100, 100, 200, 200};
        // Each case starts from the same rectangle, so an earlier resize cannot affect it.
        Renderer().SetRegionRect(0, 0, 1, &start);
        Renderer().ResizeRegion(0, 0, c.handle, c.dx, c.dy, c.keep);
        Rect view, picture;
        Renderer().GetRegionViewRect(0, 0, &view);
        Renderer().GetRegionPictureRect(0, 0, &picture);
        EXPECT_EQ(view, c.expected);
        EXPECT_EQ(picture, c.expected);
    }
    const Rect start{100, 100, 200, 200};
    Renderer().SetRegionRect(0, 0, 1, &start);
    // The right edge would land at 700, past 640. The refused move changes nothing, so the next
    // one still starts at 100 and ends exactly at 0.
    EXPECT_EQ(Renderer().MoveRegion(0, 0, 500, 0), 0);
    EXPECT_EQ(Renderer().MoveRegion(0, 0, -100, -100), 1);
    Rect moved;
    Renderer().GetRegionPictureRect(0, 0, &moved);
    EXPECT_EQ(moved, (Rect{0, 0, 100, 100}));
    EXPECT_EQ(Renderer().MoveRegion(0, 0, -1, 0), 0);

    // With the aspect ratio kept, the base is the picture area inside the cell.
    Renderer().SetViewSize(640, 360);
    Renderer().SetAspectMode(0, 1);  // a 640 x 480 picture in 640 x 360: base (80, 0, 560, 360)
    Rect inside;
    Renderer().GetRegionViewRect(0, 0, &inside);
    EXPECT_EQ(inside.left, 80);
    // The region now touches the picture's left edge at view x = 80. One more pixel would still be
    // inside the view but off the picture, so the move is refused.
    EXPECT_EQ(Renderer().MoveRegion(0, 0, -1, 0), 0);
}

TEST_F(OverlayTest, ToggleBlockAddsOnceAndRemovesTheFirstEqual) {
    const Rect a{0, 0, 10, 10}, b{10, 0, 20, 10};
    Renderer().ToggleBlock(1, &a);
    Renderer().ToggleBlock(1, &a);
    Renderer().ToggleBlock(1, &b);
    EXPECT_EQ(Renderer().GetBlocks(), (std::vector<Rect>{a, b}));
    Renderer().ToggleBlock(0, &a);
    EXPECT_EQ(Renderer().GetBlocks(), (std::vector<Rect>{b}));
    // Removing a block that is no longer listed leaves the others alone; it does not add the block
    // back.
    Renderer().ToggleBlock(0, &a);
    EXPECT_EQ(Renderer().GetBlocks(), (std::vector<Rect>{b}));
}

}  // namespace overlays_test
