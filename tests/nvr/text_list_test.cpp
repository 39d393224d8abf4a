// The report list: the list operations, rows dragged onto rows, double clicks
// and sorting by a header click, with what the parent is sent.

#include <QHeaderView>
#include <QLabel>

#include <algorithm>

#include "nvr/controls/text_list.h"
#include "tests/nvr/controls_fixture.h"

namespace text_list_test {

using namespace nvr;

// Records what the list sends (not posts): the drop's contents are copied while they live.
class SendingParent : public nvrtest::RecordingParent {
public:
    std::vector<ListDrop> drops;
    std::vector<std::uintptr_t> doubleClicks;

protected:
    // Both messages are sent, so they arrive inside the event that causes them and the tests read
    // the vectors right after Release, without pumping. The result is 0 for every message,
    // including those that are not recorded.
    std::intptr_t OnMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) override {
        if (msg == kWmListDropped) drops.push_back(*reinterpret_cast<const ListDrop*>(lParam));
        if (msg == kWmListDblClk) doubleClicks.push_back(wParam);
        return 0;
    }
};

class TextListTest : public nvrtest::ControlsTest {
protected:
    // The base SetUp has to come first because it provides the parent window that host is placed
    // in. Once host has that parent, Qt deletes it together with the window.
    void SetUp() override {
        nvrtest::ControlsTest::SetUp();
        host = new SendingParent;
        host->setParent(parent);
        host->setGeometry(0, 0, 480, 320);
        host->show();
        list = new CTextLV(host);
        list->setGeometry(10, 10, 400, 250);
        ListInsertColumns(list, {{L"No", 60}, {L"Name", 150}, {L"Address", 150}});
        ListInsertRow(list, 0, {L"1", L"door", L"10.0.0.1"});
        ListInsertRow(list, 1, {L"2", L"Hall", L"10.0.0.2"});
        // No ListInsertRow precedes this for row 2. Only rows 0 and 1 exist so far, so setting
        // text just past the last row has to add the row, and the two calls after it fill its
        // other columns.
        ListSetItemTextA(list, 2, "3", 0);
        ListSetItemTextA(list, 2, "yard", 1);
        ListSetTextA("10.0.0.3", list, 2, 2);
        list->show();
        // Mouse events and item rectangles are dependable only once the window is exposed, so a
        // failure here stops the test before it clicks anything.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(parent));
    }
    // Gives a point in viewport coordinates, 10 pixels into the column and halfway down the row.
    // The row must exist, because its item is dereferenced.
    QPoint RowPoint(int row, int column = 1) const {
        const QRect r = list->visualItemRect(list->topLevelItem(row));
        return QPoint(list->columnViewportPosition(column) + 10, r.center().y());
    }
    QWidget* Viewport() const { return list->viewport(); }
    // Reads the rows from top to bottom, so comparing the result checks the number of rows and
    // their order as well as the texts.
    std::vector<QString> Column(int column) const {
        std::vector<QString> texts;
        for (int r = 0; r < list->GetItemCount(); ++r)
            texts.push_back(list->GetItemText(r, column));
        return texts;
    }
    // Clicks 5 pixels inside the section rather than on its edge, where a header takes a press as
    // the start of resizing a column.
    void ClickHeader(int column) {
        const QPoint at(list->header()->sectionViewportPosition(column) + 5, list->header()->height() / 2);
        Press(list->header(), at);
        Release(list->header(), at);
    }

    SendingParent* host = nullptr;
    CTextLV* list = nullptr;
};

TEST_F(TextListTest, OperationsFillSelectAndSwap) {
    EXPECT_EQ(list->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(Column(1), (std::vector<QString>{"door", "Hall", "yard"}));
    EXPECT_EQ(Column(2), (std::vector<QString>{"10.0.0.1", "10.0.0.2", "10.0.0.3"}));
    EXPECT_EQ(list->headerItem()->textAlignment(2) & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    std::string text;
    EXPECT_FALSE(ListGetSelectedTextA(list, text));
    // SelectRow adds to the selection instead of replacing it. The rows are selected as 2, then 1,
    // yet reported in ascending order, and the second argument of ListGetSelectedRows caps how
    // many come back: a cap of 1 leaves {1}.
    list->SelectRow(2);
    list->SelectRow(1);
    EXPECT_EQ(ListGetSelectedRows(list, 8), (std::vector<int>{1, 2}));
    EXPECT_EQ(ListGetSelectedRows(list, 1), (std::vector<int>{1}));
    // With rows 1 and 2 selected, the text comes from the first of them and from column 0, which
    // holds "2" in row 1.
    ASSERT_TRUE(ListGetSelectedTextA(list, text));
    EXPECT_EQ(text, "2");

    // Column 0 works as a row number, so a swap exchanges the other columns and leaves it alone:
    // "door" moves to the row numbered 3.
    list->SwapRows(0, 2);
    EXPECT_EQ(Column(0), (std::vector<QString>{"1", "2", "3"}));  // the first column stays
    EXPECT_EQ(Column(1), (std::vector<QString>{"yard", "Hall", "door"}));
    // Swapping a row with itself or with -1 must change nothing, so the addresses still show the
    // result of the first swap.
    list->SwapRows(1, 1);
    list->SwapRows(1, -1);
    EXPECT_EQ(Column(2), (std::vector<QString>{"10.0.0.3", "10.0.0.2", "10.0.0.1"}));

    // The point is mapped from the viewport to the list widget, which adds the header's height.
    // HitTestScreen is therefore given coordinates relative to the list. At y 240 the point is
    // still inside the 250 pixel high list but below its three rows, which gives -1.
    const QPoint screen = list->viewport()->mapTo(list, RowPoint(1));
    EXPECT_EQ(list->HitTestScreen(screen.x(), screen.y()), 1);
    EXPECT_EQ(list->HitTestScreen(screen.x(), 240), -1);
}

TEST_F(TextListTest, DroppingARowSelectsTheDropItemAndSendsTheDrop) {
    list->SelectRow(0);
    list->SelectRow(1);
    // Two rows are selected and the drag starts on one of them. The short move of 8 pixels comes
    // before the move to the target, and the drag image exists between these moves and the
    // release.
    Press(Viewport(), RowPoint(1));
    Move(Viewport(), RowPoint(1) + QPoint(0, 8));
    Move(Viewport(), RowPoint(2));
    ASSERT_NE(list->DragImage(), nullptr);
    EXPECT_TRUE(list->DragImage()->isVisible());
    Release(Viewport(), RowPoint(2));
    EXPECT_EQ(list->DragImage(), nullptr);
    ASSERT_EQ(host->drops.size(), 1u);
    const ListDrop& drop = host->drops[0];
    EXPECT_EQ(drop.dragged, 1);
    EXPECT_EQ(drop.drop, 2);
    // The test leaves open how many rows are still selected at the drop. It requires that the
    // count agrees with the list and that the dragged row is in it.
    EXPECT_EQ(drop.selectedCount, static_cast<int>(drop.selected.size()));
    // The dragged row was among those selected when it was dropped.
    EXPECT_NE(std::find(drop.selected.begin(), drop.selected.end(), 1), drop.selected.end());
    EXPECT_EQ(list->GetSelectedRows(), (std::vector<int>{2}));
    EXPECT_EQ(list->currentItem(), list->topLevelItem(2));

    // Dropped on empty space: nothing is sent.
    Press(Viewport(), RowPoint(0));
    // The point (50, 230) lies below the last row, so the drag has no target and the count stays
    // at the one drop from before.
    Move(Viewport(), RowPoint(0) + QPoint(0, 8));
    Move(Viewport(), QPoint(50, 230));
    Release(Viewport(), QPoint(50, 230));
    EXPECT_EQ(host->drops.size(), 1u);
}

TEST_F(TextListTest, DoubleClickSendsTheItemButNotOnEmptySpace) {
    // The message carries the row index in wParam. The second double click hits no row, so just
    // one entry with the value 2 may be recorded.
    QTest::mouseDClick(Window(Viewport()), Qt::LeftButton, {}, InWindow(Viewport(), RowPoint(2)));
    QTest::mouseDClick(Window(Viewport()), Qt::LeftButton, {}, InWindow(Viewport(), QPoint(50, 230)));
    EXPECT_EQ(host->doubleClicks, (std::vector<std::uintptr_t>{2}));
}

TEST_F(TextListTest, HeaderClickSortsByTextWithoutCaseOnlyWhenAsked) {
    // These rows tell the possible sort orders apart. By text "10" and "100" come before "2",
    // which a numeric sort would not do, and "A", "b" and "c" mixed with "Hall" show whether case
    // counts: a case-sensitive sort would put "Hall" before "b".
    ListInsertRow(list, 3, {L"10", L"b", L""});
    ListInsertRow(list, 4, {L"9", L"A", L""});
    ListInsertRow(list, 5, {L"100", L"c", L""});
    // Sorting is off until asked for, so the click leaves the rows in the order they were
    // inserted.
    ClickHeader(0);
    EXPECT_EQ(Column(0), (std::vector<QString>{"1", "2", "3", "10", "9", "100"}));
    EXPECT_FALSE(list->header()->isSortIndicatorShown());

    list->SetSortEnabled(true);
    struct Step {
        int column;
        std::vector<QString> first;
        Qt::SortOrder order;
    };
    // The steps build on each other on the same list. A second click on column 0 turns the order
    // round, and a click on another column starts again with ascending order.
    const Step steps[] = {
        {0, {"1", "10", "100", "2", "3", "9"}, Qt::AscendingOrder},
        {0, {"9", "3", "2", "100", "10", "1"}, Qt::DescendingOrder},
        {1, {"9", "10", "100", "1", "2", "3"}, Qt::AscendingOrder},  // A b c door Hall yard
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.column);
        ClickHeader(step.column);
        EXPECT_EQ(Column(0), step.first);
        EXPECT_TRUE(list->header()->isSortIndicatorShown());
        EXPECT_EQ(list->header()->sortIndicatorSection(), step.column);
        EXPECT_EQ(list->header()->sortIndicatorOrder(), step.order);
    }
    // Rows keep their texts together.
    EXPECT_EQ(Column(1), (std::vector<QString>{"A", "b", "c", "door", "Hall", "yard"}));
}

}  // namespace text_list_test
