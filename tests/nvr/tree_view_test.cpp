// The page tree: the fonts of its levels, the flat item look with custom
// drawing on, and a standard tree in the control's colours with it off.

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QToolTip>

#include <memory>

#include "nvr/controls/tree_view.h"
#include "nvr/core/painting.h"
#include "tests/nvr/controls_fixture.h"
#include "tests/support/deadlines.h"

namespace tree_view_test {

using namespace nvr;

// The same colour serves normal text, selected text and the control itself, so the tests recognise
// a selection by its background and frame instead.
const QColor kText(220, 220, 220);
const QColor kBackground(83, 83, 83);
// Blue exceeds red by 37 here and by 22 in the frame colour. The pixel tests below depend on these
// differences: a limit of 60 lets the box through, a limit of 30 does not.
const QColor kSelectedBk(71, 88, 108);
const QColor kFrame(129, 139, 151);

// Makes a spec that is in use. The height becomes the font's pixel size, so Spec(6, 15, 600) is
// expected to give 15 pixels at weight 600.
TreeFontSpec Spec(int width, int height, int weight) {
    return TreeFontSpec{true, width, height, weight, QStringLiteral("Arial"), 0};
}

class TreeViewTest : public nvrtest::ControlsTest {
protected:
    // The main dialog's tree: two groups, the first with two pages.
    std::unique_ptr<CTreeView> MakeTree(bool custom) {
        // The tree has both a Qt parent and a unique_ptr. The pointer is local to each test and so
        // deletes the tree first, which takes it off the parent's list of children.
        auto tree = std::make_unique<CTreeView>(parent);
        tree->setGeometry(10, 10, 240, 200);
        auto* network = new QTreeWidgetItem(tree.get(), QStringList{QStringLiteral("Network")});
        new QTreeWidgetItem(network, QStringList{QStringLiteral("Internet")});
        new QTreeWidgetItem(network, QStringList{QStringLiteral("DDNS")});
        new QTreeWidgetItem(tree.get(), QStringList{QStringLiteral("System")});
        // Children of a collapsed item have no rectangle, and the tests need one for the pages
        // under Network.
        tree->expandAll();
        tree->SetSelectedTextColor(kText);
        tree->SetSelectedBkColor(kSelectedBk);
        tree->SetSelectionFrameColor(kFrame);
        tree->SetNormalTextColor(kText);
        tree->SetNormalBkColor(kBackground);
        tree->SetTopLevelFont(Spec(6, 15, 600));
        tree->SetChildFont(Spec(5, 15, 400));
        tree->SetTextColor(kText);
        tree->SetBkColor(kBackground);
        tree->SetCustomDraw(custom);
        tree->show();
        // The page Internet is the selected row in the drawing tests.
        tree->setCurrentItem(network->child(0));
        return tree;
    }
    // Grabs the item's own rectangle, which starts after the indentation, so x 0 of the image is
    // not the left edge of the viewport.
    QImage Row(CTreeView* tree, QTreeWidgetItem* item) {
        return tree->viewport()
            ->grab(tree->visualItemRect(item))
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }
};

TEST_F(TreeViewTest, EachLevelTakesItsOwnFontOrTheControls) {
    CTreeView tree(parent);
    QFont own(QStringLiteral("DejaVu Serif"));
    // Family and size both differ from what Spec gives, so a font taken from the wrong source
    // shows up in each comparison.
    own.setPixelSize(11);
    tree.setFont(own);
    auto* top = new QTreeWidgetItem(&tree, QStringList{QStringLiteral("Network")});
    auto* child = new QTreeWidgetItem(top, QStringList{QStringLiteral("Internet")});
    const QModelIndex topIndex = tree.indexFromItem(top);
    const QModelIndex childIndex = tree.indexFromItem(child);

    struct Row {
        bool topInUse, childInUse;
        int topPixels, topWeight, childPixels, childWeight;
    };
    // The four rows cover each combination of the two flags, to show that the levels do not affect
    // each other. A level whose spec is not in use falls back to the control's font at 11 pixels
    // and weight 400.
    for (const Row& row : {Row{false, false, 11, 400, 11, 400}, Row{true, false, 15, 600, 11, 400},
                           Row{false, true, 11, 400, 15, 400}, Row{true, true, 15, 600, 15, 400}}) {
        TreeFontSpec topSpec = Spec(6, 15, 600);
        topSpec.inUse = row.topInUse;
        TreeFontSpec childSpec = Spec(5, 15, 400);
        childSpec.inUse = row.childInUse;
        // The specs are set again on the same tree in each pass, so switching one off must also
        // undo the pass before: the top level goes from 15 back to 11 in the third.
        tree.SetTopLevelFont(topSpec);
        tree.SetChildFont(childSpec);
        SCOPED_TRACE(testing::Message() << "top " << row.topInUse << ", child " << row.childInUse);
        const QFont topFont = tree.ItemFont(topIndex);
        const QFont childFont = tree.ItemFont(childIndex);
        EXPECT_EQ(topFont.pixelSize(), row.topPixels);
        EXPECT_EQ(topFont.weight(), row.topWeight);
        EXPECT_EQ(childFont.pixelSize(), row.childPixels);
        EXPECT_EQ(childFont.weight(), row.childWeight);
        // Comparing whole fonts covers the family too, which the sizes and weights above would
        // not.
        EXPECT_EQ(topFont == own, !row.topInUse);
        EXPECT_EQ(childFont == own, !row.childInUse);
    }
    // "Arial" is its metric twin where that is installed.
    if (QFontDatabase::hasFamily(QStringLiteral("Liberation Sans"))) {
        // The loop's last pass leaves both specs in use, so this is the font asked for as Arial
        // and not the control's own.
        EXPECT_EQ(QFontInfo(tree.ItemFont(topIndex)).family(), QStringLiteral("Liberation Sans"));
    }
}

TEST_F(TreeViewTest, CustomDrawingBoxesTheSelectedItemOnAFlatBackground) {
    std::unique_ptr<CTreeView> tree = MakeTree(true);
    QTreeWidgetItem* network = tree->topLevelItem(0);
    QTreeWidgetItem* selected = network->child(0);
    const QRect rect = tree->visualItemRect(selected);
    const QImage row = Row(tree.get(), selected);
    // The whole row, branch area included: no trace of the style's own highlight.
    const QImage wholeRow = tree->viewport()
                                ->grab(QRect(0, rect.top(), tree->viewport()->width(), rect.height()))
                                .toImage()
                                .convertToFormat(QImage::Format_RGB32);
    // A standard highlight is strongly blue. The selected background and the frame stay under the
    // limit of 60, so anything counted here comes from the style.
    EXPECT_EQ(nvrtest::CountPixels(wholeRow, [](QRgb p) { return qBlue(p) > qRed(p) + 60; }), 0);

    // The box from the label's left to the text width + 7, framed.
    const int textWidth = MeasureText(tree->ItemFont(tree->indexFromItem(selected)), L"Internet").width();
    // Finds the box by the exact frame colour, with the alpha byte masked off.
    const QRect box =
        nvrtest::PixelBox(row, [](QRgb p) { return (p & 0xFFFFFF) == (kFrame.rgb() & 0xFFFFFF); });
    ASSERT_FALSE(box.isEmpty());
    EXPECT_EQ(box.width(), textWidth + 7);
    EXPECT_EQ(box.height(), rect.height());
    // The letters and their smoothed edges cover part of the box, so a third of the text's area is
    // enough to show that it is filled.
    EXPECT_GT(nvrtest::CountColor(row, kSelectedBk), textWidth * rect.height() / 3);
    // Beyond the box up to the text width + 57: the flat background.
    const int left = box.left();
    // The box ends at left + textWidth + 6 and the check starts two pixels on. With a text 50 wide
    // and left at 0 it covers x 58 to 106. The second condition keeps x inside the image when the
    // row is narrower.
    for (int x = left + textWidth + 8; x < left + textWidth + 57 && x < row.width(); ++x)
        EXPECT_EQ(row.pixel(x, rect.height() / 2) & 0xFFFFFF, kBackground.rgb() & 0xFFFFFF) << x;

    // Other items: no box, their text in the normal colour on the background.
    const QImage other = Row(tree.get(), network);
    EXPECT_EQ(nvrtest::CountColor(other, kSelectedBk), 0);
    EXPECT_EQ(nvrtest::CountColor(other, kFrame), 0);
    // Smoothing leaves few pixels in the pure text colour, hence the low limit.
    EXPECT_GT(nvrtest::CountColor(other, kText), 5);
    // This item has no box, so the limit can be tighter than for the selected row: at 30 even the
    // control's own selected background, with its difference of 37, would be counted.
    EXPECT_EQ(nvrtest::CountPixels(other, [](QRgb p) { return qBlue(p) > qRed(p) + 30; }), 0)
        << "no standard highlight left over";
}

TEST_F(TreeViewTest, WithoutCustomDrawingItIsAStandardTreeInTheControlsColours) {
    std::unique_ptr<CTreeView> tree = MakeTree(false);
    QTreeWidgetItem* network = tree->topLevelItem(0);
    const QImage all = tree->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // MakeTree sets the selection colours in both modes, but they must have no effect while custom
    // drawing is off.
    EXPECT_EQ(nvrtest::CountColor(all, kSelectedBk), 0);
    EXPECT_EQ(nvrtest::CountColor(all, kFrame), 0);
    // The control's background under the rows and its text colour in them.
    EXPECT_GT(nvrtest::CountColor(all, kBackground), all.width() * all.height() / 2);
    // Counts light pixels instead of the exact 220, so smoothed letter edges help, while the
    // background at 83 stays far below the limit.
    EXPECT_GT(nvrtest::CountPixels(Row(tree.get(), network),
                                   [](QRgb p) { return qRed(p) > 180 && qGreen(p) > 180 && qBlue(p) > 180; }),
              5);
    // The selected row in the style's own highlight.
    const QColor highlight = tree->palette().color(QPalette::Active, QPalette::Highlight);
    // The style picks the highlight by whether the window is active, which is not certain in a
    // test, so the pixels of either colour count.
    const QColor inactive = tree->palette().color(QPalette::Inactive, QPalette::Highlight);
    const QImage selected = Row(tree.get(), network->child(0));
    EXPECT_GT(nvrtest::CountColor(selected, highlight) + nvrtest::CountColor(selected, inactive), 50);
}

TEST_F(TreeViewTest, ALabelTheTreeCutsOffShowsWholeInATooltip) {
    for (bool custom : {true, false}) {
        SCOPED_TRACE(custom ? "custom drawn" : "standard");
        // A new tree for each mode, because the long label is written into its items.
        std::unique_ptr<CTreeView> tree = MakeTree(custom);
        QTreeWidgetItem* network = tree->topLevelItem(0);
        const QString longLabel = QStringLiteral("Notification Server and everything about it");
        network->child(1)->setText(0, longLabel);
        // Returns the tooltip an item brings up, or an empty text if there is none. An earlier
        // tooltip has to be gone first, or it would be taken for the answer to this question.
        auto ask = [&](QTreeWidgetItem* item) {
            // Qt hides a tooltip a moment after it is told to.
            QToolTip::hideText();
            EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, testsupport::kWorkEndsMs));
            const QPoint at = tree->visualItemRect(item).center();
            // The event is sent straight to the viewport, so there is no hover delay to wait for.
            // It needs the position twice: within the viewport to find the item, and on the screen
            // to place the tooltip.
            QHelpEvent help(QEvent::ToolTip, at, tree->viewport()->mapToGlobal(at));
            QApplication::sendEvent(tree->viewport(), &help);
            return QToolTip::isVisible() ? QToolTip::text() : QString();
        };
        // The long label is asked about first, so the empty answers after it also show that its
        // tooltip does not linger. The tree is 240 pixels wide, too narrow for this label but wide
        // enough for the other two.
        EXPECT_EQ(ask(network->child(1)), longLabel);
        EXPECT_EQ(ask(network->child(0)), QString()) << "a label that fits";
        EXPECT_EQ(ask(network), QString());
        // A tooltip is global to the application and would otherwise outlive this tree.
        QToolTip::hideText();
    }
}

}  // namespace tree_view_test
