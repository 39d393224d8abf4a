// The analytics rule editor on a 360 x 240 preview (rule cells of 15 x 15)
// with a double of the analytics page that converts to a 720 x 480 analytics
// size: cell rules, the Cross line, rectangles kept inside the picture, the
// rule menu's check marks, the green guides, and the spot-exposure grid.

#include <QKeyEvent>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/plugin_video/editor_fixture.h"

namespace rule_editor_test {

using preview::Rect;
using ::testing::ElementsAre;

// The analytics page as the editor sees it; ConvertRect scales to width x height.
struct AnalyticPageDouble : preview::AnalyticRulePage {
    // Numbers are kept in order of arrival, so a test can also prove that no second notice came
    // while the type stayed the same.
    void OnAnalyticMenu(int type) override { menus.push_back(type); }
    void ApplyRule(int rule, const QString& query) override {
        (void)rule;
        rules.push_back(query.toStdString());
    }
    // Multiplying before dividing keeps the integer arithmetic exact at the default sizes: x = 50
    // becomes 50 * 720 / 360 = 100. With a size of zero or less, or another direction than 1, it
    // answers false and leaves out as it was, which is how a test plays an analytics size that is
    // not known.
    bool ConvertRect(int l, int t, int r, int b, Rect* out, int toDevice) override {
        if (width <= 0 || height <= 0 || toDevice != 1) return false;
        *out = {l * width / clientWidth, t * height / clientHeight, r * width / clientWidth,
                b * height / clientHeight};
        return true;
    }

    // The defaults double both axes, so an expected rule value is twice the preview pixel. Setting
    // width to 0 makes ConvertRect fail.
    int width = 720, height = 480, clientWidth = 360, clientHeight = 240;
    std::vector<int> menus;
    std::vector<std::string> rules;
};

// "event=1&exclusion_area=" and 384 values with ones at the given cells (row * 24 + column).
std::string CellRule(std::initializer_list<int> ones, char rest = '0') {
    std::string area;
    for (int i = 0; i < 384; ++i) {
        const bool one = std::find(ones.begin(), ones.end(), i) != ones.end();
        // The comma goes in front of each value but the first, so the text has no comma at its
        // end.
        area += std::string(i ? "," : "") + (one ? (rest == '0' ? '1' : '0') : rest);
    }
    return "event=1&exclusion_area=" + area;
}

// The 384 cells are 24 columns by 16 rows, which on 360 x 240 makes 15 x 15 pixels each. Dividing
// a mouse position by 15 therefore gives its column or row in the tests below.
class RuleEditorTest : public previewtest::EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        Make(1, 360, 240);
        // What the analytics page does.
        manager_->SetAnalyticPage(&page_);
        // The tests start from type 3000, None, so the first rule type picked from the menu is a
        // change and reaches page_.menus.
        manager_->SetRuleType(3000);
        manager_->StartRuleEdit(3000, 1);
        manager_->SetMenuMode(6);
    }
    // Sends the press alone, without a release. sendEvent hands it to the window directly and
    // returns after it was handled, so the picture can be checked on the next line.
    void Key(int key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(Window(), &event);
    }
    preview::RuleEditor& Rules() { return Editor().Rules(); }

    AnalyticPageDouble page_;
};

TEST_F(RuleEditorTest, CellRulesSetAllClearAllOverlapAndClearMode) {
    RightClick({10, 10}, {"Motion", "Set all"});
    EXPECT_THAT(page_.menus, ElementsAre(3001));
    ASSERT_EQ(page_.rules.size(), 1u);
    EXPECT_EQ(page_.rules[0], CellRule({}, '1'));
    // The hatching leaves gaps, so the check asks for more than 20 of the cell's 225 pixels, not
    // for all of them.
    EXPECT_GT(Count(Grab(), {0, 0, 15, 15}, previewtest::colours::kBlock), 20);  // hatched
    RightClick({10, 10}, {"Motion", "Clear all"});
    EXPECT_EQ(page_.rules.back(), CellRule({}));
    EXPECT_EQ(Count(Grab(), {0, 0, 360, 240}, previewtest::colours::kBlock), 0);

    // One pixel over a cell's edge takes that cell in.
    Drag({31, 31}, {{40, 40}, {46, 46}});
    // 31 / 15 = 2 and 46 / 15 = 3, as 45 is the first pixel of column and row 3. The drag so
    // covers columns 2 and 3 in rows 2 and 3.
    EXPECT_EQ(page_.rules.back(), CellRule({2 * 24 + 2, 2 * 24 + 3, 3 * 24 + 2, 3 * 24 + 3}));
    RightClick({10, 10}, {"Motion", "Clear mode"});
    Drag({50, 50}, {{52, 52}});
    // Both 50 / 15 and 52 / 15 are 3, so in clear mode this short drag empties the cell in row 3,
    // column 3 and leaves the other three set.
    EXPECT_EQ(page_.rules.back(), CellRule({2 * 24 + 2, 2 * 24 + 3, 3 * 24 + 2}));
    EXPECT_THAT(page_.menus, ElementsAre(3001));  // the type did not change again

    // A map from the device, column by column.
    std::vector<uint8_t> cells(384, 0);
    // The device's map runs down the 16 rows of a column before the next column starts, so this
    // index is column 1, row 2.
    cells[1 * 16 + 2] = 1;
    manager_->StartRuleEdit(3001, 1);
    manager_->LoadMotionCells(3001, cells.data());
    manager_->SendRule(3001);
    // The rule text runs row by row instead, which puts the same cell at 2 * 24 + 1 = 49. Mixing
    // up the two orders would set a different cell.
    EXPECT_EQ(page_.rules.back(), CellRule({2 * 24 + 1}));
}

TEST_F(RuleEditorTest, ACrossLineKeepsItsDirectionAndItsEndHandleIsLarger) {
    RightClick({10, 10}, {"Cross", "Set mode"});
    EXPECT_THAT(page_.menus, ElementsAre(3003));
    Drag({300, 100}, {{200, 120}, {100, 140}});
    // The start stays the point where the button went down, although it lies to the right of the
    // end: 300 becomes sx=600 and 100 becomes ex=200.
    EXPECT_EQ(page_.rules.back(), "event=3&sx=600&sy=200&ex=200&ey=280");
    // The start's handle reaches 6 pixels to each side of (300, 100), the end's 9 pixels to each
    // side of (100, 140).
    EXPECT_THAT(Rules().LineHandles(), ElementsAre(Rect{294, 94, 306, 106}, Rect{91, 131, 109, 149}));

    // (200, 120) is the middle of the line and outside both handles, so the drag moves the whole
    // line. Its shift of (50, -60) takes the ends to (350, 40) and (150, 80).
    Hover({200, 120});
    EXPECT_EQ(Window()->cursor().shape(), Qt::SizeAllCursor);
    Drag({200, 120}, {{250, 60}});
    EXPECT_EQ(page_.rules.back(), "event=3&sx=700&sy=80&ex=300&ey=160");
    // Past the right edge: one pixel inside, still drawn right to left.
    Drag({250, 60}, {{400, 60}});
    // The pointer moves 150 to the right, but the start at 350 can go only 9 further, to 359. The
    // end moves by the same 9, from 150 to 159, so the line keeps its length and slope.
    EXPECT_EQ(page_.rules.back(), "event=3&sx=718&sy=80&ex=318&ey=160");
    EXPECT_EQ(Renderer().GetShapeRect(), (Rect{359, 40, 159, 80}));
    // Its end handle drags the end alone.
    Hover({159, 80});
    EXPECT_EQ(Window()->cursor().shape(), Qt::SizeVerCursor);
    Drag({159, 80}, {{20, 200}});
    EXPECT_EQ(Renderer().GetShapeRect(), (Rect{359, 40, 20, 200}));

    EXPECT_TRUE(manager_->HitTestRuleLine({10, 10}, {20, 10}, {40, 12}, 5));  // the line's extension
    EXPECT_FALSE(manager_->HitTestRuleLine({10, 10}, {20, 10}, {15, 13}, 5));
    EXPECT_TRUE(manager_->HitTestRuleLine({10, 10}, {20, 10}, {15, 11}, 1));
    // A line whose ends coincide has no direction to measure from, so it is missed even at its own
    // point.
    EXPECT_FALSE(manager_->HitTestRuleLine({10, 10}, {10, 10}, {10, 10}, 5));
    EXPECT_FALSE(manager_->HitTestRuleLine({0, 0}, {20, 10}, {10, 5}, 5));
}

TEST_F(RuleEditorTest, ARectangleStopsOnePixelInsideAndAnUnknownSizeHandsOverNothing) {
    RightClick({10, 10}, {"Enter", "Set mode"});
    Drag({150, 120}, {{100, 90}, {50, 50}});
    // Unlike the Cross line, a rectangle is put in order: drawn from its bottom right corner, it
    // still goes out with the smaller coordinates first.
    EXPECT_EQ(page_.rules.back(), "event=4&sx=100&sy=100&ex=300&ey=240");
    EXPECT_EQ(Renderer().GetShapeRect(), (Rect{50, 50, 150, 120}));
    Hover({100, 85});
    EXPECT_EQ(Window()->cursor().shape(), Qt::SizeAllCursor);
    Drag({100, 85}, {{400, 85}});
    // The asked shift of 300 is cut to 209, because the right side may go from 150 to 359 at most.
    // The left side follows from 50 to 259 and the width stays 100.
    EXPECT_EQ(Renderer().GetShapeRect(), (Rect{259, 50, 359, 120}));
    EXPECT_EQ(page_.rules.back(), "event=4&sx=518&sy=100&ex=718&ey=240");
    Drag({300, 85}, {{300, -100}});
    // The same limit at the top: the rectangle stops at 1, not 0, and the bottom moves along from
    // 120 to 71.
    EXPECT_EQ(Renderer().GetShapeRect(), (Rect{259, 1, 359, 71}));

    // ConvertRect now fails, so the finished drag has no coordinates to send and no rule may reach
    // the page.
    page_.width = 0;
    const size_t before = page_.rules.size();
    Drag({300, 30}, {{340, 60}});
    EXPECT_EQ(page_.rules.size(), before);
    RightClick({10, 10}, {"Enter", "Clear"});
    EXPECT_EQ(page_.rules.size(), before);
    EXPECT_EQ(Renderer().GetShapeRect(), Rect{});
}

TEST_F(RuleEditorTest, TheRuleMenuMarksTheTypeAndItsMode) {
    struct Case {
        QStringList path;  // chosen before the menu is read
        QStringList menu;
    };
    // The four entries that look the same in all three cases. They are joined by a bar and split
    // again where a case appends them to its own list.
    const QString rest =
        "Cross {3013 Set mode; 3023 Clear}|Enter {3014 Set mode; 3024 Clear}|"
        "Abandon {3015 Set mode; 3025 Clear}|Removal {3016 Set mode; 3026 Clear}";
    // The cases run in this order on one editor, and each starts from the state the one before
    // left. The last digit of a command is the rule type and the tens digit the action: 3022 is
    // Clear mode of Tracking.
    const Case cases[] = {
        {{},
         QStringList{"3000 None [x]", "-",
                     "Motion {3011 Set mode; 3021 Clear mode; -; 3031 Set all; 3041 Clear all}",
                     "Tracking {3012 Set mode; 3022 Clear mode; -; 3032 Set all; 3042 Clear all}"} +
             rest.split('|')},
        {{"Tracking", "Set mode"},
         QStringList{"3000 None", "-",
                     "Motion {3011 Set mode; 3021 Clear mode; -; 3031 Set all; 3041 Clear all}",
                     "Tracking {3012 Set mode [x]; 3022 Clear mode; -; 3032 Set all; 3042 Clear all} [x]"} +
             rest.split('|')},
        {{"Tracking", "Clear mode"},
         QStringList{"3000 None", "-",
                     "Motion {3011 Set mode; 3021 Clear mode; -; 3031 Set all; 3041 Clear all}",
                     "Tracking {3012 Set mode; 3022 Clear mode [x]; -; 3032 Set all; 3042 Clear all} [x]"} +
             rest.split('|')},
    };
    for (const Case& c : cases) {
        if (!c.path.isEmpty()) RightClick({10, 10}, c.path);
        EXPECT_EQ(RightClick({10, 10}), c.menu) << c.path.join('/').toStdString();
    }
    RightClick({10, 10}, {"Removal", "Set mode"});
    EXPECT_EQ(RightClick({10, 10}).last(), "Removal {3016 Set mode [x]; 3026 Clear} [x]");
    // Set mode and Clear mode of Tracking give one 3002 between them, since the second pick
    // changes the mode and not the type.
    EXPECT_THAT(page_.menus, ElementsAre(3002, 3006));
    RightClick({10, 10}, {"None"});
    EXPECT_EQ(RightClick({10, 10}).first(), "3000 None [x]");
}

TEST_F(RuleEditorTest, GreenGuidesLastUntilTheNextPresent) {
    RightClick({10, 10}, {"Enter", "Set mode"});
    constexpr QRgb kGuide = 0x00FF00;
    Hover({50, 50});
    Mouse(QEvent::MouseButtonPress, {50, 50}, Qt::LeftButton, Qt::LeftButton);
    Mouse(QEvent::MouseMove, {150, 120}, Qt::NoButton, Qt::LeftButton);
    // The drag spans (50, 50) to (150, 120), so (100, 50) lies on its top side and (150, 100) on
    // its right side.
    EXPECT_EQ(At(Grab(), 100, 50), kGuide);
    EXPECT_EQ(At(Grab(), 150, 100), kGuide);
    Renderer().Present(nullptr);
    EXPECT_NE(At(Grab(), 100, 50), kGuide);
    // The button is still down here, so there is an unfinished rectangle for the Control key to
    // draw guides for.
    Key(Qt::Key_Control);
    EXPECT_EQ(At(Grab(), 100, 50), kGuide);
    Mouse(QEvent::MouseButtonRelease, {150, 120}, Qt::LeftButton, Qt::NoButton);
    EXPECT_NE(At(Grab(), 100, 50), kGuide);
    Key(Qt::Key_Control);  // the rule was handed over: nothing to guide
    EXPECT_NE(At(Grab(), 100, 50), kGuide);
}

TEST_F(RuleEditorTest, SpotCellsAndTheSizeGuide) {
    manager_->StartRuleEdit(3000, 0);
    manager_->BuildSpotGrid();  // cells of 22 x 15
    manager_->SetMenuMode(7);
    EXPECT_TRUE(RightClick({10, 10}).isEmpty());  // the grid is off
    int column = 0, row = 0;
    // Without a chosen cell the call answers 0 and sets both outputs to -1, overwriting the zeros
    // they held.
    EXPECT_EQ(manager_->GetSpotCell(&column, &row), 0);
    EXPECT_EQ(column, -1);
    EXPECT_EQ(row, -1);
    manager_->EnableSpotGrid(1);
    EXPECT_THAT(RightClick({10, 10}), ElementsAre("4001 Spot Exposure Set", "4002 Delete"));
    // The empty path makes this a plain click. With cells of 22 x 15, 50 / 22 = 2 and 40 / 15 = 2.
    Drag({50, 40}, {});
    EXPECT_EQ(manager_->GetSpotCell(&column, &row), 1);
    EXPECT_EQ(column, 2);
    EXPECT_EQ(row, 2);
    // The outline: two cells left and up, one right, and two cell widths down.
    const QImage picture = Grab();
    // The cell's right side is at 66 and its bottom at 45. One cell to the right gives 66 + 22 =
    // 88, and two cell widths down give 45 + 44 = 89, the two sides probed here.
    EXPECT_EQ(At(picture, 88, 60), previewtest::colours::kSpotOutline);
    EXPECT_EQ(At(picture, 40, 89), previewtest::colours::kSpotOutline);
    EXPECT_THAT(RightClick({10, 10}), ElementsAre("4001 Spot Exposure Set [x]", "4002 Delete"));
    manager_->SelectSpotCell(3, 4);
    EXPECT_EQ(manager_->GetSpotCell(&column, &row), 1);
    EXPECT_EQ(column, 3);
    EXPECT_EQ(row, 4);
    RightClick({10, 10}, {"Delete"});
    EXPECT_EQ(manager_->GetSpotCell(&column, &row), 0);

    manager_->ShowSizeGuide(10);
    // The guide is centred on the picture, at (180, 120), and is not cut to it: the top at -51 and
    // the bottom at 291 lie outside the 240 rows.
    EXPECT_EQ(Renderer().SpotRect(), (Rect{59, -51, 301, 291}));
    manager_->HideSizeGuide();
    EXPECT_EQ(Renderer().SpotRect(), Rect{});
}

}  // namespace rule_editor_test
