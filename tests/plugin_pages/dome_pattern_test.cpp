// "Pattern" of the dome group: "/ptz/pattern.php", the list of eight patterns
// whose cells start and end a recording, delete a pattern or open a box over
// its title; every action goes to the device at once.

#include "plugin/framework/cell_list.h"
#include "plugin/pages/dome_remote.h"
#include "plugin/pages/setup_dome_pattern.h"
#include "plugin/ptz_remote/setup_ptz_remocon.h"
#include "tests/doubles/live_calls_double.h"
#include "tests/plugin_pages/dome_remote_check.h"
#include "tests/plugin_pages/list_page_fixture.h"
#include "tests/plugin_pages/window_focus.h"

#include <QHeaderView>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace dome_pattern_test {

using Page = setup::CSetupDomePattern;
using setuptest::Values;

constexpr const char* kPath = "/ptz/pattern.php";
const QString kFailedStart =
    QStringLiteral("Failed to set pattern. Please check that the device run pattern recording.");

// Keys for patterns 1 and 2 alone; the other six have none, which is how the tests get rows with
// empty cells.
const Values kPatterns = {
    {"pattern_1_title", "Sweep"}, {"pattern_1_sec", "12.5"}, {"pattern_1_percent", "40.0"},
    {"pattern_2_title", "Gate"},  {"pattern_2_sec", "3.0"},  {"pattern_2_percent", "9.5"},
};

// The request body of an action. Pattern numbers start at 1 and list rows at 0, so a click on row
// 2 is expected as Action(..., 3). For set_title the title follows this text, so it also serves as
// the start of a longer body.
std::string Action(const char* method, int n) {
    return std::string("app=set&method=") + method + "&pattern_number=" + std::to_string(n);
}

// Drives the list with real mouse clicks and reads the outcome in two places: the cells, and the
// bodies the device received. OpenPatterns() has to run first, since the helpers go through page_
// without a check.
class DomePatternPage : public setuptest::ListPageTest {
protected:
    Page* OpenPatterns(const setuptest::DeviceSpec& spec) {
        page_ = OpenTab<Page>(spec, "Dome Configuration", "Pattern");
        return page_;
    }
    setup::CGridList* List() const { return page_->List(); }
    QString Cell(int row, int column) const { return List()->GetItemText(row, column); }
    // The middle of a cell in viewport coordinates. The column gives x and the row gives y, so the
    // point follows the column widths instead of assuming them.
    QPoint CellCenter(int row, int column) const {
        const QRect rowRect = List()->visualItemRect(List()->topLevelItem(row));
        return {List()->columnViewportPosition(column) + List()->columnWidth(column) / 2,
                rowRect.center().y()};
    }
    // A click on the list as the user makes it: the press gives the list the focus.
    void ClickCell(int row, int column) { ClickAt(CellCenter(row, column)); }
    // The click goes to the viewport, not the list itself, because that is where an item view
    // receives its mouse events and what the cell coordinates refer to.
    void ClickAt(const QPoint& at) {
        QTest::mouseClick(List()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }
    QLineEdit* TitleBox() const { return Control<QLineEdit>(Page::kIdTitleBox); }
    // The filter leaves out loads and saves without a method. Empty when no action was sent yet,
    // so a comparison fails plainly instead of reading the back of an empty vector.
    std::string LastAction() {
        const auto bodies = Device().Bodies(kPath, "app=set&method");
        return bodies.empty() ? std::string() : bodies.back();
    }
    void PressEnterInTitle() { QTest::keyClick(TitleBox(), Qt::Key_Return); }

    // Null until OpenPatterns() sets it.
    Page* page_ = nullptr;
    doubles::LiveCallsRecorder live_;
};

// Covers the list as loaded: headers, widths, cells with and without device values, the preview's
// connection, the cursor over the cells, and a Save that changes nothing.
TEST_F(DomePatternPage, ListsThePatternsAsTheDeviceHasThem) {
    ASSERT_NE(OpenPatterns(DomeSpec(kPath, kPatterns)), nullptr);
    const char* const headers[] = {"      No.", "Title", "Preset", "Sec", "%", "X"};
    ASSERT_EQ(List()->GetColumnCount(), 6);
    for (int c = 0; c < 6; ++c) {
        EXPECT_EQ(List()->headerItem()->text(c), headers[c]);
        EXPECT_EQ(List()->columnWidth(c), c == 1 ? 115 : 85);
    }
    EXPECT_TRUE(List()->HasGridLines());
    EXPECT_EQ(List()->font().family(), "Tahoma");
    ASSERT_EQ(List()->GetItemCount(), 8);
    const std::vector<QString> first = {"      1", "Sweep", "Set", "12.5", "40.0", "X"};
    const std::vector<QString> eighth = {"      8", "", "Set", "", "", "X"};  // absent keys: empty cells
    for (int c = 0; c < 6; ++c) {
        EXPECT_EQ(Cell(0, c), first[c]);
        EXPECT_EQ(Cell(7, c), eighth[c]);
    }
    EXPECT_FALSE(TitleBox()->isVisible());
    ASSERT_FALSE(live_.connects.empty());
    EXPECT_EQ(live_.connects.back().function, "Live_ConnectEx2");
    EXPECT_EQ(page_->Preview().Manager()->MenuMode(), 1);
    // The hand shows over the record and delete cells only.
    for (int column = 0; column < 6; ++column) {
        // The move is built by hand, with no button down, and sent straight to the viewport, so
        // the cursor is already set when the next check reads it. Row 2 has no recording, so the
        // hand does not depend on one.
        QMouseEvent move(QEvent::MouseMove, CellCenter(2, column),
                         List()->viewport()->mapToGlobal(CellCenter(2, column)), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(List()->viewport(), &move);
        EXPECT_EQ(List()->viewport()->cursor().shape(),
                  column == 2 || column == 5 ? Qt::PointingHandCursor : Qt::ArrowCursor)
            << column;
    }
    // The window's Save has nothing to add.
    Save();
    // Counts all requests to the page: the loads plus exactly one other. The next line shows that
    // this one is no "app=set".
    EXPECT_EQ(Device().Bodies(kPath, "").size(), Count(kPath, "app=get") + 1);
    EXPECT_EQ(Device().Bodies(kPath, "app=set").size(), 0u);
}

// Walks one recording through a refused start, an accepted start, a refused end and an accepted
// end, all on row 2, which is pattern 3.
TEST_F(DomePatternPage, RecordsAPatternWithTheRemoteBesideThePage) {
    setuptest::DeviceSpec spec = DomeSpec(kPath, kPatterns);
    // The replies to the same body are used up in order. The start has one refusal, so the second
    // start gets the device's usual answer; the end is refused once and then answered with the
    // recording's length and share.
    spec.pages.back()
        .Reply(Action("start_pattern", 3), "res=500")
        .Reply(Action("end_pattern", 3), "res=500")
        .Reply(Action("end_pattern", 3), "res=200&sec=20.5&percent=62.0");
    ASSERT_NE(OpenPatterns(spec), nullptr);

    // A refused start says so and hides the remote again.
    ClickCell(2, Page::kColumnRecord);
    EXPECT_EQ(LastAction(), Action("start_pattern", 3));
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].title, "Message");
    EXPECT_EQ(prompts[0].mainInstruction, kFailedStart);
    EXPECT_EQ(prompts[0].content, "");
    EXPECT_EQ(prompts[0].type, 0u);
    // The remote exists after the refusal and is merely hidden, so this has to be asserted before
    // its visibility is read.
    ASSERT_NE(page_->Remote(), nullptr);
    EXPECT_FALSE(page_->Remote()->isVisible());
    EXPECT_EQ(Cell(2, Page::kColumnRecord), "Set");

    ClickCell(2, Page::kColumnRecord);
    setup::CSetupPTZRemocon* remote = page_->Remote();
    // The start was accepted: the remote stays up, and the cell's "Done" now means that the next
    // click ends the recording.
    ASSERT_TRUE(setuptest::RemoteShownBeside(remote, *page_));
    EXPECT_EQ(Cell(2, Page::kColumnRecord), "Done");
    // The control that parks the focus lies outside the page's rectangle, so it can hold the focus
    // without being seen.
    EXPECT_FALSE(page_->rect().intersects(Control(Page::kIdFocusPark)->geometry()));
    // One recording at a time.
    const size_t actions = Device().Bodies(kPath, "app=set&method").size();
    ClickCell(4, Page::kColumnRecord);
    // The count was taken just before the click on row 4, so an equal count means the click sent
    // nothing at all.
    EXPECT_EQ(Device().Bodies(kPath, "app=set&method").size(), actions);
    EXPECT_EQ(Cell(4, Page::kColumnRecord), "Set");

    // A refused end keeps the remote up and "Done", so the end can be sent again.
    ClickCell(2, Page::kColumnRecord);
    EXPECT_EQ(LastAction(), Action("end_pattern", 3));
    EXPECT_TRUE(remote->isVisible());
    EXPECT_EQ(Cell(2, Page::kColumnRecord), "Done");
    ClickCell(2, Page::kColumnRecord);
    // Both end requests reached the device; the second was the accepted one.
    EXPECT_EQ(Device().Bodies(kPath, Action("end_pattern", 3)).size(), 2u);
    EXPECT_FALSE(remote->isVisible());
    EXPECT_EQ(Cell(2, Page::kColumnRecord), "Set");
    // Seconds and percent come from the reply to the end request; no new load is needed to fill
    // these cells, which were empty before.
    EXPECT_EQ(Cell(2, Page::kColumnSeconds), "20.5");
    EXPECT_EQ(Cell(2, Page::kColumnPercent), "62.0");
    // Still the one prompt from the refused start: a refused end is shown by the cell and the
    // remote alone.
    EXPECT_EQ(prompts.size(), 1u);

    // Hiding the page closes the remote.
    SelectTab("OSD");
    EXPECT_EQ(page_->Remote(), nullptr);
}

// The cells may change only after the device confirmed the deletion, so two unconfirmed tries come
// before one that works.
TEST_F(DomePatternPage, DeletesOnlyWhatTheDeviceDeleted) {
    setuptest::DeviceSpec spec = DomeSpec(kPath, kPatterns);
    spec.pages.back().Reply(Action("delete", 2), "res=403");
    // The second scripted answer, used after the 403. It carries no result text, and the page must
    // not take it for a deletion.
    spec.pages.back().replies.push_back({Action("delete", 2), 200, "", {}, true});
    ASSERT_NE(OpenPatterns(spec), nullptr);
    // Three clicks on row 1 meet the 403, the answer without a result and then the usual
    // confirmation. Row 0 has no scripted answer and is deleted at once. The title survives a
    // deletion; seconds and percent fall back to "0" and "0.0".
    const struct {
        int row;
        std::vector<QString> after;  // title, seconds, percent
    } clicks[] = {
        {1, {"Gate", "3.0", "9.5"}},
        {1, {"Gate", "3.0", "9.5"}},
        {1, {"Gate", "0", "0.0"}},
        {0, {"Sweep", "0", "0.0"}},
    };
    for (const auto& c : clicks) {
        ClickCell(c.row, Page::kColumnDelete);
        EXPECT_EQ(LastAction(), Action("delete", c.row + 1));
        EXPECT_EQ(Cell(c.row, Page::kColumnTitle), c.after[0]);
        EXPECT_EQ(Cell(c.row, Page::kColumnSeconds), c.after[1]);
        EXPECT_EQ(Cell(c.row, Page::kColumnPercent), c.after[2]);
    }
    // Unlike a refused start, a failed deletion is not told to the user; the unchanged cells are
    // the only sign.
    EXPECT_TRUE(prompts.empty());
}

// Follows the title box through its endings: Enter refused, Enter accepted, another cell's action,
// and the loss of focus.
TEST_F(DomePatternPage, ATitleIsEditedOverItsCellAndSentWithEnter) {
    setuptest::DeviceSpec spec = DomeSpec(kPath, kPatterns);
    spec.pages.back().Reply(Action("set_title", 1), "res=500");
    ASSERT_NE(OpenPatterns(spec), nullptr);
    // The box closes when the list takes the focus, so the window must be active and the list
    // focused before the first click, or the focus changes below would not happen.
    ASSERT_TRUE(setuptest::FocusInActiveWindow(Dialog(), List()));

    ClickCell(0, Page::kColumnTitle);
    QLineEdit* box = TitleBox();
    ASSERT_TRUE(box->isVisible());
    const QRect cell = List()->visualItemRect(List()->topLevelItem(0));
    const QPoint cellOnPage =
        List()->viewport()->mapTo(page_, QPoint(List()->columnViewportPosition(1), cell.top()));
    // The box covers the cell shifted by one pixel right and down, at the column's 115 pixels and
    // the full row height.
    EXPECT_EQ(box->geometry(), QRect(cellOnPage + QPoint(1, 1), QSize(115, cell.height())));
    EXPECT_EQ(box->text(), "Sweep");
    // The whole title is selected, so typing replaces it.
    EXPECT_EQ(box->selectedText(), "Sweep");
    EXPECT_EQ(box->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);

    // Twelve characters at most, none that would split the query.
    setuptest::SetupDialogTest::TypeInto(box, QStringLiteral("North&=%+<|> gate 1234"));
    // Seven characters are dropped, leaving "North gate 1234" with 15; the limit of twelve then
    // cuts off "234".
    EXPECT_EQ(box->text(), "North gate 1");
    // Refused: the cell shows the text, the box stays open and Enter sends again.
    PressEnterInTitle();
    EXPECT_EQ(LastAction(), Action("set_title", 1) + "&title=North gate 1");
    EXPECT_EQ(Cell(0, Page::kColumnTitle), "North gate 1");
    EXPECT_TRUE(box->isVisible());
    PressEnterInTitle();
    // One refusal was scripted, so the second Enter gets the usual answer and closes the box.
    EXPECT_EQ(Device().Bodies(kPath, Action("set_title", 1)).size(), 2u);
    EXPECT_FALSE(box->isVisible());
    EXPECT_EQ(box->text(), "");

    // A title box left open while the user clicks a delete cell is sent first.
    ClickCell(1, Page::kColumnTitle);
    ASSERT_TRUE(box->isVisible());
    setuptest::SetupDialogTest::TypeInto(box, QStringLiteral("Yard"));
    // Called directly, not clicked: a mouse press would give the list the focus first, and that
    // closes the box without sending, as the end of this test shows.
    page_->OnClickPatternList(1, Page::kColumnDelete);
    const auto actions = Device().Bodies(kPath, "app=set&method");
    ASSERT_GE(actions.size(), 2u);
    // The order matters: the title goes out before the deletion.
    EXPECT_EQ(actions[actions.size() - 2], Action("set_title", 2) + "&title=Yard");
    EXPECT_EQ(actions.back(), Action("delete", 2));
    EXPECT_FALSE(box->isVisible());

    // The list taking the focus closes the box without sending.
    ClickCell(1, Page::kColumnTitle);
    ASSERT_TRUE(box->isVisible());
    setuptest::SetupDialogTest::TypeInto(box, QStringLiteral("Dropped"));
    const size_t sent = Device().Bodies(kPath, "app=set&method").size();
    // The seconds cell has no action of its own, so this click does nothing but move the focus to
    // the list.
    ClickCell(5, Page::kColumnSeconds);
    EXPECT_FALSE(box->isVisible());
    EXPECT_EQ(Device().Bodies(kPath, "app=set&method").size(), sent);
    EXPECT_EQ(Cell(1, Page::kColumnTitle), "Yard");
    // The focus ends on the parked control, neither in the list nor in the hidden box.
    EXPECT_EQ(page_->focusWidget(), Control(Page::kIdFocusPark));
}

}  // namespace dome_pattern_test
