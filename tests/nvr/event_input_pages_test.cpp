// The event input pages (camera alarm, motion, video loss, NVR alarm) and the
// action and record-channel pickers their cells open, against the simulated
// recorder: what each load shows, what Apply refuses and the exact body each
// save sends.

#include <gtest/gtest.h>

#include <QImage>

#include "tests/nvr/event_page_helpers.h"

namespace event_input_pages_test {

using nvrtest::CellText;
using nvrtest::ClickCell;
using nvrtest::EventTable;
using nvrtest::NvrRecorder;
using nvrtest::PageCase;
using nvrtest::Pairs;
using nvrtest::RowKeys;
using nvrtest::Toggled;
using nvrtest::ToggledIds;
using nvrtest::With;
using nvrtest::WithPicker;

// Each page has its read code, and a save goes out under that code plus 1000000, so kAlarmRead
// 1030100 pairs with 2030100. The camera alarm and NVR alarm pages share kAlarmRead; only the menu
// row given to RunCase tells them apart.
constexpr int kAlarmRead = 1030100;
constexpr int kMotionRead = 1030200;
constexpr int kVLossRead = 1030300;
// All is written as all 32 channels however many the recorder has: the sixteen-channel picker
// below sends this same string. Each number, the last one too, is followed by a bar.
const std::string kAllChannelsWire =
    "1|2|3|4|5|6|7|8|9|10|11|12|13|14|15|16|17|18|19|20|21|22|23|24|25|26|27|28|29|30|31|32|";

// 16 channels of camera alarm settings, every one on with a good dwell.
Pairs AlarmTable(int channels = 16) {
    // Gives keys such as ch1_alarm_enable to ch16_alarm_enable. The lists hold one piece each:
    // action code 1 shows as E-mail, and rec 1 is channel 1. Cases override single keys through
    // With, so a change to these defaults shifts the expected bodies of nearly every test here.
    return RowKeys(channels, "ch", "_alarm_",
                   {{"enable", "1"}, {"dwell", "5"}, {"act", "1|"}, {"rec", "1|"}});
}

// Adds nothing to the base, which supplies RunCase; the subclass only gives these tests a suite
// name of their own.
class NvrEventInputPages : public nvrtest::NvrEventPageTest {};

TEST_F(NvrEventInputPages, CameraAlarmTableAndFrame) {
    // The fields of a case run in order: its name, the settings the recorder holds, the steps done
    // on the page, the prompts expected, and the body the save must send. A last field of
    // std::nullopt means that no save may go out.
    const PageCase c{"sixteen channels",
                     AlarmTable(),
                     [this](QWidget* page) {
                         QWidget* table = EventTable(page);
                         ASSERT_NE(table, nullptr);
                         // The height works out as 56 + 256 - 40 = 272, which is 17 rows of 16
                         // pixels: the title row and sixteen channels.
                         EXPECT_EQ(table->geometry(), QRect(32, 40, 725 - 64, 56 + 16 * 16 - 40));
                         // QRect::bottom() is top + height - 1, so the last row ends at 271, one
                         // less than the table's height.
                         EXPECT_EQ(nvrtest::CellRect(table, 16, 0).bottom(), 16 * 17 - 1);
                         const QStringList titles = {Text(37), Text(181), Text(182), Text(183), Text(184)};
                         for (int column = 0; column < 5; ++column)
                             EXPECT_EQ(CellText(table, 0, column), titles[column]);
                         EXPECT_EQ(CellText(table, 1, 0), "01");
                         EXPECT_EQ(CellText(table, 16, 0), "16");
                         EXPECT_EQ(nvrtest::CellItems(table, 1, 1), (QStringList{"On", "Off"}));
                         // The group's panel ends at 71 + 16 x 16 = 327.
                         const QImage picture = page->grab().toImage();
                         // The two samples lie two pixels to either side of the panel's edge at
                         // 327, so they show that the panel reaches its end and goes no further
                         // without resting on the edge pixel itself.
                         EXPECT_EQ(picture.pixelColor(100, 325), QColor(100, 100, 100));
                         EXPECT_EQ(picture.pixelColor(100, 329), QColor(83, 83, 83));
                     },
                     {},
                     AlarmTable()};
    RunCase(c, kAlarmRead, "Alarm");
}

TEST_F(NvrEventInputPages, CameraAlarmChecksDwellOfRowsNotOff) {
    // A dwell is refused only when it was typed and its row is on. The cases vary these two
    // conditions separately: an off row may hold or be given 1, an untouched 1 on an on row goes
    // back, and a typed 1 or 181 on an on row brings the prompt and no save. The last case holds
    // ON, which is not the 1 that counts as on, so the cell reads Off while the string itself must
    // survive.
    const PageCase cases[] = {
        {"off with dwell 1 applies",
         With(AlarmTable(), {{"ch1_alarm_enable", "0"}, {"ch1_alarm_dwell", "1"}}),
         [](QWidget* page) { EXPECT_EQ(CellText(EventTable(page), 1, 1), "Off"); },
         {},
         With(AlarmTable(), {{"ch1_alarm_enable", "0"}, {"ch1_alarm_dwell", "1"}})},
        // Only a dwell the user typed is judged: the recorder's own goes back as it holds it.
        {"on with the recorder's dwell 1, untouched: written as held",
         With(AlarmTable(), {{"ch1_alarm_dwell", "1"}}),
         [](QWidget*) {},
         {},
         With(AlarmTable(), {{"ch1_alarm_dwell", "1"}})},
        {"on with dwell 1 typed refused",
         AlarmTable(),
         [](QWidget* page) { nvrtest::TypeInCell(EventTable(page), 1, 2, "1"); },
         {Text(102)},
         std::nullopt},
        {"switched off and a dwell of 1 typed: both written",
         AlarmTable(),
         [](QWidget* page) {
             nvrtest::PickInCell(EventTable(page), 3, 1, "Off");
             nvrtest::TypeInCell(EventTable(page), 3, 2, "1");
         },
         {},
         With(AlarmTable(), {{"ch3_alarm_enable", "0"}, {"ch3_alarm_dwell", "1"}})},
        {"dwell 181 typed on an on row refused",
         AlarmTable(),
         [](QWidget* page) { nvrtest::TypeInCell(EventTable(page), 16, 2, "181"); },
         {Text(102)},
         std::nullopt},
        {"an enable other than 1 shows Off and goes back as loaded",
         With(AlarmTable(), {{"ch2_alarm_enable", "ON"}, {"ch2_alarm_dwell", "200"}}),
         [](QWidget*) {},
         {},
         With(AlarmTable(), {{"ch2_alarm_enable", "ON"}, {"ch2_alarm_dwell", "200"}})},
    };
    for (const PageCase& c : cases)
        RunCase(c, kAlarmRead, "Alarm");
}

TEST_F(NvrEventInputPages, ListsRoundTripThroughTheirTexts) {
    // Codes 1, 2 and 11 are E-mail, Notification Server and Beep. Together they are everything the
    // picker offers with two outputs, so the cell reads All instead of three names.
    const Pairs motion = RowKeys(16, "ch", "_motion_",
                                 {{"enable", "1"}, {"dwell", "3"}, {"act", "1|2|11|"}, {"rec", "1|5|12|"}});
    // Only row 4 has lists; the other rows hold empty strings, which must show as empty cells and
    // go back empty. Code 3 is Alarm1, so 3|11| reads as Alarm1, Beep.
    const Pairs vloss =
        With(RowKeys(16, "ch", "_videoloss_", {{"enable", "0"}, {"dwell", "9"}, {"act", ""}, {"rec", ""}}),
             {{"ch4_videoloss_act", "3|11|"}, {"ch4_videoloss_rec", kAllChannelsWire}});
    RunCase({"motion: All and three channels",
             motion,
             [](QWidget* page) {
                 EXPECT_EQ(CellText(EventTable(page), 1, 3), "All");
                 EXPECT_EQ(CellText(EventTable(page), 1, 4), "1, 5, 12");
             },
             {},
             motion},
            kMotionRead, "Motion");
    RunCase({"video loss: an alarm with Beep, every channel",
             vloss,
             [](QWidget* page) {
                 EXPECT_EQ(CellText(EventTable(page), 4, 3), "Alarm1, Beep");
                 // The cell reads All when the list names all 32 channels, not merely those the
                 // recorder has.
                 EXPECT_EQ(CellText(EventTable(page), 4, 4), "All");
                 EXPECT_EQ(CellText(EventTable(page), 5, 3), "");
             },
             {},
             vloss},
            kVLossRead, "Video Loss");
}

// A list longer than the codes or channels there are shows what fits and an
// ellipsis; the value goes back as the recorder sent it unless the user picks anew.
TEST_F(NvrEventInputPages, LongListsAreCutOnScreenAndGoBackAsSent) {
    std::string actions;
    std::string channels;
    for (int i = 0; i < 2000; ++i) {
        actions += "1|";
        // The numbers run from 1 to 40 and start again, so the list passes both the 32 pieces a
        // cell shows and the highest channel number, 32.
        channels += std::to_string(i % 40 + 1) + "|";
    }
    QStringList emails;
    // Eleven is the bound of an action cell. Repeats are not merged on loading, so 2000 pieces of
    // code 1 show as eleven times E-mail and then the ellipsis.
    for (int i = 0; i < 11; ++i)
        emails << "E-mail";
    QStringList numbers;
    for (int i = 1; i <= 32; ++i)
        numbers << QString::number(i);
    // Row 2 puts a 3000-digit number between two real codes. It matches no action, so the cell
    // shows just codes 2 and 11, with no ellipsis, and the digits still have to go back in the
    // saved value.
    const Pairs table = With(AlarmTable(), {{"ch1_alarm_act", actions},
                                            {"ch1_alarm_rec", channels},
                                            {"ch2_alarm_act", "2|" + std::string(3000, '9') + "|11|"}});
    RunCase({"untouched",
             table,
             [&](QWidget* page) {
                 EXPECT_EQ(CellText(EventTable(page), 1, 3), emails.join(", ") + ", ...");
                 EXPECT_EQ(CellText(EventTable(page), 1, 4), numbers.join(", ") + ", ...");
                 // A piece of no code is skipped, and needs no room of its own.
                 EXPECT_EQ(CellText(EventTable(page), 2, 3), "Notification Server, Beep");
             },
             {},
             table},
            kAlarmRead, "Alarm");
    RunCase({"picked anew without a change: what the cell could not show stays",
             table,
             [](QWidget* page) {
                 WithPicker(page, EventTable(page), 1, 3, [](QWidget* picker) {
                     // Repeated pieces share one button: eleven shown copies of code 1 press
                     // E-mail, command 12, alone.
                     EXPECT_EQ(ToggledIds(picker, 11, 22), QList<int>{12});
                     Press(picker, 1);
                 });
                 // Taking the picker's result redraws the cell from the buttons, so the eleven
                 // names shrink to one. The ellipsis stays for the pieces past the bound, and the
                 // value to be saved is still the full list of 2000.
                 EXPECT_EQ(CellText(EventTable(page), 1, 3), "E-mail, ...");
             },
             {},
             table},
            kAlarmRead, "Alarm");
}

// An edit in a picker changes what the user ticked or unticked; pieces past the cell's bound and codes
// the picker does not offer (two outputs: E-mail, Notification Server, Beep) stay as the recorder holds
// them.
TEST_F(NvrEventInputPages, AnEditKeepsWhatThePickerCannotShow) {
    std::string cutChannels;
    // 32 copies of channel 1 fill a record cell up to its bound, so whatever a case appends, such
    // as 7|, lies past it and out of the picker's sight.
    for (int i = 0; i < 32; ++i)
        cutChannels += "1|";
    // Builds the steps of a case: open the picker of a cell, press one command, then press OK,
    // which is command 1. The values are captured by copy because the returned lambda runs after
    // this one has returned.
    const auto press = [](int row, int column, int command) {
        return [row, column, command](QWidget* page) {
            WithPicker(page, EventTable(page), row, column, [command](QWidget* picker) {
                Press(picker, command);
                Press(picker, 1);
            });
        };
    };
    // In the first case Beep is the eleventh piece, the last one shown, so unticking it removes 11
    // and leaves 12 and 13 behind it. Channel n sits on command 10 + n: command 12 ticks channel
    // 2, which is written after the hidden 7, and command 11 unticks channel 1, which drops all 32
    // copies and leaves 7|9|.
    const PageCase cases[] = {
        {"a cut action list, Beep unticked",
         With(AlarmTable(), {{"ch1_alarm_act", "1|2|3|4|5|6|7|8|9|10|11|12|13|"}}),
         press(1, 3, 14),
         {},
         With(AlarmTable(), {{"ch1_alarm_act", "1|2|3|4|5|6|7|8|9|10|12|13|"}})},
        {"alarms the picker does not offer, Beep ticked",
         With(AlarmTable(), {{"ch1_alarm_act", "1|2|3|4|5|"}}),
         press(1, 3, 14),
         {},
         With(AlarmTable(), {{"ch1_alarm_act", "1|2|3|4|5|11|"}})},
        {"a channel list cut at 32 pieces, 02CH ticked",
         With(AlarmTable(), {{"ch4_alarm_rec", cutChannels + "7|"}}),
         press(4, 4, 12),
         {},
         With(AlarmTable(), {{"ch4_alarm_rec", cutChannels + "7|2|"}})},
        {"a channel list cut at 32 pieces, channel 1 unticked",
         With(AlarmTable(), {{"ch4_alarm_rec", cutChannels + "7|9|"}}),
         press(4, 4, 11),
         {},
         With(AlarmTable(), {{"ch4_alarm_rec", "7|9|"}})},
    };
    for (const PageCase& c : cases)
        RunCase(c, kAlarmRead, "Alarm");
}

// The action picker with two alarm outputs: All 11, E-mail 12, Notification Server 13, Beep 14.
TEST_F(NvrEventInputPages, ActionPickerWithTwoOutputs) {
    const PageCase cases[] = {
        {"E-mail and Beep pressed; Notification Server makes it All",
         With(AlarmTable(), {{"ch2_alarm_act", "1|11|"}}),
         [this](QWidget* page) {
             EXPECT_EQ(CellText(EventTable(page), 2, 3), "E-mail, Beep");
             WithPicker(page, EventTable(page), 2, 3, [this](QWidget* picker) {
                 EXPECT_EQ(picker->size(), QSize(240, 240));
                 // Rows start at y 45 and are 30 apart, with All first. Beep is the fourth, so 45
                 // + 3 x 30 = 135.
                 EXPECT_EQ(nvrtest::FindCtrl(picker, 14)->pos(), QPoint(60, 135));
                 EXPECT_EQ(nvrtest::FindCtrl(picker, 1)->pos(), QPoint(20, 200));
                 EXPECT_EQ(ToggledIds(picker, 11, 22), (QList<int>{12, 14}));
                 Press(picker, 13);
                 // Notification Server was the one action still released, so pressing it presses
                 // All as well, with no press on All itself.
                 EXPECT_TRUE(Toggled(picker, 11));
                 Press(picker, 1);
             });
             EXPECT_EQ(CellText(EventTable(page), 2, 3), "All");
         },
         {},
         With(AlarmTable(), {{"ch2_alarm_act", "1|2|11|"}})},
        {"Alarm1 is not offered: nothing pressed, OK keeps it",
         With(AlarmTable(), {{"ch2_alarm_act", "3|"}}),
         [](QWidget* page) {
             WithPicker(page, EventTable(page), 2, 3, [](QWidget* picker) {
                 // Code 3 has no button here, so it can't show as pressed. OK must merge the
                 // buttons with the stored list instead of replacing it: pressing E-mail gives
                 // 1|3|, not 1|.
                 EXPECT_EQ(ToggledIds(picker, 11, 22), QList<int>{});
                 EXPECT_EQ(nvrtest::FindCtrl(picker, 15), nullptr);
                 Press(picker, 12);
                 Press(picker, 1);
             });
             EXPECT_EQ(CellText(EventTable(page), 2, 3), "E-mail, Alarm1");
         },
         {},
         With(AlarmTable(), {{"ch2_alarm_act", "1|3|"}})},
        {"All pressed and released: everything follows; Enter takes it",
         With(AlarmTable(), {{"ch2_alarm_act", "1|2|11|"}}),
         [](QWidget* page) {
             WithPicker(page, EventTable(page), 2, 3, [](QWidget* picker) {
                 EXPECT_EQ(ToggledIds(picker, 11, 22), (QList<int>{11, 12, 13, 14}));
                 Press(picker, 11);
                 // Releasing All releases every action, so the E-mail pressed next is the only
                 // code written. Return then ends the picker as OK does.
                 EXPECT_EQ(ToggledIds(picker, 11, 22), QList<int>{});
                 Press(picker, 12);
                 QTest::keyClick(picker, Qt::Key_Return);
             });
         },
         {},
         With(AlarmTable(), {{"ch2_alarm_act", "1|"}})},
        {"Cancel, Escape and the strip's close leave the cell",
         With(AlarmTable(), {{"ch2_alarm_act", "2|"}}),
         [](QWidget* page) {
             const std::function<void(QWidget*)> ends[] = {
                 [](QWidget* picker) { Press(picker, 2); },
                 [](QWidget* picker) { QTest::keyClick(picker, Qt::Key_Escape); },
                 [](QWidget* picker) { nvrtest::CloseByStrip(picker); }};
             // The three ways out run one after another on the same cell, so a change let through
             // by one of them would still show in the text checked after the loop.
             for (const auto& end : ends)
                 WithPicker(page, EventTable(page), 2, 3, [&end](QWidget* picker) {
                     // Pressing All first gives each way out a change to discard; without it the
                     // cell would stay the same even if the picker's state were taken.
                     Press(picker, 11);
                     end(picker);
                 });
             EXPECT_EQ(CellText(EventTable(page), 2, 3), "Notification Server");
         },
         {},
         With(AlarmTable(), {{"ch2_alarm_act", "2|"}})},
    };
    for (const PageCase& c : cases)
        RunCase(c, kAlarmRead, "Alarm");
}

// Four outputs: E-mail, Notification Server and Alarm1..Alarm4 on commands
// 12..17, Beep on 22, each its own row.
TEST_F(NvrEventInputPages, ActionPickerWithFourOutputsOffersEachAlarm) {
    // The fourth argument after the menu row replaces the recorder's configuration. Commands move
    // with alarm_out: 14 is Beep with two outputs but Alarm1 with four, where Beep is on 22.
    const char* config = "total_ch=16\r\nalarm_out=4\r\n";
    const PageCase cases[] = {
        {"stored All presses what All carries, not the alarms",
         With(AlarmTable(), {{"ch1_alarm_act", "1|2|11|"}}),
         [](QWidget* page) {
             WithPicker(page, EventTable(page), 1, 3, [](QWidget* picker) {
                 // The cell calls 1|2|11| All, yet the picker leaves its All button, 11, released
                 // because the four alarms are not pressed. Confirming without a change must not
                 // add them.
                 EXPECT_EQ(ToggledIds(picker, 11, 22), (QList<int>{12, 13, 22}));
                 EXPECT_EQ(nvrtest::FindCtrl(picker, 17)->pos(), QPoint(60, 45 + 30 * 6));
                 EXPECT_EQ(nvrtest::FindCtrl(picker, 22)->pos(), QPoint(60, 45 + 30 * 7));
                 EXPECT_EQ(nvrtest::FindCtrl(picker, 18), nullptr);
                 Press(picker, 1);
             });
             EXPECT_EQ(CellText(EventTable(page), 1, 3), "All");
         },
         {},
         With(AlarmTable(), {{"ch1_alarm_act", "1|2|11|"}})},
        {"All pressed keeps every alarm",
         AlarmTable(),
         [](QWidget* page) {
             WithPicker(page, EventTable(page), 1, 3, [](QWidget* picker) {
                 // Here All covers the alarms too: codes 3 to 6 stand for Alarm1 to Alarm4, so the
                 // empty choices of the stored 1| are filled up to 1|2|3|4|5|6|11|.
                 Press(picker, 11);
                 Press(picker, 1);
             });
         },
         {},
         With(AlarmTable(), {{"ch1_alarm_act", "1|2|3|4|5|6|11|"}})},
    };
    for (const PageCase& c : cases)
        RunCase(c, kAlarmRead, "Alarm", config);
}

TEST_F(NvrEventInputPages, RecordPicker) {
    const PageCase sixteen[] = {
        {"channels 3 and 16 pressed; All gives All",
         With(AlarmTable(), {{"ch5_alarm_rec", "3|16|"}}),
         [](QWidget* page) {
             WithPicker(page, EventTable(page), 5, 4, [](QWidget* picker) {
                 EXPECT_EQ(picker->height(), 230);
                 // Channels stand four to a row, 70 apart across and 30 down. Channel 16 is
                 // command 26 and sixteenth in order, so it falls in the fourth column of the
                 // fourth row, at (232, 167).
                 EXPECT_EQ(nvrtest::FindCtrl(picker, 26)->pos(), QPoint(22 + 70 * 3, 77 + 30 * 3));
                 EXPECT_EQ(nvrtest::FindCtrl(picker, 1)->pos(), QPoint(60, 195));
                 EXPECT_EQ(nvrtest::FindCtrl(picker, 27), nullptr);
                 EXPECT_EQ(ToggledIds(picker, 10, 42), (QList<int>{13, 26}));
                 Press(picker, 10);
                 Press(picker, 1);
             });
             EXPECT_EQ(CellText(EventTable(page), 5, 4), "All");
         },
         {},
         With(AlarmTable(), {{"ch5_alarm_rec", kAllChannelsWire}})},
        {"Cancel leaves the cell",
         With(AlarmTable(), {{"ch5_alarm_rec", "3|16|"}}),
         [](QWidget* page) {
             WithPicker(page, EventTable(page), 5, 4, [](QWidget* picker) {
                 Press(picker, 10);
                 Press(picker, 2);
             });
         },
         {},
         With(AlarmTable(), {{"ch5_alarm_rec", "3|16|"}})},
    };
    for (const PageCase& c : sixteen)
        RunCase(c, kAlarmRead, "Alarm");

    // The stored list names 32 channels although only eight have buttons, which lets this case
    // tell a merge with the stored list from a list rebuilt out of the buttons.
    const Pairs eight = With(AlarmTable(8), {{"ch8_alarm_rec", kAllChannelsWire}});
    std::string allButEight;
    for (int channel = 1; channel <= 32; ++channel)
        if (channel != 8) allButEight += std::to_string(channel) + "|";
    RunCase({"All with eight channels; channel 8 released",
             eight,
             [](QWidget* page) {
                 WithPicker(page, EventTable(page), 8, 4, [](QWidget* picker) {
                     // Two rows of channels fewer than with sixteen: 230 - 2 x 30 = 170.
                     EXPECT_EQ(picker->height(), 170);
                     EXPECT_EQ(ToggledIds(picker, 10, 42), (QList<int>{10, 11, 12, 13, 14, 15, 16, 17, 18}));
                     Press(picker, 18);
                     // All stays pressed only while every channel shown is, so releasing channel 8
                     // releases it too.
                     EXPECT_FALSE(Toggled(picker, 10));
                     Press(picker, 1);
                 });
                 // The channels past the recorder's eight stay as the recorder holds them.
                 EXPECT_TRUE(CellText(EventTable(page), 8, 4).startsWith("1, 2, 3, 4, 5, 6, 7, 9, 10, "));
             },
             {},
             With(eight, {{"ch8_alarm_rec", allButEight}})},
            kAlarmRead, "Alarm", "total_ch=8\r\n");
}

// The recorder's own inputs: one row per input (8 at most), loaded and written.
Pairs NvrAlarmTable(int inputs) {
    return RowKeys(inputs, "nvr_alarm", "_",
                   {{"enable", "1"}, {"dwell", "10"}, {"type", "1"}, {"act", "11|"}, {"rec", ""}});
}

// Rows of three lines: a long action or channel list goes on the next ones.
constexpr int kNvrAlarmRowHeight = 50;

TEST_F(NvrEventInputPages, NvrAlarmRowsAndContactType) {
    // Input 5 gets values unlike the defaults, so a save that filled the rows not shown with
    // defaults would differ from the expected body.
    const Pairs eightKeys = With(NvrAlarmTable(8), {{"nvr_alarm5_dwell", "200"}, {"nvr_alarm5_type", "0"}});
    // Unlike the camera alarm page, this one refuses a bad typed dwell even on an off row; an
    // untouched 200 still goes back. Picking NO writes 2, while a loaded 0 or nc also reads as NO
    // and keeps its own spelling until the user picks.
    const PageCase four[] = {
        {"four inputs: four rows, the keys of inputs 5 to 8 go back as loaded",
         eightKeys,
         [this](QWidget* page) {
             QWidget* table = EventTable(page);
             // Five rows of 50: the titles and four inputs, 250 pixels in all.
             EXPECT_EQ(table->geometry(), QRect(32, 43, 725 - 64, 5 * kNvrAlarmRowHeight));
             EXPECT_EQ(nvrtest::CellRect(table, 4, 0).bottom(), 5 * kNvrAlarmRowHeight - 1);
             EXPECT_EQ(CellText(table, 0, 3), Text(187));
             EXPECT_EQ(CellText(table, 4, 0), "04");
             // CellText gives an empty string for a row the table does not have, here the fifth
             // input.
             EXPECT_EQ(CellText(table, 5, 0), "");
             EXPECT_EQ(CellText(table, 5, 3), "");
             // The group's panel ends below the fourth row.
             const QImage picture = page->grab().toImage();
             EXPECT_EQ(picture.pixelColor(100, 43 + 5 * kNvrAlarmRowHeight + 13), QColor(100, 100, 100));
             EXPECT_EQ(picture.pixelColor(100, 43 + 5 * kNvrAlarmRowHeight + 17), QColor(83, 83, 83));
             EXPECT_EQ(CellText(table, 1, 3), "NC");
             EXPECT_EQ(CellText(table, 1, 4), "Beep");
         },
         {},
         eightKeys},
        {"contact type: 1 is NC, anything else NO and goes back as loaded",
         With(NvrAlarmTable(4), {{"nvr_alarm2_type", "0"}, {"nvr_alarm3_type", "nc"}}),
         [](QWidget* page) {
             EXPECT_EQ(CellText(EventTable(page), 2, 3), "NO");
             EXPECT_EQ(CellText(EventTable(page), 3, 3), "NO");
         },
         {},
         With(NvrAlarmTable(4), {{"nvr_alarm2_type", "0"}, {"nvr_alarm3_type", "nc"}})},
        {"NO picked for row 4",
         NvrAlarmTable(4),
         [](QWidget* page) { nvrtest::PickInCell(EventTable(page), 4, 3, "NO"); },
         {},
         With(NvrAlarmTable(4), {{"nvr_alarm4_type", "2"}})},
        {"an off row with the recorder's dwell 200, untouched: written as held",
         With(NvrAlarmTable(4), {{"nvr_alarm2_enable", "0"}, {"nvr_alarm2_dwell", "200"}}),
         [](QWidget*) {},
         {},
         With(NvrAlarmTable(4), {{"nvr_alarm2_enable", "0"}, {"nvr_alarm2_dwell", "200"}})},
        {"an off row with dwell 200 typed is refused",
         With(NvrAlarmTable(4), {{"nvr_alarm2_enable", "0"}}),
         [](QWidget* page) { nvrtest::TypeInCell(EventTable(page), 2, 2, "200"); },
         {Text(102)},
         std::nullopt},
        {"the actions column (4) opens the action picker, the record column (5) the channels",
         NvrAlarmTable(4),
         [](QWidget* page) {
             // Command 12 means something different in each picker: E-mail in the actions column,
             // which turns 11| into 1|11|, and channel 2 in the record column, which turns the
             // empty list into 2|.
             WithPicker(page, EventTable(page), 3, 4, [](QWidget* picker) {
                 Press(picker, 12);
                 Press(picker, 1);
             });
             WithPicker(page, EventTable(page), 3, 5, [](QWidget* picker) {
                 Press(picker, 12);
                 Press(picker, 1);
             });
         },
         {},
         With(NvrAlarmTable(4), {{"nvr_alarm3_act", "1|11|"}, {"nvr_alarm3_rec", "2|"}})},
    };
    for (const PageCase& c : four)
        RunCase(c, kAlarmRead, "NVR Alarm", "total_ch=16\r\nalarm_in=4\r\n");

    // Above 8 inputs the 8 rows are all the page loads and writes.
    const Pairs sixteen = With(NvrAlarmTable(10), {{"nvr_alarm9_dwell", "1"}, {"nvr_alarm8_dwell", "20"}});
    // Row 8 is the last one on the page. Typing 30 over its 20 is the one change expected in the
    // body.
    RunCase({"ten inputs: eight rows",
             sixteen,
             [](QWidget* page) { nvrtest::TypeInCell(EventTable(page), 8, 2, "30"); },
             {},
             With(sixteen, {{"nvr_alarm8_dwell", "30"}})},
            kAlarmRead, "NVR Alarm", "total_ch=16\r\nalarm_in=10\r\n");
}

// A read answered with an error status is told, and the page then shows none
// of the recorder's values (no default or earlier value stands in for them);
// Apply says again that the settings were not loaded and writes nothing.
TEST_F(NvrEventInputPages, AFailedReadShowsNoValues) {
    // The table is counted from 0 on its page, and only the System entry looks at a second one.
    // Row 0 holds the titles, so value rows start at 1.
    struct Cell {
        int table;
        int row;
        int column;
    };
    // A null config leaves the recorder's own in place. NVR Alarm sets four inputs so that rows 1
    // and 4 exist: a row that isn't there reads as empty too, and checking one would prove
    // nothing.
    const struct {
        const char* row;
        int readCode;
        const char* config;
        std::vector<Cell> cells;  // value cells that must be empty
    } cases[] = {
        {"Alarm", kAlarmRead, nullptr, {{0, 1, 1}, {0, 1, 2}, {0, 1, 3}, {0, 1, 4}, {0, 16, 1}, {0, 16, 2}}},
        {"Motion", kMotionRead, nullptr, {{0, 1, 1}, {0, 1, 2}, {0, 8, 1}, {0, 8, 2}}},
        {"Video Loss", kVLossRead, nullptr, {{0, 1, 1}, {0, 1, 2}}},
        {"NVR Alarm",
         kAlarmRead,
         "total_ch=16\r\nalarm_in=4\r\n",
         {{0, 1, 1}, {0, 1, 2}, {0, 1, 3}, {0, 4, 1}, {0, 4, 2}, {0, 4, 3}}},
        {"System", 1030400, nullptr, {{0, 1, 0}, {0, 1, 1}, {0, 1, 2}, {0, 1, 3}, {1, 1, 0}, {1, 1, 1}}},
        {"Text-In", 1030500, nullptr, {{0, 1, 1}, {0, 1, 2}, {0, 1, 3}, {0, 16, 1}, {0, 16, 2}}},
        {"Text-In(OSD)", 1030501, nullptr, {{0, 1, 1}, {0, 1, 2}, {0, 1, 5}, {0, 8, 6}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        // The fixture's list of prompts lasts through the whole loop, and the check below compares
        // all of it, so each page has to start from an empty one.
        prompts.clear();
        NvrRecorder device;
        device.SetAccount(nvrtest::kNvrUser, nvrtest::kNvrPassword);
        if (c.config != nullptr) device.state["config"] = QString::fromLatin1(c.config);
        // The body reads like an ordinary answer, so the status alone marks the read as failed.
        device.SetAnswer(c.readCode, QJsonObject{{"status", 500}, {"body", "res=200"}});
        device.Start();
        RunSetupOn(device, [&c](QWidget* window) {
            Choose(window, c.row);
            QWidget* page = ShownPage(window);
            for (const Cell& cell : c.cells) {
                QWidget* table = EventTable(page, cell.table);
                // A failed ASSERT inside a lambda leaves only the lambda; the prompt and write
                // checks after RunSetupOn still run.
                ASSERT_NE(table, nullptr);
                EXPECT_EQ(CellText(table, cell.row, cell.column), "")
                    << "row " << cell.row << ", column " << cell.column;
            }
            PressDialogButton(window, 3);
        });
        // The first prompt comes from the failed read, the second from Apply, which is button 3.
        EXPECT_EQ(PromptTexts(), (QStringList{Text(116), Text(116)}));
        // The recorder is new in every round, so a write found here could come only from the page
        // just tested.
        EXPECT_FALSE(device.LastWrite(c.readCode + 1000000).has_value());
    }
}

}  // namespace event_input_pages_test
