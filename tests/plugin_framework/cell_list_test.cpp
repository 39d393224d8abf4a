// CXListCtrl drawn offscreen: the cell a click marks, the indent of the cell
// texts and the row height of its font, sampled from the rendered rows.

#include "plugin/framework/cell_list.h"

#include "tests/support/deadlines.h"
#include "tests/ui/gui_test.h"

#include <QFontInfo>
#include <QHeaderView>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

namespace cell_list_test {

using setup::CXListCtrl;

// With these sizes SetUp makes the list 7 * 85 + 100 = 695 pixels wide, which leaves a strip right
// of the last column that belongs to no cell. The outside click at x = 645 needs that strip.
constexpr int kColumns = 7;
constexpr int kRows = 6;
constexpr int kColumnWidth = 85;
const QRgb kMark = qRgb(128, 128, 255);

// The tour page's grid: 6 x 7 cells reading "---", 9-point font, grid lines.
class CellList : public ::testing::Test {
protected:
    void SetUp() override {
        list_ = new CXListCtrl(&host_);
        list_->header()->hide();
        list_->setGeometry(0, 0, kColumns * kColumnWidth + 100, 200);
        // The size is in tenths of a point, so 90 is 9 points, just as 240 gives 24.0 further
        // down.
        list_->SetListFont(90, CXListCtrl::kGridLines);
        for (int c = 0; c < kColumns; ++c)
            list_->InsertColumn(c, QString(), kColumnWidth, Qt::AlignCenter);
        for (int r = 0; r < kRows; ++r) {
            // InsertItem fills column 0 itself, so the inner loop starts at column 1.
            list_->InsertItem(r, "---");
            for (int c = 1; c < kColumns; ++c)
                list_->SetItemText(r, c, "---");
        }
        host_.resize(list_->size());
        host_.show();
        // A fatal failure here makes GoogleTest skip the test body, so no test samples a window
        // that never appeared.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host_));
    }
    QRect Cell(int row, int column) const {
        // The rectangle is in viewport coordinates. The same numbers therefore serve for clicks on
        // the viewport and as pixel positions in the grabbed image, as long as the device pixel
        // ratio is 1.
        QRect rect = list_->visualRect(list_->model()->index(row, column));
        return rect;
    }
    void ClickAt(QPoint pos) {
        QTest::mouseClick(list_->viewport(), Qt::LeftButton, Qt::NoModifier, pos);
        QCoreApplication::processEvents();
    }
    // RGB32 pixels read back with full alpha, which lets them be compared directly with qRgb()
    // values.
    QImage Rows() const { return list_->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    // A point of the cell's fill, left of where its text starts.
    QRgb Fill(const QImage& rows, int row, int column) const {
        const QRect cell = Cell(row, column);
        return rows.pixel(cell.left() + 3, cell.center().y());
    }
    QRgb Base() const { return list_->palette().color(QPalette::Base).rgb(); }

    // Members are initialised in declaration order, so this has to stay above host_: a QWidget
    // cannot be constructed without an application object.
    QApplication* app_ = guitest::App();  // before any widget
    QWidget host_;
    CXListCtrl* list_ = nullptr;
};

TEST_F(CellList, AClickMarksOnlyItsCellOfTheSelectedRow) {
    ClickAt(Cell(1, 2).center());
    ASSERT_EQ(list_->GetSelectedRows(), std::vector<int>{1});
    QImage rows = Rows();
    // Row 1 is the selected row, yet its other six cells must keep the base colour: the selection
    // itself paints nothing, only the clicked cell is filled.
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c)
            EXPECT_EQ(Fill(rows, r, c), r == 1 && c == 2 ? kMark : Base()) << r << "," << c;
    // The mark covers the cell's span and nothing beyond it.
    const QRect cell = Cell(1, 2);
    EXPECT_EQ(rows.pixel(cell.left(), cell.center().y()), kMark);
    // QRect::right() is the last pixel inside the cell, so right + 2 is the second pixel of the
    // next column, and left - 2 is the second to last of the previous one.
    EXPECT_EQ(rows.pixel(cell.left() - 2, cell.center().y()), Base());
    EXPECT_EQ(rows.pixel(cell.right() + 2, cell.center().y()), Base());

    // Later paints keep the mark until the next click.
    list_->viewport()->repaint();
    rows = Rows();
    EXPECT_EQ(Fill(rows, 1, 2), kMark);
    ClickAt(Cell(4, 0).center());
    rows = Rows();
    EXPECT_EQ(Fill(rows, 1, 2), Base());
    EXPECT_EQ(Fill(rows, 4, 0), kMark);
    EXPECT_EQ(Fill(rows, 4, 1), Base());
    // Painting a marked cell is what brings the focus back, so it is dropped first and a repaint
    // forced. The wait runs the event loop, since the focus may arrive only after the paint.
    list_->clearFocus();
    list_->viewport()->repaint();
    EXPECT_TRUE(QTest::qWaitFor([&] { return list_->hasFocus(); }, testsupport::kWorkEndsMs))
        << "a marked cell takes the focus";
}

TEST_F(CellList, AClickOutsideEveryCellMarksNothing) {
    ClickAt(Cell(3, 5).center());
    // Without a mark to begin with, the check below would pass even if the second click did
    // nothing.
    ASSERT_EQ(Fill(Rows(), 3, 5), kMark);
    // Right of the last column, in the same row: no cell holds the point.
    ClickAt(QPoint(kColumns * kColumnWidth + 50, Cell(3, 0).center().y()));
    const QImage rows = Rows();
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c)
            EXPECT_EQ(Fill(rows, r, c), Base()) << r << "," << c;
}

TEST_F(CellList, TextsStartAfterTheirIndent) {
    const QFontMetrics metrics(list_->font());
    const int twelve = metrics.horizontalAdvance(QString(12, ' '));
    const int ten = metrics.horizontalAdvance(QString(10, ' '));
    // The position check below allows one pixel either way, so the indents must lie more than two
    // pixels apart for a wrong one to be noticed.
    ASSERT_GT(twelve - ten, 2) << "the two indents must be told apart";
    // Texts of 9, 10 and 12 characters get ten blanks; the shorter 8 and the longer 13 get twelve.
    const struct {
        int length;
        int blanks;
    } cases[] = {{8, 12}, {9, 10}, {10, 10}, {12, 10}, {13, 12}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        list_->SetItemText(0, 1, QString(c.length, 'H'));
        const QImage rows = Rows();
        const QRect cell = Cell(0, 1);
        // The first inked column of the cell, and where the text ends.
        int first = -1, last = -1;
        // The scan goes column by column from the left, so first is set once and last keeps moving
        // right. No cell is marked here, so any colour but the base counts as ink; the outermost
        // pixels at the right and bottom are left out to keep grid lines from counting.
        for (int x = cell.left(); x < cell.right() - 1; ++x)
            for (int y = cell.top(); y < cell.bottom() - 1; ++y)
                if (rows.pixel(x, y) != Base()) {
                    if (first < 0) first = x;
                    last = x;
                }
        const int indent = c.blanks == 12 ? twelve : ten;
        // The left bearing is the gap between the pen position and the stem of the H, which is
        // where ink really begins.
        const int expected = cell.left() + indent + metrics.leftBearing('H');
        EXPECT_NEAR(first, expected, 1);
        EXPECT_EQ(CXListCtrl::IndentedText(QString(c.length, 'H')),
                  QString(c.blanks, ' ') + QString(c.length, 'H'));
        if (indent + metrics.horizontalAdvance(QString(c.length, 'H')) > kColumnWidth) {
            EXPECT_LT(last, cell.right()) << "clipped at the column's edge";
        }
    }
    // The long text does not spill into the next cell.
    const QImage rows = Rows();
    // Cell (0, 1) still holds the 13 letters of the last case. The neighbour's own "---" starts
    // after at least ten blanks, so ink within that width could only come from the long text.
    const QRect next = Cell(0, 2);
    for (int x = next.left(); x < next.left() + ten - 1; ++x)
        EXPECT_EQ(rows.pixel(x, next.top() + metrics.ascent() - 2), Base()) << x;
}

TEST_F(CellList, RowsAreAsHighAsTheFontAndItsLeading) {
    // Computed from the font in use, because the face and its metrics differ between systems. A
    // height of 15 with a leading of 0, for example, gives a row of 16.
    auto expected = [](const QFont& font) {
        const QFontMetrics metrics(font);
        return metrics.height() + metrics.leading() + 1;
    };
    CXListCtrl plain;
    plain.InsertColumn(0, "A", 80);
    plain.InsertItem(0, "x");
    EXPECT_EQ(plain.RowHeight(), expected(plain.font()));
    EXPECT_EQ(plain.visualRect(plain.model()->index(0, 0)).height(), plain.RowHeight());
    EXPECT_EQ(plain.ExtendedStyle(), 0u);

    plain.SetListFont(240, CXListCtrl::kGridLines);
    // QFont::family() returns the name that was asked for, even when another face is substituted.
    EXPECT_EQ(plain.font().family(), "Microsoft Sans Serif");
    EXPECT_EQ(plain.font().pointSizeF(), 24.0);
    EXPECT_EQ(plain.ExtendedStyle(), CXListCtrl::kGridLines);
    EXPECT_EQ(plain.RowHeight(), expected(plain.font()));
    EXPECT_GT(plain.RowHeight(), 30) << "measured again for the bigger font";
    EXPECT_EQ(plain.visualRect(plain.model()->index(0, 0)).height(), plain.RowHeight());
    // Whatever face fontconfig gives for the name.
    std::printf("Microsoft Sans Serif is drawn with %s\n",
                QFontInfo(plain.font()).family().toStdString().c_str());
}

TEST_F(CellList, ATemplateEntryMakesASingleSelectionList) {
    const ui::ControlSpec spec = setup::XListCtrlSpec(2572, ui::kNoHeader);
    // The widget is destroyed at the end of the test, before host_, and its destructor takes it
    // off the parent's child list, so it is not deleted twice.
    std::unique_ptr<QWidget> made(spec.make(&host_));
    auto* list = qobject_cast<CXListCtrl*>(made.get());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(spec.kind, ui::Ctl::Custom);
    EXPECT_TRUE(list->header()->isHidden());
    EXPECT_EQ(list->selectionMode(), QAbstractItemView::SingleSelection);
}

}  // namespace cell_list_test
