// The "Analytic" tab against the simulated device (its analytics CGI and PTZ
// CGI), its preview on a recording double of the Live_ calls: the load, a
// preset chosen (its rule read, the camera turned, the rule drawn), the
// "Analytics" menu's seven kinds with their exact save queries, the geometry a
// preset brings, rectangle conversion, the View buttons and the placeholder.

#include <QCheckBox>
#include <QLabel>

#include <gtest/gtest.h>
#include <map>

#include "plugin/framework/kept_values.h"
#include "plugin/framework/main_dialog.h"
#include "plugin/framework/popup_message.h"
#include "plugin/pages/analytic_rules.h"
#include "plugin/pages/setup_ein_analytic.h"
#include "plugin/ptz_remote/setup_ptz_remocon.h"
#include "tests/doubles/live_calls_double.h"
#include "tests/plugin_pages/pages_fixture.h"
#include "tests/plugin_video/editor_fixture.h"

namespace analytic_test {

using Page = setup::CSetupEINAnalytic;
using preview::Rect;
using setuptest::DeviceSpec;
using setuptest::Values;

// Drives the tab through the whole dialog: a test describes the device in `spec`, Show opens the
// dialog on it, and picks, right clicks and drags then act on the page. Choosing a preset first
// reads its rule from the device, and on success turns the camera and draws the rule on the
// preview; a save reads the preset again before it sends the set query. The checks therefore
// compare three sides: the controls, the preview's renderer, and the requests the device recorded.
// Replies must be prepared before the pick or save that asks for them. The last two tests need no
// device and call the placeholder and cell functions directly.
const std::string kAnalyticPath = "event/analytic.php";
// A test that replaces `spec` with a new DeviceSpec has to set this again, as the constructor's
// setting is lost with the old one.
constexpr const char* kAnalyticModel = "QN-2400A";

// Several values are chosen to match no row: sensitivity 9 and event_time 30 leave their lists
// without a selection, and return_time -4 is shown as "0". The gap in function_list checks that an
// empty item adds no preset: the list reads None, 1, 2, 3.
Values LoadValues() {
    return {{"analytics_enable", "1"},
            {"analytics_function", "3"},
            {"max_width", "704"},
            {"max_height", "480"},
            {"sensitivity", "9"},
            {"zoom", "1"},
            {"lost_mode", "1"},
            {"return_time", "-4"},
            {"direction", "2"},
            {"tracking", "1"},
            {"base", "1"},
            {"event_time", "30"},
            {"size_min", "0"},
            {"size_max", "5"},
            {"function_list", "1,,2,3"}};
}

// 384 cell values, 1 at the given indexes (k: column k % 24, row k / 24).
std::string CellList(std::initializer_list<int> marked, int count = setup::kRuleCells) {
    // A count above the 384 cells of the map is allowed, so tests can send a list that is too
    // long; marks past the map, such as 390, are then written into the text too.
    std::string list;
    for (int k = 0; k < count; ++k) {
        if (k) list += ',';
        list += std::find(marked.begin(), marked.end(), k) != marked.end() ? '1' : '0';
    }
    return list;
}

// Fixture for the tab. `spec` is filled first, usually through State, and Show then opens the
// dialog from it and sets page_; Visible and the preview mouse depend on page_, so they can be
// used only after Show has succeeded.
class AnalyticPage : public setuptest::PardeenPageTest {
protected:
    AnalyticPage() { spec.Set("model", kAnalyticModel); }
    // Returns the page's state by reference, so a test can chain its replies or change the load's
    // result before calling Show.
    setuptest::PageState& State(Values values = LoadValues()) {
        return spec.Page(kAnalyticPath, std::move(values));
    }
    // Adds the standard values only if the test has described no page itself. The tab lies under
    // "Event In", so that button comes before the tab is selected. Returns null if the dialog does
    // not open, which callers check with ASSERT_NE before they touch page_.
    Page* Show() {
        if (spec.pages.empty()) State();
        if (!Open(spec)) return nullptr;
        Click("Event In");
        SelectTab("Analytic");
        page_ = Shown<Page>();
        return page_;
    }
    QComboBox* Combo(int id) { return Control<QComboBox>(id); }
    QStringList Items(int id) {
        QStringList items;
        for (int i = 0; i < Combo(id)->count(); ++i)
            items << Combo(id)->itemText(i);
        return items;
    }
    // Compares the path without its query, so any preset number matches. The result is a copy of
    // what has been recorded so far: a test has to call this again after a further pick to see the
    // new request.
    std::vector<setuptest::Request> PtzRequests() {
        std::vector<setuptest::Request> found;
        for (const setuptest::Request& r : Device().Requests())
            if (r.path == "/ptz/control.php") found.push_back(r);
        return found;
    }
    // isVisible is also false when a parent is hidden, so a true result shows that the tab itself
    // is on screen as well.
    bool Visible(int id) { return page_->GetDlgItem(id)->isVisible(); }

    DeviceSpec spec;
    doubles::LiveCallsRecorder live_;
    Page* page_ = nullptr;
    // The window is looked up through a function at each use because page_ is still null when the
    // fixture is built, and a test may open the dialog more than once.
    previewtest::PreviewMouse mouse_{[this] { return page_->Preview()->Window(); }};
};

TEST_F(AnalyticPage, LoadsItsListsAndValues) {
    struct Expected {
        std::vector<int>
            rows;  // sensitivity, zoom, lost mode, direction, tracking, base, event time, min, max
        QString returnTime;
        QStringList presets;
    };
    // A minimum size n stands in row n - 1 and a maximum size n in row n - 6: size_min 3 gives row
    // 2 and size_max 10 gives row 4. The standard values 0 and 5 lie below those ranges and show
    // row 0.
    const struct {
        const char* name;
        Values changes;
        Expected expected;
    } cases[] = {
        {"values no row carries show none",
         {},
         {{-1, 1, 1, 2, 1, 1, -1, 0, 0}, "0", {"None", "1", "2", "3"}}},
        {"rows by the device's numbers",
         {{"sensitivity", "0"},
          {"size_min", "3"},
          {"size_max", "10"},
          {"return_time", "45"},
          {"event_time", "23"},
          {"direction", "-1"},
          {"function_list", ""}},
         {{0, 1, 1, -1, 1, 1, 23, 2, 4}, "45", {"None", "None"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        spec = DeviceSpec{};
        spec.Set("model", kAnalyticModel);
        Values values = LoadValues();
        // Overwrites single keys of the standard values, so a case lists just what differs from
        // them.
        for (const auto& [key, value] : c.changes)
            setuptest::SetValue(values, key, value);
        State(values);
        ASSERT_NE(Show(), nullptr);
        std::vector<int> rows;
        // The ids stand in the order of the numbers in `rows`; the two have to change together.
        for (int id :
             {Page::kIdSensitivity, Page::kIdZoom, Page::kIdLostMode, Page::kIdDirection, Page::kIdTracking,
              Page::kIdBase, Page::kIdEventTime, Page::kIdSizeMin, Page::kIdSizeMax})
            rows.push_back(Combo(id)->currentIndex());
        EXPECT_EQ(rows, c.expected.rows);
        EXPECT_EQ(page_->GetDlgItemText(Page::kIdReturnTime), c.expected.returnTime);
        EXPECT_EQ(Items(Page::kIdPreset), c.expected.presets);
        EXPECT_EQ(Combo(Page::kIdPreset)->currentIndex(), 0);
        EXPECT_EQ(Device().Requests().back().target, kAnalyticPath);
        // A single "app=get" body also shows that the load asks for no preset's rule; that request
        // would begin with the same text.
        EXPECT_EQ(Device().Bodies(kAnalyticPath, "app=get"), std::vector<std::string>{"app=get"});
        // The kind is 3000 plus the device's analytics_function, here 3. The editor on the preview
        // must hold the same kind, as it edits the rule the page saves.
        EXPECT_EQ(page_->CurrentKind(), 3003);
        EXPECT_EQ(page_->Preview()->MenuMode(), 6);
        EXPECT_EQ(page_->Preview()->Editor().Rules().RuleType(), 3003);
        EXPECT_TRUE(Control<QCheckBox>(Page::kIdEnable)->isChecked());
        // None: the settings are covered.
        EXPECT_TRUE(Visible(Page::kIdCover));
        EXPECT_FALSE(Visible(Page::kIdLine));
        EXPECT_FALSE(Visible(Page::kIdSensitivity));
        EXPECT_TRUE(prompts.empty());
        // Nothing is saved with "None" chosen, and nothing is said.
        Save();
        EXPECT_TRUE(Device().Bodies(kAnalyticPath, "app=set").empty());
        EXPECT_NE(Dialog().Popup()->Text(), "Saving...");
        // Closes this case's window so that the next pass opens a new one on its own device
        // instead of finding the old page.
        Dialog().DestroySetupWindow();
    }
}

TEST_F(AnalyticPage, ARefusedLoadSaysSo) {
    State().getRes = 500;
    // The page still opens after a refused load, with "None" as its one preset, since no
    // function_list arrived.
    ASSERT_NE(Show(), nullptr);
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(Items(Page::kIdPreset), QStringList{"None"});
}

// Follows two presets of different shape, a rectangle and a cell map, from the pick to the
// request, the camera and the drawing, then checks that "None" and hiding the tab have the right
// effect on the remote.
TEST_F(AnalyticPage, APresetIsReadTurnedToAndDrawn) {
    State()
        .Reply("app=get&method=get_num&select_number=2",
               "res=200&analytics_function=4&base=2&size_min=3&size_max=8&analytic_sx=176&analytic_sy=120&"
               "analytic_ex=528&analytic_ey=360")
        .Reply("app=get&method=get_num&select_number=1",
               "res=200&analytics_function=1&sensitivity=5&size_min=1&size_max=6&exclusion_area=" +
                   CellList({0, 25, 383, 390}, 400));
    ASSERT_NE(Show(), nullptr);
    // One picture connection and no event stream.
    ASSERT_EQ(live_.connects.size(), 1u);
    EXPECT_EQ(live_.connects[0].url, "127.0.0.1/1/stream1");
    EXPECT_EQ(live_.connects[0].streamType, 3);
    Pick(Page::kIdPreset, "2");
    EXPECT_EQ(Device().Bodies(kAnalyticPath, "app=get&method"),
              std::vector<std::string>{"app=get&method=get_num&select_number=2"});
    auto ptz = PtzRequests();
    ASSERT_EQ(ptz.size(), 1u);
    EXPECT_EQ(ptz[0].method, "GET");
    EXPECT_EQ(ptz[0].target, "/ptz/control.php?ch=1&preset=2");
    EXPECT_NE(ptz[0].head.find("Authorization: Basic YWRtaW46MTIzNA==\r\n"), std::string::npos)
        << ptz[0].head;
    // Turning the camera goes through a remote that the page makes on demand and keeps hidden; the
    // user does not see it open.
    ASSERT_NE(page_->Remote(), nullptr);
    EXPECT_FALSE(page_->Remote()->isVisible());
    EXPECT_EQ(page_->CurrentKind(), 3004);
    EXPECT_EQ(page_->GetDlgItemText(Page::kIdKindLabel), "* Enter setting");
    // Each kind's first control is moved to the sensitivity's place, so the base list must be at
    // that position and not merely visible.
    EXPECT_TRUE(Visible(Page::kIdBase));
    EXPECT_EQ(page_->GetDlgItem(Page::kIdBase)->geometry().topLeft(),
              page_->GetDlgItem(Page::kIdSensitivity)->geometry().topLeft());
    EXPECT_FALSE(Visible(Page::kIdCover));
    EXPECT_EQ(Combo(Page::kIdBase)->currentIndex(), 2);
    EXPECT_EQ(Combo(Page::kIdSizeMin)->currentIndex(), 2);
    EXPECT_EQ(Combo(Page::kIdSizeMax)->currentIndex(), 2);
    // 704 x 480 over the picture, which fills the 478 x 302 view inside the frame's border.
    EXPECT_EQ(page_->Preview()->Dispatcher().Renderer().GetShapeRect(), (Rect{120, 76, 359, 227}));
    // The text must hold the device's own numbers. Computed back from the drawn rectangle, the
    // left edge 120 would become 120 x 704 / 478 = 176.7, so 177 instead of 176, and a preset
    // would drift with each save.
    EXPECT_EQ(page_->RectText(), "analytic_sx=176&analytic_sy=120&analytic_ex=528&analytic_ey=360");

    // The same remote turns the camera again; the cells of a motion preset are drawn.
    Pick(Page::kIdPreset, "1");
    // Fetched again because the earlier vector is a copy and holds just the first request.
    ptz = PtzRequests();
    ASSERT_EQ(ptz.size(), 2u);
    EXPECT_EQ(ptz[1].target, "/ptz/control.php?ch=1&preset=1");
    EXPECT_EQ(page_->CurrentKind(), 3001);
    // Four cells are marked in the reply, but 390 lies past the 384 cells of the map, so three
    // blocks are drawn. The text checked next still has all 400 values: an unedited list goes back
    // as it came.
    EXPECT_EQ(page_->Preview()->Dispatcher().Renderer().GetBlocks().size(), 3u);
    EXPECT_EQ(page_->AreaText(),
              "exclusion_area=" + QString::fromStdString(CellList({0, 25, 383, 390}, 400)));

    // None asks nothing.
    Pick(Page::kIdPreset, "None");
    // "None" is kind 3000, function 0. The counts below stay at two, so neither the rule nor the
    // camera was asked for.
    EXPECT_EQ(page_->CurrentKind(), 3000);
    EXPECT_EQ(Device().Bodies(kAnalyticPath, "app=get&method").size(), 2u);
    EXPECT_EQ(PtzRequests().size(), 2u);

    // Hiding drops the remote; the next choice after showing again makes a new one.
    SelectTab("On Boot");
    EXPECT_EQ(page_->Remote(), nullptr);
    SelectTab("Analytic");
    Pick(Page::kIdPreset, "2");
    EXPECT_NE(page_->Remote(), nullptr);
    EXPECT_EQ(PtzRequests().size(), 3u);
}

// Both failures are tried from the same starting point, preset 2 loaded and drawn, and each must
// leave that state as it was.
TEST_F(AnalyticPage, AFailedPresetRequestLeavesThePreviousPreset) {
    setuptest::PageState& state = State();
    state.Reply("app=get&method=get_num&select_number=2",
                "res=200&analytics_function=4&base=2&size_min=3&size_max=8&analytic_sx=176&analytic_sy=120&"
                "analytic_ex=528&analytic_ey=360");
    // This reply arrives normally and reports the failure in its body, so the page has to look at
    // `res` and not just at whether an answer came.
    state.Reply("app=get&method=get_num&select_number=3", "res=500");
    state.replies.push_back({"app=get&method=get_num&select_number=1", 200, "", {}, true});
    ASSERT_NE(Show(), nullptr);
    // This successful pick accounts for the one PTZ request expected below. The count must not
    // grow in the loop: the rule is read before the camera turns, and a failed read stops the
    // turn.
    Pick(Page::kIdPreset, "2");
    for (const char* preset : {"3", "1"}) {
        SCOPED_TRACE(preset);
        // Cleared in each pass so that the count of one belongs to this failure alone.
        prompts.clear();
        Pick(Page::kIdPreset, preset);
        // Told, and the list names again the preset whose rule the page shows.
        EXPECT_EQ(prompts.size(), 1u);
        EXPECT_EQ(Combo(Page::kIdPreset)->currentText(), "2");
        EXPECT_EQ(page_->CurrentKind(), 3004);
        EXPECT_EQ(Combo(Page::kIdBase)->currentIndex(), 2);
        EXPECT_EQ(page_->GetDlgItemText(Page::kIdKindLabel), "* Enter setting");
        EXPECT_EQ(PtzRequests().size(), 1u);
    }
}

// Walks one preset through all seven kinds in a row on one open page. `held` plays the device's
// memory: each save's query is written into it, so the next save reads what the previous one left.
TEST_F(AnalyticPage, EachKindOfTheMenuRenamesThePresetAndSavesItsQuery) {
    // The preset as the device holds it: read at the pick and again by each save, which changes it.
    const std::string presetRead = "app=get&method=get_num&select_number=1";
    std::map<std::string, std::string> held = {
        {"analytics_function", "6"}, {"sensitivity", "4"},  {"zoom", "1"},        {"return_time", "7"},
        {"lost_mode", "1"},          {"direction", "2"},    {"tracking", "1"},    {"base", "2"},
        {"event_time", "5"},         {"size_min", "2"},     {"size_max", "9"},    {"analytic_sx", "10"},
        {"analytic_sy", "10"},       {"analytic_ex", "20"}, {"analytic_ey", "20"}};
    // Captures `held` by reference, so each call builds the reply from its present content. The
    // map sorts its keys, which means the order in the expected queries comes from the page and
    // not from this reply.
    const auto heldReply = [&held] {
        std::string reply = "res=200";
        for (const auto& [key, value] : held)
            reply += "&" + key + "=" + value;
        return reply;
    };
    State().Reply(presetRead, heldReply());
    ASSERT_NE(Show(), nullptr);
    Pick(Page::kIdPreset, "1");
    // The preset starts with a rectangle from 10 to 20, but a kind chosen from the menu starts
    // with no area: all cells 0 for motion and tracking, all four corners 0 for the other kinds
    // that have a rectangle.
    const std::string zeros = "exclusion_area=" + CellList({});
    const std::string rect = "analytic_sx=0&analytic_sy=0&analytic_ex=0&analytic_ey=0";
    const std::string size = "&size_min=2&size_max=9";
    const struct {
        QStringList menu;
        QString item;
        QString label;
        int shown;  // the kind's first control, in the sensitivity's place
        std::string saved;
    } cases[] = {
        {{"None"}, "1-none", "", 0, "app=set&select_number=1&analytics_function=0&"},
        {{"Motion", "Set mode"},
         "1-motion",
         "* Motion setting",
         Page::kIdSensitivity,
         "app=set&select_number=1&analytics_function=1&" + zeros + "&sensitivity=4" + size},
        {{"Tracking", "Set mode"},
         "1-tracking",
         "* Tracking setting",
         Page::kIdZoom,
         "app=set&select_number=1&analytics_function=2&" + zeros + "&zoom=1&return_time=7&lost_mode=1" +
             size},
        {{"Cross", "Set mode"},
         "1-cross",
         "* Cross setting",
         Page::kIdDirection,
         "app=set&select_number=1&analytics_function=3&" + rect + "&direction=2&tracking=1" + size},
        {{"Enter", "Set mode"},
         "1-enter",
         "* Enter setting",
         Page::kIdBase,
         "app=set&select_number=1&analytics_function=4&" + rect + "&base=2" + size},
        {{"Abandon", "Set mode"},
         "1-abandon",
         "* Abandon setting",
         Page::kIdEventTime,
         "app=set&select_number=1&analytics_function=5&" + rect + "&event_time=5" + size},
        {{"Removal", "Set mode"},
         "1-removal",
         "* Removal setting",
         Page::kIdEventTime,
         "app=set&select_number=1&analytics_function=6&" + rect + "&event_time=5" + size},
    };
    // Taken once, before any menu choice, as the fixed place that every kind's first control is
    // compared with.
    const QPoint placeOfFirst = page_->GetDlgItem(Page::kIdSensitivity)->geometry().topLeft();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item.toStdString());
        // The list is the path through the menu: a submenu and its "Set mode" entry, or the single
        // entry "None".
        mouse_.RightClick({240, 150}, c.menu);
        EXPECT_EQ(Combo(Page::kIdPreset)->itemText(1), c.item);
        EXPECT_EQ(Combo(Page::kIdPreset)->currentIndex(), 1);
        // 0 marks the kind "None", which has no control of its own: the cover lies over the
        // settings again and the size lists are hidden.
        if (c.shown == 0) {
            EXPECT_TRUE(Visible(Page::kIdCover));
            EXPECT_FALSE(Visible(Page::kIdSizeMin));
        } else {
            EXPECT_EQ(page_->GetDlgItemText(Page::kIdKindLabel), c.label);
            EXPECT_TRUE(Visible(c.shown));
            EXPECT_EQ(page_->GetDlgItem(c.shown)->geometry().topLeft(), placeOfFirst);
            EXPECT_TRUE(Visible(Page::kIdSizeMin));
            EXPECT_TRUE(Visible(Page::kIdViewMax));
            EXPECT_FALSE(Visible(Page::kIdCover));
        }
        // Must come before Save, which reads the preset first. The reply still has the previous
        // kind at this point, so the saved query shows that the menu's choice wins over what the
        // device holds.
        Device().SetReplies(kAnalyticPath, {{presetRead, 200, heldReply()}});
        Save();
        EXPECT_EQ(LastSet(kAnalyticPath), c.saved);
        // Copies the saved settings into the device's memory; "app" and "select_number" belong to
        // the request and not to the preset. Keys of other kinds stay, so a later kind still finds
        // its own values, such as event_time 5 for "Abandon" after four other saves.
        for (const auto& [key, value] : setup::SplitQuery(QString::fromStdString(c.saved)))
            if (key != u"app" && key != u"select_number") held[key.toStdString()] = value.toStdString();
    }
    // Cross shows its tracking where the return time is.
    mouse_.RightClick({240, 150}, {"Cross", "Set mode"});
    EXPECT_TRUE(Visible(Page::kIdTracking));
    EXPECT_FALSE(Visible(Page::kIdReturnTime));
}

TEST_F(AnalyticPage, SavingAfterChoosingAPresetSendsThatPresetsGeometry) {
    // Preset 2 is read when picked and again by the save.
    State()
        .Reply("app=get&method=get_num&select_number=1",
               "res=200&analytics_function=4&base=1&size_min=1&size_max=6&analytic_sx=0&analytic_sy=0&"
               "analytic_ex=100&analytic_ey=100")
        .Replies(
            "app=get&method=get_num&select_number=2",
            "res=200&analytics_function=5&event_time=3&size_min=2&size_max=7&analytic_sx=100&analytic_sy=50&"
            "analytic_ex=300&analytic_ey=200",
            2);
    ASSERT_NE(Show(), nullptr);
    // Device coordinates 0 to 100 are drawn as about 68 x 63 on the view, so the drag below, which
    // begins at (60, 40), grips the shape inside its edges.
    Pick(Page::kIdPreset, "1");
    mouse_.Drag({60, 40}, {{150, 100}, {240, 152}});
    EXPECT_EQ(Combo(Page::kIdPreset)->itemText(1), "1-enter");
    // The shape moved on the picture is the rule now.
    EXPECT_NE(page_->RectText(), "analytic_sx=0&analytic_sy=0&analytic_ex=100&analytic_ey=100");
    EXPECT_TRUE(page_->RectText().startsWith("analytic_sx=")) << page_->RectText().toStdString();
    // The moved shape of preset 1 was not saved. Picking preset 2 has to drop it, or the save
    // would send that geometry under the wrong preset number.
    Pick(Page::kIdPreset, "2");
    Save();
    EXPECT_EQ(LastSet(kAnalyticPath),
              "app=set&select_number=2&analytics_function=5&analytic_sx=100&analytic_sy=50&analytic_ex=300&"
              "analytic_ey=200&event_time=3&size_min=2&size_max=7");
}

TEST_F(AnalyticPage, ValuesNoRowCarriesGoBackUntouched) {
    // Each preset is read when picked and again by each save.
    State()
        .Replies("app=get&method=get_num&select_number=1",
                 "res=200&analytics_function=1&sensitivity=9&size_min=7&size_max=12&exclusion_area=1,0", 3)
        .Replies(
            "app=get&method=get_num&select_number=2",
            "res=200&analytics_function=5&event_time=30&size_min=-2&size_max=3&analytic_sx=1&analytic_sy=1&"
            "analytic_ex=9&analytic_ey=9",
            2);
    ASSERT_NE(Show(), nullptr);
    Pick(Page::kIdPreset, "1");
    // Without a row for 9 the list shows no selection, yet the save below sends 9: the page keeps
    // the device's value until the user picks another.
    EXPECT_EQ(Combo(Page::kIdSensitivity)->currentIndex(), -1);
    Save();
    EXPECT_EQ(LastSet(kAnalyticPath),
              "app=set&select_number=1&analytics_function=1&exclusion_area=1,0&sensitivity=9&size_min=7&"
              "size_max=12");
    // Picking one value replaces that value alone. The sizes 7 and 12 and the two-item exclusion
    // list still go back as they were read.
    Pick(Page::kIdSensitivity, "3");
    Save();
    EXPECT_EQ(LastSet(kAnalyticPath),
              "app=set&select_number=1&analytics_function=1&exclusion_area=1,0&sensitivity=3&size_min=7&"
              "size_max=12");
    // Sizes of 0 or less show the first row; untouched, they go back as the device wrote them.
    Pick(Page::kIdPreset, "2");
    EXPECT_EQ(Combo(Page::kIdSizeMin)->currentIndex(), 0);
    Save();
    EXPECT_EQ(LastSet(kAnalyticPath),
              "app=set&select_number=2&analytics_function=5&analytic_sx=1&analytic_sy=1&analytic_ex=9&"
              "analytic_ey=9&event_time=30&size_min=-2&size_max=3");
}

TEST_F(AnalyticPage, ConvertRectRoundsEachValueBothWays) {
    ASSERT_NE(Show(), nullptr);
    // The frame's line takes one pixel on each side: 480 x 304 becomes 478 x 302, the numbers that
    // every conversion below divides or multiplies by.
    ASSERT_EQ(page_->GetDlgItem(setup::LivePreview::kIdPreviewArea)->size(), QSize(480, 304));
    // The device's space covers the picture, which fills the view inside the frame's border.
    ASSERT_EQ(page_->Preview()->Window()->size(), QSize(478, 302));
    const struct {
        Rect in;
        int toDevice;
        Rect out;
    } cases[] = {
        {{2, 2, 477, 301}, 1, {3, 3, 703, 478}},  // 2 x 704 / 478 = 2.95: 3, not 2
        {{3, 3, 703, 478}, 0, {2, 2, 477, 301}},
        {{0, 0, 478, 302}, 1, {0, 0, 704, 480}},
        {{0, 0, 704, 480}, 0, {0, 0, 478, 302}},
    };
    // Runs each rectangle in the direction its case names, 1 to the device's space and 0 to the
    // view. The first two cases are inverses, so rounding to the nearest value brings 2, 2, 477,
    // 301 back unchanged.
    for (const auto& c : cases) {
        Rect out;
        EXPECT_TRUE(page_->ConvertRect(c.in.left, c.in.top, c.in.right, c.in.bottom, &out, c.toDevice));
        EXPECT_EQ(out, c.out);
    }
    Dialog().DestroySetupWindow();

    // Without the device's analytics size nothing converts and the rectangle is left alone.
    spec = DeviceSpec{};
    spec.Set("model", kAnalyticModel);
    Values values = LoadValues();
    // One side of 0 is enough to stop the conversion in both directions, although max_height is
    // still 480; dividing by that width on the way to the view would be impossible.
    setuptest::SetValue(values, "max_width", "0");
    State(values);
    ASSERT_NE(Show(), nullptr);
    // Filled with recognisable values so that a write by a failed conversion would show.
    Rect out{1, 2, 3, 4};
    EXPECT_FALSE(page_->ConvertRect(10, 10, 20, 20, &out, 1));
    EXPECT_FALSE(page_->ConvertRect(10, 10, 20, 20, &out, 0));
    EXPECT_EQ(out, (Rect{1, 2, 3, 4}));
}

TEST_F(AnalyticPage, TheViewButtonsShowAndHideTheObjectSize) {
    State().Reply("app=get&method=get_num&select_number=1",
                  "res=200&analytics_function=4&base=1&size_min=2&size_max=9&analytic_sx=0&analytic_sy=0&"
                  "analytic_ex=100&analytic_ey=100");
    ASSERT_NE(Show(), nullptr);
    Pick(Page::kIdPreset, "1");
    preview::VideoRenderer& renderer = page_->Preview()->Dispatcher().Renderer();
    // The same button switches the sample on and off, and its text tells which comes next. The
    // rectangle is centred: half of 478 is 239, and 22 to each side gives 217 and 261; half of 302
    // is 151, and 28 each way gives 123 and 179.
    ClickControl(Page::kIdViewMin);
    EXPECT_EQ(page_->GetDlgItemText(Page::kIdViewMin), "Done");
    // Level 2: 44 x 56 in the middle of the view (inside its frame line).
    EXPECT_EQ(renderer.SpotRect(), (Rect{217, 123, 261, 179}));
    ClickControl(Page::kIdViewMin);
    EXPECT_EQ(page_->GetDlgItemText(Page::kIdViewMin), "View");
    EXPECT_TRUE(renderer.SpotRect().IsEmpty());
    // The minimum's sample was switched off before this, so the rectangle measured below belongs
    // to the maximum alone.
    ClickControl(Page::kIdViewMax);
    EXPECT_EQ(page_->GetDlgItemText(Page::kIdViewMax), "Done");
    // Level 9: 22 x 10 by 28 x 10.
    EXPECT_EQ(renderer.SpotRect().Width(), 220);
    EXPECT_EQ(renderer.SpotRect().Height(), 280);
}

// Resizes only when both width and height differ from 480 x 304; if one side already matches, the
// size is left alone. The corner at (5, 7) must stay in place either way.
TEST(AnalyticPlaceholder, TakesItsSizeOnlyWhenNeitherSideFits) {
    guitest::App();  // widgets need the application, also when this test runs alone
    const struct {
        QSize before, after;
    } cases[] = {
        {{480, 300}, {480, 300}},
        {{400, 304}, {400, 304}},
        {{400, 300}, {480, 304}},
        {{480, 304}, {480, 304}},
    };
    for (const auto& c : cases) {
        // Declared before the placeholder so that it is destroyed after it. In the other order the
        // parent would try to delete a child that lives on the stack.
        QWidget parent;
        QLabel placeholder(&parent);
        placeholder.setGeometry(QRect(QPoint(5, 7), c.before));
        Page::FitPreviewArea(placeholder);
        EXPECT_EQ(placeholder.geometry(), QRect(QPoint(5, 7), c.after));
    }
}

TEST(AnalyticCells, AnExclusionListFillsTheMapRowByRow) {
    // The list runs row by row, but the map stores its cells column by column. With 24 columns and
    // 16 rows, value 25 is column 1, row 1, and lands in cell 1 x 16 + 1 = 17.
    const auto cellOf = [](int k) {
        return (k % setup::kRuleColumns) * setup::kRuleRows + k / setup::kRuleColumns;
    };
    const struct {
        const char* name;
        std::string list;
        std::vector<int> ones, kept;  // by k
    } cases[] = {
        {"short: the rest is kept", "1,0,1", {0, 2}, {3, 383}},
        {"empty values are kept", "1,,1", {0, 2}, {1}},
        {"values after the 384th are ignored", CellList({383, 384, 390}, 400), {383}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        uint8_t cells[setup::kRuleCells];
        // 7 is neither 0 nor 1, so a cell that still holds it was not written; that separates
        // "kept" from "set to 0".
        std::fill(std::begin(cells), std::end(cells), uint8_t{7});
        setup::ReadExclusionCells(QString::fromStdString(c.list), cells);
        for (int k : c.ones)
            EXPECT_EQ(cells[cellOf(k)], 1) << k;
        for (int k : c.kept)
            EXPECT_EQ(cells[cellOf(k)], 7) << k;
    }
    // The text counts up to 1023 characters: "001," x 300 reaches value 255 only.
    std::string padded;
    // Each value takes four characters with its comma. 255 of them fill 1020, and the remaining
    // three hold "001", so value 255 is still complete and value 256 is cut off.
    for (int k = 0; k < 300; ++k)
        padded += "001,";
    // Starts at 0 this time, so a 1 proves that the value was read, and the 0 in cell 256 that its
    // "001" was not.
    uint8_t cells[setup::kRuleCells] = {};
    setup::ReadExclusionCells(QString::fromStdString(padded), cells);
    EXPECT_EQ(cells[cellOf(255)], 1);
    EXPECT_EQ(cells[cellOf(256)], 0);
}

}  // namespace analytic_test
