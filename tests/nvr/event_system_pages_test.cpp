// The system event page (disk temperature and S.M.A.R.T.), the text-in page
// with its device dialog, the text-in overlay page and the hidden event log
// page, against the simulated recorder: what each load shows, what Apply
// refuses and the exact body each save sends.

#include <gtest/gtest.h>

#include "nvr/core/sub_setup.h"
#include "tests/nvr/event_page_helpers.h"

namespace event_system_pages_test {

using nvrtest::CellItems;
using nvrtest::CellText;
using nvrtest::EventTable;
using nvrtest::ListChoice;
using nvrtest::ListRows;
using nvrtest::PageCase;
using nvrtest::Pairs;
using nvrtest::PickInCell;
using nvrtest::RowKeys;
using nvrtest::With;
using nvrtest::WithPicker;

// The read codes are handed to RunCase together with the text of the setup row that opens the
// page, so a code and its row text have to change together.
constexpr int kSystemRead = 1030400;
constexpr int kTextInRead = 1030500;
constexpr int kOsdRead = 1030501;

// Stored state most cases of the system page start from. The limit is a position in the unit's
// list and not a number of degrees: limit 3 with type 2 shows as 122. With swaps in the values a
// case needs, so a changed default here shifts the expected body of each case built on it.
const Pairs kSystemTable = {{"disk_temperature_enable", "1"},   {"disk_temperature_dwell", "10"},
                            {"disk_temperature_type", "2"},     {"disk_temperature_limit", "3"},
                            {"disk_temperature_action", "11|"}, {"disk_smart_enable", "0"},
                            {"disk_smart_dwell", "5"},          {"disk_smart_action", "1|"}};

// Adds nothing of its own, but the base matters: its RunCase turns the "|" of expected lists into
// "%7c" before comparing, so "11|" in these tables is matched as "11%7c". Writing "%7c" here by
// hand isn't needed.
class NvrEventSystemPages : public nvrtest::NvrEventPageTest {};

// The limit travels as a one-based position in a list of seven temperatures, 40 to 70 Celsius in
// steps of 5. Switching the unit relabels the list and keeps the position, so a switch alone
// changes only the type in the body.
TEST_F(NvrEventSystemPages, TemperatureUnitAndLimit) {
    const PageCase cases[] = {
        {"Fahrenheit 122 switched to Celsius 50",
         kSystemTable,
         [this](QWidget* page) {
             // Table 0 holds the temperature row and table 1 the S.M.A.R.T. row. Row 0 of each is
             // the title row, so the settings are in row 1.
             QWidget* table = EventTable(page, 0);
             EXPECT_EQ(table->geometry(), QRect(32, 57, 725 - 64, 115 - 57));
             EXPECT_EQ(CellText(table, 0, 3), Text(199));
             EXPECT_EQ(CellText(table, 1, 2), Text(198));
             // Position 3 is 50 Celsius, and 50 * 9 / 5 + 32 = 122.
             EXPECT_EQ(CellText(table, 1, 3), "122");
             // PickInCell ends with a click on the title cell, which takes the choice, so the next
             // check already reads the converted limit.
             PickInCell(table, 1, 2, Text(197));
             EXPECT_EQ(CellText(table, 1, 3), "50");
             // The order is what the stored number counts on: 50 stands third, hence the unchanged
             // limit 3 in the expected body.
             EXPECT_EQ(CellItems(table, 1, 3), (QStringList{"40", "45", "50", "55", "60", "65", "70"}));
         },
         {},
         With(kSystemTable, {{"disk_temperature_type", "1"}})},
        {"Celsius 60 picked as 70, back in Fahrenheit 158",
         With(kSystemTable, {{"disk_temperature_type", "1"}, {"disk_temperature_limit", "5"}}),
         [this](QWidget* page) {
             QWidget* table = EventTable(page, 0);
             // Limit 5 is the fifth entry: 40, 45, 50, 55, 60.
             EXPECT_EQ(CellText(table, 1, 3), "60");
             // 70 is the seventh entry, so the body carries limit 7. After the unit change below
             // the same position reads 70 * 9 / 5 + 32 = 158.
             PickInCell(table, 1, 3, "70");
             PickInCell(table, 1, 2, Text(198));
             EXPECT_EQ(CellText(table, 1, 3), "158");
         },
         {},
         With(kSystemTable, {{"disk_temperature_type", "2"}, {"disk_temperature_limit", "7"}})},
        {"limit 9: no entry, a unit change leaves it, written back as 9",
         With(kSystemTable, {{"disk_temperature_limit", "9"}}),
         [this](QWidget* page) {
             QWidget* table = EventTable(page, 0);
             // The list has seven entries, so position 9 names none and the cell is blank. The
             // stored 9 has to survive both the load and the unit change, or a save would
             // overwrite a value the user never touched.
             EXPECT_EQ(CellText(table, 1, 3), "");
             PickInCell(table, 1, 2, Text(197));
             EXPECT_EQ(CellText(table, 1, 3), "");
         },
         {},
         With(kSystemTable, {{"disk_temperature_limit", "9"}, {"disk_temperature_type", "1"}})},
        {"limit 0: no entry, written back as 0",
         With(kSystemTable, {{"disk_temperature_limit", "0"}}),
         [](QWidget* page) { EXPECT_EQ(CellText(EventTable(page, 0), 1, 3), ""); },
         {},
         With(kSystemTable, {{"disk_temperature_limit", "0"}})},
        {"limit 0 with a picked entry is written as its position",
         With(kSystemTable, {{"disk_temperature_limit", "0"}}),
         [](QWidget* page) { PickInCell(EventTable(page, 0), 1, 3, "104"); },
         {},
         With(kSystemTable, {{"disk_temperature_limit", "1"}})},
    };
    // Each case is a run of its own with its own stored state, so an edit in one doesn't reach the
    // next. In a case, the list after the action holds the messages expected, and nullopt as the
    // body means that nothing may be sent.
    for (const PageCase& c : cases)
        RunCase(c, kSystemRead, "System");
}

// A dwell is judged by whether it was typed, not by its value alone or by the row's switch: a
// stored 2 goes back untouched, a typed 2 is refused, and both refusals here happen on a row that
// is off.
TEST_F(NvrEventSystemPages, SystemDwellsAndActions) {
    const PageCase cases[] = {
        // Only a dwell the user typed is judged: the recorder's own goes back as it holds it.
        {"the recorder's S.M.A.R.T. dwell of 2, untouched: written as held",
         With(kSystemTable, {{"disk_smart_dwell", "2"}}),
         [](QWidget* page) { EXPECT_EQ(CellText(EventTable(page, 1), 1, 0), "Off"); },
         {},
         With(kSystemTable, {{"disk_smart_dwell", "2"}})},
        {"a S.M.A.R.T. dwell of 2 typed refuses although the row is off",
         kSystemTable,
         [](QWidget* page) { nvrtest::TypeInCell(EventTable(page, 1), 1, 1, "2"); },
         {Text(102)},
         std::nullopt},
        {"a temperature dwell of 181 typed refuses",
         With(kSystemTable, {{"disk_temperature_enable", "0"}}),
         [](QWidget* page) { nvrtest::TypeInCell(EventTable(page, 0), 1, 1, "181"); },
         {Text(102)},
         std::nullopt},
        {"temperature actions 1|2|11| shown All, S.M.A.R.T. picked",
         With(kSystemTable, {{"disk_temperature_action", "1|2|11|"}}),
         [](QWidget* page) {
             // The stored list "1|2|11|" is folded into the one word All, while a single action is
             // named: "1|" reads E-mail in the other table. The save still has to write the full
             // list for the untouched row.
             EXPECT_EQ(CellText(EventTable(page, 0), 1, 4), "All");
             EXPECT_EQ(CellText(EventTable(page, 1), 1, 2), "E-mail");
             // Only the action columns open the picker.
             nvrtest::ClickCell(EventTable(page, 1), 1, 2 - 2);
             // The click on column 0 just before runs outside WithPicker, so no handler is waiting
             // there to answer a picker. This one, on the action column, must open one, or
             // WithPicker fails the test.
             WithPicker(page, EventTable(page, 1), 1, 2, [](QWidget* picker) {
                 // Control 14 adds action 11 to the stored "1|", and control 1 accepts, which
                 // gives the expected "1|11|".
                 Press(picker, 14);
                 Press(picker, 1);
             });
         },
         {},
         With(kSystemTable, {{"disk_temperature_action", "1|2|11|"}, {"disk_smart_action", "1|11|"}})},
    };
    for (const PageCase& c : cases)
        RunCase(c, kSystemRead, "System");
}

// Input i of 16: on, dwell 10, RS-232, Beep, channel i.
Pairs TextInTable() {
    Pairs pairs;
    // Sixteen inputs with six keys each give 96 pairs. Input numbers start at 1 in the keys, as
    // they do in the table, where row 0 is the title.
    for (int i = 1; i <= 16; ++i) {
        const std::string n = "textin" + std::to_string(i) + "_";
        // Only the "rec" value depends on the input, so a save that mixed up two rows would show
        // in the body: textin3_rec is "3|" and textin4_rec is "4|".
        for (const auto& [suffix, value] : Pairs{{"enable", "1"},
                                                 {"dwell", "10"},
                                                 {"type", "1"},
                                                 {"index", "1"},
                                                 {"act", "11|"},
                                                 {"rec", std::to_string(i) + "|"}})
            pairs.push_back({n + suffix, value});
    }
    return pairs;
}

// An input's device record is one unit: the user's start text while another client changed the baud
// rate and the parity is a conflict, told with the fields as the device dialog shows them.
TEST_F(NvrEventSystemPages, ATextInConflictNamesTheSettingsAsTheDeviceDialogShowsThem) {
    // Built by a lambda called on the spot so the record can stay const: it serves both as the
    // state loaded and as the base of the other client's change.
    const Pairs record = [] {
        Pairs pairs = TextInTable();
        // The device fields are added for input 1 only. The codes keep the leading zero in which
        // they are stored; "03" is shown as 9600 and "00" is the parity before the other client's
        // change.
        for (const auto& [suffix, value] : Pairs{{"baudrate", "03"},
                                                 {"databit", "08"},
                                                 {"stopbit", "01"},
                                                 {"parity", "00"},
                                                 {"port", "10001"},
                                                 {"protocol", "1"},
                                                 {"start", "s1"},
                                                 {"end", "e1"},
                                                 {"delimiter", "d1"},
                                                 {"ignore", "i1"}})
            pairs.push_back({"textin1_" + suffix, value});
        return pairs;
    }();
    // The last argument of the case is what the recorder holds after the other client's change.
    // Baud rate "05" must be told as 38400 and parity "02" as Even, under the labels 204 and 207,
    // with "01" naming the input. The body is nullopt, so the user's "s2" isn't sent over the
    // other client's values.
    RunCase({"the start text over another client's baud rate and parity",
             record,
             [](QWidget* page) {
                 // Row 1, column 3 is the device cell of input 1; a click on it opens the device
                 // dialog instead of a list in the cell.
                 nvrtest::WithPicker(page, EventTable(page), 1, 3, [](QWidget* dialog) {
                     // Control 1012 is the start text. The user's edit and the other client's
                     // touch different fields, which still counts as a conflict because the record
                     // is compared as a whole.
                     Type(dialog, 1012, "s2");
                     nvrtest::ClickCtrl(dialog, 1);
                 });
             },
             {Text(nvr::kConflictString) + "\n01: " + Text(204) + " 38400, " + Text(207) + " Even"},
             std::nullopt,
             nullptr,
             {},
             With(record, {{"textin1_baudrate", "05"}, {"textin1_parity", "02"}})},
            kTextInRead, "Text-In");
}

// The device cell joins two stored values, type and index: type 1 is RS-232 and shows no number, 2
// is USB-Serial and 3 is Lan, both followed by the index. These cases check the joining, and that
// values the cell can't show still go back as stored.
TEST_F(NvrEventSystemPages, TextInDevices) {
    const PageCase cases[] = {
        {"Lan2 shown and written back as type 3 index 2",
         With(TextInTable(), {{"textin2_type", "3"}, {"textin2_index", "2"}}),
         [](QWidget* page) {
             QWidget* table = EventTable(page);
             // The height is 56 + 256 - 40 = 272, which is 17 times 16: the title row and sixteen
             // inputs.
             EXPECT_EQ(table->geometry(), QRect(32, 40, 725 - 64, 56 + 16 * 16 - 40));
             // The row number is the input number. Column 1 is the switch, 2 the dwell, 3 the
             // device, 4 the actions and 5 the channels.
             EXPECT_EQ(CellText(table, 2, 3), "Lan2");
             EXPECT_EQ(CellText(table, 1, 3), "RS-232");
             EXPECT_EQ(CellText(table, 1, 4), "Beep");
             EXPECT_EQ(CellText(table, 1, 5), "1");
         },
         {},
         With(TextInTable(), {{"textin2_type", "3"}, {"textin2_index", "2"}})},
        {"USB-Serial with index 12, and RS-232 with index 0 going back as 0",
         With(TextInTable(), {{"textin3_type", "2"}, {"textin3_index", "12"}, {"textin4_index", "0"}}),
         [](QWidget* page) { EXPECT_EQ(CellText(EventTable(page), 3, 3), "USB-Serial12"); },
         {},
         With(TextInTable(), {{"textin3_type", "2"}, {"textin3_index", "12"}, {"textin4_index", "0"}})},
        {"an input that is off shows and stores only its switch",
         With(TextInTable(), {{"textin5_enable", "0"}, {"textin5_dwell", "1"}, {"textin5_type", "7"}}),
         [](QWidget* page) {
             QWidget* table = EventTable(page);
             // The dwell is still shown for the input that is off, while device, actions and
             // channels are blank. The blanks are display only: type 7 and the rest are expected
             // back in the body.
             EXPECT_EQ(CellText(table, 5, 2), "1");
             EXPECT_EQ(CellText(table, 5, 3), "");
             EXPECT_EQ(CellText(table, 5, 4), "");
             EXPECT_EQ(CellText(table, 5, 5), "");
         },
         {},
         With(TextInTable(), {{"textin5_enable", "0"}, {"textin5_dwell", "1"}, {"textin5_type", "7"}})},
        // Only what the user edited is judged: the recorder's own device and dwell go back as held.
        {"an input turned on with the recorder's empty device: the switch alone is written",
         With(TextInTable(), {{"textin5_enable", "0"}}),
         [](QWidget* page) { PickInCell(EventTable(page), 5, 1, "On"); },
         {},
         TextInTable()},
        {"a type outside 0..3 shows no device and goes back as held",
         With(TextInTable(), {{"textin6_type", "4"}}),
         [](QWidget* page) { EXPECT_EQ(CellText(EventTable(page), 6, 3), ""); },
         {},
         With(TextInTable(), {{"textin6_type", "4"}})},
        {"the recorder's dwell of 2 on an input that is on goes back as held",
         With(TextInTable(), {{"textin7_dwell", "2"}}),
         [](QWidget*) {},
         {},
         With(TextInTable(), {{"textin7_dwell", "2"}})},
        {"a dwell of 2 typed on an input that is on is refused with 102",
         TextInTable(),
         [](QWidget* page) { nvrtest::TypeInCell(EventTable(page), 7, 2, "2"); },
         {Text(102)},
         std::nullopt},
    };
    for (const PageCase& c : cases)
        RunCase(c, kTextInRead, "Text-In");
}

// The device dialog of input r: its device list, serial and LAN controls.
TEST_F(NvrEventSystemPages, TextInDeviceDialog) {
    // Input 1 gets a full device record, so the dialog has both serial and LAN values to show.
    // Input 2 gets only a name, which the dialog of input 1 must show beside USB-Serial2.
    Pairs device = TextInTable();
    // Numbers as the recorder writes them: an untouched list sends them back so.
    device.insert(device.end(), {{"textin1_baudrate", "03"},
                                 {"textin1_databit", "08"},
                                 {"textin1_stopbit", "01"},
                                 {"textin1_parity", "02"},
                                 {"textin1_port", "10001"},
                                 {"textin1_protocol", "1"},
                                 {"textin1_start", "s1"},
                                 {"textin1_end", "e1"},
                                 {"textin1_delimiter", "d1"},
                                 {"textin1_ignore", "i1"},
                                 {"textin2_name", "scale"}});
    const PageCase cases[] = {
        {"the lists as stored; OK with the device row unchanged keeps its type and index",
         device,
         [](QWidget* page) {
             WithPicker(page, EventTable(page), 1, 3, [](QWidget* dialog) {
                 // The 33 rows are RS-232 at 0, the USB-Serial ports at 1 to 16 and the LAN
                 // entries at 17 to 32. The other cases pick by these positions.
                 const QStringList rows = ListRows(dialog, 1101);
                 EXPECT_EQ(rows.size(), 33);
                 EXPECT_EQ(rows.mid(0, 3), (QStringList{"RS-232", "USB-Serial1", "USB-Serial2 (scale)"}));
                 EXPECT_EQ(rows[17], "Lan1");
                 EXPECT_EQ(ListChoice(dialog, 1101), "RS-232");
                 EXPECT_EQ(ListChoice(dialog, 1102), "9600");
                 EXPECT_EQ(ListChoice(dialog, 1103), "8");
                 EXPECT_EQ(ListChoice(dialog, 1105), "Even");
                 EXPECT_EQ(ListChoice(dialog, 1106), "Generic Text");
                 EXPECT_EQ(nvrtest::EditText(dialog, 1012), "s1");
                 // The port edit 1016 is for LAN devices, so it stays hidden while RS-232 is
                 // chosen.
                 EXPECT_FALSE(nvrtest::FindCtrl(dialog, 1016)->isVisible());
                 // OK without a new device choice must keep the stored index 1. The dialog's own
                 // index for RS-232 is 0, as the case with input 5 shows, so writing the row back
                 // regardless would alter the record.
                 Press(dialog, 1);
             });
             EXPECT_EQ(CellText(EventTable(page), 1, 3), "RS-232");
         },
         {},
         device},
        {"position 17 is Lan1: type 3, index 1 and the port",
         device,
         [](QWidget* page) {
             WithPicker(page, EventTable(page), 1, 3, [](QWidget* dialog) {
                 // Position 17 is the first LAN entry, so the index is 17 - 16 = 1. The choice
                 // also swaps the controls: the port appears and the baud rate list goes away.
                 nvrtest::Pick(dialog, 1101, 17);
                 EXPECT_TRUE(nvrtest::FindCtrl(dialog, 1016)->isVisible());
                 EXPECT_FALSE(nvrtest::FindCtrl(dialog, 1102)->isVisible());
                 EXPECT_EQ(nvrtest::EditText(dialog, 1016), "10001");
                 Type(dialog, 1016, "10002");
                 // Moving on to Lan2 and back checks that a typed port outlives a change between
                 // LAN entries; reloading the stored port here would bring back 10001.
                 nvrtest::Pick(dialog, 1101, 18);
                 EXPECT_EQ(nvrtest::EditText(dialog, 1016), "10002");
                 nvrtest::Pick(dialog, 1101, 17);
                 Press(dialog, 1);
             });
             EXPECT_EQ(CellText(EventTable(page), 1, 3), "Lan1");
         },
         {},
         With(device, {{"textin1_type", "3"}, {"textin1_index", "1"}, {"textin1_port", "10002"}})},
        {"USB-Serial2 with new serial settings; back from LAN the stored ones return",
         device,
         [](QWidget* page) {
             WithPicker(page, EventTable(page), 1, 3, [](QWidget* dialog) {
                 // Position 20 is Lan4. Passing through a LAN device before choosing USB-Serial2
                 // must not empty the serial lists: the stored "03" is expected to read 9600
                 // again.
                 nvrtest::Pick(dialog, 1101, 20);
                 nvrtest::Pick(dialog, 1101, 2);
                 EXPECT_EQ(ListChoice(dialog, 1102), "9600");
                 // A picked row is written as its code, without a leading zero, and the codes
                 // differ by list: baud rate row 6 goes out as 7, data bits row 0 as 7, stop bits
                 // row 1 as 2 and parity row 0 as 0. Untouched lists would have kept "03", "08",
                 // "01" and "02".
                 nvrtest::Pick(dialog, 1102, 6);
                 nvrtest::Pick(dialog, 1103, 0);
                 nvrtest::Pick(dialog, 1104, 1);
                 nvrtest::Pick(dialog, 1105, 0);
                 Type(dialog, 1015, "xy");
                 Press(dialog, 1);
             });
             // The cell shows the bare device name; the "(scale)" added in the dialog's list
             // doesn't come along.
             EXPECT_EQ(CellText(EventTable(page), 1, 3), "USB-Serial2");
         },
         {},
         With(device, {{"textin1_type", "2"},
                       {"textin1_index", "2"},
                       {"textin1_baudrate", "7"},
                       {"textin1_databit", "7"},
                       {"textin1_stopbit", "2"},
                       {"textin1_parity", "0"},
                       {"textin1_ignore", "xy"}})},
        {"RS-232 chosen for an input that is off: the dialog's index 0 goes out",
         With(device, {{"textin5_enable", "0"}, {"textin5_type", "3"}, {"textin5_index", "4"}}),
         [](QWidget* page) {
             // The dialog opens for an input that is off as well, and shows its stored type 3 and
             // index 4 as Lan4.
             WithPicker(page, EventTable(page), 5, 3, [](QWidget* dialog) {
                 EXPECT_EQ(ListChoice(dialog, 1101), "Lan4");
                 nvrtest::Pick(dialog, 1101, 0);
                 // Here the device row did change, so the dialog's own values are written: type 1
                 // with index 0, and not the index 1 the other RS-232 inputs hold. The switch
                 // stays off.
                 Press(dialog, 1);
             });
             EXPECT_EQ(CellText(EventTable(page), 5, 3), "RS-232");
         },
         {},
         With(device, {{"textin5_enable", "0"}, {"textin5_type", "1"}, {"textin5_index", "0"}})},
        {"values no row names stay as stored; Cancel changes nothing",
         With(device, {{"textin1_baudrate", "9"}, {"textin1_databit", "5"}}),
         [](QWidget* page) {
             WithPicker(page, EventTable(page), 1, 3, [](QWidget* dialog) {
                 // Baud rate "9" and data bits "5" match no row, so the lists open with no choice
                 // instead of falling back to their first row, which OK would then store.
                 EXPECT_EQ(ListChoice(dialog, 1102), "");
                 EXPECT_EQ(ListChoice(dialog, 1103), "");
                 // A device is picked before Cancel so there is something to discard; the cell
                 // must still read RS-232 afterwards.
                 nvrtest::Pick(dialog, 1101, 1);
                 Press(dialog, 2);
             });
             EXPECT_EQ(CellText(EventTable(page), 1, 3), "RS-232");
             // Opened again and accepted this time. Position 1 is USB-Serial1, so the type becomes
             // 2 while the index stays 1, and the two blank lists must leave "9" and "5" as they
             // are.
             WithPicker(page, EventTable(page), 1, 3, [](QWidget* dialog) {
                 nvrtest::Pick(dialog, 1101, 1);
                 Press(dialog, 1);
             });
         },
         {},
         With(device, {{"textin1_baudrate", "9"}, {"textin1_databit", "5"}, {"textin1_type", "2"}})},
    };
    for (const PageCase& c : cases)
        RunCase(c, kTextInRead, "Text-In");
}

TEST_F(NvrEventSystemPages, TextInOverlayPairsChannels) {
    // Makes two keys a channel, such as textinosd9_live_enable and textinosd9_playback_enable,
    // with live on and playback off.
    const auto osd = [](int channels) {
        return RowKeys(channels, "textinosd", "_", {{"live_enable", "1"}, {"playback_enable", "0"}});
    };
    // The channels are split in halves: row r shows channel r on the left and r + 8 on the right.
    // Channels 9 and 16 are given values unlike the rest so that the right half can be told from
    // the left.
    RunCase({"16 channels: 01/09 to 08/16 in 8 rows",
             With(osd(16), {{"textinosd9_live_enable", "0"}, {"textinosd16_playback_enable", "1"}}),
             [this](QWidget* page) {
                 QWidget* table = EventTable(page);
                 // The height is 8 * 31 + 71 - 40 = 279, nine times 31: the title row and eight
                 // rows of channels.
                 EXPECT_EQ(table->geometry(), QRect(32, 40, 725 - 64, 8 * 31 + 71 - 40));
                 EXPECT_EQ(CellText(table, 0, 1), Text(78));
                 EXPECT_EQ(CellText(table, 1, 0), "01");
                 EXPECT_EQ(CellText(table, 1, 4), "09");
                 EXPECT_EQ(CellText(table, 8, 4), "16");
                 // Columns 5 and 6 are live and playback of the right-hand channel, as 1 and 2 are
                 // of the left-hand one. So this is channel 9 live, and row 8, column 6 is channel
                 // 16 playback.
                 EXPECT_EQ(CellText(table, 1, 5), "Text-in overlay Off");
                 EXPECT_EQ(CellText(table, 8, 6), "Text-in overlay On");
                 // Column 3 is only a narrow divider between the halves, which is why the
                 // right-hand channel number is in column 4.
                 EXPECT_EQ(nvrtest::CellRect(table, 1, 3).width(), 2);
                 // Row 2, column 2 is playback of channel 2, the only pair this pick may add to
                 // the changes already stored.
                 PickInCell(table, 2, 2, "Text-in overlay On");
             },
             {},
             With(osd(16), {{"textinosd9_live_enable", "0"},
                            {"textinosd16_playback_enable", "1"},
                            {"textinosd2_playback_enable", "1"}})},
            kOsdRead, "Text-In(OSD)");
    // Half of 5, rounded down, is 2, so the rows are 01/03 and 02/04, and channel 5 is left over.
    // The channel count comes from the config text passed last.
    RunCase({"5 channels: the fifth in a row of its own",
             osd(5),
             [](QWidget* page) {
                 QWidget* table = EventTable(page);
                 EXPECT_EQ(CellText(table, 2, 4), "04");
                 EXPECT_EQ(CellText(table, 3, 0), "05");
                 // The right half of the odd row has no channel and must be blank, not show a 06
                 // the recorder doesn't have.
                 EXPECT_EQ(CellText(table, 3, 4), "");
                 PickInCell(table, 3, 2, "Text-in overlay On");
             },
             {},
             With(osd(5), {{"textinosd5_playback_enable", "1"}})},
            kOsdRead, "Text-In(OSD)", "total_ch=5\r\n");
}

// The event log page is made hidden, without a row: it never reads or writes,
// and its criteria open the channel and event kind pickers.
TEST_F(NvrEventSystemPages, EventLogPageIsHiddenAndOffline) {
    recorder.Start();
    RunSetup([this](QWidget* window) {
        QWidget* log = nullptr;
        // Looked up by class name among all children of the window, since a hidden page without a
        // row can't be reached by choosing one.
        for (QWidget* child : window->findChildren<QWidget*>())
            if (QString(child->metaObject()->className()) == "nvr::CEvtLog") log = child;
        ASSERT_NE(log, nullptr);
        EXPECT_FALSE(log->isVisible());
        log->show();  // only to work its controls here
        // Control 1081 is disabled until 100 is pressed, and that press must leave 1082 disabled.
        EXPECT_FALSE(nvrtest::Enabled(log, 1081));
        Press(log, 100);
        EXPECT_TRUE(nvrtest::Enabled(log, 1081));
        EXPECT_FALSE(nvrtest::Enabled(log, 1082));
        QWidget* criteria = EventTable(log);
        EXPECT_EQ(CellText(criteria, 0, 0), Text(60));
        EXPECT_EQ(CellText(criteria, 1, 1), Text(42));
        // The picker opens with nothing pressed. Toggles 11 and 12 then give the two names joined
        // by a comma in the cell, and control 1 accepts them.
        WithPicker(log, criteria, 1, 1, [](QWidget* picker) {
            EXPECT_EQ(nvrtest::ToggledIds(picker, 10, 16), QList<int>{});
            Press(picker, 11);
            Press(picker, 12);
            Press(picker, 1);
        });
        EXPECT_EQ(CellText(criteria, 1, 1), "NVR Alarm, Camera Alarm");
        // The channel picker uses the ids from 10 to 42, and pressing 10 alone is shown as All.
        WithPicker(log, criteria, 0, 1, [](QWidget* picker) {
            EXPECT_EQ(nvrtest::ToggledIds(picker, 10, 42), QList<int>{});
            EXPECT_EQ(picker->height(), 230);
            Press(picker, 10);
            Press(picker, 1);
        });
        EXPECT_EQ(CellText(criteria, 0, 1), "All");
        // Hidden again so that the setup window goes on and closes in the state it had before the
        // test showed the page.
        log->hide();
    });
    // Checked after RunSetup has returned, so requests made while the window closes count too. The
    // page read at opening is let through by its code; the test for an empty query comes first
    // because query[0] needs an element.
    for (const auto& request : recorder.Requests()) {
        if (!request.query.empty() && request.query[0].second == "1050100") continue;  // the opening's page
        EXPECT_EQ(request.path.find("/setup.php"), std::string::npos) << request.path;
    }
}

}  // namespace event_system_pages_test
