// The Ostrel tables of "Tour" and "Pattern" (camera modules "C_D"): the tour's
// ids, speeds, title box, step editor opened behind "Loading...", the refusal
// of a step that runs the tour itself, the query without event enable and a
// tour the device fails to give (the 20x dome keeps the one shown); the
// pattern list's headers, the columns a click acts on and a failed load.

#include "plugin/framework/cell_list.h"
#include "plugin/framework/edit_controls.h"
#include "plugin/framework/popup_message.h"
#include "plugin/ostrel/restricted_edits.h"
#include "plugin/pages/setup_dome_pattern.h"
#include "plugin/pages/setup_dome_tour.h"
#include "tests/doubles/live_calls_double.h"
#include "tests/plugin_ostrel/ostrel_dome_fixture.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace dome_tour_pattern_test {

using setup::CSetupDomePattern;
using setup::CSetupDomeTour;
using setuptest::Values;

constexpr const char* kTourPath = "/ptz/tour.php";
constexpr const char* kPatternPath = "/ptz/pattern.php";

// Tour 2 is both the current tour and a number in tour_list, which lets a test offer the tour to
// itself as a step. The separate lists feed the step editor's choices.
Values TourValues() {
    return {{"tour_number", "2"},   {"tour_title", "LOOP"},     {"tour_type", "1"},
            {"tour_speed", "17"},   {"tour_event_enable", "1"}, {"tour_tourlist", "1|5,2|3,3|1,"},
            {"preset_list", "1,5"}, {"tour_list", "1,2,3"},     {"auto_scan_list", "8,9,10"}};
}

class OstrelDomeTour : public setuptest::OstrelDomeTest {
protected:
    CSetupDomeTour* Tour() const { return Shown<CSetupDomeTour>(); }
    // Ids come from the page shown at the moment of the call, so the tests keep working when a
    // loop opens another page with another table.
    const CSetupDomeTour::Ids& Ids() const { return Tour()->Controls(); }
    void ClickCell(int row, int column) {
        setup::CXListCtrl* grid = Tour()->Grid();
        // In a void helper a failed ASSERT leaves only the helper; the calling test goes on. QTest
        // sends the click straight to the viewport, hence the check that the user could see the
        // grid.
        ASSERT_TRUE(grid->isVisible());
        // An item view takes its mouse events on the viewport, and visualRect is in viewport
        // coordinates, so the point needs no mapping.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(grid->model()->index(row, column)).center());
    }
    int SelectedTab() const { return Tour()->Item<ui::TabCtrl>(Ids().tabs)->currentIndex(); }
    doubles::LiveCallsRecorder live_;
};

TEST_F(OstrelDomeTour, TourHasItsOwnIdsAndSendsNoEventEnable) {
    CSetupDomeTour* page = OpenDomeTab<CSetupDomeTour>(DomeSpec("C_D", kTourPath, TourValues()), "Tour");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Template().id, 3008);
    EXPECT_EQ(page->PageId(), 77);
    EXPECT_EQ(Ids().tourNumber, 3518);
    EXPECT_EQ(Ids().grid, 3523);
    // The device's values include tour_event_enable=1, yet this table has no control for it, and
    // the exact save compared below carries no such key.
    EXPECT_EQ(page->GetDlgItem(CSetupDomeTour::kIdEventEnable), nullptr);
    // The tour numbers to choose from do not follow tour_list: there are eight rows although the
    // device lists only 1, 2 and 3.
    EXPECT_EQ(Rows(3518).size(), 8);
    EXPECT_EQ(Rows(2271).size(), 17);
    EXPECT_EQ(Selected(2271), "17");
    EXPECT_EQ(live_.connects.back().url, "127.0.0.1/1/stream0");
    // The title box of a "C_D" camera: read-only.
    auto* title = Control<setup::CFilterEdit>(2284);
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->isReadOnly());
    EXPECT_EQ(title->TypingLimit(), 12);
    EXPECT_EQ(title->text(), "LOOP");
    Save();
    // The untouched list goes back as the device wrote it, without the empty steps the grid shows.
    EXPECT_EQ(LastSet(kTourPath),
              "app=set&tour_number=2&tour_title=LOOP&tour_type=1&tour_speed=17&tour_tourlist=1|5,2|3,3|1,");
    EXPECT_TRUE(prompts.empty());
}

TEST_F(OstrelDomeTour, AGridClickOpensTheEditorAfterLoadingAndRefusesTheTourItself) {
    ASSERT_NE(OpenDomeTab<CSetupDomeTour>(DomeSpec("C_D", kTourPath, TourValues()), "Tour"), nullptr);
    // A popup still up from opening the tab would satisfy the check after the click, so it is
    // hidden first.
    Dialog().HidePopupMessage();
    ClickCell(0, 3);
    EXPECT_TRUE(Dialog().Popup()->isVisible());
    EXPECT_EQ(Dialog().Popup()->Text(), "Loading...");
    // The click itself asks the device for the choices; back() is the latest query that starts
    // with this prefix.
    EXPECT_EQ(Device().Bodies(kTourPath, "app=get&method").back(), "app=get&method=get_preset");
    EXPECT_EQ(SelectedTab(), 1);
    EXPECT_EQ(Selected(Ids().kind), "Preset");
    // values holds one box per kind: this test uses index 0 with "Preset", 2 with "Tour" and 3
    // with "Auto Scan". Presets are padded to three digits, so 1 and 5 of preset_list read 001 and
    // 005.
    EXPECT_EQ(Rows(Ids().values[0]), (QStringList{"001", "005"}));

    // The auto scans offered leave out A09.
    Pick(Ids().kind, "Auto Scan");
    EXPECT_EQ(Rows(Ids().values[3]), (QStringList{"A08", "A10"}));

    // Tour 2 is the one edited: it cannot be a step of itself.
    Pick(Ids().kind, "Tour");
    // T02 is still offered in the list; the refusal comes only when the set button is clicked.
    Pick(Ids().values[2], "T02");
    ClickControl(Ids().set);
    // ASSERT, not EXPECT, because the lines below read prompts[0], which must exist.
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].title, "Message");
    EXPECT_EQ(prompts[0].mainInstruction,
              "The selected tour number is current tour number. \r\n Please select a different tour number.");
    EXPECT_EQ(prompts[0].content, "");
    // The cell reads "---" and not "T02": the refused step never reached the grid.
    EXPECT_EQ(Tour()->Grid()->GetItemText(0, 3), "---");
    // Another tour is taken.
    ClickCell(0, 3);
    Pick(Ids().kind, "Tour");
    Pick(Ids().values[2], "T03");
    ClickControl(Ids().set);
    EXPECT_EQ(Tour()->Grid()->GetItemText(0, 3), "T03");
    // Still the one prompt from the refusal, so the accepted step asked nothing.
    EXPECT_EQ(prompts.size(), 1u);
}

TEST_F(OstrelDomeTour, TheTourTitleTakesTypingOnlyOnTheTwentyTimesDome) {
    ASSERT_NE(OpenDomeTab<CSetupDomeTour>(DomeSpec("D_D", kTourPath, TourValues()), "Tour"), nullptr);
    auto* title = Control<ostrel::CAllowEdit>(2284);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->TypingLimit(), 6);
    // Six keys become five characters: the hyphen is dropped, the letters turn to capitals and the
    // space stays, which gives "AB1 C", within the limit of 6.
    Type(2284, "ab-1 c");
    EXPECT_EQ(title->text(), "AB1 C");
    Save();
    // The "&" on both sides pins the whole value, so a longer title that merely contains this text
    // would not match.
    EXPECT_NE(LastSet(kTourPath).find("&tour_title=AB1 C&"), std::string::npos);
}

// The box as the user meets it: beside "* Title", the topmost control under the pointer, and taking
// (or refusing) what is typed once clicked.
TEST_F(OstrelDomeTour, TheTitleBoxStandsBesideItsLabelAndTakesTypingOnlyOnTheTwentyTimesDome) {
    const struct {
        const char* suffix;
        bool typed;
        const char* sent;  // the title the save sends
    } domes[] = {{"C_D", false, "LOOP"}, {"D_D", true, "GATE2"}};
    for (const auto& dome : domes) {
        SCOPED_TRACE(dome.suffix);
        CSetupDomeTour* page =
            OpenDomeTab<CSetupDomeTour>(DomeSpec(dome.suffix, kTourPath, TourValues()), "Tour");
        ASSERT_NE(page, nullptr);
        const QLabel* label = nullptr;
        // The label is found by its text; if the page has none, the pointer stays null and the
        // ASSERT below ends the test.
        for (const QLabel* l : page->findChildren<QLabel*>())
            if (l->text() == "* Title") label = l;
        // QLineEdit is the common base of the two domes' title boxes, CFilterEdit on "C_D" and
        // CAllowEdit on "D_D", so one lookup serves both rows.
        auto* title = Control<QLineEdit>(2284);
        ASSERT_NE(label, nullptr);
        ASSERT_NE(title, nullptr);
        EXPECT_TRUE(title->isVisible());
        EXPECT_TRUE(page->rect().contains(title->geometry())) << "outside the page";
        EXPECT_GE(title->x(), label->geometry().right()) << "not right of its label";
        EXPECT_GE(title->geometry().center().y(), label->y()) << "not at its label's height";
        EXPECT_LE(title->geometry().center().y(), label->geometry().bottom()) << "not at its label's height";
        const QPoint middle = title->geometry().center();
        // childAt gives the topmost visible child at the point. That may be a widget inside the
        // edit box, so a descendant of the title counts as the title too.
        QWidget* underPointer = page->childAt(middle);
        ASSERT_TRUE(underPointer == title || title->isAncestorOf(underPointer))
            << "another control lies over it";

        // The point is in page coordinates, while the click needs those of the widget that
        // receives it.
        QTest::mouseClick(underPointer, Qt::LeftButton, {}, underPointer->mapFrom(page, middle));
        // The window's own focusWidget is asked because it answers even when the window is not the
        // active one.
        QWidget* focused = page->window()->focusWidget();
        ASSERT_EQ(focused, title) << "a click does not reach it";
        QTest::keyClick(focused, Qt::Key_End);
        // "LOOP" needs four backspaces; the rest do nothing on an empty box. On the read-only box
        // none of them changes the text.
        for (int i = 0; i < 8; ++i)
            QTest::keyClick(focused, Qt::Key_Backspace);
        QTest::keyClicks(focused, "gate2");
        Save();
        EXPECT_NE(LastSet(kTourPath).find(std::string("&tour_title=") + dome.sent + "&"), std::string::npos)
            << LastSet(kTourPath);
        // Catches a box that shows the typed text but saves the old one, or the reverse: on "C_D"
        // it must still read LOOP.
        EXPECT_EQ(title->text() != "LOOP", dome.typed);
    }
}

TEST_F(OstrelDomeTour, AnotherTourTheDeviceFailsToGiveIsToldAndNeverSavedUnderItsNumber) {
    // The 20x dome shows tour 2; tour 1 is picked while the device fails its read.
    setuptest::DeviceSpec spec = DomeSpec("D_D", kTourPath, TourValues());
    // A reference into spec.pages, valid only as long as no page is added to the vector.
    setuptest::PageState& tours = spec.pages.back();
    // Three answers to the same query, queued in the order the loop below names them: status 500,
    // an error body, and a connection closed without a reply.
    tours.Reply("app=get&method=get_num&tour_number=1", "", 500);
    tours.Reply("app=get&method=get_num&tour_number=1", "res=e");
    tours.replies.push_back({"app=get&method=get_num&tour_number=1", 200, "", {}, true});
    ASSERT_NE(OpenDomeTab<CSetupDomeTour>(spec, "Tour"), nullptr);
    for (const char* failure : {"500", "res=e", "closed"}) {
        SCOPED_TRACE(failure);
        // Cleared in each round so that the count below means one prompt per failure.
        prompts.clear();
        Pick(Ids().tourNumber, "1");
        EXPECT_EQ(Device().Bodies(kTourPath, "app=get&method").back(),
                  "app=get&method=get_num&tour_number=1");
        EXPECT_EQ(prompts.size(), 1u);
        // The choice falls back to the tour whose values are on the page. Were it left at 1, the
        // save would write tour 2's title and steps over tour 1; it also lets the next round pick
        // "1" as a change.
        EXPECT_EQ(Selected(Ids().tourNumber), "2");
        Save();
        EXPECT_EQ(
            LastSet(kTourPath),
            "app=set&tour_number=2&tour_title=LOOP&tour_type=1&tour_speed=17&tour_tourlist=1|5,2|3,3|1,");
    }
}

class OstrelDomePattern : public setuptest::OstrelDomeTest {
protected:
    CSetupDomePattern* Pattern() const { return Shown<CSetupDomePattern>(); }
    void ClickCell(int row, int column) {
        setup::CGridList* list = Pattern()->List();
        // The item's rectangle serves only for the height of the click; the column's middle is
        // worked out from the header's position and width, already in viewport coordinates.
        const QRect rowRect = list->visualItemRect(list->topLevelItem(row));
        const QPoint at(list->columnViewportPosition(column) + list->columnWidth(column) / 2,
                        rowRect.center().y());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }
    // The prefix matches each set query that names a method, so a title saved by mistake would be
    // counted along with start, end and delete.
    std::vector<std::string> Actions() { return Device().Bodies(kPatternPath, "app=set&method"); }
    doubles::LiveCallsRecorder live_;
};

TEST_F(OstrelDomePattern, ClicksActOnTheRecordAndDeleteColumnsOnly) {
    auto spec = DomeSpec("C_D", kPatternPath, {{"pattern_1_title", "P01"}, {"pattern_1_sec", "12"}});
    spec.pages.back().Method("end_pattern", "res=200&sec=20.5&percent=62.0");
    CSetupDomePattern* page = OpenDomeTab<CSetupDomePattern>(spec, "Pattern");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Template().id, 3009);
    EXPECT_EQ(page->PageId(), 78);
    EXPECT_EQ(page->List()->headerItem()->text(2), "Pattern");
    EXPECT_EQ(page->List()->headerItem()->text(5), "Del");
    EXPECT_EQ(live_.connects.back().url, "127.0.0.1/1/stream0");

    // The order matters: the first click on column 2 starts a recording and the second ends it,
    // with clicks on columns 3 and 4 in between that must send nothing. The delete comes once the
    // recording has ended.
    const struct {
        int column;
        const char* action;  // empty: none
    } clicks[] = {{1, ""},
                  {0, ""},
                  {2, "app=set&method=start_pattern&pattern_number=1"},
                  {3, ""},
                  {4, ""},
                  {2, "app=set&method=end_pattern&pattern_number=1"},
                  {5, "app=set&method=delete&pattern_number=1"}};
    for (const auto& click : clicks) {
        SCOPED_TRACE(click.column);
        // Counted anew before each click, since the recorded requests pile up over the loop.
        const size_t before = Actions().size();
        ClickCell(0, click.column);
        if (*click.action) {
            ASSERT_EQ(Actions().size(), before + 1);
            EXPECT_EQ(Actions().back(), click.action);
        } else {
            EXPECT_EQ(Actions().size(), before);
        }
        // No title box is ever opened.
        EXPECT_TRUE(page->GetDlgItem(CSetupDomePattern::kOstrelIdTitleBox)->isHidden());
    }
    // The delete came last, so the row shows neither the 12 seconds loaded nor the 20.5 the end of
    // the recording reported.
    EXPECT_EQ(page->List()->GetItemText(0, CSetupDomePattern::kColumnSeconds), "0");
    // Return on the list must not start a title edit either, so no set_title goes out.
    QTest::keyClick(page->List(), Qt::Key_Return);
    EXPECT_EQ(Device().Bodies(kPatternPath, "app=set&method=set_title").size(), 0u);
    EXPECT_TRUE(prompts.empty());
}

TEST_F(OstrelDomePattern, AFailedLoadKeepsThePatternsShownAndSaysSo) {
    auto spec = DomeSpec("C_D", kPatternPath);
    spec.pages.back().Reply("app=get", "res=200&pattern_1_title=HOME&pattern_1_sec=4&pattern_1_percent=10.0");
    // The second answer to the load query, used when the tab is shown again. The empty vector is
    // spelled out because emplace_back cannot deduce a type from bare braces.
    spec.pages.back().replies.emplace_back("app=get", 200, "", std::vector<std::string>{}, true);
    CSetupDomePattern* page = OpenDomeTab<CSetupDomePattern>(spec, "Pattern");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->List()->GetItemText(0, CSetupDomePattern::kColumnTitle), "HOME");
    EXPECT_TRUE(prompts.empty());
    // Shown again: the device closes without a reply.
    SelectTab("Home");
    // Coming back to the tab loads again. The prompts were empty until here, so the one counted
    // next belongs to this load.
    SelectTab("Pattern");
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].title, "Warning");
    EXPECT_EQ(prompts[0].mainInstruction, "Can not load setup information.");
    EXPECT_EQ(page->List()->GetItemText(0, CSetupDomePattern::kColumnTitle), "HOME");
    EXPECT_EQ(page->List()->GetItemText(0, CSetupDomePattern::kColumnPercent), "10.0");
}

}  // namespace dome_tour_pattern_test
