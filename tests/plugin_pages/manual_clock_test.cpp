// "Set manual" on the "Date / Time" page: the pickers show the device's clock
// as it reported it and run on with it (ticks, and the steady clock for ticks
// a busy thread lost); a save the user did not touch sends no clock, so the
// device's own runs on, whatever another client set meanwhile; an edited
// picker is sent as set. The steady clock stands still in these tests unless a
// test moves it.

#include "plugin/pages/setup_system_date_time.h"
#include "tests/plugin_pages/pages_fixture.h"

#include <QDateEdit>
#include <QLabel>
#include <QTimeEdit>

#include <gtest/gtest.h>

namespace manual_clock_test {

using Page = setup::CSetupSystemDateTime;
using setuptest::DeviceSpec;
using setuptest::Values;

constexpr const char* kPath = "/system/time.php";

// A device set by hand to 2025-01-02 03:04:05, in the 12-hour display.
Values HandSet() {
    return {{"tzone", "27"},      {"dst_enable", "0"},           {"dst_user_enable", "0"},
            {"tsyncmode", "0"},   {"ntp_server", "ntp.example"}, {"ntp_interval", "60"},
            {"date_format", "1"}, {"time_format", "2"},          {"dt", "2025-01-02"},
            {"tm", "03:04:05"}};
}

// The clock's part of a save: from the mode to the formats; empty when it sent no mode.
std::string Sync(const std::string& sent) {
    const size_t from = sent.find("&tsyncmode=");
    const size_t to = sent.find("&date_format=");
    return from == std::string::npos || to == std::string::npos ? std::string()
                                                                : sent.substr(from, to - from);
}

class ManualClock : public setuptest::PardeenPageTest {
protected:
    Page* OpenClock(const Values& values) {
        DeviceSpec spec;
        spec.Page(kPath, values);
        if (!Open(spec)) return nullptr;
        Click("Date / Time");
        Page* page = Shown<Page>();
        // Only FireTimer ticks the clocks.
        if (page) page->SetTimer(Page::kClockTimer, 3600 * 1000);
        return page;
    }
    QDateTime Pickers() {
        return QDateTime(Control<QDateEdit>(Page::kIdDatePicker)->date(),
                         Control<QTimeEdit>(Page::kIdTimePicker)->time());
    }
    QString DeviceShows() {
        return Control<QLabel>(Page::kIdDeviceDate)->text() + " " +
               Control<QLabel>(Page::kIdDeviceTime)->text();
    }
};

TEST_F(ManualClock, ThePickersRunWithTheDevicesClockAndAnUntouchedSaveSendsNoClock) {
    ASSERT_NE(OpenClock(HandSet()), nullptr);
    EXPECT_EQ(Pickers(), QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5)));
    // A save straight away: no clock, not this computer's either.
    Save();
    EXPECT_NE(LastSet(kPath), "");
    EXPECT_EQ(Sync(LastSet(kPath)), "");

    // Each tick moves the clock and the pickers on together.
    FireTimer(Page::kClockTimer);
    FireTimer(Page::kClockTimer);
    EXPECT_EQ(Pickers(), QDateTime(QDate(2025, 1, 2), QTime(3, 4, 7)));
    EXPECT_EQ(DeviceShows(), "2025-01-02 03:04:07 AM");
    // A minute the thread spent blocked, with no tick, is made up by the next tick.
    setuptest::MoveSteadyClock(61500);
    FireTimer(Page::kClockTimer);
    EXPECT_EQ(Pickers(), QDateTime(QDate(2025, 1, 2), QTime(3, 5, 6)));
    EXPECT_EQ(DeviceShows(), "2025-01-02 03:05:06 AM");
    // A picker moved and set back is untouched.
    Control<QTimeEdit>(Page::kIdTimePicker)->setTime(QTime(4, 5, 6));
    Control<QTimeEdit>(Page::kIdTimePicker)->setTime(QTime(3, 5, 6));
    setuptest::MoveSteadyClock(3000);
    FireTimer(Page::kClockTimer);
    EXPECT_EQ(Pickers(), QDateTime(QDate(2025, 1, 2), QTime(3, 5, 9)));
    Save();
    EXPECT_EQ(Sync(LastSet(kPath)), "");
}

TEST_F(ManualClock, AnEditedPickerStopsFollowingAndGoesAsSetUntilTheNextLoad) {
    ASSERT_NE(OpenClock(HandSet()), nullptr);
    Control<QTimeEdit>(Page::kIdTimePicker)->setTime(QTime(10, 0, 0));
    setuptest::MoveSteadyClock(5000);
    FireTimer(Page::kClockTimer);
    EXPECT_EQ(Pickers(), QDateTime(QDate(2025, 1, 2), QTime(10, 0, 0)));
    EXPECT_EQ(DeviceShows(), "2025-01-02 03:04:10 AM");
    Save();
    EXPECT_EQ(Sync(LastSet(kPath)), "&tsyncmode=0&dt=2025-01-02&tm=10:00:00");

    // The save reloads the page: the pickers follow the device's new clock.
    FireTimer(Page::kClockTimer);
    EXPECT_EQ(Pickers(), QDateTime(QDate(2025, 1, 2), QTime(10, 0, 1)));
    // Editing one picker stops both where they stand.
    Control<QDateEdit>(Page::kIdDatePicker)->setDate(QDate(2024, 6, 7));
    FireTimer(Page::kClockTimer);
    EXPECT_EQ(DeviceShows(), "2025-01-02 10:00:02 AM");
    Save();
    EXPECT_EQ(Sync(LastSet(kPath)), "&tsyncmode=0&dt=2024-06-07&tm=10:00:01");
}

// A dt or tm that does not read as a time: the pickers show this computer's
// clock; untouched, the clock is not sent (the device keeps its texts); a mode
// the user changed to "Set manual" sends the time the pickers show.
TEST_F(ManualClock, AClockTheDeviceDidNotReportAsATimeStaysAsItIs) {
    const struct {
        const char* dt;  // nullptr: not in the reply
        const char* tm;
        std::string sync;
    } cases[] = {
        {"2025-13-02", "03:04:05", ""},
        {"2025-01-02", "soon", ""},
        {nullptr, "03:04:05", ""},
        {nullptr, nullptr, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.dt ? c.dt : "-") + " " + (c.tm ? c.tm : "-"));
        Values values = HandSet();
        std::erase_if(values, [](const auto& kv) { return kv.first == "dt" || kv.first == "tm"; });
        if (c.dt) values.emplace_back("dt", c.dt);
        if (c.tm) values.emplace_back("tm", c.tm);
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        ASSERT_NE(OpenClock(values), nullptr);
        const QDateTime after = QDateTime::currentDateTime().addSecs(1);
        EXPECT_GE(Pickers(), before);
        EXPECT_LE(Pickers(), after);
        Save();
        EXPECT_EQ(Sync(LastSet(kPath)), c.sync);
    }

    Values values = HandSet();
    setuptest::SetValue(values, "tsyncmode", "2");
    setuptest::SetValue(values, "tm", "soon");
    ASSERT_NE(OpenClock(values), nullptr);
    ClickControl(Page::kIdManual);
    const QDateTime before = QDateTime::currentDateTime();
    Save();
    const QDateTime after = QDateTime::currentDateTime();
    const std::string sync = Sync(LastSet(kPath));
    ASSERT_EQ(sync.substr(0, 16), "&tsyncmode=0&dt=") << sync;
    const QDateTime sent = QDateTime::fromString(QString::fromStdString(sync.substr(16)),
                                                 QStringLiteral("yyyy-MM-dd'&tm='HH:mm:ss"));
    ASSERT_TRUE(sent.isValid()) << sync;
    EXPECT_GE(sent, before.addMSecs(-before.time().msec()));
    EXPECT_LE(sent, after);
}

// Another mode changed to "Set manual" sends the device's clock as it ran,
// the time the pickers show.
TEST_F(ManualClock, ChoosingSetManualKeepsTheDevicesClock) {
    Values values = HandSet();
    setuptest::SetValue(values, "tsyncmode", "2");
    ASSERT_NE(OpenClock(values), nullptr);
    EXPECT_EQ(Pickers(), QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5)));
    ClickControl(Page::kIdManual);
    setuptest::MoveSteadyClock(2000);
    Save();
    EXPECT_EQ(Sync(LastSet(kPath)), "&tsyncmode=0&dt=2025-01-02&tm=03:04:07");
}

// Another client sets the clock, or switches the device to NTP, between the load and the save.
TEST_F(ManualClock, AClockChangedMeanwhileIsNeverWoundBackNorMixed) {
    const struct {
        const char* name;
        Values theirs;
        bool setByUser;
        bool conflict;
        std::vector<std::pair<std::string, std::string>> held;  // the device's afterwards
    } cases[] = {
        {"set meanwhile, untouched",
         {{"dt", "2030-06-06"}, {"tm", "12:00:00"}},
         false,
         false,
         {{"tsyncmode", "0"}, {"dt", "2030-06-06"}, {"tm", "12:00:00"}, {"date_format", "3"}}},
        {"NTP meanwhile, untouched",
         {{"tsyncmode", "2"}},
         false,
         false,
         {{"tsyncmode", "2"}, {"dt", "2025-01-02"}, {"date_format", "3"}}},
        {"set meanwhile, set by the user",
         {{"dt", "2030-06-06"}, {"tm", "12:00:00"}},
         true,
         false,
         {{"tsyncmode", "0"}, {"dt", "2024-06-07"}, {"tm", "10:00:00"}}},
        // Told; the page then shows the device's NTP mode, and the Save after writes that.
        {"NTP meanwhile, set by the user",
         {{"tsyncmode", "2"}},
         true,
         true,
         {{"tsyncmode", "2"}, {"dt", "2025-01-02"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(OpenClock(HandSet()), nullptr);
        const Values theirs = setuptest::With(HandSet(), c.theirs);
        Device().HoldPage(kPath, theirs);
        if (c.setByUser) {
            Control<QDateEdit>(Page::kIdDatePicker)->setDate(QDate(2024, 6, 7));
            Control<QTimeEdit>(Page::kIdTimePicker)->setTime(QTime(10, 0, 0));
        } else {
            Pick(Page::kIdDateFormat, "DD-MM-YYYY");
        }
        setuptest::MoveSteadyClock(7000);
        prompts.clear();
        Save();
        if (c.conflict) {
            // Told, nothing written; the next Save writes what the page shows.
            EXPECT_EQ(Count(kPath, "app=set"), 0u);
            ASSERT_EQ(prompts.size(), 1u);
            EXPECT_NE(
                prompts[0].content.toStdString().find("Time mode: Synchronize with NTP Server, 2025-01-02"),
                std::string::npos)
                << prompts[0].content.toStdString();
            EXPECT_EQ(Device().Held(kPath), theirs);
            EXPECT_FALSE(Shown()->MarkedControls().empty());
            Save();
        }
        EXPECT_EQ(Count(kPath, "app=set"), 1u);
        const Values held = Device().Held(kPath);
        for (const auto& [key, value] : c.held)
            EXPECT_EQ(setuptest::ValueOf(held, key), value) << key;
    }
}

}  // namespace manual_clock_test
