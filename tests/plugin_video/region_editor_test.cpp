// The motion-region editor on a preview against the simulated device: new
// regions drawn on the 10 x 8 motion grid, moves and resizes in whole cells,
// the region menu with its limits and "Select" entries, refused requests that
// leave picture, counters and page in step, and the view menu of the other
// previews.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/plugin_protocol/peers.h"
#include "tests/plugin_video/editor_fixture.h"

namespace region_editor_test {

using preview::Rect;
using preview::RegionInfo;
using protocol_test::CgiDevice;
using ::testing::ElementsAre;

// The motion page as the editor sees it: its region client and the four calls, recorded.
struct MotionPageDouble : preview::MotionRegionPage {
    protocol::CVardexVMD& RegionClient() override { return vmd; }
    void AddRegion(const RegionInfo& r) override { added.push_back(r); }
    void UpdateRegion(const RegionInfo& r) override { updated.push_back(r); }
    void RemoveRegion(int id) override { removed.push_back(id); }
    void SelectRegion(int id) override { selected.push_back(id); }

    protocol::CVardexVMD vmd;
    std::vector<RegionInfo> added, updated;
    std::vector<int> removed, selected;
};

std::string Region(int n, int id, int type, const char* name, Rect cells) {
    const std::string k = "\"md_rgn" + std::to_string(n);
    return k + "_id\": \"" + std::to_string(id) + "\", " + k + "_name\": \"" + name + "\", " + k +
           "_type\": \"" + std::to_string(type) + "\", " + k + "_left\": \"" + std::to_string(cells.left) +
           "\", " + k + "_top\": \"" + std::to_string(cells.top) + "\", " + k + "_right\": \"" +
           std::to_string(cells.right) + "\", " + k + "_bottom\": \"" + std::to_string(cells.bottom) + "\"";
}

class MotionEditorTest : public previewtest::EditorTest {
protected:
    // A 350 x 240 preview (cells of 35 x 30) whose page holds the regions the device has.
    void Open(const std::string& regions, int count, const std::string& replies = "[]",
              QSize view = {350, 240}) {
        Make(1, view.width(), view.height());
        device_.reset();
        device_ = std::make_unique<CgiDevice>(
            dir_,
            CgiDevice::Options{.user = "admin",
                               .password = "1234",
                               .pages = "{\"/event/motion.php\": {\"values\": {\"md_max_width\": \"10\", "
                                        "\"md_max_height\": \"8\", \"md_rgn_count\": \"" +
                                        std::to_string(count) + "\"" + (regions.empty() ? "" : ", ") +
                                        regions + "}, \"replies\": " + replies + "}}"});
        page_double_.vmd.SetCredentials(L"admin", L"1234");
        page_double_.vmd.SetUrl(L"http://127.0.0.1:" + std::to_wstring(device_->Port()) +
                                L"/event/motion.php?app=get&ch=1");
        ASSERT_EQ(page_double_.vmd.LoadMotionRegions(), 1);
        // What the motion page does on load.
        manager_->Dispatcher().SetRegionOverlay(0, 1, 16);
        manager_->SetMotionPage(&page_double_);
        manager_->SetEditMode(1, 8, 2, 10, 8);
        for (const protocol::RegionInfo& r : page_double_.vmd.Regions())
            manager_->AddRegion(0, r);
    }
    Rect ViewOf(int region) {
        Rect r;
        EXPECT_EQ(Renderer().GetRegionViewRect(0, region, &r), 1);
        return r;
    }
    int Shown() {
        std::vector<const preview::RegionOverlay*> regions;
        Renderer().CollectRegions(0, &regions);
        return static_cast<int>(regions.size());
    }
    std::string LastBody() const { return device_->Bodies().back(); }

    protocol_test::TempDir dir_;
    std::unique_ptr<CgiDevice> device_;
    MotionPageDouble page_double_;
};

TEST_F(MotionEditorTest, NewMotionIsDrawnMovedAndResizedInWholeCells) {
    ASSERT_NO_FATAL_FAILURE(Open("", 0));
    EXPECT_THAT(RightClick({10, 10}, {"New Motion"}),
                ElementsAre("2228 New Motion", "2229 New Mask", "Select {}", "2230 Delete [grey]", "-",
                            "2223 Freeze"));
    Drag({40, 35}, {{80, 60}, {110, 95}});
    EXPECT_EQ(LastBody(),
              "app=set&ch=1&method=create&md_rgn_name=New&md_rgn_type=1&md_rgn_left=1&md_rgn_top=1&"
              "md_rgn_right=4&md_rgn_bottom=4");
    EXPECT_EQ(ViewOf(0), (Rect{35, 30, 140, 120}));
    ASSERT_EQ(page_double_.added.size(), 1u);
    const RegionInfo& made = page_double_.added[0];
    EXPECT_EQ(made.id, 1);
    EXPECT_EQ(made.name, L"New");
    EXPECT_EQ(made.type, 1);
    EXPECT_EQ(made.kind, 1);
    EXPECT_EQ(made.threshold, 10);  // the device's own values for a new region
    EXPECT_EQ(made.sensitivity, 50);
    EXPECT_EQ(made.time, 1);
    EXPECT_EQ((Rect{made.left, made.top, made.right, made.bottom}), (Rect{1, 1, 4, 4}));
    EXPECT_EQ(Editor().Regions().RegionCount(), 1);
    const QImage drawn = Grab();
    EXPECT_EQ(At(drawn, 80, 30), previewtest::colours::kGreen);
    EXPECT_EQ(At(drawn, 35, 100), previewtest::colours::kGreen);

    // Less than a cell moves nothing; a cell's width moves one cell.
    Drag({80, 70}, {{100, 70}});
    EXPECT_EQ(ViewOf(0), (Rect{35, 30, 140, 120}));
    Drag({80, 70}, {{100, 70}, {115, 70}});
    EXPECT_EQ(ViewOf(0), (Rect{70, 30, 175, 120}));
    EXPECT_EQ(
        LastBody(),
        "app=set&ch=1&method=modify&md_rgn_id=1&md_rgn_left=2&md_rgn_top=1&md_rgn_right=5&md_rgn_bottom=4");
    ASSERT_FALSE(page_double_.updated.empty());
    EXPECT_EQ(page_double_.updated.back().left, 2);
    EXPECT_EQ(page_double_.updated.back().right, 5);

    // The bottom-right corner follows the pointer to whole cells.
    Drag({173, 118}, {{190, 140}, {200, 150}});
    EXPECT_EQ(ViewOf(0), (Rect{70, 30, 210, 180}));
    EXPECT_EQ(
        LastBody(),
        "app=set&ch=1&method=modify&md_rgn_id=1&md_rgn_left=2&md_rgn_top=1&md_rgn_right=6&md_rgn_bottom=6");
    EXPECT_EQ(Window()->cursor().shape(), Qt::SizeFDiagCursor);
}

TEST_F(MotionEditorTest, TheMenuFollowsTheLimitsAndEverySelectEntryActs) {
    std::string regions;
    for (int n = 1; n <= 16; ++n) {
        const int column = (n - 1) % 8, row = (n - 1) / 8 * 4;
        regions += (n > 1 ? ", " : "") + Region(n, 100 + n, n <= 8 ? 1 : 2, ("R" + std::to_string(n)).c_str(),
                                                {column, row, column + 1, row + 2});
    }
    ASSERT_NO_FATAL_FAILURE(Open(regions, 16));
    ASSERT_EQ(Shown(), 16);
    const QStringList menu = RightClick({300, 200}, {"Select", "R16"});
    ASSERT_EQ(menu.size(), 6);
    // No overlay is free: both "New" entries are grey.
    EXPECT_EQ(menu[0], "2228 New Motion [grey]");
    EXPECT_EQ(menu[1], "2229 New Mask [grey]");
    EXPECT_THAT(menu[2].toStdString(), ::testing::StartsWith("Select {2231 R1; 2232 R2;"));
    EXPECT_THAT(menu[2].toStdString(), ::testing::EndsWith("2245 R15; 2246 R16 [x]}"));  // the last one added
    EXPECT_THAT(page_double_.selected, ElementsAre(116));
    EXPECT_EQ(Editor().Regions().Selected(), 15);

    // Picking by the label strip at the top of a region tells the page.
    Hover({5, 150});
    Drag({10, 125}, {});
    EXPECT_THAT(page_double_.selected, ElementsAre(116, 109));

    RightClick({300, 200}, {"Select", "R3"});
    RightClick({300, 200}, {"Delete"});
    EXPECT_EQ(LastBody(), "app=set&ch=1&method=delete&md_rgn_id=103");
    EXPECT_THAT(page_double_.removed, ElementsAre(103));
    EXPECT_EQ(Shown(), 15);
    EXPECT_EQ(Editor().Regions().RegionCount(), 7);
    const QStringList after = RightClick({300, 200});
    EXPECT_EQ(after[0], "2228 New Motion");
    EXPECT_EQ(after[1], "2229 New Mask [grey]");  // 8 exclude regions still
    EXPECT_EQ(after[3], "2230 Delete [grey]");
}

TEST_F(MotionEditorTest, RefusedRequestsLeaveThePictureTheCountsAndThePageAsTheDeviceHasThem) {
    ASSERT_NO_FATAL_FAILURE(Open(Region(1, 5, 1, "Gate", {1, 1, 3, 3}), 1,
                                 R"([{"match": "app=set&ch=1&method=create", "body": "res=500"},
             {"match": "app=set&ch=1&method=modify", "close": true},
             {"match": "app=set&ch=1&method=delete", "body": "res=500"}])"));
    ASSERT_EQ(ViewOf(0), (Rect{35, 30, 105, 90}));

    RightClick({300, 200}, {"New Motion"});
    Drag({180, 130}, {{250, 200}});
    EXPECT_EQ(LastBody(),
              "app=set&ch=1&method=create&md_rgn_name=New&md_rgn_type=1&md_rgn_left=5&md_rgn_top=4&"
              "md_rgn_right=8&md_rgn_bottom=7");
    EXPECT_EQ(Shown(), 1);
    EXPECT_EQ(Editor().Regions().RegionCount(), 1);
    EXPECT_TRUE(page_double_.added.empty());

    RightClick({300, 200}, {"Select", "Gate"});
    Drag({60, 60}, {{100, 60}});
    EXPECT_EQ(
        LastBody(),
        "app=set&ch=1&method=modify&md_rgn_id=5&md_rgn_left=2&md_rgn_top=1&md_rgn_right=4&md_rgn_bottom=3");
    EXPECT_EQ(ViewOf(0), (Rect{35, 30, 105, 90}));
    EXPECT_TRUE(page_double_.updated.empty());

    RightClick({300, 200}, {"Delete"});
    EXPECT_EQ(LastBody(), "app=set&ch=1&method=delete&md_rgn_id=5");
    EXPECT_EQ(Shown(), 1);
    EXPECT_EQ(Editor().Regions().Selected(), 0);
    EXPECT_EQ(Editor().Regions().RegionCount(), 1);
    EXPECT_TRUE(page_double_.removed.empty());
    EXPECT_EQ(At(Grab(), 60, 30), previewtest::colours::kGreen);
}

TEST_F(MotionEditorTest, ARegionDrawnOnALetterboxedPictureReachesTheDeviceAsInAFrameOfThePicturesShape) {
    // A 640 x 360 picture shown 320 x 180: in a frame of its own shape, between bars
    // above and below, and between bars left and right. The same drag over the
    // picture sends the same rectangle (kind 1: picture pixels; kind 2: cells of 32 x 22),
    // and the region is drawn where it was dragged.
    const QSize frames[] = {{320, 180}, {320, 240}, {400, 180}};
    const struct {
        int kind;
        const char* sent;
        Rect drawn;  // from the picture's corner
    } kinds[] = {
        {1, "md_rgn_left=80&md_rgn_top=60&md_rgn_right=240&md_rgn_bottom=180", {40, 30, 120, 90}},
        {2, "md_rgn_left=1&md_rgn_top=1&md_rgn_right=4&md_rgn_bottom=5", {32, 22, 128, 110}},
    };
    for (const auto& k : kinds) {
        for (const QSize& frame : frames) {
            SCOPED_TRACE(testing::Message()
                         << "kind " << k.kind << " in " << frame.width() << " x " << frame.height());
            ASSERT_NO_FATAL_FAILURE(Open("", 0, "[]", frame));
            if (k.kind == 1) manager_->SetEditMode(1, 8, 1, 1, 1);
            Renderer().SetAspectMode(0, 1);
            ASSERT_EQ(Show(0, 640, 360, previewtest::colours::kWhite), 0);
            Grab();
            Rect base;
            ASSERT_EQ(Renderer().GetRegionBase(0, &base), 1);
            ASSERT_EQ(base.Width(), 320);
            ASSERT_EQ(base.Height(), 180);
            const QPoint at(base.left, base.top);
            RightClick(at + QPoint(5, 5), {"New Motion"});
            Drag(at + QPoint(40, 30), {at + QPoint(80, 60), at + QPoint(120, 90)});
            EXPECT_EQ(LastBody(),
                      std::string("app=set&ch=1&method=create&md_rgn_name=New&md_rgn_type=1&") + k.sent);
            const Rect drawn = ViewOf(0).Moved(-base.left, -base.top);
            EXPECT_EQ(drawn, k.drawn);
            EXPECT_EQ(At(Grab(), base.left + drawn.right - 5, base.top + drawn.top),
                      previewtest::colours::kGreen);
        }
    }
}

TEST_F(MotionEditorTest, RegionsLoadedBeforeThePictureMoveOntoItWhenItComes) {
    // Laid over the whole frame first (cells of 35 x 37), then over the picture between its bars.
    ASSERT_NO_FATAL_FAILURE(Open(Region(1, 5, 1, "Gate", {1, 1, 3, 3}), 1, "[]", {350, 300}));
    Renderer().SetAspectMode(0, 1);
    ASSERT_EQ(ViewOf(0), (Rect{35, 37, 105, 111}));
    ASSERT_EQ(Show(0, 700, 480, previewtest::colours::kWhite), 0);
    const QImage shown = Grab();
    EXPECT_EQ(ViewOf(0), (Rect{35, 60, 105, 120}));  // the picture's base is (0, 30, 350, 270)
    EXPECT_EQ(At(shown, 100, 60), previewtest::colours::kGreen);
    EXPECT_EQ(At(shown, 70, 15), 0u);

    // Moving it a cell still speaks in the device's cells.
    Drag({60, 80}, {{100, 80}});
    EXPECT_EQ(
        LastBody(),
        "app=set&ch=1&method=modify&md_rgn_id=5&md_rgn_left=2&md_rgn_top=1&md_rgn_right=4&md_rgn_bottom=3");
    EXPECT_EQ(ViewOf(0), (Rect{70, 60, 140, 120}));
}

class ViewMenuTest : public previewtest::EditorTest {};

TEST_F(ViewMenuTest, MenuSetsAndTheirCommands) {
    Make(4, 320, 240);
    struct Case {
        int set;
        QStringList menu;
    };
    const Case cases[] = {
        {1, {"2222 Remove", "2223 Freeze", "-", "2224 Aspect ratio", "Filter {2227 Deinterlace}"}},
        {2, {"2223 Freeze", "-", "2224 Aspect ratio", "Filter {2227 Deinterlace}"}},
        {3, {"2223 Freeze", "-", "2224 Aspect ratio"}},
        {0, {}},
        {8, {}},  // ignored: set 0 stays
    };
    for (const Case& c : cases) {
        manager_->SetMenuMode(c.set);
        EXPECT_EQ(RightClick({50, 50}), c.menu) << c.set;
    }

    manager_->SetMenuMode(1);
    preview::FrameDispatcher& d = manager_->Dispatcher();
    d.SetSlotOptions(0, 1, 4);
    RightClick({50, 50}, {"Freeze"});
    RightClick({50, 50}, {"Filter", "Deinterlace"});
    RightClick({50, 50}, {"Aspect ratio"});
    RightClick({50, 50}, {"Remove"});
    EXPECT_EQ(d.IsFrozen(0), 1);
    EXPECT_EQ(d.GetSlotOptions(0), 5);
    EXPECT_EQ(d.GetAspectMode(0), 1);
    EXPECT_EQ(RightClick({50, 50}), (QStringList{"2222 Remove", "2223 Freeze [x]", "-",
                                                 "2224 Aspect ratio [x]", "Filter {2227 Deinterlace [x]}"}));
    RightClick({50, 50}, {"Freeze"});
    RightClick({50, 50}, {"Filter", "Deinterlace"});
    EXPECT_EQ(d.IsFrozen(0), 0);
    EXPECT_EQ(d.GetSlotOptions(0), 4);
    // Leaving freeze waits for a key frame.
    EXPECT_EQ(d.GetSlot(0)->waitKeyFrame, 1);

    // A double click toggles the layout while editing is off, and not while it is on.
    Renderer().SetLayout(1);
    const int layout = Renderer().Layout();
    ASSERT_EQ(layout, 1);
    DoubleClick({50, 50});
    EXPECT_NE(Renderer().Layout(), layout);
    DoubleClick({50, 50});
    EXPECT_EQ(Renderer().Layout(), layout);
    manager_->SetEditMode(1, 8, 3, 704, 480);
    EXPECT_EQ(manager_->MenuMode(), 5);
    DoubleClick({50, 50});
    EXPECT_EQ(Renderer().Layout(), layout);
    manager_->SetEditMode(0, 8, 2, 10, 8);
    EXPECT_EQ(manager_->MenuMode(), 5);  // switching off keeps the menu
    manager_->SetEditMode(1, 8, 2, 10, 8);
    EXPECT_EQ(manager_->MenuMode(), 4);
}

}  // namespace region_editor_test
