// The record and archive pages against the simulated recorder: the channels
// offered, each channel's weekly plan and times as shown and written, the
// range checks, copying one channel to all, and schedule values the load
// cannot take.

#include <QImage>

#include "tests/nvr/menu_answer.h"
#include "tests/nvr/network_page_helpers.h"

namespace record_pages_test {

using namespace nvrtest;

// Drives the plan pages through their real controls. A case gives the recorder a table of keys,
// opens the page, runs a script on it and presses Apply; then the messages shown and the body
// written are compared. RunPlanCase does this for both pages, and two thin wrappers choose the
// read code and the row. The body is compared whole, so a case that touches one channel also
// proves that the others went back unchanged. Because each channel's plan has its own marked cell,
// a mix-up between channels shows.
constexpr int kRecordRead = 1020200;
constexpr int kArchiveRead = 1020300;
constexpr int kInformationRead = 1050100;
constexpr int kChannelList = 1095;
constexpr int kPreTimeEdit = 1096;
constexpr int kPostTimeEdit = 1097;
constexpr int kAudioCheck = 1094;
constexpr int kCopyButton = 1;
constexpr int kStorageRowKind = 10;
constexpr int kArchivePageKind = 12;
// The colours of '0' and '1' cells. They are compared exactly with a painted pixel, so a change in
// the schedule's palette has to be repeated here.
const QColor kPlanOffColor(180, 180, 180);
const QColor kPlanOnColor(2, 170, 2);

// 168 cells of '0' with a '1' at the channel's own place, so every plan differs.
std::string Plan(int n) {
    // Seven days of 24 hours, one character each, at index day * 24 + hour. Plan(4) marks hour 4
    // of the first day, the cell the colour checks look at. n must stay below 168.
    std::string plan(168, '0');
    plan[static_cast<size_t>(n)] = '1';
    return plan;
}
// The record page's keys of channels 1..count as the recorder sends them.
Pairs RecordTable(int count) {
    Pairs table;
    for (int n = 1; n <= count; ++n) {
        // Keys carry the channel number without padding, "ch1_", while the list on the page shows
        // "01".
        const std::string ch = "ch" + std::to_string(n) + "_";
        table.insert(table.end(), {{ch + "schedule", Plan(n)},
                                   {ch + "pre_time", "3"},
                                   {ch + "post_time", "20"},
                                   {ch + "audio", "0"}});
    }
    return table;
}
// The archive page has a plan per channel and no times or audio, so its table holds schedules
// only.
Pairs ArchiveTable(int count) {
    Pairs table;
    for (int n = 1; n <= count; ++n)
        table.emplace_back("ch" + std::to_string(n) + "_schedule", Plan(n));
    return table;
}
// pairs with the keys of channels first..last set as channel 1's.
Pairs CopiedFromFirst(Pairs pairs, int first, int last) {
    // Changes are gathered apart because pairs is still being read; it is moved only after the
    // loops. The prefix "ch1_" with its underscore keeps channels 10 to 16 out, and substr(3)
    // drops just "ch1": "ch1_audio" becomes "ch5_audio" for channel 5.
    Pairs changes;
    for (int n = first; n <= last; ++n)
        for (const auto& [key, value] : pairs)
            if (key.rfind("ch1_", 0) == 0)
                changes.emplace_back("ch" + std::to_string(n) + key.substr(3), value);
    return With(std::move(pairs), changes);
}
QStringList ChannelItems(const QString& word, int count) {
    QStringList items;
    // The number is padded to two digits, so 3 gives " 03". arg applies to the short literal
    // alone, so a percent sign in the word would not be touched.
    for (int n = 1; n <= count; ++n)
        items << word + QString(" %1").arg(n, 2, 10, QChar('0'));
    return items;
}

// The copy button (the schedule's content grid has id 1 as well).
void PressCopy(QWidget* page) {
    // Only direct children are searched, and the class is checked along with the id, so that the
    // click cannot land on the grid.
    for (QWidget* child : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (QString(child->metaObject()->className()) == "nvr::CTextButton" &&
            child->property("corvexaCtrlId").toInt() == kCopyButton)
            return ClickWidget(child);
    ADD_FAILURE() << "no copy button";
}

// Searches at any depth, unlike PressCopy, and returns null when the page has no schedule.
QWidget* ContentGrid(QWidget* page) {
    for (QWidget* child : page->findChildren<QWidget*>())
        if (QString(child->metaObject()->className()) == "nvr::CGridContent") return child;
    return nullptr;
}
// The colour the schedule shows for a cell.
QColor CellColour(QWidget* page, int day, int hour) {
    QWidget* grid = ContentGrid(page);
    // An invalid colour equals neither plan colour, so a missing grid fails the comparison instead
    // of crashing.
    if (grid == nullptr) return QColor();
    const int width = grid->width() / 24;
    const int height = grid->height() / 7;
    const QImage picture = grid->grab().toImage();
    // Samples the middle of the cell, away from its borders. With cells 20 wide, hour 4 is read at
    // x = 90. Image pixels are taken as widget units, which holds at a device pixel ratio of 1.
    return picture.pixelColor(hour * width + width / 2, day * height + height / 2);
}
// A drag over the day's 24 hours, the menu answered with the legend entry.
void DragDay(QWidget* page, int day, int entry) {
    QWidget* grid = ContentGrid(page);
    // A fatal check leaves this helper only; the calling script goes on to its next line.
    ASSERT_NE(grid, nullptr);
    const int width = grid->width() / 24;
    const int height = grid->height() / 7;
    QWindow* window = grid->window()->windowHandle();
    const auto at = [&](int hour) {
        // Events are sent to the top-level window, so grid positions are mapped to it and Qt finds
        // the widget under the mouse, as it does for a user.
        return grid->mapTo(grid->window(), QPoint(hour * width + width / 2, day * height + height / 2));
    };
    QTest::mouseMove(window, at(0));
    QTest::mousePress(window, Qt::LeftButton, {}, at(0));
    // A stop halfway gives the grid a move with the button down before the last cell is reached.
    QTest::mouseMove(window, at(12));
    QTest::mouseMove(window, at(23));
    // The answer must be lined up before the release, which ends the drag and brings up the menu.
    // The entry number is also the digit the cells get: entry 2 writes '2'.
    AnswerMenu(MenuEntry(entry));
    QTest::mouseRelease(window, Qt::LeftButton, {}, at(23));
}

// One load of a plan page, a script and Apply: what was told and written.
struct PlanCase {
    const char* name;
    const char* config;  // "/config.txt"
    Pairs table;
    // Runs with the page open, before Apply is pressed.
    std::function<void(QWidget* page)> script;
    // The messages expected, in order; one too many fails the case as well.
    QStringList told;
    std::optional<Pairs> sent;  // nullopt: nothing written
    // Button ids given to the message boxes, such as OK for the copy question.
    std::deque<int> answers = {};
    // Replaces the recorder's reply to a write; left empty, the simulated recorder answers in its
    // own way.
    QJsonObject writeAnswer = {};
};

class PlanPagesTest : public NvrPageTest {
protected:
    // The page under the row (the nth with that label) of a recorder with the
    // case's facts and table.
    void RunPlanCase(const PlanCase& c, int readCode, const QString& row, int nth) {
        SCOPED_TRACE(c.name);
        // The cases of one test share the fixture, so messages of the case before must go, or they
        // would be compared again.
        prompts.clear();
        answers = c.answers;
        NvrRecorder device;
        device.SetAccount(kNvrUser, kNvrPassword);
        device.state["config"] = QString::fromLatin1(c.config);
        device.SetTable(readCode, c.table);
        device.SetTable(kInformationRead, {{"model", "QV-7101"}});
        // A page's write code is its read code plus 1000000: 1020200 is written as 2020200.
        if (!c.writeAnswer.isEmpty()) device.SetAnswer(readCode + 1000000, c.writeAnswer);
        device.Start();
        // A fatal failure inside a helper does not stop its caller, so it is looked for here
        // before a window is opened on a recorder that did not start.
        if (HasFatalFailure()) return;
        RunSetupOn(device, [&](QWidget* window) {
            Choose(window, row, nth);
            c.script(ShownPage(window));
            // Apply is pressed in every case, also where the script expects a refusal; the check
            // for no write relies on that.
            PressDialogButton(window, 3);
        });
        EXPECT_EQ(PromptTexts(), c.told);
        // The last write counts: a script that saves by itself is judged by the Apply that follows
        // it.
        const auto write = device.LastWrite(readCode + 1000000);
        // Must be fatal: the next lines read through the optional, which is empty when nothing was
        // written.
        ASSERT_EQ(write.has_value(), c.sent.has_value());
        if (c.sent) {
            EXPECT_EQ(write->body, Body(readCode + 1000000, *c.sent));
        }
    }
    // The label alone does not settle the row; the index 1 picks among the rows that carry it.
    void RunRecordCase(const PlanCase& c) { RunPlanCase(c, kRecordRead, Text(268), 1); }
    // The main dialog never offers the archive page: it is shown under the Storage row.
    void RunArchiveCase(const PlanCase& c) {
        // Has to come before the case runs, since the page is made when the row is chosen.
        showPageUnder(kStorageRowKind, kArchivePageKind);
        RunPlanCase(c, kArchiveRead, Text(269), 0);
    }
};

const char kSixteenChannels[] = "total_ch=16\r\n";
const char kEightChannels[] = "total_ch=8\r\n";

// The eight-channel case still gets keys for 16 channels: the copy reaches 2 to 8, while 9 to 16
// must return as they were. Likewise the recorder with 40 channels shows 32 but gets the keys of
// all 40 back.
TEST_F(PlanPagesTest, RecordPageOffersTheRecordersChannelsAndCopiesOneToAll) {
    const Pairs sixteen = RecordTable(16);
    const PlanCase cases[] = {
        {"eight channels: items 01 to 08, copied to those only",
         kEightChannels,
         sixteen,
         [this](QWidget* page) {
             EXPECT_EQ(ListRows(page, kChannelList), ChannelItems(Text(60), 8));
             EXPECT_EQ(ListChoice(page, kChannelList), Text(60) + " 01");
             // The new time is typed and not saved; the copy has to take it from the edit, as the
             // expected body shows.
             Type(page, kPreTimeEdit, "7");
             PressCopy(page);
         },
         {Text(117)},
         CopiedFromFirst(With(sixteen, {{"ch1_pre_time", "7"}}), 2, 8),
         {ui::kIdOk}},
        {"copy cancelled",
         kSixteenChannels,
         sixteen,
         [](QWidget* page) {
             // Cancelling drops the copy but not the typing, so Apply still writes 7 for channel
             // 1.
             Type(page, kPreTimeEdit, "7");
             PressCopy(page);
         },
         {Text(117)},
         With(sixteen, {{"ch1_pre_time", "7"}}),
         {ui::kIdCancel}},
        {"a switch after the copy shows the copied plan and times",
         kSixteenChannels,
         sixteen,
         [this](QWidget* page) {
             // Row 3 is channel 4, whose own plan marks hour 4. After the copy it must show
             // channel 1's mark at hour 1 instead, so the two colour checks swap.
             Pick(page, kChannelList, 3);
             EXPECT_EQ(EditText(page, kPreTimeEdit), "3");
             EXPECT_EQ(CellColour(page, 0, 4), kPlanOnColor);
             EXPECT_EQ(CellColour(page, 0, 1), kPlanOffColor);
             // Going back first matters, because the copy takes the channel that is on screen as
             // its source.
             Pick(page, kChannelList, 0);
             Type(page, kPreTimeEdit, "9");
             Type(page, kPostTimeEdit, "45");
             FindCtrl<QAbstractButton>(page, kAudioCheck)->setChecked(true);
             PressCopy(page);
             Pick(page, kChannelList, 3);
             EXPECT_EQ(EditText(page, kPreTimeEdit), "9");
             EXPECT_EQ(EditText(page, kPostTimeEdit), "45");
             EXPECT_TRUE(Checked(page, kAudioCheck));
             EXPECT_EQ(CellColour(page, 0, 1), kPlanOnColor);
             EXPECT_EQ(CellColour(page, 0, 4), kPlanOffColor);
         },
         {Text(117)},
         CopiedFromFirst(With(sixteen, {{"ch1_pre_time", "9"}, {"ch1_post_time", "45"}, {"ch1_audio", "1"}}),
                         2, 16),
         {ui::kIdOk}},
        {"more than 32 channels: the first 32",
         "total_ch=40\r\n",
         RecordTable(40),
         [](QWidget* page) { EXPECT_EQ(ListRows(page, kChannelList).size(), 32); },
         {},
         RecordTable(40)},
    };
    for (const PlanCase& c : cases)
        RunRecordCase(c);
}

// Post-time goes up to 60 and pre-time up to 10. The cases sit on both sides of each limit, and a
// refused value stops the whole write, not just its own key.
TEST_F(PlanPagesTest, RecordTimesOutOfRangeAreRefused) {
    const Pairs table = RecordTable(4);
    const PlanCase cases[] = {
        {"post-time 61",
         kSixteenChannels,
         table,
         [](QWidget* page) { Type(page, kPostTimeEdit, "61"); },
         {Text(125)},
         std::nullopt},
        {"post-time 60",
         kSixteenChannels,
         table,
         [](QWidget* page) { Type(page, kPostTimeEdit, "60"); },
         {},
         With(table, {{"ch1_post_time", "60"}})},
        {"pre-time 11",
         kSixteenChannels,
         table,
         [](QWidget* page) { Type(page, kPreTimeEdit, "11"); },
         {Text(124)},
         std::nullopt},
        {"empty times are 0",
         kSixteenChannels,
         table,
         [](QWidget* page) {
             Type(page, kPreTimeEdit, "");
             Type(page, kPostTimeEdit, "");
         },
         {},
         With(table, {{"ch1_pre_time", "0"}, {"ch1_post_time", "0"}})},
        {"a switch with a bad time stays on the channel",
         kSixteenChannels,
         table,
         [this](QWidget* page) {
             Type(page, kPreTimeEdit, "11");
             Pick(page, kChannelList, 2);
             // The list returns to the first channel, so the bad time stays on screen to be
             // mended. The message is expected once: it comes at the switch, and Apply finds 10
             // and passes.
             EXPECT_EQ(ListChoice(page, kChannelList), Text(60) + " 01");
             Type(page, kPreTimeEdit, "10");
         },
         {Text(124)},
         With(table, {{"ch1_pre_time", "10"}})},
    };
    for (const PlanCase& c : cases)
        RunRecordCase(c);
}

// The page must keep the raw text of each value beside what its controls show. A time of "abc" or
// an audio flag of "yes" cannot be shown as such, yet an untouched channel has to go back with it.
// Drawing on the first day replaces characters 0 to 23 and leaves the other 144.
TEST_F(PlanPagesTest, RecordPlansAreReadAndWrittenDayByDay) {
    const Pairs table = RecordTable(4);
    const PlanCase cases[] = {
        {"the first day set to event",
         kSixteenChannels,
         table,
         [](QWidget* page) { DragDay(page, 0, 2); },
         {},
         With(table, {{"ch1_schedule", std::string(24, '2') + Plan(1).substr(24)}})},
        {"values the controls show otherwise go back as the recorder gave them",
         kSixteenChannels,
         With(table, {{"ch2_schedule", "7" + Plan(2).substr(1)},
                      {"ch2_pre_time", "abc"},
                      {"ch2_audio", "yes"},
                      {"ch3_audio", "1"}}),
         [](QWidget*) {},
         {},
         With(table, {{"ch2_schedule", "7" + Plan(2).substr(1)},
                      {"ch2_pre_time", "abc"},
                      {"ch2_audio", "yes"},
                      {"ch3_audio", "1"}})},
        {"an empty schedule keeps the channel's plan on screen and goes back empty",
         kSixteenChannels,
         table,
         [this](QWidget* page) {
             // After this save the recorder reports no plan for channel 3.
             PressDialogButton(page->window(), 3);
             // Leaving the page and choosing its row again makes it load anew, this time with the
             // empty schedule. The Apply that ends the case then writes that second load.
             Choose(page->window(), "Information");
             Choose(page->window(), Text(268), 1);
         },
         {},
         With(table, {{"ch3_schedule", ""}}),
         {},
         QJsonObject{{"then", QJsonArray{QJsonArray{"ch3_schedule", ""}}}}},
    };
    for (const PlanCase& c : cases)
        RunRecordCase(c);
}

// The channel count of the recorder plays no part here: with total_ch=8 the list still has 16 rows
// and the copy reaches channel 16. A plan of two characters is not loaded but kept as text until
// the user draws; then the full 168 are written, here 24 of '1' and 144 of '0'.
TEST_F(PlanPagesTest, ArchivePageAlwaysWritesSixteenChannels) {
    const Pairs sixteen = ArchiveTable(16);
    const PlanCase cases[] = {
        {"copied to all 16 of an eight-channel recorder",
         kEightChannels,
         sixteen,
         [this](QWidget* page) {
             EXPECT_EQ(ListRows(page, kChannelList), ChannelItems(Text(60), 16));
             // No time edits exist on this page, so there is nothing for a range check to refuse.
             EXPECT_EQ(FindCtrl(page, kPreTimeEdit), nullptr);
             PressCopy(page);
         },
         {Text(117)},
         CopiedFromFirst(sixteen, 2, 16),
         {ui::kIdOk}},
        {"a short plan keeps the cells and goes back as it came, the others load",
         kSixteenChannels,
         With(sixteen, {{"ch2_schedule", "01"}, {"ch4_schedule", "2" + Plan(4).substr(1)}}),
         [](QWidget*) {},
         {},
         With(sixteen, {{"ch2_schedule", "01"}, {"ch4_schedule", "2" + Plan(4).substr(1)}})},
        {"a short plan the user draws is written whole",
         kSixteenChannels,
         With(sixteen, {{"ch1_schedule", "01"}}),
         [](QWidget* page) { DragDay(page, 0, 1); },
         {},
         With(sixteen, {{"ch1_schedule", std::string(24, '1') + std::string(144, '0')}})},
    };
    for (const PlanCase& c : cases)
        RunArchiveCase(c);
}

}  // namespace record_pages_test
