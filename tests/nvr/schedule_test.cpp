// The weekly schedule: its layout, drags answered through the legend menu,
// header picks that set whole hours, days or the week, and the legend.

#include <QApplication>
#include <QTimer>

#include <numeric>

#include "nvr/controls/schedule.h"
#include "nvr/core/multi_lang.h"
#include "platform/text/text.h"
#include "tests/nvr/controls_fixture.h"
#include "tests/nvr/menu_answer.h"
#include "tests/support/process.h"

namespace schedule_test {

using namespace nvr;
using nvrtest::AnswerMenu;
using nvrtest::MenuCancel;
using nvrtest::MenuEntry;

// The three colours differ from one another, so a sampled pixel tells which legend entry painted
// it.
const QColor kOff(40, 40, 160);
const QColor kOn(0, 200, 0);
const QColor kMotion(200, 200, 0);

// Fills the same three entries whatever count says, so a test can vary the count alone: Legend(0)
// is refused for its count, not for missing entries.
ScheduleLegend Legend(int count) {
    ScheduleLegend legend;
    legend.entries[0] = {kOff, L"None"};
    legend.entries[1] = {kOn, L"Continuous"};
    legend.entries[2] = {kMotion, L"Motion"};
    legend.count = count;
    return legend;
}

// Positions come in ascending order and a cell's position is day * 24 + hour, so expected lists
// must be sorted that way: day 1, hour 2 is 26.
std::vector<int> Indexes(const std::vector<std::uint8_t>& cells, int value) {
    std::vector<int> found;
    for (std::size_t i = 0; i < cells.size(); ++i)
        if (cells[i] == value) found.push_back(static_cast<int>(i));
    return found;
}
std::vector<int> Range(int first, int last) {
    std::vector<int> range(static_cast<std::size_t>(last - first + 1));
    std::iota(range.begin(), range.end(), first);
    return range;
}

class ScheduleTest : public nvrtest::ControlsTest {
protected:
    // The base runs first, since the lines below use its parent. Each test then starts with a
    // three-entry schedule whose cells are all 0.
    void SetUp() override {
        nvrtest::ControlsTest::SetUp();
        parent->resize(760, 360);
        std::wstring file;
        for (int i = 0; i < 77; ++i)
            file += (i >= 70 ? std::wstring(L"Day") + std::to_wstring(i - 70) : L"-") + L"\r\n";
        std::string bytes;
        // Writes two bytes a character, low byte first, as UTF-16 without a byte order mark.
        // Anything above 0xFFFF would be cut, which this ASCII text never meets.
        for (wchar_t c : file)
            bytes += {static_cast<char>(c & 0xFF), static_cast<char>((c >> 8) & 0xFF)};
        testsupport::WriteFile(dir.File("ENG_NVR.txt"), bytes);
        ASSERT_EQ(lang.LoadLanguage(platform::text::DecodeUtf8(dir.Path()), kEnglish), 1);
        schedule = new CSchedule;
        schedule->SetLanguage(&lang);
        const ScheduleLegend legend = Legend(3);
        // A QRect made from two points includes both corners, so this one is 685 - 38 + 1 = 648
        // wide and 314 - 105 + 1 = 210 high, the sizes behind the layout numbers below.
        ASSERT_TRUE(schedule->CreateSchedule(&legend, QRect(QPoint(38, 105), QPoint(685, 314)), parent));
    }
    // Presses at a and releases at b (points in the grid), the menu answered at menuPoint.
    void Drag(QWidget* grid, QPoint a, QPoint b, QPoint menuPoint, bool outside = false) {
        Move(grid, a);
        Press(grid, a);
        Move(grid, (a + b) / 2);
        Move(grid, b);
        // The answer is set up before the release, because the release brings up the menu and must
        // find its answer waiting.
        AnswerMenu(menuPoint, outside);
        Release(grid, b);
    }
    // Takes the day first, though the hour gives x, and returns a point near the middle of a 24 by
    // 21 cell: Cell(1, 2) is (60, 31).
    static QPoint Cell(int day, int hour) { return QPoint(hour * 24 + 12, day * 21 + 10); }
    const std::vector<std::uint8_t>& Cells() { return schedule->Content().CellValues(); }

    testsupport::TempDir dir;
    CMultiLang lang;
    CSchedule* schedule = nullptr;
};

TEST_F(ScheduleTest, LayoutFromTheRectangle) {
    EXPECT_EQ(schedule->DayColumnWidth(), 72);  // 648 - 24 * 24, not 648 / 27
    EXPECT_EQ(schedule->HeaderRowHeight(), 21);
    // One header row and seven day rows of 21 make 168, which leaves 42 of the 210 for the legend.
    EXPECT_EQ(schedule->GridBottom(), 168);
    struct Case {
        CBaseGrid* grid;
        int id, rows, columns;
        QRect rect;
    };
    for (const Case& c : {Case{&schedule->Content(), 1, 7, 24, QRect(72, 21, 576, 147)},
                          Case{&schedule->HourHeader(), 2, 1, 24, QRect(72, 0, 576, 21)},
                          Case{&schedule->DayHeader(), 3, 7, 1, QRect(0, 21, 72, 147)},
                          Case{&schedule->Corner(), 4, 1, 1, QRect(0, 0, 72, 21)}}) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(c.grid->geometry(), c.rect);
        EXPECT_EQ(ui::ControlId(c.grid), c.id);
        EXPECT_EQ(c.grid->Rows(), c.rows);
        EXPECT_EQ(c.grid->Columns(), c.columns);
        EXPECT_EQ(Indexes(c.grid->CellValues(), 0).size(), static_cast<std::size_t>(c.rows * c.columns));
    }
    EXPECT_EQ(schedule->HourHeader().Texts().front(), L"0");
    EXPECT_EQ(schedule->HourHeader().Texts().back(), L"23");
    EXPECT_EQ(schedule->DayHeader().Texts(),
              (std::vector<std::wstring>{L"Day0", L"Day1", L"Day2", L"Day3", L"Day4", L"Day5", L"Day6"}));
    EXPECT_EQ(schedule->Corner().Texts(), std::vector<std::wstring>{L""});
    // HitTest answers (column, row) and clamps a point outside to the nearest cell. In the last
    // check x = 143 is the final pixel of column 5 and y = 42 the first of row 2.
    EXPECT_EQ(schedule->Content().HitTest(QPoint(-5, 500)), QPoint(0, 6));
    EXPECT_EQ(schedule->Content().HitTest(QPoint(900, -5)), QPoint(23, 0));
    EXPECT_EQ(schedule->Content().HitTest(QPoint(24 * 5 + 23, 21 * 2)), QPoint(5, 2));
}

TEST_F(ScheduleTest, RefusesAMissingOrOversizedLegend) {
    const QRect rect(0, 0, 270, 100);
    ScheduleLegend eleven = Legend(3);
    eleven.count = 11;
    ScheduleLegend empty = Legend(0);
    CSchedule other;
    EXPECT_FALSE(other.CreateSchedule(nullptr, rect, parent));
    EXPECT_FALSE(other.CreateSchedule(&eleven, rect, parent));
    EXPECT_FALSE(other.CreateSchedule(&empty, rect, parent));  // every grid refuses no entries
    ScheduleLegend ten = Legend(3);
    ten.count = 10;
    CSchedule full;
    EXPECT_TRUE(full.CreateSchedule(&ten, rect, parent));
    CGridContent grid;
    const ScheduleLegend legend = Legend(2);
    // Each call spoils one argument: no columns, no entry array, then an entry count of zero.
    EXPECT_FALSE(grid.CreateGrid(rect, parent, 9, 1, 0, 2, legend.entries.data()));
    EXPECT_FALSE(grid.CreateGrid(rect, parent, 9, 1, 1, 2, nullptr));
    EXPECT_FALSE(grid.CreateGrid(rect, parent, 9, 1, 1, 0, legend.entries.data()));
}

TEST_F(ScheduleTest, DragFillsTheSameRectangleEitherWayAndClampsOutside) {
    struct Case {
        const char* name;
        QPoint from, to;
        int entry;
        std::vector<int> expected;  // cells that take the entry
    };
    // In the last case the release clamps to day 6, hour 0, so a drag from day 5, hour 1 covers
    // hours 0 and 1 of both days: 120, 121, 144 and 145.
    const Case cases[] = {
        {"forward", Cell(1, 2), Cell(3, 4), 1, {26, 27, 28, 50, 51, 52, 74, 75, 76}},
        {"backward", Cell(3, 4), Cell(1, 2), 2, {26, 27, 28, 50, 51, 52, 74, 75, 76}},
        {"released outside", Cell(5, 1), QPoint(-40, 400), 1, {120, 121, 144, 145}},
    };
    CGridContent& grid = schedule->Content();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears all 7 * 24 cells, so that a cell set by an earlier case cannot pass for one set
        // by this case.
        std::fill(grid.Cells(), grid.Cells() + 168, 0);
        Drag(&grid, c.from, c.to, MenuEntry(c.entry));
        EXPECT_EQ(Indexes(Cells(), c.entry), c.expected);
        EXPECT_TRUE(grid.DragRect().isEmpty());
    }
}

TEST_F(ScheduleTest, CancelOrAPressOutsideTheMenuChangesNothing) {
    CGridContent& grid = schedule->Content();
    // Cell 30 is day 1, hour 6, inside the whole-week drag below, so any fill would show as a lost
    // 2 or as fewer than 167 zeros.
    grid.Cells()[30] = 2;
    for (bool outside : {false, true}) {
        SCOPED_TRACE(outside);
        Drag(&grid, Cell(0, 0), Cell(6, 23), MenuCancel(3), outside);
        EXPECT_EQ(Indexes(Cells(), 2), std::vector<int>{30});
        EXPECT_EQ(Indexes(Cells(), 0).size(), 167u);
        EXPECT_TRUE(grid.DragRect().isEmpty());
    }
}

TEST_F(ScheduleTest, HeaderPicksSetHoursDaysOrTheWeek) {
    std::vector<int> hours3to7;
    // Built day by day to match the ascending order of Indexes: 3 to 7, 27 to 31, and so on up to
    // 147 to 151.
    for (int d = 0; d < 7; ++d)
        for (int h = 3; h <= 7; ++h)
            hours3to7.push_back(d * 24 + h);
    struct Case {
        const char* name;
        CBaseGrid* grid;
        QPoint from, to;
        std::vector<int> expected;
    };
    // The points are relative to the header pressed, not to the schedule: y = 131 in the day
    // header is row 6, and x = 173 in the hour header is hour 7.
    const Case cases[] = {
        {"corner", &schedule->Corner(), QPoint(30, 10), QPoint(30, 10), Range(0, 167)},
        {"day 6", &schedule->DayHeader(), QPoint(30, 6 * 21 + 5), QPoint(30, 6 * 21 + 5), Range(144, 167)},
        {"hours 3 to 7", &schedule->HourHeader(), QPoint(3 * 24 + 5, 10), QPoint(7 * 24 + 5, 10), hours3to7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::fill(schedule->Content().Cells(), schedule->Content().Cells() + 168, 0);
        // The drag is on a header but the result is read from the content grid, so this covers the
        // whole way from a header's pick to the cells.
        Drag(c.grid, c.from, c.to, MenuEntry(2));
        EXPECT_EQ(Indexes(Cells(), 2), c.expected);
    }
}

// A parent that keeps each pick a header sends it.
class PickRecorder : public ui::Wnd {
public:
    // Holds wParam, which is the sending grid's id, then the row, column and value.
    std::vector<std::tuple<std::uintptr_t, int, int, int>> picks;

protected:
    std::intptr_t OnMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) override {
        if (msg == kWmSchedulePick) {
            // The pick arrives as a pointer in lParam, so its fields are copied here and the
            // pointer is not kept past the call.
            const auto* pick = reinterpret_cast<const SchedulePick*>(lParam);
            picks.emplace_back(wParam, pick->row, pick->column, pick->value);
        }
        return 0;
    }
};

TEST_F(ScheduleTest, HeaderSendsOnePickPerCell) {
    auto* recorder = new PickRecorder;
    recorder->setParent(parent);
    recorder->setGeometry(0, 0, 300, 100);
    recorder->show();
    auto* header = new CGridHeader;
    const ScheduleLegend legend = Legend(2);
    ASSERT_TRUE(header->CreateGrid(QRect(0, 0, 240, 20), recorder, 2, 1, 10, 2, legend.entries.data()));
    // The drag runs from column 5 back to 3, yet the picks are expected from 3 up to 5. Comparing
    // the whole list also rules out a repeated pick.
    Drag(header, QPoint(5 * 24 + 3, 5), QPoint(3 * 24 + 3, 5), MenuEntry(1));
    EXPECT_EQ(recorder->picks, (std::vector<std::tuple<std::uintptr_t, int, int, int>>{
                                   {2, 0, 3, 1}, {2, 0, 4, 1}, {2, 0, 5, 1}}));
}

TEST_F(ScheduleTest, PaintsCellsDragAreaAndLegend) {
    CGridContent& grid = schedule->Content();
    grid.Cells()[0] = 1;
    grid.Cells()[1] = 9;  // no such entry: the grid's fill, and the value stays
    grid.update();
    Pump();
    const QImage cells = grid.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(cells.pixelColor(12, 10), kOn);
    EXPECT_EQ(cells.pixelColor(36, 10), kGridFill);
    EXPECT_EQ(cells.pixelColor(60, 10), kOff);
    // x = 24 is the first pixel of column 1, where the grid line runs.
    EXPECT_EQ(cells.pixelColor(24, 10), kGridLine);
    EXPECT_EQ(grid.CellValues()[1], 9);

    // Legend: L = 648 / 3 = 216, swatches at 40 + i L, 20 high, centred under the grid (top 179).
    const QImage whole = schedule->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The swatch top is 168 + (42 - 20) / 2 = 179, so y = 189 samples the middle of each swatch;
    // 178 and 179 below test its upper edge.
    EXPECT_EQ(whole.pixelColor(50, 189), kOff);
    EXPECT_EQ(whole.pixelColor(40 + 216 + 10, 189), kOn);
    EXPECT_EQ(whole.pixelColor(40 + 432 + 10, 189), kMotion);
    EXPECT_EQ(whole.pixelColor(40 + 216 + 10, 178), kGridFill);
    EXPECT_EQ(whole.pixelColor(40 + 216 + 10, 179), kGridLine);

    // While the button is down the dragged area shows inverted against the brush.
    Move(&grid, Cell(0, 0));
    Press(&grid, Cell(0, 0));
    Move(&grid, Cell(2, 3));
    // The grab has to wait until the grid has taken the moves, or the picture could lack the
    // dragged area.
    ASSERT_TRUE(PumpUntil([&] { return !grid.DragRect().isEmpty(); }));
    const QImage dragged = grid.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Only red changes: 40 becomes 170 and 0 becomes 130, so an inverted cell cannot be mistaken
    // for a plain one.
    const auto inverted = [](const QColor& c) { return QColor(c.red() ^ 130, c.green(), c.blue()); };
    EXPECT_EQ(dragged.pixelColor(Cell(0, 0) + QPoint(2, 2)), inverted(kOn));
    EXPECT_EQ(dragged.pixelColor(Cell(1, 2)), inverted(kOff));
    EXPECT_EQ(dragged.pixelColor(Cell(4, 10)), kOff);
    // Cancelling ends the drag without a fill, so cell 0 must still hold its 1 afterwards.
    AnswerMenu(MenuCancel(3));
    Release(&grid, Cell(2, 3));
    EXPECT_EQ(grid.CellValues()[0], 1);
}

}  // namespace schedule_test
