// The cell table: its geometry, what it paints, and how presses and keys open,
// commit and walk its editors and post its clicks.

#include <QLineEdit>

#include "nvr/controls/combo_box2.h"
#include "nvr/controls/table.h"
#include "nvr/core/list_codecs.h"
#include "nvr/core/painting.h"
#include "nvr/core/text.h"
#include "platform/ui/controls.h"
#include "tests/nvr/controls_fixture.h"

namespace table_test {

using namespace nvr;
using nvrtest::Posted;

// The three greys lie far enough apart to tell fill, frame and text by pixel value; ink is
// searched for above 160, which neither fill nor frame reaches.
const QColor kBack(100, 100, 100);
const QColor kFrame(130, 130, 130);
const QColor kText(220, 220, 220);
constexpr int kTableId = 2;

class TableTest : public nvrtest::ControlsTest {
protected:
    // 3 columns of 400 / 3 and 3 rows of 100 / 3 pixels at (20, 30).
    void SetUp() override {
        nvrtest::ControlsTest::SetUp();
        table = new CTable;
        ASSERT_TRUE(table->Create(QRect(20, 30, 400, 100), parent, 3, 3, kBack, kFrame, kText, kTableId));
    }
    // In the table's own coordinates and read from the cell at each call, so it follows changed
    // widths; cell (0, 0) with edges 0, 0, 133, 33 gives (66, 16).
    QPoint Centre(int row, int column) const {
        const CellRect r = table->Cell(row, column)->rect;
        return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    void PressCell(int row, int column) {
        Press(table, Centre(row, column));
        Release(table, Centre(row, column));
    }
    void Key(Qt::Key key) { QTest::keyClick(table->Editor(), key); }
    // A closed editor is hidden and its pointer stays usable, so this may be asked after closing.
    bool Editing() const { return table->Editor()->isVisible(); }

    CTable* table = nullptr;
};

TEST_F(TableTest, CellEdgesComeFromTheFloatingWidthAndHeight) {
    // w = 133.33, h = 33.33: right = floor(w + left), not the next cell's left.
    struct Case {
        int row, column;
        CellRect rect;
    };
    // Column 2 starts at floor(266.67) = 266 and ends at floor(133.33 + 266) = 399, so the last
    // cell stops a pixel short of the table's 400; the bottom row ends at floor(33.33 + 66) = 99
    // in the same way.
    for (const Case& c : {Case{0, 0, {0, 0, 133, 33}}, Case{1, 1, {133, 33, 266, 66}},
                          Case{2, 2, {266, 66, 399, 99}}, Case{0, 2, {266, 0, 399, 33}}}) {
        SCOPED_TRACE(testing::Message() << c.row << "," << c.column);
        const CTableCell* cell = table->Cell(c.row, c.column);
        EXPECT_EQ(cell->rect, c.rect);
        EXPECT_EQ(cell->flags, 0);
        // A new cell holds plain black, not the table's text colour; the mask drops the alpha
        // byte.
        EXPECT_EQ(cell->textColour.rgb() & 0xFFFFFF, 0u);
        EXPECT_EQ(cell->background, kBack);
        EXPECT_EQ(cell->frame, kFrame);
        EXPECT_EQ(cell->format, kCellCentre);
        EXPECT_EQ(cell->editLimit, 512);
    }
    EXPECT_EQ(table->geometry(), QRect(20, 30, 400, 100));
    EXPECT_EQ(ui::ControlId(table), 0);
}

TEST_F(TableTest, ColumnWidthMovesTheNextLeftEdgeInEveryRow) {
    // Column 0 now ends at 50 and column 1 starts there, but column 1 keeps its right edge at 266,
    // so it grows from 133 to 216 pixels instead of moving.
    table->SetColumnWidth(0, 50);
    table->SetColumnWidth(2, 20);  // the last column: nothing else moves
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(table->Cell(r, 0)->rect.right, 50);
        EXPECT_EQ(table->Cell(r, 1)->rect.left, 50);
        EXPECT_EQ(table->Cell(r, 1)->rect.right, 266);
        EXPECT_EQ(table->Cell(r, 2)->rect.left, 266);
        EXPECT_EQ(table->Cell(r, 2)->rect.right, 286);
    }
}

TEST_F(TableTest, MergedCellsAreCoveredAndNotHit) {
    table->MergeCells(0, 1, 1, 2);
    // Cell (0, 1) keeps its left and top and takes right and bottom from cell (1, 2); the other
    // three cells of the block stay in the table, marked as covered.
    EXPECT_EQ(table->Cell(0, 1)->rect, (CellRect{133, 0, 399, 66}));
    EXPECT_TRUE(table->Cell(0, 2)->covered && table->Cell(1, 1)->covered && table->Cell(1, 2)->covered);
    EXPECT_FALSE(table->Cell(0, 0)->covered || table->Cell(2, 2)->covered);
    // (350, 50) lies where cell (1, 2) was, and the hit must yield the cell that covers it.
    EXPECT_EQ(table->CellAt(QPoint(350, 50)), table->Cell(0, 1));
    // The merged cell is drawn once: no frame line inside it.
    const QImage picture = Picture(QRect(20 + 134, 30 + 1, 264, 64));
    // The picture begins one pixel inside the merged cell, so its outer frame is left out while
    // the former inner edges at x 266 and y 33 would still show.
    EXPECT_EQ(nvrtest::CountColor(picture, kFrame), 0);
}

TEST_F(TableTest, PaintsFrameFillAndTextWithPasswordStars) {
    // A password cell must paint the same picture as a plain cell holding one star for each
    // character, so rows 0 and 1 differ only in text and flag.
    table->SetCell(0, 0, L"abc", std::nullopt, kCellPassword, QColor(0, 0, 0), QColor(0, 0, 0),
                   QColor(0, 0, 0), kCellLeft);
    table->SetCell(1, 0, L"***", std::nullopt, 0, QColor(), QColor(), QColor(), kCellLeft);
    // The colours go in as background, frame, text, as the pixels checked below show; each has its
    // own channel, so none can be taken for another.
    table->SetCell(2, 0, L"***", std::nullopt, 0, QColor(0, 0, 200), QColor(0, 200, 0), QColor(200, 0, 0),
                   kCellLeft);
    // Colour 0 takes the table's own colours.
    EXPECT_EQ(table->Cell(0, 0)->textColour, kText);
    EXPECT_EQ(table->Cell(0, 0)->background, kBack);
    Pump();
    const QImage stars = Picture(QRect(20, 30, 133, 33));
    const QImage typed = Picture(QRect(20, 30 + 33, 133, 33));
    EXPECT_EQ(stars, typed);
    // Two blank cells would be equal as well; bright pixels prove that text was painted.
    EXPECT_GT(nvrtest::CountPixels(stars, [](QRgb p) { return qGreen(p) > 160; }), 0);  // the stars' ink
    // Frame on the edges, fill inside, text from 10 pixels in.
    const QImage own = Picture(QRect(20, 30 + 66, 133, 33));
    EXPECT_EQ(own.pixelColor(0, 10), QColor(0, 200, 0));
    EXPECT_EQ(own.pixelColor(132, 10), QColor(0, 200, 0));
    EXPECT_EQ(own.pixelColor(5, 10), QColor(0, 0, 200));
    // Red ink on a blue fill: testing both channels leaves out the fill and the green frame, and
    // keeps pixels mostly blended towards the text.
    const QRect ink = nvrtest::PixelBox(own, [](QRgb p) { return qRed(p) > 100 && qBlue(p) < 100; });
    ASSERT_TRUE(ink.isValid());
    EXPECT_GE(ink.left(), 10);
    EXPECT_LE(ink.left(), 13);
}

// A value of a megabyte costs the cell what the cell can show: it keeps the
// first kMostCellChars characters and paints as a line of what fits would.
TEST_F(TableTest, ALongTextIsKeptAndDrawnOnlyAsFarAsTheCellShows) {
    const std::wstring longText(1 << 20, L'W');
    table->SetCell(0, 0, longText, std::nullopt, 0, QColor(), QColor(), QColor(), kCellLeft);
    // 200 letters already overflow the 133 pixels of the cell, so both rows must look alike though
    // their texts differ.
    table->SetCell(1, 0, std::wstring(200, L'W'), std::nullopt, 0, QColor(), QColor(), QColor(), kCellLeft);
    table->SetText(2, 0, longText);
    EXPECT_EQ(table->GetText(0, 0), longText.substr(0, kMostCellChars));
    EXPECT_EQ(table->GetText(2, 0).size(), kMostCellChars);
    Pump();
    EXPECT_EQ(Picture(QRect(20, 30, 133, 33)), Picture(QRect(20, 30 + 33, 133, 33)));
}

// A list wider than its cell, even in the narrowest letters, shows its first
// pieces from the cell's left and ends in the cut mark; nothing is drawn cut.
TEST_F(TableTest, AListWiderThanItsCellShowsItsStartAndEndsInTheMark) {
    std::string cutList, longList, longFirst;
    ASSERT_TRUE(nvr::ActionCodesToText("1|3|4|5|6|7|8|9|10|11|2|2|", cutList));
    ASSERT_FALSE(nvr::ActionCodesToText("3|4|5|6|7|8|9|10|2|", longList));
    ASSERT_FALSE(nvr::ActionCodesToText("2|3|4|5|6|7|8|9|10|", longFirst));
    const struct {
        const char* name;
        std::string text;
        int format;
    } cases[] = {
        {"a cut list, centred", cutList, kCellCentre},
        {"a cut list, right", cutList, kCellRight},
        {"a whole list, centred", longList, kCellCentre},
        {"a list whose first piece alone is about the cell's width", longFirst, kCellCentre},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        table->SetCell(0, 0, nvr::ToWide(c.text), std::nullopt, 0, QColor(), QColor(), QColor(), c.format);
        // Emptied before each case, so the entries read after grab(), which paints at once, come
        // from this painting alone.
        table->setProperty(nvr::kDrawnTextsProperty, QVariantList());
        table->setProperty(nvr::kCutTextsProperty, QVariant());
        table->grab();
        const CellRect cell = table->Cell(0, 0)->rect;
        QString shown;
        QRect at;
        // Entries are picked by row only and the last one wins; that works because cell (0, 0) is
        // the sole cell given a text.
        for (const QVariant& entry : table->property(nvr::kDrawnTextsProperty).toList())
            if (entry.toMap().value("rect").toRect().top() < cell.bottom) {
                shown = entry.toMap().value("text").toString();
                at = entry.toMap().value("rect").toRect();
            }
        table->setProperty(nvr::kDrawnTextsProperty, QVariant());
        EXPECT_TRUE(shown.startsWith(QString::fromStdString(c.text).section(", ", 0, 0) + ", "))
            << shown.toStdString();
        EXPECT_TRUE(shown.endsWith(", ...")) << shown.toStdString();
        EXPECT_FALSE(shown.contains(", , ")) << shown.toStdString();
        EXPECT_GE(at.left(), cell.left);
        EXPECT_LE(at.right(), cell.right);
        EXPECT_TRUE(table->property(nvr::kCutTextsProperty).toStringList().isEmpty())
            << table->property(nvr::kCutTextsProperty).toStringList().join(" | ").toStdString();
    }
}

TEST_F(TableTest, ClickableCellPostsColumnAndRowWithTheTableId) {
    table->SetFlags(2, 1, kCellClick, kCellCentre);
    PressCell(2, 1);
    PressCell(1, 1);  // a plain cell: nothing
    Pump();
    // Column 1 is in the high word and row 2 in the low word, 65538 in all, followed by the
    // table's id; press and release together post one message.
    EXPECT_EQ(parent->posted, (std::vector<Posted>{{kWmCommand, (1u << 16) | 2u, kTableId}}));
}

TEST_F(TableTest, EnterAndTabWalkTheEditCellsAndEscapeDropsTheText) {
    table->SetCell(0, 0, L"one", std::nullopt, kCellEdit, {}, {}, {}, kCellCentre);
    // Editing goes row by row, from (0, 0) to (1, 2) and then (2, 1), passing over cells without
    // kCellEdit; a walk by columns would fail here.
    table->SetCell(1, 2, L"two", std::nullopt, kCellEdit, {}, {}, {}, kCellCentre);
    table->SetCell(2, 1, L"three", std::nullopt, kCellEdit, {}, {}, {}, kCellCentre);
    PressCell(0, 0);
    ASSERT_TRUE(Editing());
    // The editor sits two pixels inside the cell on every side: 133 - 4 = 129 wide, 33 - 4 = 29
    // high.
    EXPECT_EQ(table->Editor()->geometry(), QRect(2, 2, 129, 29));
    EXPECT_EQ(ui::ControlId(table->Editor()), kTableEditId);
    QTest::keyClicks(table->Editor(), "X");
    EXPECT_EQ(table->GetText(0, 0), L"oneX");    // typed so far
    EXPECT_EQ(table->Cell(0, 0)->text, L"one");  // not yet taken
    Key(Qt::Key_Tab);
    EXPECT_EQ(table->Cell(0, 0)->text, L"oneX");
    EXPECT_EQ(table->Editor()->text(), QStringLiteral("two"));
    Key(Qt::Key_Return);
    EXPECT_EQ(table->Editor()->text(), QStringLiteral("three"));
    QTest::keyClicks(table->Editor(), "!");
    Key(Qt::Key_Escape);
    EXPECT_FALSE(Editing());
    EXPECT_EQ(table->Cell(2, 1)->text, L"three");
    // Tab in the last edit cell commits and leaves no editor open.
    PressCell(2, 1);
    QTest::keyClicks(table->Editor(), "3");
    Key(Qt::Key_Tab);
    EXPECT_FALSE(Editing());
    EXPECT_EQ(table->Cell(2, 1)->text, L"three3");
    EXPECT_TRUE(parent->posted.empty());
}

TEST_F(TableTest, EditorTakesTheCellsKindAndLosingFocusCommits) {
    struct Case {
        int flags;
        const char* typed;
        // Typed key by key, so the editor can refuse single characters: of 1a2 the digits cell
        // keeps 12, and a read-only cell opens an editor that takes nothing.
        std::wstring kept;
        QLineEdit::EchoMode echo;
    };
    const Case cases[] = {
        {kCellEdit | kCellDigits, "1a2", L"12", QLineEdit::Normal},
        {kCellEdit | kCellPassword, "pw", L"pw", QLineEdit::Password},
        {kCellEdit | kCellReadOnly, "zz", L"", QLineEdit::Normal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        table->SetCell(1, 1, L"", std::nullopt, c.flags, {}, {}, {}, kCellCentre);
        PressCell(1, 1);
        ASSERT_TRUE(Editing());
        EXPECT_EQ(table->Editor()->echoMode(), c.echo);
        QTest::keyClicks(table->Editor(), c.typed);
        // Another widget takes the focus: the text goes into the cell.
        parent->setFocus();
        ASSERT_TRUE(PumpUntil([&] { return !Editing(); }));
        EXPECT_EQ(table->Cell(1, 1)->text, c.kept);
    }
    table->SetCell(1, 1, L"", std::nullopt, kCellEdit, {}, {}, {}, kCellCentre);
    // Set before the press that opens the editor, which then stops at three characters: abcdef
    // ends as abc.
    table->SetEditLimit(1, 1, 3);
    PressCell(1, 1);
    QTest::keyClicks(table->Editor(), "abcdef");
    PressCell(0, 0);  // a press on another cell commits too
    EXPECT_FALSE(Editing());
    EXPECT_EQ(table->Cell(1, 1)->text, L"abc");
}

TEST_F(TableTest, ListTextChangesOnlyWhenClosedByAPressElsewhere) {
    // Records the calls of both callbacks; the second one has no tag and writes "second" there,
    // which tells them apart.
    struct Call {
        int row, column;
        CComboBox2* list;
        std::uint32_t data;
        std::wstring tag;
    };
    std::vector<Call> calls;
    table->SetCell(0, 1, L"", std::nullopt, kCellList, {}, {}, {}, kCellCentre);
    // An index out of range falls back to the first item: -4 becomes 0, with the text Low.
    table->SetComboItems(0, 1, std::vector<std::string>{"Low", "Mid", "High"}, -4);
    EXPECT_EQ(table->Cell(0, 1)->selected, 0);
    EXPECT_EQ(table->Cell(0, 1)->text, L"Low");
    table->SetComboCallback(
        0, 1,
        [&](int r, int c, CComboBox2* l, std::uint32_t d, const std::wstring& t) {
            calls.push_back({r, c, l, d, t});
        },
        7, L"level");
    table->SetComboCallback2(
        0, 1,
        [&](int r, int c, CComboBox2* l, std::uint32_t d) {
            calls.push_back({r, c, l, d, L"second"});
        },
        9);

    PressCell(0, 1);
    ASSERT_TRUE(table->List()->isVisible());
    EXPECT_EQ(table->List()->geometry(), QRect(135, 2, 129, 29));
    // Closes only the drop-down; the list box stays open over the cell, so the choice is still
    // pending.
    table->List()->hidePopup();
    table->List()->setCurrentIndex(2);
    // GetText reads the open list, while the cell keeps its old text and index until the press on
    // another cell.
    EXPECT_EQ(table->GetText(0, 1), L"High");
    EXPECT_EQ(table->Cell(0, 1)->text, L"Low");
    EXPECT_EQ(table->Cell(0, 1)->selected, 0);
    PressCell(2, 2);
    EXPECT_FALSE(table->List()->isVisible());
    EXPECT_EQ(table->Cell(0, 1)->text, L"High");
    EXPECT_EQ(table->Cell(0, 1)->selected, 2);
    ASSERT_EQ(calls.size(), 1u);
    // The second callback's user data replaced the first's; the tag picks the first callback.
    EXPECT_EQ(calls[0].row, 0);
    EXPECT_EQ(calls[0].column, 1);
    EXPECT_EQ(calls[0].list, table->List());
    EXPECT_EQ(calls[0].data, 9u);
    EXPECT_EQ(calls[0].tag, L"level");

    // Without a tag the second callback runs.
    table->SetComboCallback(0, 1, nullptr, 9, L"");
    PressCell(0, 1);
    table->List()->hidePopup();
    table->List()->setCurrentIndex(1);
    // Counted with the list still open: the callback runs when the choice changes, not on closing,
    // so the cell itself still holds the old choice then.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].tag, L"second");
}

TEST_F(TableTest, ItemsByTextMatchWithoutCaseOrLeaveTheCell) {
    table->SetComboItems(1, 0, std::vector<std::wstring>{L"Off", L"On"}, 1);
    // NIGHT finds Night at index 2, and the cell takes the item's spelling.
    table->SetComboItemsByText(1, 0, std::vector<std::string>{"Auto", "Day", "Night"}, "NIGHT");
    EXPECT_EQ(table->Cell(1, 0)->selected, 2);
    EXPECT_EQ(table->GetTextA(1, 0), "Night");
    table->SetComboItemsByText(1, 0, std::vector<std::wstring>{L"A", L"B"}, L"C");
    // C isn't among the new items, so the call changes nothing, not even the item list.
    EXPECT_EQ(table->Cell(1, 0)->items, (std::vector<std::wstring>{L"Auto", L"Day", L"Night"}));
    EXPECT_EQ(table->Cell(1, 0)->selected, 2);
    EXPECT_EQ(table->Cell(1, 0)->text, L"Night");
}

TEST_F(TableTest, ClearingCellsAndAlternateColumns) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            table->SetComboItems(r, c, std::vector<std::string>{"x"}, 0);
    table->SetEditLimit(1, 1, 4);
    // True spares row 0 and 1 is the first column: of three columns only column 1 is cleared, in
    // rows 1 and 2.
    table->ClearAlternateColumns(true, 1);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            SCOPED_TRACE(testing::Message() << r << "," << c);
            const bool cleared = r >= 1 && c == 1;
            EXPECT_EQ(table->Cell(r, c)->text.empty(), cleared);
            EXPECT_EQ(table->Cell(r, c)->selected, cleared ? -1 : 0);
            // Cell (1, 1) had 4: clearing sets the limit back to 512 too.
            EXPECT_EQ(table->Cell(r, c)->editLimit, 512);
        }
    // False includes row 0, and from column 0 every second column goes, so 0 and 2 are emptied.
    table->ClearAlternateColumns(false, 0);
    EXPECT_TRUE(table->Cell(0, 0)->text.empty() && table->Cell(0, 2)->text.empty());
    // Read-only closes an editor open on the cell.
    table->SetFlags(0, 0, kCellEdit, kCellLeft);
    PressCell(0, 0);
    ASSERT_TRUE(Editing());
    // Pressing a cell that is read-only already opens an editor that refuses input; setting the
    // flag during editing closes the editor at once.
    table->SetFlags(0, 0, kCellEdit | kCellReadOnly, kCellLeft);
    EXPECT_FALSE(Editing());
    EXPECT_EQ(table->Cell(0, 0)->format, kCellLeft);
}

}  // namespace table_test
