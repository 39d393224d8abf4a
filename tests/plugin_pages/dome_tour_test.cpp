// "Tour" of the dome group: "/ptz/tour.php", the tour's fields and its 42
// steps in the grid, and the step editor that asks the device for the numbers
// of each kind; the previews' Live_ calls recorded.

#include "plugin/framework/cell_list.h"
#include "plugin/pages/setup_dome_tour.h"
#include "tests/doubles/live_calls_double.h"
#include "tests/plugin_pages/list_page_fixture.h"

#include <gtest/gtest.h>

namespace dome_tour_test {

using Page = setup::CSetupDomeTour;
using setuptest::ReplyOf;
using setuptest::Values;

// Follows a tour from the device's step list into the grid and back into the save request. A step
// is written "kind|number," and fills the grid row by row, seven to a row. Clicking a cell swaps
// the grid for the step editor, which asks the device for the numbers of the chosen kind; "Set" or
// "Clear" writes the cell and brings the grid back. An untouched list must return exactly as the
// device wrote it, whereas an edited one is written out to all 42 steps. Scripted replies go into
// the spec before the page opens.
constexpr const char* kPath = "/ptz/tour.php";

// Type and event flag are fixed at "1" here because SaveQuery expects those same values.
Values Tour(const std::string& number, const std::string& title, const std::string& steps,
            const std::string& speed = "4") {
    return {{"tour_number", number}, {"tour_title", title},      {"tour_type", "1"},
            {"tour_speed", speed},   {"tour_event_enable", "1"}, {"tour_tourlist", steps}};
}

// The tokens of steps, then empty steps up to 42.
std::string Steps(const std::vector<std::string>& steps) {
    std::string list;
    // Every step ends in a comma, the last included. {"1|1"} gives "1|1," followed by 41 times
    // "0|255,", and entries beyond 42 would be dropped.
    for (size_t i = 0; i < 42; ++i)
        list += (i < steps.size() ? steps[i] : "0|255") + ",";
    return list;
}

std::string SaveQuery(const std::string& number, const std::string& title, const std::string& steps,
                      const std::string& speed = "4") {
    return "app=set&tour_number=" + number + "&tour_title=" + title + "&tour_type=1&tour_speed=" + speed +
           "&tour_event_enable=1&tour_tourlist=" + steps;
}

class DomeTourPage : public setuptest::ListPageTest {
protected:
    static setuptest::DeviceSpec TourSpec(const Values& tour) {
        setuptest::DeviceSpec spec = DomeSpec(kPath, tour);
        // The numbers are out of order with a gap between two commas, to see the editor sort them
        // and skip the empty entry.
        spec.pages.back().Method("get_preset", "res=200&preset_list=10,3,,1");
        spec.pages.back().Method("get_pattern", "res=200&pattern_list=");
        spec.pages.back().Method("get_tour", "res=200&tour_list=2,1");
        spec.pages.back().Method("get_autoscan", "res=200&auto_scan_list=4");
        return spec;
    }
    Page* OpenTour(const setuptest::DeviceSpec& spec) {
        return OpenTab<Page>(spec, "Dome Configuration", "Tour");
    }
    // Looked up from the shown page on each call, so no pointer is kept across a test that opens
    // the page again.
    setup::CXListCtrl* Grid() { return Shown<Page>()->Grid(); }
    QStringList Row(int row) {
        QStringList cells;
        for (int column = 0; column < Page::kGridColumns; ++column)
            cells << Grid()->GetItemText(row, column);
        return cells;
    }
    // Every cell, row by row.
    QStringList Cells() {
        QStringList cells;
        for (int row = 0; row < Grid()->GetItemCount(); ++row)
            cells += Row(row);
        return cells;
    }
    // Item views take mouse input on their viewport, and visualRect is in viewport coordinates, so
    // the click goes there. A failed ASSERT leaves just this helper, not the calling test.
    void ClickCell(int row, int column) {
        setup::CXListCtrl* grid = Grid();
        ASSERT_TRUE(grid->isVisible());
        const QRect cell = grid->visualRect(grid->model()->index(row, column));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    }
    // click() would also work on a hidden button, so visibility is required first; this proves
    // that the editor is really open.
    void Press(int id) {
        auto* button = Control<QAbstractButton>(id);
        ASSERT_TRUE(button->isVisible()) << id;
        button->click();
    }
    // Holds loads and saves alike in the order sent, so back() is the newest request of either
    // sort.
    std::vector<std::string> Bodies() { return Device().Bodies(kPath, "app="); }

    doubles::LiveCallsRecorder live_;
};

TEST_F(DomeTourPage, StepsFillTheGridRowByRowAndGoBackAsTheyCame) {
    const std::string nine = "1|5,2|3,3|12,4|1,0|255,9|9,1|120,1|7,2|1,";
    Page* page = OpenTour(TourSpec(Tour("2", "Lobby", nine)));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Rows(Page::kIdTourNumber), (QStringList{"1", "2", "3", "4", "5", "6", "7", "8"}));
    EXPECT_EQ(Rows(Page::kIdSpeed).size(), 13);
    EXPECT_EQ(Rows(Page::kIdScanType), (QStringList{"Nomal", "Vector"}));
    EXPECT_EQ(Rows(Page::kIdKind), (QStringList{"Preset", "Pattern", "Tour", "Auto Scan"}));
    EXPECT_EQ(Combo(Page::kIdTourNumber)->currentText(), "2");
    EXPECT_EQ(Combo(Page::kIdSpeed)->currentText(), "4");
    EXPECT_EQ(Control<QLineEdit>(Page::kIdTitle)->text(), "Lobby");
    ASSERT_EQ(Grid()->GetItemCount(), Page::kGridRows);
    ASSERT_EQ(Grid()->GetColumnCount(), Page::kGridColumns);
    // A kind other than 0 to 4 shows as it came.
    EXPECT_EQ(Row(0), (QStringList{"005", "P03", "T12", "A01", "---", "9|9", "120"}));
    EXPECT_EQ(Row(1), (QStringList{"007", "P01", "---", "---", "---", "---", "---"}));
    EXPECT_EQ(Row(5), QStringList(7, "---"));
    EXPECT_TRUE(Grid()->isVisible());
    EXPECT_FALSE(Control(Page::kIdKind)->isVisible());
    // The editor's controls stay hidden and disabled until a cell is clicked.
    EXPECT_FALSE(Control(Page::kIdKind)->isEnabled());
    // The group showed "Preset" first.
    ASSERT_EQ(live_.connects.size(), 2u);
    EXPECT_EQ(live_.connects[1].function, "Live_ConnectEx2");
    EXPECT_EQ(live_.connects[1].url, "127.0.0.1/1/stream1");
    EXPECT_EQ(live_.order.back(), "connect 0") << "no other page disconnects the channel after it";
    EXPECT_EQ(page->Preview().Manager()->MenuMode(), 1);
    // Untouched, the list goes back as the device wrote it, not padded to the grid's 42 steps.
    Save();
    EXPECT_EQ(LastSet(kPath), SaveQuery("2", "Lobby", nine));
    EXPECT_TRUE(prompts.empty());
}

TEST_F(DomeTourPage, AnUntouchedEmptyTourGoesBackEmpty) {
    ASSERT_NE(OpenTour(TourSpec(Tour("0", "", "", "0"))), nullptr);
    // 0 is no entry, and goes back as it came.
    EXPECT_EQ(Selected(Page::kIdTourNumber), -1);
    EXPECT_EQ(Selected(Page::kIdSpeed), -1);
    EXPECT_EQ(Cells(), QStringList(42, "---"));
    Save();
    EXPECT_EQ(LastSet(kPath), SaveQuery("0", "", "", "0"));
}

TEST_F(DomeTourPage, ANumberOutsideTheListGoesBackUnchanged) {
    // Both numbers are one past the end: the tour list stops at 8 and the speed list has 13
    // entries.
    ASSERT_NE(OpenTour(TourSpec(Tour("9", "X", "", "14"))), nullptr);
    EXPECT_EQ(Selected(Page::kIdTourNumber), -1);
    EXPECT_EQ(Selected(Page::kIdSpeed), -1);
    Save();
    EXPECT_EQ(LastSet(kPath), SaveQuery("9", "X", "", "14"));
}

TEST_F(DomeTourPage, AnotherTourReplacesTheWholeGrid) {
    // Ten steps reach into the second grid row, so leftovers would be visible once the two-step
    // tour replaces them.
    setuptest::DeviceSpec spec = TourSpec(Tour("1", "Long", "1|1,1|2,1|3,1|4,1|5,1|6,1|7,1|8,1|9,1|10,"));
    // Tour 2 is read when picked and again just before the save.
    spec.pages.back()
        .Reply("app=get&method=get_num&tour_number=2", ReplyOf(Tour("2", "Short", "2|4,1|3,", "9")))
        .Reply("app=get&method=get_num&tour_number=2", ReplyOf(Tour("2", "Short", "2|4,1|3,", "9")))
        .Reply("app=get&method=get_num&tour_number=3", "res=500");
    ASSERT_NE(OpenTour(spec), nullptr);
    // The list starts at tour 1, so row 1 asks for tour 2.
    Pick(Page::kIdTourNumber, 1);
    EXPECT_EQ(Bodies().back(), "app=get&method=get_num&tour_number=2");
    EXPECT_EQ(Control<QLineEdit>(Page::kIdTitle)->text(), "Short");
    EXPECT_EQ(Cells(), QStringList({"P04", "003"}) + QStringList(40, "---"));
    // Untouched, tour 2 goes back as the device wrote it: none of tour 1's steps.
    Save();
    EXPECT_EQ(LastSet(kPath), SaveQuery("2", "Short", "2|4,1|3,", "9"));
    // A refused reply changes nothing that the next save would write: it is told, and the list
    // names tour 2 again.
    prompts.clear();
    // The messages were cleared just before, so the single one expected below belongs to this
    // refused load.
    Pick(Page::kIdTourNumber, 2);
    EXPECT_EQ(Bodies().back(), "app=get&method=get_num&tour_number=3");
    EXPECT_EQ(prompts.size(), 1u);
    // The number must fall back together with the title, speed and steps; otherwise the next save
    // would write tour 2's steps under number 3.
    EXPECT_EQ(Combo(Page::kIdTourNumber)->currentText(), "2");
    EXPECT_EQ(Control<QLineEdit>(Page::kIdTitle)->text(), "Short");
    EXPECT_EQ(Combo(Page::kIdSpeed)->currentText(), "9");
    EXPECT_EQ(Cells().front(), "P04");
    Save();
    EXPECT_EQ(LastSet(kPath), SaveQuery("2", "Short", "2|4,1|3,", "9"));
}

TEST_F(DomeTourPage, TheStepEditorSetsAndClearsTheClickedCell) {
    ASSERT_NE(OpenTour(TourSpec(Tour("1", "T", "1|1,"))), nullptr);
    // Row 1, column 2 is the tenth step (1 * 7 + 2, counted from 0), an empty one in this tour.
    ClickCell(1, 2);
    EXPECT_FALSE(Grid()->isVisible());
    EXPECT_TRUE(Control(Page::kIdKind)->isVisible());
    EXPECT_EQ(Combo(Page::kIdKind)->currentText(), "Preset");
    // The editor opens on "Preset" and asks for its numbers at once, before any kind is picked.
    EXPECT_EQ(Bodies().back(), "app=get&method=get_preset");
    // Sorted by the list; zero padding keeps the numbers in order.
    EXPECT_EQ(Rows(Page::kIdPresetValues), (QStringList{"001", "003", "010"}));
    EXPECT_EQ(Combo(Page::kIdPresetValues)->currentText(), "001");
    EXPECT_TRUE(Control(Page::kIdPresetValues)->isEnabled());
    EXPECT_FALSE(Control(Page::kIdTourValues)->isEnabled());
    Pick(Page::kIdPresetValues, 2);
    Press(Page::kIdSet);
    EXPECT_TRUE(Grid()->isVisible());
    EXPECT_EQ(Grid()->GetItemText(1, 2), "010");

    const struct {
        int kind;
        const char* method;
        QStringList values;
        QString cell;
    } kinds[] = {
        {1, "app=get&method=get_pattern", {"None"}, "---"},  // "None" is an empty step, not preset 0
        {2, "app=get&method=get_tour", {"T01", "T02"}, "T01"},
        {3, "app=get&method=get_autoscan", {"A04"}, "A04"},
    };
    // Indexed by the row of the kind list, so both must keep the same order.
    const int lists[] = {Page::kIdPresetValues, Page::kIdPatternValues, Page::kIdTourValues,
                         Page::kIdAutoScanValues};
    for (const auto& k : kinds) {
        // Each round overwrites the same cell, so what remains for the save is the last one,
        // "A04".
        ClickCell(0, 3);
        Pick(Page::kIdKind, k.kind);
        EXPECT_EQ(Bodies().back(), k.method);
        EXPECT_EQ(Rows(lists[k.kind]), k.values) << k.method;
        // The rounds cover every kind but "Preset", so its list has to be disabled in each of
        // them.
        EXPECT_FALSE(Control(Page::kIdPresetValues)->isEnabled()) << k.method;
        Press(Page::kIdSet);
        EXPECT_EQ(Grid()->GetItemText(0, 3), k.cell) << k.method;
    }
    ClickCell(1, 2);
    Press(Page::kIdClear);
    EXPECT_TRUE(Grid()->isVisible());
    EXPECT_EQ(Grid()->GetItemText(1, 2), "---");
    Save();
    // The kind sent is the editor's row plus one: "Auto Scan" is row 3 and goes out as "4|4". It
    // is the fourth step, after "1|1" and two empty ones. The cleared tenth step is "0|255" again,
    // and the edit makes the list come out at its full 42 steps.
    EXPECT_EQ(LastSet(kPath), SaveQuery("1", "T", Steps({"1|1", "0|255", "0|255", "4|4"})));
}

TEST_F(DomeTourPage, AValueListTheDeviceRefusesKeepsTheCell) {
    setuptest::DeviceSpec spec = DomeSpec(kPath, Tour("1", "T", "3|2,"));
    spec.pages.back().MethodCloses("get_preset");
    ASSERT_NE(OpenTour(spec), nullptr);
    ClickCell(0, 0);
    EXPECT_TRUE(Rows(Page::kIdPresetValues).isEmpty());
    // There is no number to choose, so "Set" closes the editor without writing. This is not the
    // same as "None" in an empty but answered list, which does empty the cell.
    Press(Page::kIdSet);
    EXPECT_TRUE(Grid()->isVisible());
    EXPECT_EQ(Grid()->GetItemText(0, 0), "T02");
}

TEST_F(DomeTourPage, DeleteClearsTheGridOnlyWhenTheDeviceDeleted) {
    for (const bool accepted : {true, false}) {
        // The simulated device deletes the tour's steps; a refusing one keeps them.
        setuptest::DeviceSpec spec = TourSpec(Tour("3", "T", "1|1,2|2,"));
        if (!accepted) spec.pages.back().MethodRes("delete", 403);
        ASSERT_NE(OpenTour(spec), nullptr);
        Press(Page::kIdDelete);
        EXPECT_EQ(Device().Bodies(kPath, "app=set").back(), "app=set&method=delete&tour_number=3");
        EXPECT_EQ(Cells().front(), accepted ? "---" : "001") << accepted;
        // Looks at the device's own store as well, so the grid cannot show a deletion that did not
        // take place, or hide one that did.
        EXPECT_EQ(setuptest::ValueOf(Device().Held(kPath), "tour_tourlist"), accepted ? "" : "1|1,2|2,");
        EXPECT_EQ(Cells().size(), 42);
        // The delete concerns the steps; the title in the field is left alone in both rounds.
        EXPECT_EQ(Control<QLineEdit>(Page::kIdTitle)->text(), "T");
        EXPECT_TRUE(prompts.empty());
    }
}

TEST_F(DomeTourPage, TheTitleRefusesWhatWouldSplitTheQuery) {
    ASSERT_NE(OpenTour(TourSpec(Tour("1", "T", ""))), nullptr);
    Type(Page::kIdTitle, "Gate&x=1%+<|>2345678");
    // Without the refused characters the text is "Gatex12345678", 13 long, and the
    // twelve-character limit drops the final 8.
    EXPECT_EQ(Control<QLineEdit>(Page::kIdTitle)->text(), "Gatex1234567");
}

}  // namespace dome_tour_test
