// The Date / Time page: the recorder's values into the controls, the write
// by synchronisation mode, the one-second clock in the chosen formats and
// the drift that counts as a change. This computer's clock is fixed and the
// page's clock ticks by hand.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateTimeEdit>

#include "tests/nvr/date_time_table.h"
#include "tests/nvr/network_page_helpers.h"
#include "tests/nvr/nvr_page_fixture.h"

namespace date_time_page_test {

using nvrtest::DateTimeTable;
using nvrtest::DrawnTexts;
using nvrtest::NvrPageTest;
using nvrtest::NvrRecorder;
using nvrtest::Pairs;

// Drives the page against a simulated recorder. Each case gives the recorder a table under code
// 1050300, opens the setup window, works the controls and then checks the displayed texts, the
// body written under code 2050300, the table held afterwards or the prompts shown. The fixture
// holds this computer's clock and fires the page's timer, so a second passes only when a test says
// so. Cases that need a different clock set it before the page loads or from within their script.
constexpr int kRecorderTime = 1014;
constexpr int kComputerTime = 1013;

// Reads the wall time as UTC, so the result does not depend on the time zone of the machine
// running the tests. Wall(1970, 1, 1, 0, 0, 5) is 5.
int64_t Wall(int year, int month, int day, int hour, int minute, int second) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::UTC).toSecsSinceEpoch();
}

// The usual table carries this same date and time, so a page loaded from it starts with no drift.
const int64_t kComputerNow = Wall(2026, 12, 14, 10, 20, 30);

// Joins the pairs in table order without escaping the values, so order counts in the comparison. A
// table of only tm 10:20:30 gives setup_code=2050300&tm=10:20:30.
std::string DateTimeBody(const Pairs& table) {
    std::string body = "setup_code=2050300";
    for (const auto& [key, value] : table)
        body += "&" + key + "=" + value;
    return body;
}

QString Shown(QWidget* page, int id) {
    return nvrtest::FindCtrl<QLineEdit>(page, id)->text();
}

QComboBox* List(QWidget* page, int id) {
    return nvrtest::FindCtrl<QComboBox>(page, id);
}

// Adds a held clock and a hand-fired timer to the page fixture. SetUp runs the base first and
// stops the test if the timer function is not found or the clock cannot be held.
class NvrDateTimePage : public NvrPageTest {
protected:
    void SetUp() override {
        NvrPageTest::SetUp();
        // The function is found by name and cast, so the compiler cannot check the signature; it
        // has to match the exported one.
        fireTimer_ = reinterpret_cast<int (*)(QWidget*, int)>(ProbeSymbol("NvrTest_FireTimer"));
        ASSERT_TRUE(fireTimer_ && HoldClockAt(kComputerNow));
    }
    // Fires timer 100 directly and expects 1 back. One call is one step of the page's clock,
    // however much real time has gone by.
    void Tick(QWidget* page) { EXPECT_EQ(fireTimer_(page, 100), 1); }

    int (*fireTimer_)(QWidget*, int) = nullptr;
};

// The two tables build on each other: loaded changes the usual table, and written changes the
// result of that. A value of "-" takes the key out. An empty script means the page is saved
// untouched.
struct WriteCase {
    const char* name;
    Pairs loaded;  // changes to the usual table
    std::function<void(QWidget* page)> script;
    Pairs written;  // changes to the loaded table
};

TEST_F(NvrDateTimePage, TheWriteFollowsTheControlsAndTheSynchronisation) {
    const WriteCase cases[] = {
        {"unchanged, synchronised with this computer", {}, nullptr, {}},
        {"this computer's time is sent", {{"tm", "10:00:00"}}, nullptr, {{"tm", "10:20:30"}}},
        {"the user's rule, greyed without automatic adjustment, is kept",
         {{"dst_user_enable", "1"}},
         [](QWidget* page) {
             // The rule stays ticked while its box is greyed, and so is written back as it was
             // loaded.
             EXPECT_TRUE(nvrtest::FindCtrl<QAbstractButton>(page, 1048)->isChecked());
             EXPECT_FALSE(nvrtest::FindCtrl(page, 1048)->isEnabled());
             EXPECT_FALSE(nvrtest::FindCtrl(page, 1053)->isEnabled());
         },
         {}},
        {"automatic adjustment switched off drops the user's rule",
         {{"dst_enable", "1"}, {"dst_user_enable", "1"}},
         [](QWidget* page) { Press(page, 1044); },
         {{"dst_enable", "0"}, {"dst_user_enable", "0"}}},
        {"the user's rule switched on",
         {},
         [](QWidget* page) {
             // Two switches in a row: 1044 makes the box 1048 available, but the rule's own fields
             // stay greyed until 1048 is pressed as well.
             Press(page, 1044);
             EXPECT_TRUE(nvrtest::FindCtrl(page, 1048)->isEnabled());
             EXPECT_FALSE(nvrtest::FindCtrl(page, 1053)->isEnabled());
             Press(page, 1048);
             for (int id : {1053, 1054, 1055, 1016, 1057, 1058, 1059, 1017, 1015})
                 EXPECT_TRUE(nvrtest::FindCtrl(page, id)->isEnabled()) << id;
             // These lists count rows from zero and values from one: row 2 is written as month 3,
             // and row 6 below as day 7.
             nvrtest::Pick(page, 1053, 2);
             nvrtest::Pick(page, 1059, 6);
             Type(page, 1015, "30");
         },
         {{"dst_enable", "1"},
          {"dst_user_enable", "1"},
          {"dst_smonth", "3"},
          {"dst_edayofweek", "7"},
          {"dst_tm", "30"}}},
        {"NTP: 720 minutes is 12 hours, and the recorder's clock goes one second on",
         {{"tsyncmode", "2"}},
         [](QWidget* page) {
             // The interval is held in minutes and shown in hours: 720 / 60 = 12. With 300 there
             // is no matching row, as the next case shows.
             EXPECT_EQ(List(page, 1050)->currentText(), "12");
             EXPECT_TRUE(nvrtest::FindCtrl(page, 1012)->isEnabled());
             EXPECT_FALSE(nvrtest::FindCtrl(page, 1013)->isEnabled());
         },
         {{"dt", "-"}, {"tm", "-"}}},
        {"NTP: 300 minutes is no row and goes back as it came",
         {{"tsyncmode", "2"}, {"ntp_interval", "300"}},
         [](QWidget* page) { EXPECT_EQ(List(page, 1050)->currentIndex(), -1); },
         {{"dt", "-"}, {"tm", "-"}}},
        {"values no row holds go back as they came",
         {{"tzone", "80"},
          {"dst_smonth", "0"},
          {"dst_emonth", "13"},
          {"date_format", "4"},
          {"time_format", "0"}},
         [](QWidget* page) {
             // An index of -1 is an empty choice. The save must not turn it into some row's value,
             // so the loaded 80, 0, 13, 4 and 0 are expected back.
             for (int id : {1043, 1053, 1057, 1051, 1052})
                 EXPECT_EQ(List(page, id)->currentIndex(), -1) << id;
         },
         {}},
        {"a missing key shows the usual rule and is not written",
         {{"dst_sweek", "-"}, {"dst_emonth", "-"}},
         [](QWidget* page) {
             // The defaults 1 and 11 are only displayed. Both keys are absent from the loaded
             // table and so from the expected body too.
             EXPECT_EQ(List(page, 1054)->currentText(), "1");
             EXPECT_EQ(List(page, 1057)->currentText(), "11");
         },
         {}},
        {"a zone picked", {}, [](QWidget* page) { nvrtest::Pick(page, 1043, 74); }, {{"tzone", "74"}}},
        {"set by hand: the picker's time",
         {{"tsyncmode", "0"}},
         [](QWidget* page) {
             // Setting by hand opens the picker and greys the NTP server field; the NTP case above
             // has the server field enabled.
             EXPECT_TRUE(nvrtest::FindCtrl(page, 1049)->isEnabled());
             EXPECT_FALSE(nvrtest::FindCtrl(page, 1012)->isEnabled());
             nvrtest::FindCtrl<QDateTimeEdit>(page, 1049)
                 ->setDateTime(QDateTime(QDate(2027, 1, 2), QTime(3, 4, 5)));
         },
         {{"dt", "2027-01-02"}, {"tm", "03:04:05"}}},
        {"set by hand, untouched: the picker shows the recorder's clock as it advances, and the save leaves "
         "it to run",
         {{"tsyncmode", "0"}, {"dt", "2025-01-02"}, {"tm", "03:04:05"}},
         [this](QWidget* page) {
             auto* picker = nvrtest::FindCtrl<QDateTimeEdit>(page, 1049);
             // The picker starts from the recorder's time, not from this computer's, which is
             // almost two years later.
             EXPECT_EQ(picker->dateTime(), QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5)));
             // The computer jumps 125 seconds but the timer fires once, and the picker moves by
             // one second: it counts ticks, not the computer's time.
             SetWallClock(kComputerNow + 125);
             Tick(page);
             EXPECT_EQ(picker->dateTime(), QDateTime(QDate(2025, 1, 2), QTime(3, 4, 6)));
             // Saved between two ticks, after only the date format changed.
             SetWallClock(kComputerNow + 165);
             // Row 2 is date format 3. Since the picker was not edited, dt and tm are left out of
             // the write; sending them would set the recorder back to an older reading.
             nvrtest::Pick(page, 1051, 2);
         },
         {{"tsyncmode", "0"}, {"dt", "-"}, {"tm", "-"}, {"date_format", "3"}}},
        {"set by hand, edited: the time the user set, however the computer moves",
         {{"tsyncmode", "0"}},
         [this](QWidget* page) {
             auto* picker = nvrtest::FindCtrl<QDateTimeEdit>(page, 1049);
             // Focus and the hour section are set first so that the Up key adds one hour, 10:20:30
             // becoming 11:20:30, as a user's edit would.
             picker->setFocus();
             picker->setCurrentSection(QDateTimeEdit::HourSection);
             QTest::keyClick(picker, Qt::Key_Up);
             SetWallClock(kComputerNow + 600);
             // After an edit the tick must leave the picker alone, even with the computer 600
             // seconds further on.
             Tick(page);
             EXPECT_EQ(picker->dateTime(), QDateTime(QDate(2026, 12, 14), QTime(11, 20, 30)));
         },
         {{"tsyncmode", "0"}, {"tm", "11:20:30"}}},
        {"switched to NTP",
         {},
         [](QWidget* page) {
             // The mode buttons exclude each other, so pressing 1046 also has to release 1045 and
             // grey the picker.
             Press(page, 1046);
             EXPECT_TRUE(nvrtest::FindCtrl<QAbstractButton>(page, 1046)->isChecked());
             EXPECT_FALSE(nvrtest::FindCtrl<QAbstractButton>(page, 1045)->isChecked());
             EXPECT_FALSE(nvrtest::FindCtrl(page, 1049)->isEnabled());
             Type(page, 1012, "time.lan");
             // Row 0 is one hour, written as 60 minutes.
             nvrtest::Pick(page, 1050, 0);
         },
         {{"tsyncmode", "2"}, {"ntp_server", "time.lan"}, {"ntp_interval", "60"}, {"dt", "-"}, {"tm", "-"}}},
        {"a mode no button stands for goes back, the recorder's clock left to run",
         {{"tsyncmode", "7"}, {"tm", "09:00:00"}},
         [](QWidget* page) {
             // Mode 7 leaves all three buttons unchecked. The mode is still written back as 7,
             // without a date or time.
             for (int id : {1045, 1046, 1047})
                 EXPECT_FALSE(nvrtest::FindCtrl<QAbstractButton>(page, id)->isChecked()) << id;
         },
         {{"dt", "-"}, {"tm", "-"}}},
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Prompts and the clock belong to the fixture and outlast a case; some scripts move the
        // clock, so both are reset here.
        prompts.clear();
        SetWallClock(kComputerNow);
        NvrRecorder device;
        device.SetAccount(nvrtest::kNvrUser, nvrtest::kNvrPassword);
        const Pairs loaded = DateTimeTable(c.loaded);
        device.SetTable(1050300, loaded);
        device.Start();
        RunSetupOn(device, [&c](QWidget* window) {
            Choose(window, "Date / Time");
            if (c.script) c.script(ShownPage(window));
            PressDialogButton(window, 3);
        });
        // "-": not sent.
        Pairs written = loaded;
        // Values are replaced in place to keep the key order that the body comparison relies on. A
        // key that the loaded table lacks is passed over.
        for (const auto& [key, value] : c.written)
            for (auto it = written.begin(); it != written.end(); ++it)
                if (it->first == key) {
                    if (value == "-")
                        written.erase(it);
                    else
                        it->second = value;
                    // Needed after the erase, which leaves the iterator invalid.
                    break;
                }
        const std::optional<nvrtest::RecordedRequest> write = device.LastWrite(2050300);
        // A write is expected even from the case that changes nothing.
        ASSERT_TRUE(write.has_value());
        EXPECT_EQ(write->body, DateTimeBody(written));
        EXPECT_TRUE(PromptTexts().isEmpty());
        // Read just before the write and, saved, read again.
        EXPECT_EQ(device.Reads(1050300).size(), 3u);
    }
}

// The texts the page's painting draws.
// The clock (mode, date, time) is one unit, judged against another client
// that set the clock or switched to NTP between the load and the save, on
// what the recorder holds afterwards.
TEST_F(NvrDateTimePage, TheClockIsOneUnitAndNeverMixedOrWoundBack) {
    // The starting point of all the cases: set by hand, with a time far from this computer's, so a
    // clock taken from the wrong side would show.
    const Pairs manual = DateTimeTable({{"tsyncmode", "0"}, {"dt", "2025-01-02"}, {"tm", "03:04:05"}});
    // Both tables are changes to the manual one: meanwhile is what the other client leaves behind,
    // held is what should remain after the save. In a conflict the first save must leave the other
    // client's table as it is.
    const struct {
        const char* name;
        Pairs meanwhile;  // changes to the manual table
        std::function<void(QWidget* page)> script;
        Pairs held;  // changes to the manual table after the save
        bool conflict;
    } cases[] = {
        {"clock set meanwhile, untouched save of another key",
         {{"dt", "2031-01-01"}, {"tm", "01:02:03"}},
         [](QWidget* page) { nvrtest::Pick(page, 1043, 74); },
         {{"dt", "2031-01-01"}, {"tm", "01:02:03"}, {"tzone", "74"}},
         false},
        {"clock set meanwhile, the picker moved and set back",
         {{"dt", "2032-02-02"}, {"tm", "02:02:02"}},
         [](QWidget* page) {
             auto* picker = nvrtest::FindCtrl<QDateTimeEdit>(page, 1049);
             // Taken after the tick, so it is the page's running time and not the loaded one.
             // Moving three days on and back to it has to count as no edit, and the other client's
             // clock survives.
             const QDateTime was = picker->dateTime();
             picker->setDateTime(was.addDays(3));
             picker->setDateTime(was);
             nvrtest::Pick(page, 1051, 2);
         },
         {{"dt", "2032-02-02"}, {"tm", "02:02:02"}, {"date_format", "3"}},
         false},
        {"NTP meanwhile, the user left the mode",
         {{"tsyncmode", "2"}, {"dt", "2030-06-07"}, {"tm", "10:00:00"}},
         [](QWidget* page) { nvrtest::Pick(page, 1043, 74); },
         {{"tsyncmode", "2"}, {"dt", "2030-06-07"}, {"tm", "10:00:00"}, {"tzone", "74"}},
         false},
        {"clock set meanwhile and by the user: a conflict",
         {{"dt", "2031-01-01"}, {"tm", "01:02:03"}},
         [](QWidget* page) {
             // Both sides have now changed the clock, so neither can be taken without asking.
             nvrtest::FindCtrl<QDateTimeEdit>(page, 1049)
                 ->setDateTime(QDateTime(QDate(2027, 1, 2), QTime(3, 4, 5)));
         },
         {{"dt", "2031-01-01"}, {"tm", "01:02:03"}},
         true},
        {"NTP meanwhile while the user set the clock: a conflict",
         {{"tsyncmode", "2"}, {"dt", "2030-06-07"}, {"tm", "10:00:00"}},
         [](QWidget* page) {
             // The user changed only the time and the other client also the mode. It is still a
             // conflict, because mode, date and time are judged together.
             nvrtest::FindCtrl<QDateTimeEdit>(page, 1049)
                 ->setDateTime(QDateTime(QDate(2027, 1, 2), QTime(3, 4, 5)));
         },
         {{"tsyncmode", "2"}, {"dt", "2030-06-07"}, {"tm", "10:00:00"}},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.clear();
        SetWallClock(kComputerNow);
        NvrRecorder device;
        device.SetAccount(nvrtest::kNvrUser, nvrtest::kNvrPassword);
        device.SetTable(1050300, manual);
        device.Start();
        Pairs meanwhile = manual;
        // Overwrites matching keys in place, so the order of the manual table is kept.
        for (const auto& [key, value] : c.meanwhile)
            for (auto& pair : meanwhile)
                if (pair.first == key) pair.second = value;
        Pairs held = manual;
        for (const auto& [key, value] : c.held)
            for (auto& pair : held)
                if (pair.first == key) pair.second = value;
        RunSetupOn(device, [&](QWidget* window) {
            Choose(window, "Date / Time");
            // Swapped only after the page has loaded the manual table. Done earlier, the page
            // would load the new values and there would be nothing to conflict with.
            device.SetTable(1050300, meanwhile);
            device.Update();
            // The page's clock runs on meanwhile.
            SetWallClock(kComputerNow + 31);
            // Moves the page's own clock by a tick before the script runs, so that this movement
            // would show up if it were mistaken for a user's edit.
            Tick(ShownPage(window));
            c.script(ShownPage(window));
            PressDialogButton(window, 3);
            // On a conflict the first save changes nothing on the recorder. Otherwise the user's
            // other key is stored next to the clock the other client set.
            EXPECT_EQ(device.Held(1050300), c.conflict ? meanwhile : held);
            // The clock's caption is marked while the user's clock waits for a second Apply.
            const QString markedCaption = "- " + Text(324) + " *";
            EXPECT_EQ(DrawnTexts(ShownPage(window)).contains(markedCaption), c.conflict);
            if (!c.conflict) return;
            // The user's clock over the recorder's new state.
            PressDialogButton(window, 3);
            // The second save puts the user's whole clock over the recorder's: mode 0, 2027-01-02
            // and 03:04:05. The remaining keys stay as the other client left them.
            Pairs over = meanwhile;
            for (auto& pair : over) {
                if (pair.first == "tsyncmode") pair.second = "0";
                if (pair.first == "dt") pair.second = "2027-01-02";
                if (pair.first == "tm") pair.second = "03:04:05";
            }
            EXPECT_EQ(device.Held(1050300), over);
        });
        // Gives an empty string for a key the table does not hold.
        const auto heldOf = [&meanwhile](const char* key) {
            for (const auto& [k, value] : meanwhile)
                if (k == key) return QString::fromStdString(value);
            return QString();
        };
        // One prompt in all, so the second save must not ask again. It names the clock and what
        // the recorder holds: text 374 for mode 2 and 375 otherwise, then the date and time, such
        // as 2031-01-01 01:02:03.
        const QStringList told = c.conflict ? QStringList{Text(495) + "\n" + Text(324) + ": " +
                                                          Text(heldOf("tsyncmode") == "2" ? 374 : 375) +
                                                          ", " + heldOf("dt") + " " + heldOf("tm")}
                                            : QStringList{};
        EXPECT_EQ(PromptTexts(), told);
    }
}

struct ClockCase {
    const char* name;
    Pairs loaded;
    QString first;  // 1014 after loading
    QString next;   // after one tick
};

// Compares the display before and after a single tick. The cases cover the edges: hour 0 is 12 AM,
// 12 stays 12 PM, 13 becomes 01 PM, and 23:59:59 carries into the next day. A month of 13 or a
// time without seconds is not taken, and the display reads 2026-12-14 10:20:30.
TEST_F(NvrDateTimePage, TheClocksTickInTheChosenFormats) {
    const ClockCase cases[] = {
        {"1970 is taken as 2000",
         {{"dt", "1970-01-01"}, {"tm", "00:00:05"}},
         "2000-01-01   00:00:05",
         "2000-01-01   00:00:06"},
        {"month, day, year", {{"date_format", "2"}}, "12-14-2026   10:20:30", "12-14-2026   10:20:31"},
        {"day, month, year", {{"date_format", "3"}}, "14-12-2026   10:20:30", "14-12-2026   10:20:31"},
        {"12-hour: just after midnight",
         {{"tm", "00:10:00"}, {"time_format", "2"}},
         "2026-12-14   12:10:00 AM",
         "2026-12-14   12:10:01 AM"},
        {"12-hour: half past noon",
         {{"tm", "12:30:00"}, {"time_format", "2"}},
         "2026-12-14   12:30:00 PM",
         "2026-12-14   12:30:01 PM"},
        {"12-hour: afternoon",
         {{"tm", "13:05:00"}, {"time_format", "2"}},
         "2026-12-14   01:05:00 PM",
         "2026-12-14   01:05:01 PM"},
        {"the day ends", {{"tm", "23:59:59"}}, "2026-12-14   23:59:59", "2026-12-15   00:00:00"},
        {"a month 13 leaves the clock",
         {{"dt", "2026-13-01"}},
         "2026-12-14   10:20:30",
         "2026-12-14   10:20:31"},
        {"a time of two pieces leaves the clock",
         {{"tm", "10:20"}},
         "2026-12-14   10:20:30",
         "2026-12-14   10:20:31"},
    };
    for (const ClockCase& c : cases) {
        SCOPED_TRACE(c.name);
        NvrRecorder device;
        device.SetAccount(nvrtest::kNvrUser, nvrtest::kNvrPassword);
        device.SetTable(1050300, DateTimeTable(c.loaded));
        device.Start();
        RunSetupOn(device, [this, &c](QWidget* window) {
            Choose(window, "Date / Time");
            QWidget* page = ShownPage(window);
            EXPECT_EQ(Shown(page, kRecorderTime), c.first);
            Tick(page);
            EXPECT_EQ(Shown(page, kRecorderTime), c.next);
        });
    }
}

// The picker's format must follow a choice at once, while the two clock texts are checked after
// the next tick.
TEST_F(NvrDateTimePage, AFormatPickedChangesTheDisplaysAndThePicker) {
    recorder.SetTable(1050300, DateTimeTable());
    recorder.Start();
    RunSetup([this](QWidget* window) {
        Choose(window, "Date / Time");
        QWidget* page = ShownPage(window);
        EXPECT_EQ(Shown(page, kComputerTime), "2026-12-14   10:20:30");
        auto* picker = nvrtest::FindCtrl<QDateTimeEdit>(page, 1049);
        // Quoted parts of a Qt date format are literal text, so the quotes belong to the expected
        // string.
        EXPECT_EQ(picker->displayFormat(), "yyyy-MM-dd   HH':'mm':'ss");
        nvrtest::Pick(page, 1051, 2);
        // Row 1 is the 12-hour format. With AP in the format, Qt reads hh as a 12-hour value.
        nvrtest::Pick(page, 1052, 1);
        EXPECT_EQ(picker->displayFormat(), "dd-MM-yyyy   hh':'mm':'ss AP");
        Tick(page);
        EXPECT_EQ(Shown(page, kRecorderTime), "14-12-2026   10:20:31 AM");
        // The recorder's clock goes on by a second per tick, but the computer's is read from the
        // held clock and stays at 10:20:30.
        EXPECT_EQ(Shown(page, kComputerTime), "14-12-2026   10:20:30 AM");
        EXPECT_EQ(List(page, 1052)->itemText(0), "24 " + Text(220));
        EXPECT_EQ(List(page, 1052)->itemText(1), "12 " + Text(220) + " " + Text(319) + "/" + Text(320));
        // Rows 0 to 74. A zone is written as its row number, unlike the formats, which are row
        // plus one; that is why 80 finds no row in the write test.
        EXPECT_EQ(List(page, 1043)->count(), 75);
        EXPECT_EQ(List(page, 1043)->itemText(20), "(GMT-03:00) Buenos Aires, Georgetown)");
    });
}

// The recorder stays at the usual time and the held computer clock is moved around it; asked tells
// whether leaving the page should raise the save question.
struct DriftCase {
    const char* name;
    const char* mode;
    int64_t computer;
    bool asked;
};

// The limit is exclusive and works in both directions: 10 seconds either way is tolerated, 11 is a
// change. It applies to mode 1, synchronised with this computer; set by hand, the same 11 seconds
// ask nothing.
TEST_F(NvrDateTimePage, ARecorderOffThisComputerCountsAsAChange) {
    const DriftCase cases[] = {
        {"11 seconds off", "1", kComputerNow + 11, true},
        {"10 seconds off", "1", kComputerNow + 10, false},
        {"10 seconds ahead", "1", kComputerNow - 10, false},
        {"11 seconds off, set by hand", "0", kComputerNow + 11, false},
    };
    for (const DriftCase& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.clear();
        // Set before the window opens, so the drift is already there when the page loads.
        SetWallClock(c.computer);
        NvrRecorder device;
        device.SetAccount(nvrtest::kNvrUser, nvrtest::kNvrPassword);
        device.SetTable(1050300, DateTimeTable({{"tsyncmode", c.mode}}));
        device.Start();
        // The answer for the prompt, if one comes. No discards the change, which is why no write
        // is expected in any case.
        answers = {ui::kIdNo};
        RunSetupOn(device, [](QWidget* window) {
            Choose(window, "Date / Time");
            Choose(window, "Information");
        });
        // Choosing another page is what brings up the question, though no control was touched.
        EXPECT_EQ(PromptTexts(), c.asked ? QStringList{Text(93)} : QStringList{});
        EXPECT_FALSE(device.LastWrite(2050300).has_value());
    }
}

}  // namespace date_time_page_test
