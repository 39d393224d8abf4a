// The renderer on Qt: picture buffers and the display-format switch, layouts,
// the aspect rectangle, picture <-> view mapping and zoom with its
// picture-in-picture window, seen in the grabbed window.
#include "tests/plugin_video/render_fixture.h"

namespace renderer_test {

using preview::Rect;
using namespace previewtest::colours;
using previewtest::RenderTest;

TEST_F(RenderTest, DrawPictureResults) {
    Make(1, 320, 240);
    std::vector<uint32_t> pixels(320 * 240, 0xFF0000);
    const auto* bytes = reinterpret_cast<const uint8_t*>(pixels.data());
    int format = preview::kDisplayFormat;
    EXPECT_EQ(Renderer().DrawPicture(1, bytes, 320, 240, &format), -1) << "slot >= count";
    EXPECT_EQ(Renderer().DrawPicture(0, bytes, 0, 240, &format), -1) << "zero size";
    EXPECT_EQ(Renderer().DrawPicture(0, bytes, 320, 240, &format), 0);
    // The first picture of an open comes in YUY2: one -10, then the display format.
    format = preview::kYuy2Format;
    EXPECT_EQ(Renderer().DrawPicture(0, bytes, 320, 240, &format), -10);
    EXPECT_EQ(format, preview::kDisplayFormat);
    EXPECT_EQ(Renderer().DrawPicture(0, bytes, 320, 240, &format), 0);
    EXPECT_EQ(At(Grab(), 160, 120), 0xFF0000u);
    // A slot the layout does not show draws nothing.
    Renderer().SetViewSize(0, 0);
    EXPECT_EQ(Renderer().DrawPicture(0, bytes, 320, 240, &format), -1);
}

TEST_F(RenderTest, ClearSlotPaintsTheCellBlack) {
    Make(1, 320, 240);
    ASSERT_EQ(Show(0, 160, 120, kWhite), 0);
    EXPECT_EQ(At(Grab(), 100, 100), kWhite);
    Renderer().ClearSlot(0);
    EXPECT_EQ(At(Grab(), 100, 100), 0u);
}

TEST_F(RenderTest, AspectModeKeepsThePicturesProportionsBetweenBlackBars) {
    struct Case {
        int viewWidth, viewHeight, pictureWidth, pictureHeight;
        Rect base;
    };
    const Case cases[] = {
        {640, 360, 320, 240, {80, 0, 560, 360}},    // 4:3 in 16:9: bars left and right
        {320, 240, 640, 360, {0, 30, 320, 210}},    // 16:9 in 4:3: bars above and below
        {320, 240, 640, 480, {0, 0, 320, 240}},     // its own shape: no bars
        {352, 240, 1920, 1080, {0, 21, 352, 219}},  // a dome's 16:9 in the motion page's frame
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pictureWidth << " x " << c.pictureHeight << " in " << c.viewWidth
                                        << " x " << c.viewHeight);
        Make(1, c.viewWidth, c.viewHeight);
        ASSERT_EQ(Show(0, c.pictureWidth, c.pictureHeight, kWhite), 0);
        EXPECT_EQ(At(Grab(), 1, 1), kWhite) << "stretched while the aspect is free";
        Renderer().SetAspectMode(0, 1);
        // The event boxes' space covers the picture where it lies.
        Renderer().SetEventBoxIn(0, 0, {0, 0, 44, 30}, 44, 30);
        const QImage kept = Grab();
        Rect base;
        ASSERT_EQ(Renderer().GetRegionBase(0, &base), 1);
        EXPECT_EQ(base, c.base);
        const int midX = (base.left + base.right) / 2, midY = (base.top + base.bottom) / 2;
        EXPECT_EQ(At(kept, midX, midY), kWhite);
        EXPECT_EQ(At(kept, base.left + 2, midY), kWhite);
        EXPECT_EQ(At(kept, midX, base.bottom - 3), kWhite);
        if (base.left > 1) {
            EXPECT_EQ(At(kept, base.left - 2, midY), 0u);
            EXPECT_EQ(At(kept, base.right + 1, midY), 0u);
        }
        if (base.top > 1) {
            EXPECT_EQ(At(kept, midX, base.top - 2), 0u);
            EXPECT_EQ(At(kept, midX, base.bottom + 1), 0u);
        }
        EXPECT_EQ(Renderer().EventBoxes(0)[0], base);
        EXPECT_EQ(At(kept, midX, base.top), kRed);
        EXPECT_EQ(At(kept, base.left, midY), kRed);
    }
}

TEST_F(RenderTest, LayoutsPlaceTheirCellsOnARendererForSixteenSlots) {
    Make(16, 640, 480);
    struct Case {
        int mode, slot;
        Rect cell;
        int gridX, gridY;  // a point on an inner grid line
    };
    const Case cases[] = {
        {1, 0, {0, 0, 320, 240}, 320, 100},     {1, 3, {320, 240, 640, 480}, 100, 240},
        {2, 0, {0, 0, 480, 360}, 480, 100},     {2, 7, {480, 360, 640, 480}, 200, 360},
        {3, 5, {160, 120, 480, 360}, 160, 50},  {3, 12, {480, 360, 640, 480}, 100, 120},
        {4, 6, {320, 120, 480, 240}, 160, 300}, {4, 15, {480, 360, 640, 480}, 300, 240},
        {9, 0, {0, 0, 80, 60}, 80, 30},         {9, 15, {560, 60, 640, 120}, 40, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " slot " << c.slot);
        Renderer().SetLayout(c.mode);
        EXPECT_EQ(Renderer().Layout(), c.mode);
        EXPECT_EQ(Renderer().Slot(c.slot)->cell, c.cell);
        if (c.mode != 9) {
            EXPECT_EQ(At(Grab(), c.gridX, c.gridY), kGrey);
        }
    }
    // Cells the layout has no room for are hidden.
    Renderer().SetLayout(1);
    EXPECT_TRUE(Renderer().Slot(4)->cell.IsEmpty());
    // Layout 0 shows the selected slot alone; a double click goes back to the multi-view layout.
    EXPECT_EQ(Renderer().SelectSlot(5), 5);
    Renderer().SetLayout(0);
    EXPECT_EQ(Renderer().Slot(5)->cell, (Rect{0, 0, 640, 480}));
    EXPECT_TRUE(Renderer().Slot(0)->cell.IsEmpty());
    EXPECT_EQ(Renderer().ToggleLayout(), 1);
    EXPECT_EQ(Renderer().Slot(4)->cell, (Rect{0, 0, 320, 240})) << "first slot: 5 rounded down to 4";
    EXPECT_EQ(Renderer().ToggleLayout(), 0);
    EXPECT_EQ(Renderer().HitTestSlot(10, 10), 5);
}

TEST_F(RenderTest, ALayoutNeedingMoreSlotsChangesNothing) {
    Make(1, 640, 480);
    Renderer().SetLayout(1);
    EXPECT_EQ(Renderer().Layout(), 0);
    EXPECT_EQ(Renderer().Slot(0)->cell, (Rect{0, 0, 640, 480}));
}

TEST_F(RenderTest, PictureAndViewMappingRoundsTowardTheView) {
    Make(1, 704, 480);
    ASSERT_EQ(Show(0, 352, 240, 0), 0);
    Grab();  // the GUI side takes up the picture size
    const Rect base{0, 0, 704, 480};
    Rect view{1, 1, 4, 4};  // picture -> view: 2 per pixel on both sides
    ASSERT_EQ(Renderer().PictureRectToView(0, &base, &view), 1);
    EXPECT_EQ(view, (Rect{2, 2, 8, 8}));
    Renderer().SetCoordinateSpace(0, 1, 44, 30);  // 16 per cell
    Rect cells{1, 1, 2, 2};
    Renderer().PictureRectToView(0, &base, &cells);
    EXPECT_EQ(cells, (Rect{16, 16, 32, 32}));
    Rect back{17, 17, 40, 40};  // view -> space: divided toward the picture
    Renderer().ViewRectToPicture(0, &base, &back);
    EXPECT_EQ(back, (Rect{1, 1, 2, 2}));
    Renderer().SetCoordinateSpace(0, 0, 0, 0);
    Rect uneven{0, 0, 3, 3};
    const Rect odd{0, 0, 705, 481};
    Renderer().PictureRectToView(0, &odd, &uneven);  // 3 x 705 / 352 = 6.008...: rounded up
    EXPECT_EQ(uneven, (Rect{0, 0, 7, 7}));
    Rect negative{-10, -6, 20, 20};  // without a coordinate space the origin shifts to 0
    Renderer().ViewRectToPicture(0, &base, &negative);
    EXPECT_EQ(negative, (Rect{0, 0, 15, 13}));
}

TEST_F(RenderTest, ZoomWithPictureInPicture) {
    Make(1, 640, 480);
    ASSERT_EQ(Show(0, 320, 240, kWhite), 0);
    Grab();
    const auto* slot = Renderer().Slot(0);
    EXPECT_EQ(slot->pipRect, (Rect{475, 355, 635, 475}));
    Rect drag{100, 100, 300, 250};
    Renderer().SetZoom(0, 1, &drag);
    EXPECT_EQ(Renderer().IsZoomed(0), 1);
    EXPECT_EQ(slot->zoomRect, (Rect{50, 50, 150, 125}));
    EXPECT_EQ(slot->zoomMarker, (Rect{500, 380, 550, 418}));
    const QImage zoomed = Grab();
    EXPECT_EQ(At(zoomed, 525, 380), kGreen) << "the marker";
    EXPECT_EQ(At(zoomed, 480, 360), kWhite) << "the picture-in-picture window";
    EXPECT_EQ(Renderer().PtInPip(0, 480, 360), 1);

    // The marker moves only inside the window.
    Renderer().MoveZoomMarker(0, 200, 0);
    EXPECT_EQ(slot->zoomMarker, (Rect{500, 380, 550, 418}));
    Renderer().MoveZoomMarker(0, 10, 0);
    EXPECT_EQ(slot->zoomMarker, (Rect{510, 380, 560, 418}));
    EXPECT_EQ(slot->zoomRect.left, 70);

    // A shrink that would leave 9 pixels or less is refused.
    Renderer().ScaleZoomMarker(0, -20, -20);
    EXPECT_EQ(slot->zoomMarker, (Rect{510, 380, 560, 418}));

    // Growing until the marker fills the window ends the zoom.
    for (int i = 0; i < 50 && Renderer().IsZoomed(0); ++i)
        Renderer().ScaleZoomMarker(0, 10, 10);
    EXPECT_EQ(Renderer().IsZoomed(0), 0);
    EXPECT_EQ(At(Grab(), 480, 360), kWhite);
}

TEST_F(RenderTest, ANarrowZoomDragTakesTheTenPixelMinimum) {
    Make(1, 640, 480);
    ASSERT_EQ(Show(0, 640, 480, kWhite), 0);
    Grab();
    Rect narrow{100, 100, 105, 300};
    Renderer().SetZoom(0, 1, &narrow);
    const auto* slot = Renderer().Slot(0);
    EXPECT_EQ(slot->zoomRect.Width(), 10);
    EXPECT_EQ(slot->zoomRect.right, 105);
    // Its height follows the window's proportions: 10 x 120 / 160.
    EXPECT_EQ(slot->zoomRect.Height(), 7);
}

}  // namespace renderer_test
