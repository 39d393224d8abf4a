// "Set manually" on Wistra's "Date & Time": the pickers run on with the page
// clock from the device's time, and a save the user did not touch sends the
// device's clock as the read just before the save gave it, run on since, so
// the device's clock does not move; an edited picker goes as set. The steady
// clock stands still in these tests unless a test moves it; the simulated
// device's clock stands still always.

#include "plugin/wistra/setup_sys_date_time.h"
#include "tests/plugin_wistra/wistra_fixture.h"

#include <QDateEdit>
#include <QLabel>
#include <QTimeEdit>

#include <gtest/gtest.h>

namespace manual_clock_test {

using setuptest::Values;
using setuptest::WistraSpec;
using Page = wistra::CSetupSysDateTime;

constexpr const char* kPath = "/admin/time.html";

class WistraManualClock : public setuptest::WistraPageTest {
protected:
    void OpenTime(const Values& values) {
        WistraSpec spec;
        spec.Page(kPath, values);
        ASSERT_TRUE(Open(spec));
        Click("Date & Time");
        ASSERT_NE(Shown<Page>(), nullptr);
        // Only the test's own ticks move the clock.
        Shown()->SetTimer(Page::kClockTimer, 3600 * 1000);
    }
    QDateTime Pickers() {
        return QDateTime(Control<QDateEdit>(Page::kIdDatePicker)->date(),
                         Control<QTimeEdit>(Page::kIdTimePicker)->time());
    }
    QString Shows() {
        return Control<QLabel>(Page::kIdDate)->text() + " " + Control<QLabel>(Page::kIdTime)->text();
    }
    std::string Sent(const std::string& clock) {
        return SetBody("&tzone=GMT9&dst=0&tsync=0" + clock + "&tsrv=ntp.example");
    }
};

const Values kHandSet = {{"tzone", "GMT9"},  {"dst", "0"},    {"tsync", "0"},
                         {"dt", "2014-7-3"}, {"tm", "9:5:0"}, {"tsrv", "ntp.example"}};

TEST_F(WistraManualClock, ThePickersRunWithThePageClockAndAnUntouchedSaveSendsTheDevicesClock) {
    ASSERT_NO_FATAL_FAILURE(OpenTime(kHandSet));
    EXPECT_EQ(Pickers(), QDateTime(QDate(2014, 7, 3), QTime(9, 5, 0)));
    FireTimer(Page::kClockTimer);
    EXPECT_EQ(Shows(), "Date: 2014-07-03 Time: 09:05:01");
    EXPECT_EQ(Pickers(), QDateTime(QDate(2014, 7, 3), QTime(9, 5, 1)));
    // An hour with no tick (a blocked thread) is made up by the next one.
    setuptest::MoveSteadyClock(3600 * 1000 + 1500);
    FireTimer(Page::kClockTimer);
    EXPECT_EQ(Shows(), "Date: 2014-07-03 Time: 10:05:01");
    EXPECT_EQ(Pickers(), QDateTime(QDate(2014, 7, 3), QTime(10, 5, 1)));
    setuptest::MoveSteadyClock(1000);
    Save();
    EXPECT_EQ(LastSet(kPath), Sent("&dt=2014-07-03&tm=09:05:00"));
}

TEST_F(WistraManualClock, AnEditedPickerStopsFollowingAndGoesAsSet) {
    ASSERT_NO_FATAL_FAILURE(OpenTime(kHandSet));
    Control<QTimeEdit>(Page::kIdTimePicker)->setTime(QTime(18, 30, 0));
    setuptest::MoveSteadyClock(7000);
    FireTimer(Page::kClockTimer);
    EXPECT_EQ(Pickers(), QDateTime(QDate(2014, 7, 3), QTime(18, 30, 0)));
    EXPECT_EQ(Shows(), "Date: 2014-07-03 Time: 09:05:07");
    Save();
    EXPECT_EQ(LastSet(kPath), Sent("&dt=2014-07-03&tm=18:30:00"));
    // The save reloads the page: the pickers follow the device's new time.
    EXPECT_EQ(Pickers(), QDateTime(QDate(2014, 7, 3), QTime(18, 30, 0)));
    FireTimer(Page::kClockTimer);
    EXPECT_EQ(Pickers(), QDateTime(QDate(2014, 7, 3), QTime(18, 30, 1)));
}

// A clock the reply gave only in part shows with this computer's fields in
// the gaps; untouched, a device set by hand gets its own dt and tm back as
// they came (a missing one stays missing).
TEST_F(WistraManualClock, AClockGivenOnlyInPartGoesBackAsItCame) {
    const struct {
        const char* dt;  // nullptr: not in the reply
        const char* tm;
        std::string clock;
    } cases[] = {
        {"2014-7-3", nullptr, "&dt=2014-7-3"},
        {nullptr, "9:5:0", "&tm=9:5:0"},
        {"2014-13-3", "9:5:0", "&dt=2014-13-3&tm=9:5:0"},
        {"2014-7-3", "25:00", "&dt=2014-7-3&tm=25:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.dt ? c.dt : "-") + " " + (c.tm ? c.tm : "-"));
        Values values = kHandSet;
        std::erase_if(values, [](const auto& kv) { return kv.first == "dt" || kv.first == "tm"; });
        if (c.dt) values.emplace_back("dt", c.dt);
        if (c.tm) values.emplace_back("tm", c.tm);
        ASSERT_NO_FATAL_FAILURE(OpenTime(values));
        Save();
        EXPECT_EQ(LastSet(kPath), Sent(c.clock));
    }
}

// Another client sets the clock or switches to NTP between the load and the save: an untouched
// clock never winds the device back nor sends a manual clock in NTP mode; a clock the user set
// over a switch to NTP is told and goes with the next Save.
TEST_F(WistraManualClock, AClockChangedMeanwhileIsNeverWoundBackNorMixed) {
    const struct {
        const char* name;
        Values theirs;
        bool setByUser;
        std::string sent;  // empty: a conflict, then what the page shows
    } cases[] = {
        {"set meanwhile, untouched",
         {{"dt", "2030-06-07"}, {"tm", "10:00:00"}},
         false,
         SetBody("&tzone=GMT9&dst=1&tsync=0&dt=2030-06-07&tm=10:00:00&tsrv=ntp.example")},
        {"NTP meanwhile, untouched",
         {{"tsync", "2"}},
         false,
         SetBody("&tzone=GMT9&dst=1&tsync=2&tsrv=ntp.example")},
        {"set meanwhile, set by the user",
         {{"dt", "2030-06-07"}, {"tm", "10:00:00"}},
         true,
         SetBody("&tzone=GMT9&dst=0&tsync=0&dt=2014-07-03&tm=18:30:00&tsrv=ntp.example")},
        {"NTP meanwhile, set by the user", {{"tsync", "2"}}, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(OpenTime(kHandSet));
        const Values theirs = setuptest::With(kHandSet, c.theirs);
        Device().HoldPage(kPath, theirs);
        if (c.setByUser)
            Control<QTimeEdit>(Page::kIdTimePicker)->setTime(QTime(18, 30, 0));
        else
            ClickControl(Page::kIdDaylight);
        prompts.clear();
        Save();
        if (!c.sent.empty()) {
            EXPECT_EQ(LastSet(kPath), c.sent);
            continue;
        }
        EXPECT_EQ(Count(kPath, "app=set"), 0u);
        ASSERT_EQ(prompts.size(), 1u);
        EXPECT_NE(prompts[0].content.toStdString().find("Time mode: Synchronize with NTP server, "),
                  std::string::npos)
            << prompts[0].content.toStdString();
        EXPECT_EQ(Device().Held(kPath), theirs);
        // The page shows the device's NTP mode: the Save after writes that.
        Save();
        EXPECT_EQ(setuptest::ValueOf(Device().Held(kPath), "tsync"), "2");
    }
}

}  // namespace manual_clock_test
