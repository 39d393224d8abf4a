// The "Motion" tab against the simulated device, its preview on a recording
// double of the Live_ calls: regions loaded into the list and onto the motion
// grid, the save query, the region editor's four calls to the page (and one
// region drawn through the editor itself), the "Motion Setting" dialog and its
// modify request, and the two connections of each showing.

#include <QCheckBox>

#include <gtest/gtest.h>

#include "plugin/framework/main_dialog.h"
#include "plugin/framework/popup_message.h"
#include "plugin/pages/region_client_setup.h"
#include "plugin/pages/setup_ein_motion.h"
#include "tests/doubles/live_calls_double.h"
#include "tests/plugin_framework/silent_request.h"
#include "tests/plugin_pages/pages_fixture.h"
#include "tests/plugin_video/editor_fixture.h"

namespace motion_test {

using Page = setup::CSetupEINMotion;
using Info = setup::CSetupEINMotionInfo;
using preview::Rect;
using preview::RegionInfo;
using setuptest::DeviceSpec;
using setuptest::Values;

// Drives the page the way a user would and compares three views of the same regions: the texts in
// the list, the records the page keeps, and the queries the device receives. A test fills spec,
// and Show opens the window on it and leaves the page in page_, which the other helpers and the
// mouse depend on. Save followed by LastSet then gives the query the page sent, while live_ holds
// the connects and disconnects its preview made. Tests that run several cases destroy the window
// and start from a new spec in each round.
const std::string kMotionPath = "/event/motion.php";

// Two regions, ids 7 and 3: the save numbers them by row, not by id.
Values TwoRegions() {
    return {{"md_enable", "1"},          {"md_max_width", "20"},      {"md_max_height", "10"},
            {"md_rgn_count", "2"},       {"md_rgn1_id", "7"},         {"md_rgn1_name", "Gate"},
            {"md_rgn1_type", "1"},       {"md_rgn1_thre", "20"},      {"md_rgn1_sen", "60"},
            {"md_rgn1_time", "5"},       {"md_rgn1_rgntype", "grid"}, {"md_rgn1_left", "1"},
            {"md_rgn1_top", "1"},        {"md_rgn1_right", "4"},      {"md_rgn1_bottom", "3"},
            {"md_rgn2_id", "3"},         {"md_rgn2_name", "Yard"},    {"md_rgn2_type", "3"},
            {"md_rgn2_thre", "30"},      {"md_rgn2_sen", "70"},       {"md_rgn2_time", "9"},
            {"md_rgn2_rgntype", "grid"}, {"md_rgn2_left", "10"},      {"md_rgn2_top", "5"},
            {"md_rgn2_right", "15"},     {"md_rgn2_bottom", "8"}};
}

// The helpers read page_ without checking it, so a test has to get past Show, or set page_ itself,
// before it uses them.
class MotionPage : public setuptest::PardeenPageTest {
protected:
    // Returns null when the window does not open and leaves page_ as it was, so callers assert on
    // the result before they touch the page.
    Page* Show(const Values& values) {
        spec.Page(kMotionPath, values);
        if (!Open(spec)) return nullptr;
        Click("Event In");
        SelectTab("Motion");
        page_ = Shown<Page>();
        return page_;
    }
    ui::ReportList* List() { return Control<ui::ReportList>(Page::kIdList); }
    // Reads the five visible columns, not the records behind them. A record can change while its
    // row keeps the old texts, so tests compare this and Regions() separately.
    std::vector<QStringList> Rows() {
        std::vector<QStringList> rows;
        for (int r = 0; r < List()->GetItemCount(); ++r) {
            QStringList texts;
            for (int c = 0; c < 5; ++c)
                texts << List()->GetItemText(r, c);
            rows.push_back(texts);
        }
        return rows;
    }
    // Ids in record order, duplicates included, which shows both where a region was added and
    // which of two equal ids was removed.
    std::vector<int> Ids() {
        std::vector<int> ids;
        for (const RegionInfo& r : page_->Regions())
            ids.push_back(r.id);
        return ids;
    }
    // The grid is built from the current page values first; the editor's context is read only
    // after that, so the result belongs to the region data just loaded.
    std::pair<int, int> Grid() {
        page_->Preview()->BuildRegionGrid();
        const preview::CellGrid& grid = page_->Preview()->Editor().Context().grid;
        return {grid.Columns(), grid.Rows()};
    }
    // Opens "Motion Setting" on row with a double click; act runs inside it and must end it.
    bool EditRow(int row, const std::function<void(Info&)>& act) {
        // The row is selected before the signal is emitted, as a real double click would do.
        // Emitting the signal directly avoids depending on where the row is painted.
        return WithModal<Info>(
            [&] {
                SelectReportRow(Page::kIdList, row);
                emit List()->itemDoubleClicked(List()->topLevelItem(row), 0);
            },
            act);
    }
    // Builds a region as the editor would hand it to the page. Threshold 11, sensitivity 22 and
    // time 33 all differ, so a swapped column shows up in the row texts.
    static RegionInfo Region(int id, const wchar_t* name, int type, Rect cells) {
        RegionInfo r;
        r.id = id;
        r.name = name;
        r.type = type;
        r.kind = 2;
        r.threshold = 11;
        r.sensitivity = 22;
        r.time = 33;
        r.left = cells.left;
        r.top = cells.top;
        r.right = cells.right;
        r.bottom = cells.bottom;
        return r;
    }
    // Kept in the fixture so that a test can attach special replies to a page before the window is
    // opened.
    DeviceSpec spec;
    // Built with the fixture, before a test body opens the window, so it is there for the page's
    // first connect. The connects list keeps the arguments, and order keeps the sequence as texts
    // such as "connect 0".
    doubles::LiveCallsRecorder live_;
    Page* page_ = nullptr;
    // The preview window is looked up through page_ at the time of use, because no page exists
    // when the fixture is built. Mouse actions therefore need a shown page.
    previewtest::PreviewMouse mouse_{[this] { return page_->Preview()->Window(); }};
};

// Each case pairs the device's values with the grid, the rows and the exact save query. A width or
// height that is absent, zero or negative gives the 10 x 8 grid. Types 2 and 3 both read "Exclude"
// but are saved under their own numbers, and a key the device did not send, such as
// md_rgn1_rgntype in the last case, is not added to the save. The grid size is never sent back.
TEST_F(MotionPage, LoadsTheGridAndRegionsAndSavesThemByRow) {
    const struct {
        const char* name;
        Values values;
        std::pair<int, int> grid;
        std::vector<QStringList> rows;
        std::string saved;
    } cases[] = {
        {"two regions on a 20 x 10 grid",
         TwoRegions(),
         {20, 10},
         {{"Gate", "Include", "20", "60", "5"}, {"Yard", "Exclude", "30", "70", "9"}},
         "app=set&method=save&ch=1&md_enable=1&md_rgn_count=2&md_rgn1_id=7&md_rgn1_name=Gate&md_rgn1_type=1&"
         "md_rgn1_thre=20&md_rgn1_sen=60&md_rgn1_time=5&md_rgn1_rgntype=grid&md_rgn1_left=1&md_rgn1_top=1&"
         "md_rgn1_right=4&md_rgn1_bottom=3&md_rgn2_id=3&md_rgn2_name=Yard&md_rgn2_type=3&md_rgn2_thre=30&"
         "md_rgn2_sen=70&md_rgn2_time=9&md_rgn2_rgntype=grid&md_rgn2_left=10&md_rgn2_top=5&md_rgn2_right=15&"
         "md_rgn2_bottom=8"},
        {"no grid size, no regions",
         {{"md_enable", "0"}, {"md_rgn_count", "0"}},
         {10, 8},
         {},
         "app=set&method=save&ch=1&md_enable=0&md_rgn_count=0"},
        {"a grid of 0 x -3",
         {{"md_enable", "1"}, {"md_max_width", "0"}, {"md_max_height", "-3"}, {"md_rgn_count", "0"}},
         {10, 8},
         {},
         "app=set&method=save&ch=1&md_enable=1&md_rgn_count=0"},
        {"an exclude region, type 2",
         {{"md_enable", "1"},
          {"md_rgn_count", "1"},
          {"md_rgn1_id", "4"},
          {"md_rgn1_name", "A b"},
          {"md_rgn1_type", "2"},
          {"md_rgn1_thre", "1"},
          {"md_rgn1_sen", "2"},
          {"md_rgn1_time", "3"},
          {"md_rgn1_left", "0"},
          {"md_rgn1_top", "0"},
          {"md_rgn1_right", "2"},
          {"md_rgn1_bottom", "2"}},
         {10, 8},
         {{"A b", "Exclude", "1", "2", "3"}},
         "app=set&method=save&ch=1&md_enable=1&md_rgn_count=1&md_rgn1_id=4&md_rgn1_name=A b&md_rgn1_type=2&"
         "md_rgn1_thre=1&md_rgn1_sen=2&md_rgn1_time=3&md_rgn1_left=0&md_rgn1_top=0&md_rgn1_right=2&"
         "md_rgn1_bottom=2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh spec keeps the previous case's page values out of this one.
        spec = DeviceSpec{};
        ASSERT_NE(Show(c.values), nullptr);
        // Comparing with a one-element list also proves that a showing reads the page once and no
        // more.
        EXPECT_EQ(Device().Bodies(kMotionPath, "app=get"), std::vector<std::string>{"app=get&ch=1"});
        EXPECT_EQ(Grid(), c.grid);
        EXPECT_EQ(Rows(), c.rows);
        EXPECT_EQ(page_->Preview()->Editor().Regions().EditOn(), true);
        Save();
        EXPECT_EQ(LastSet(kMotionPath), c.saved);
        EXPECT_TRUE(prompts.empty());
        // The window has to go before the next round, which opens its own on a new device spec.
        Dialog().DestroySetupWindow();
    }
}

// Besides the titles and widths, this checks that a region's cells land on the right pixels and
// that the list's selection reaches the editor.
TEST_F(MotionPage, TheListLooksAsTheDeviceListsItsRegions) {
    ASSERT_NE(Show(TwoRegions()), nullptr);
    QStringList titles;
    for (int c = 0; c < List()->GetColumnCount(); ++c) {
        titles << List()->headerItem()->text(c);
        EXPECT_EQ(List()->columnWidth(c), 100);
    }
    EXPECT_EQ(titles, (QStringList{"Name", "Type", "Threshold", "Sensitivity", "Time"}));
    EXPECT_EQ(List()->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(Control<QCheckBox>(Page::kIdEnable)->text(), "Enable VMD");
    EXPECT_TRUE(Control<QCheckBox>(Page::kIdEnable)->isChecked());
    EXPECT_EQ(page_->Preview()->MenuMode(), 4);
    // Region 7 at cells (1, 1)-(4, 3) of 20 x 10 over the 352 x 240 view.
    Rect view;
    ASSERT_EQ(page_->Preview()->Dispatcher().Renderer().GetRegionViewRect(0, 0, &view), 1);
    // Cells are whole pixels: 352 / 20 gives 17 and 240 / 10 gives 24. Left is 1 x 17, top 1 x 24,
    // right 4 x 17 = 68 and bottom 3 x 24 = 72. With an unrounded width of 17.6 the right edge
    // would come out at 70.
    EXPECT_EQ(view, (Rect{17, 24, 68, 72}));
    // A row picked in the list is selected on the picture.
    List()->clearSelection();
    List()->SelectRow(1);
    // The editor's selection is a position, not an id: 1 is the second region, "Yard", whose id is
    // 3.
    EXPECT_EQ(page_->Preview()->Editor().Regions().Selected(), 1);
}

// The recorder stands in for the streaming library, so the arguments of both connects and the
// order of the calls can be compared exactly.
TEST_F(MotionPage, ShowingConnectsThePictureAndTheEventStreamAndHidingBoth) {
    ASSERT_NE(Show(TwoRegions()), nullptr);
    const setup::DeviceConnection& c = Dialog().Connection();
    // The picture is connected first and the events second; the two records below rely on that
    // order.
    ASSERT_EQ(live_.connects.size(), 2u);
    const doubles::ConnectRecord& picture = live_.connects[0];
    EXPECT_EQ(picture.function, "Live_ConnectEx2");
    EXPECT_EQ(picture.channel, 0);
    EXPECT_EQ(picture.url, "127.0.0.1/1/stream1");
    // The two streams use different ports: the picture goes to the second port, the events to the
    // HTTP port.
    EXPECT_EQ(picture.port, c.secondPort);
    EXPECT_EQ(picture.streamType, 3);
    EXPECT_EQ(picture.overlappedConnect, 0);
    EXPECT_TRUE(picture.hasWindow);
    // The preview itself is the receiver, as a raw pointer, so the channels have to be
    // disconnected before it is destroyed.
    EXPECT_EQ(picture.receiver, static_cast<const void*>(page_->Preview()));
    EXPECT_EQ(picture.streamKey, (std::array<uint8_t, 8>{0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 1, 1}));
    const doubles::ConnectRecord& events = live_.connects[1];
    EXPECT_EQ(events.channel, 1);
    EXPECT_EQ(events.url, "127.0.0.1/stream/event_stream.php?ch=1&strm=1&motion=1");
    EXPECT_EQ(events.port, c.httpPort);
    EXPECT_EQ(events.streamType, 5);
    EXPECT_FALSE(events.hasWindow);
    // The picture's slot 0 names channel 1 as its event source. This link is what lets events
    // arriving on one channel be drawn on the picture of another.
    const preview::ChannelSlot* slot = page_->Preview()->Dispatcher().GetSlot(0);
    EXPECT_EQ(slot->eventChannel, 1);
    EXPECT_EQ(slot->eventStream, 1);

    // Cleared before each step so that the comparison sees only the calls of that one tab change.
    live_.order.clear();
    SelectTab("On Boot");
    EXPECT_EQ(live_.order, (std::vector<std::string>{"disconnect 0", "disconnect 1"}));
    live_.order.clear();
    SelectTab("Motion");
    EXPECT_EQ(live_.order, (std::vector<std::string>{"connect 0", "connect 1"}));
    // The reload draws the regions once, not again beside the earlier ones.
    std::vector<const preview::RegionOverlay*> overlays;
    page_->Preview()->Dispatcher().Renderer().CollectRegions(0, &overlays);
    EXPECT_EQ(overlays.size(), 2u);

    // Destroyed while shown: both channels end before the preview goes.
    live_.order.clear();
    Dialog().DestroySetupWindow();
    // An exact count catches a second disconnect of the event channel as well as a missing one.
    EXPECT_EQ(std::count(live_.order.begin(), live_.order.end(), "disconnect 1"), 1);
}

// Ids need not be unique in the list, so each call has its own rule for duplicates: adding always
// appends, updating and removing take the first match, and selecting takes the last. An id that is
// not listed leaves the regions alone.
TEST_F(MotionPage, TheEditorsCallsKeepTheListInStep) {
    ASSERT_NE(Show(TwoRegions()), nullptr);
    page_->AddRegion(Region(9, L"New", 1, {2, 2, 5, 5}));
    page_->AddRegion(Region(7, L"Twin", 2, {0, 0, 1, 1}));
    // The second region with id 7 is appended, not merged into the first; the steps below use this
    // pair to tell first match from last.
    EXPECT_EQ(Ids(), (std::vector<int>{7, 3, 9, 7}));
    EXPECT_EQ(Rows()[2], (QStringList{"New", "Include", "11", "22", "33"}));
    EXPECT_EQ(Rows()[3], (QStringList{"Twin", "Exclude", "11", "22", "33"}));

    // The first row of the id takes the shape, name, type and kind; its settings and texts stay.
    RegionInfo moved = Region(7, L"Moved", 2, {6, 6, 9, 9});
    moved.kind = 1;
    moved.threshold = 99;
    page_->UpdateRegion(moved);
    const RegionInfo& first = page_->Regions()[0];
    EXPECT_EQ(first.name, L"Moved");
    EXPECT_EQ((Rect{first.left, first.top, first.right, first.bottom}), (Rect{6, 6, 9, 9}));
    EXPECT_EQ(first.type, 2);
    EXPECT_EQ(first.kind, 1);
    // The update carried threshold 99, but the record keeps the 20 it was loaded with, since a
    // change of shape must not overwrite the detection settings.
    EXPECT_EQ(first.threshold, 20);
    EXPECT_EQ(Rows()[0], (QStringList{"Gate", "Include", "20", "60", "5"}));
    // The later region with the same id is untouched, so the update stopped at the first match.
    EXPECT_EQ(page_->Regions()[3].name, L"Twin");
    page_->UpdateRegion(Region(42, L"None", 1, {}));  // no such row: nothing

    // Select: the last row of the id, every other row deselected.
    List()->SelectRow(1);
    page_->SelectRegion(7);
    EXPECT_EQ(List()->GetSelectedRows(), std::vector<int>{3});
    page_->SelectRegion(42);
    // Selecting an unknown id still clears the earlier selection instead of leaving row 3 marked.
    EXPECT_TRUE(List()->GetSelectedRows().empty());

    page_->RemoveRegion(7);
    // Only the first 7 is gone; the twin at the end stays.
    EXPECT_EQ(Ids(), (std::vector<int>{3, 9, 7}));
    page_->RemoveRegion(42);
    EXPECT_EQ(Rows().size(), 3u);
    Save();
    // Keys are renumbered from the remaining rows: id 3 was md_rgn2 when loaded and is now
    // md_rgn1, with the count following the three rows.
    EXPECT_NE(LastSet(kMotionPath).find("md_rgn_count=3&md_rgn1_id=3&"), std::string::npos);
}

// Goes through the real editor: the menu entry starts the drawing, the drag sends the create, and
// only then does the page list the region.
TEST_F(MotionPage, ARegionDrawnOnThePictureIsCreatedOnTheDeviceAndListed) {
    ASSERT_NE(Show(TwoRegions()), nullptr);
    // The click lies outside both loaded regions: in pixels "Gate" ends at (68, 72) and "Yard" at
    // 15 x 17 = 255 by 8 x 24 = 192.
    const QStringList menu = mouse_.RightClick({300, 220}, {"New Motion"});
    EXPECT_TRUE(menu.contains("2228 New Motion")) << menu.join("\n").toStdString();
    // 17 x 24 cells: (4, 2)-(7, 4) and a little more snap to cells 4..7, 2..4.
    mouse_.Drag({70, 50}, {{100, 80}, {125, 100}});
    const auto sets = Device().Bodies(kMotionPath, "app=set");
    ASSERT_EQ(sets.size(), 1u);
    // rfind with position 0 tests for a prefix. The name that follows is generated, so it is not
    // spelled out here.
    EXPECT_EQ(sets[0].rfind("app=set&ch=1&method=create&md_rgn_name=", 0), 0u) << sets[0];
    ASSERT_EQ(Ids(), (std::vector<int>{7, 3, 8}));
    const RegionInfo& made = page_->Regions()[2];
    // The name is taken from the record because it is generated, while 10, 50 and 1 are the
    // settings a new region starts with.
    EXPECT_EQ(Rows()[2], (QStringList{QString::fromStdWString(made.name), "Include", "10", "50", "1"}));
    // The row holds what the device stored.
    Save();
    // The search text runs straight from the name to the threshold, so it also requires that no
    // md_rgn3_type is sent between them, unlike for the two loaded regions.
    EXPECT_NE(
        LastSet(kMotionPath)
            .find("&md_rgn3_id=8&md_rgn3_name=" + QString::fromStdWString(made.name).toStdString() +
                  "&md_rgn3_thre=10&md_rgn3_sen=50&md_rgn3_time=1&md_rgn3_left=" + std::to_string(made.left)),
        std::string::npos)
        << LastSet(kMotionPath);
    EXPECT_GT(made.right, made.left);
}

// The create request gets no answer, which must neither freeze the window nor leave a half-made
// region in the list.
TEST_F(MotionPage, ADrawingOnASilentDevicePaintsOnAndClosingTheWindowDropsIt) {
    // The reply is attached to the page entry that spec.Page returns, so the window is opened step
    // by step here instead of through Show. Only the create is matched; the region read is
    // answered as usual.
    spec.Page(kMotionPath, TwoRegions())
        .replies.push_back(setuptest::NeverAnswered(Dir(), "app=set&ch=1&method=create"));
    ASSERT_TRUE(Open(spec));
    Click("Event In");
    SelectTab("Motion");
    page_ = Shown<Page>();
    ASSERT_NE(page_, nullptr);
    mouse_.RightClick({300, 220}, {"New Motion"});
    // The wait for the create is set up as an argument, so it starts before the drag that sends
    // the request and cannot miss it.
    setuptest::ExpectLiveWhileSilent(
        Dialog(),
        [&] {
            mouse_.Drag({70, 50}, {{100, 80}, {125, 100}});
        },
        std::chrono::seconds(15), ReceivedFromNow(kMotionPath, "app=set&ch=1&method=create"));
    // One create in total: the unanswered request is not sent a second time.
    EXPECT_EQ(Device().Bodies(kMotionPath, "app=set").size(), 1u);
    EXPECT_EQ(Ids(), (std::vector<int>{7, 3})) << "a create given up adds no region";
}

// Follows one edit through every place it has to reach: the list row, the label on the picture,
// the modify request and the next full save.
TEST_F(MotionPage, MotionSettingRenamesAndSendsTheModify) {
    ASSERT_NE(Show(TwoRegions()), nullptr);
    EXPECT_TRUE(EditRow(1, [&](Info& info) {
        EXPECT_EQ(info.windowTitle(), "Motion Setting");
        // Type 3 is listed as "Exclude" but only type 2 greys the numbers.
        auto* type = info.Item<QComboBox>(Info::kIdType);
        EXPECT_EQ(type->count(), 1);
        EXPECT_EQ(type->itemText(0), "Include");
        EXPECT_TRUE(info.GetDlgItem(Info::kIdThreshold)->isEnabled());
        EXPECT_EQ(info.GetDlgItemText(Info::kIdName), "Yard");
        EXPECT_EQ(info.GetDlgItemText(Info::kIdTime), "9");
        // The name is typed key by key and ends up as "Backyard1x": the characters | = & < > % and
        // + are dropped. Several of them would split or alter the query the name is sent in.
        TypeInto(info.Item<QLineEdit>(Info::kIdName), "Back|yard=1&<x>%+");
        info.SetDlgItemText(Info::kIdThreshold, "45");
        // Only the leading digits count, so "8x" is stored and sent as 8.
        info.SetDlgItemText(Info::kIdSensitivity, "8x");
        info.SetDlgItemText(Info::kIdTime, "120");
        info.Item<QAbstractButton>(ui::kIdOk)->click();
    }));
    EXPECT_EQ(Rows()[1], (QStringList{"Backyard1x", "Exclude", "45", "8", "120"}));
    EXPECT_EQ(page_->Preview()->Dispatcher().Renderer().Slot(0)->regions[1].label, "Backyard1x");
    // The region is addressed by its device id 3, not by its row, and the type is not part of the
    // modify.
    EXPECT_EQ(Device().Bodies(kMotionPath, "app=set").back(),
              "app=set&ch=1&method=modify&md_rgn_id=3&md_rgn_name=Backyard1x&md_rgn_thre=45&md_rgn_sen=8&"
              "md_rgn_time=120");
    EXPECT_NE(Dialog().Popup()->Text(), "Saving failed. Try again please.");
    Save();
    // The type goes out as 3, although the dialog's box showed "Include" when OK was pressed.
    EXPECT_NE(LastSet(kMotionPath)
                  .find("md_rgn2_id=3&md_rgn2_name=Backyard1x&md_rgn2_type=3&md_rgn2_thre=45&md_rgn2_sen=8&"
                        "md_rgn2_time=120&"),
              std::string::npos);

    // Cancel changes nothing and sends nothing.
    const size_t before = Device().Requests().size();
    // The request count covers reads too, so a cancelled dialog does not even fetch the page
    // again.
    EXPECT_TRUE(EditRow(0, [&](Info& info) { info.Item<QAbstractButton>(ui::kIdCancel)->click(); }));
    EXPECT_EQ(Device().Requests().size(), before);
}

// What the records cannot hold (a "60.5", a type and kind the page only shows)
// goes back as the device wrote it; Motion Setting changes its own values only.
TEST_F(MotionPage, ValuesTheUserLeftGoBackAsTheDeviceWroteThem) {
    // Each replaced value would change if it were converted to a whole number and back: "07" would
    // become 7 and "60.5" would lose its fraction.
    Values values = TwoRegions();
    const Values unusual = {{"md_enable", "2.5"},     {"md_rgn1_id", "07"},       {"md_rgn1_sen", "60.5"},
                            {"md_rgn1_left", "1.25"}, {"md_rgn2_type", "1.5"},    {"md_rgn2_thre", "30.5"},
                            {"md_rgn2_time", ""},     {"md_rgn2_rgntype", "roi"}, {"md_rgn2_bottom", "8.75"}};
    for (const auto& [key, value] : unusual)
        setuptest::SetValue(values, key, value);
    ASSERT_NE(Show(values), nullptr);
    // The expected save is the device's own values plus the two keys the page adds, method and ch.
    Values held = values;
    held.insert(held.end(), {{"method", "save"}, {"ch", "1"}});
    size_t mark = Mark();
    Save();
    // method, ch, md_enable, md_rgn_count and eleven keys per region.
    EXPECT_EQ(SetPairsSince(mark, kMotionPath).size(), 26u);
    // An empty list means that each pair sent equals the held text exactly; the size check before
    // it rules out passing because nothing was sent.
    EXPECT_EQ(SentUnlikeHeld(mark, kMotionPath, held), std::vector<std::string>());

    EXPECT_TRUE(EditRow(1, [&](Info& info) {
        info.SetDlgItemText(Info::kIdThreshold, "45");
        info.Item<QAbstractButton>(ui::kIdOk)->click();
    }));
    // Fields the user did not touch travel as the device wrote them, here an empty time instead of
    // a 0.
    EXPECT_EQ(
        Device().Bodies(kMotionPath, "app=set").back(),
        "app=set&ch=1&method=modify&md_rgn_id=3&md_rgn_name=Yard&md_rgn_thre=45&md_rgn_sen=70&md_rgn_time=");
    setuptest::SetValue(held, "md_rgn2_thre", "45");
    // Marked again after the modify, so that its pairs are not counted among the 26 of the second
    // save.
    mark = Mark();
    Save();
    EXPECT_EQ(SetPairsSince(mark, kMotionPath).size(), 26u);
    EXPECT_EQ(SentUnlikeHeld(mark, kMotionPath, held), std::vector<std::string>());
}

// The counterpart to type 3 in the rename test: with type 2 the box reads "Exclude" and the three
// number fields are disabled.
TEST_F(MotionPage, AnExcludeRegionGreysItsNumbers) {
    Values values = TwoRegions();
    setuptest::SetValue(values, "md_rgn1_type", "2");
    ASSERT_NE(Show(values), nullptr);
    EXPECT_TRUE(EditRow(0, [&](Info& info) {
        EXPECT_EQ(info.Item<QComboBox>(Info::kIdType)->itemText(0), "Exclude");
        for (int id : {Info::kIdThreshold, Info::kIdSensitivity, Info::kIdTime})
            EXPECT_FALSE(info.GetDlgItem(id)->isEnabled());
        info.Item<QAbstractButton>(ui::kIdOk)->click();
    }));
}

// A modify succeeds only when both the HTTP status and the res value say so. The cases fail one at
// a time, 200 with res=500 and then 500 with res=200, and the last one closes the connection
// without an answer.
TEST_F(MotionPage, ARefusedModifyIsShownAndTheListReloaded) {
    const struct {
        const char* name;
        setuptest::DeviceReply reply;
    } cases[] = {
        {"res 500", {"app=set&ch=1&method=modify", 200, "res=500"}},
        {"HTTP 500", {"app=set&ch=1&method=modify", 500, "res=200"}},
        {"closed", {"app=set&ch=1&method=modify", 200, "", {}, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        spec = DeviceSpec{};
        // The prepared reply matches only requests that begin as a modify, so the reads around it
        // still return the two regions.
        spec.Page(kMotionPath, TwoRegions()).replies.push_back(c.reply);
        ASSERT_TRUE(Open(spec));
        Click("Event In");
        SelectTab("Motion");
        page_ = Shown<Page>();
        ASSERT_NE(page_, nullptr);
        EXPECT_TRUE(EditRow(0, [&](Info& info) {
            info.SetDlgItemText(Info::kIdThreshold, "77");
            info.Item<QAbstractButton>(ui::kIdOk)->click();
        }));
        EXPECT_TRUE(Dialog().Popup()->isVisible());
        EXPECT_EQ(Dialog().Popup()->Text(), "Saving failed. Try again please.");
        // The load, the read before the modify and the reload after it.
        EXPECT_EQ(Device().Bodies(kMotionPath, "app=get").size(), 3u);
        // The 77 typed in the dialog is gone: the reload put back the device's 20, so the list
        // never keeps a value the device refused.
        EXPECT_EQ(Rows()[0], (QStringList{"Gate", "Include", "20", "60", "5"}));
        Dialog().DestroySetupWindow();
    }
}

// Needs no window or device, hence a plain TEST. The address is passed on unchanged except that
// square brackets around an IPv6 host are removed: "[2001:db8::2]" becomes "2001:db8::2", while
// the bare "fe80::1" stays as it is.
TEST(MotionRegionClient, TakesTheWindowsSchemeHostPortAndChannel) {
    const struct {
        QString host;
        int https;
        std::wstring expectedHost;
    } cases[] = {
        {"192.0.2.7", 0, L"192.0.2.7"}, {"fe80::1", 1, L"fe80::1"}, {"[2001:db8::2]", 0, L"2001:db8::2"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host.toStdString());
        setup::DeviceConnection connection;
        connection.host = c.host;
        connection.activePort = 8443;
        connection.https = c.https;
        protocol::CVardexVMD client;
        setup::ConnectRegionClient(client, connection, QStringLiteral("/event/motion.php"), 1);
        EXPECT_EQ(client.Host(), c.expectedHost);
        // The port is the connection's active port for plain and secure connections alike; the
        // https flag does not select another one.
        EXPECT_EQ(client.Port(), 8443);
        EXPECT_EQ(client.Https(), c.https);
        EXPECT_EQ(client.Path(), L"/event/motion.php");
        EXPECT_EQ(client.Number(), 1);
    }
}

}  // namespace motion_test
