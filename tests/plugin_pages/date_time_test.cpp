// The "Date / Time" page: "/system/time.php", its lists, the daylight-saving
// rule and its enable rule, the three ways of setting the clock, values the
// lists do not carry going back as the device sent them, and both clocks
// running in the chosen formats.

#include "plugin/pages/setup_system_date_time.h"
#include "tests/plugin_pages/pages_fixture.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTimeEdit>

#include <gtest/gtest.h>

namespace date_time_test {

using Page = setup::CSetupSystemDateTime;
using setuptest::DeviceSpec;
using setuptest::Values;

constexpr const char* kPath = "/system/time.php";

// A device in tzone 13 with a user rule from March to November (end 3:05) synchronising by NTP.
Values Clock() {
    return {{"tzone", "13"},          {"dst_enable", "1"},
            {"dst_user_enable", "1"}, {"dst_smonth", "3"},
            {"dst_sweek", "2"},       {"dst_sdayofweek", "0"},
            {"dst_stm", "2:00"},      {"dst_emonth", "11"},
            {"dst_eweek", "1"},       {"dst_edayofweek", "6"},
            {"dst_etm", "3:05"},      {"dst_tm", "45"},
            {"tsyncmode", "2"},       {"ntp_server", "pool.example.org"},
            {"ntp_interval", "1440"}, {"date_format", "1"},
            {"time_format", "1"},     {"dt", "2026-12-31"},
            {"tm", "23:59:58"}};
}

const std::string kRule =
    "&dst_smonth=3&dst_sweek=2&dst_sdayofweek=0&dst_stm=2:00"
    "&dst_emonth=11&dst_eweek=1&dst_edayofweek=6&dst_etm=3:05&dst_tm=45";

class DateTimePage : public setuptest::PardeenPageTest {
protected:
    void SetUp() override {
        setuptest::PardeenPageTest::SetUp();
        // Only FireTimer ticks the clocks, from the page's making on.
        HoldTimersOf<Page>();
    }
    Page* OpenClock(const Values& values) {
        DeviceSpec spec;
        spec.Page(kPath, values);
        if (!Open(spec)) return nullptr;
        Click("Date / Time");
        return Shown<Page>();
    }
    QString Text(int id) { return Control<QLabel>(id)->text(); }
    bool Enabled(int id) { return Control(id)->isEnabled(); }
};

TEST_F(DateTimePage, ListsAndTheFirstSelections) {
    DeviceSpec spec;
    spec.Page(kPath, {{"tzone", "4"}}).Reply("app=get", "res=500");
    ASSERT_TRUE(Open(spec));
    Click("Date / Time");
    Page* page = Shown<Page>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->PageId(), 53);
    // A failed first load shows the lists as they were made.
    ASSERT_EQ(prompts.size(), 1u);
    for (int id : {Page::kIdStartWeek, Page::kIdEndWeek, Page::kIdStartDay, Page::kIdEndDay,
                   Page::kIdDateFormat, Page::kIdTimeFormat})
        EXPECT_EQ(Control<QComboBox>(id)->currentIndex(), 0) << id;
    EXPECT_EQ(Selected(Page::kIdTimeZone), "");
    EXPECT_EQ(Control<QDateEdit>(Page::kIdDatePicker)->displayFormat(), "yyyy-MM-dd");
    EXPECT_EQ(Control<QTimeEdit>(Page::kIdTimePicker)->displayFormat(), "HH:mm:ss");
    EXPECT_EQ(Text(Page::kIdDeviceDate), "1970-01-01");
    EXPECT_EQ(Text(Page::kIdDeviceTime), "00:00:00");

    Cancel();
    const QStringList zones = Rows(Page::kIdTimeZone);
    ASSERT_EQ(zones.size(), 75);
    EXPECT_EQ(zones[0], "(GMT-12:00) International Date Line West");
    EXPECT_EQ(zones[74], "(GMT+13:00) Nuku'alofa");
    EXPECT_EQ(Selected(Page::kIdTimeZone), "(GMT-08:00) Pacific Time (US & Canada); Tijuana");
    EXPECT_EQ(Rows(Page::kIdNtpInterval), (QStringList{"1", "2", "3", "6", "12", "24"}));
    EXPECT_EQ(Rows(Page::kIdStartMonth),
              (QStringList{" 1", " 2", " 3", " 4", " 5", " 6", " 7", " 8", " 9", "10", "11", "12"}));
    EXPECT_EQ(Rows(Page::kIdEndWeek), (QStringList{" 1", " 2", " 3", " 4", " 5"}));
    EXPECT_EQ(Rows(Page::kIdEndDay), (QStringList{"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"}));
    EXPECT_EQ(Rows(Page::kIdDateFormat), (QStringList{"YYYY-MM-DD", "MM-DD-YYYY", "DD-MM-YYYY"}));
    EXPECT_EQ(Rows(Page::kIdTimeFormat), (QStringList{"24 Hour", "12 Hour AM/PM"}));
}

TEST_F(DateTimePage, SendsTheRuleOnlyWhileItIsTickedAndTheClockByItsMode) {
    const struct {
        const char* tsyncmode;
        const char* userRule;
        std::string sync;  // the part between the rule and the formats; "now": the computer's clock
    } cases[] = {
        {"0", "1", "&tsyncmode=0&dt=2025-02-03&tm=04:05:06"},
        {"1", "0", "now"},
        // NTP as loaded: the pickers mean nothing there, the clock is untouched and not sent.
        {"2", "1", ""},
        {"3", "0", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tsyncmode);
        Values values = Clock();
        setuptest::SetValue(values, "tsyncmode", c.tsyncmode);
        setuptest::SetValue(values, "dst_user_enable", c.userRule);
        Page* page = OpenClock(values);
        ASSERT_NE(page, nullptr);
        const int checked = page->GetCheckedRadioButton(Page::kIdManual, Page::kIdNtp);
        EXPECT_EQ(checked, std::string(c.tsyncmode) == "3" ? 0 : Page::kIdManual + std::stoi(c.tsyncmode));
        // The end time 3:05 is shown as two numbers.
        EXPECT_EQ(page->GetDlgItemText(Page::kIdEndHour), "3");
        EXPECT_EQ(page->GetDlgItemText(Page::kIdEndMinute), "5");
        Control<QDateEdit>(Page::kIdDatePicker)->setDate(QDate(2025, 2, 3));
        Control<QTimeEdit>(Page::kIdTimePicker)->setTime(QTime(4, 5, 6));
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        Save();
        const QDateTime after = QDateTime::currentDateTime().addSecs(1);
        const std::string sent = LastSet(kPath);
        const std::string head = "app=set&tzone=13&dst_enable=1&dst_user_enable=" + std::string(c.userRule) +
                                 (std::string(c.userRule) == "1" ? kRule : "");
        const std::string tail = "&date_format=1&time_format=1";
        ASSERT_EQ(sent.substr(0, head.size()), head);
        ASSERT_EQ(sent.substr(sent.size() - tail.size()), tail);
        const std::string sync = sent.substr(head.size(), sent.size() - head.size() - tail.size());
        if (c.sync != "now") {
            EXPECT_EQ(sync, c.sync);
            continue;
        }
        ASSERT_EQ(sync.size(), std::string("&tsyncmode=1&dt=2026-12-31&tm=23:59:58").size()) << sync;
        const QDateTime sentTime =
            QDateTime::fromString(QString::fromStdString(sync.substr(16, 10) + " " + sync.substr(30)),
                                  QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        EXPECT_EQ(sync.substr(0, 16), "&tsyncmode=1&dt=");
        EXPECT_GE(sentTime, before.addMSecs(-before.time().msec()));
        EXPECT_LE(sentTime, after);
    }
    // The three modes are one group: picking one lets the other go.
    ClickControl(Page::kIdNtp);
    ClickControl(Page::kIdManual);
    EXPECT_EQ(Shown()->GetCheckedRadioButton(Page::kIdManual, Page::kIdNtp), Page::kIdManual);
    EXPECT_FALSE(Control<QAbstractButton>(Page::kIdNtp)->isChecked());
    Control<QDateEdit>(Page::kIdDatePicker)->setDate(QDate(2025, 2, 3));
    Control<QTimeEdit>(Page::kIdTimePicker)->setTime(QTime(4, 5, 6));
    Save();
    EXPECT_NE(LastSet(kPath).find("&tsyncmode=0&dt=2025-02-03&tm=04:05:06&"), std::string::npos);
}

// Untouched manual pickers send no clock: the device's own runs on, neither the load's nor this
// computer's time goes back to it.
TEST_F(DateTimePage, UntouchedManualPickersSendNoClock) {
    Values values = Clock();
    setuptest::SetValue(values, "tsyncmode", "0");
    ASSERT_NE(OpenClock(values), nullptr);
    QTest::qWait(1100);
    Save();
    const std::string sent = LastSet(kPath);
    ASSERT_NE(sent, "");
    EXPECT_EQ(sent.find("&tsyncmode="), std::string::npos) << sent;
    EXPECT_EQ(sent.find("&dt="), std::string::npos) << sent;
    // A time the user set goes as set, whatever the clock does.
    Control<QTimeEdit>(Page::kIdTimePicker)->setTime(QTime(4, 5, 6));
    FireTimer(Page::kClockTimer);
    Save();
    EXPECT_NE(LastSet(kPath).find("&tsyncmode=0&dt="), std::string::npos) << LastSet(kPath);
    EXPECT_NE(LastSet(kPath).find("&tm=04:05:06&"), std::string::npos) << LastSet(kPath);
}

// In manual mode the page shows the time server only once NTP is chosen: its text shown stands for the
// base, so another client's server set meanwhile is a change of the time-sync unit the user changed too.
TEST_F(DateTimePage, ATimeServerSetMeanwhileBesideTheUsersNtpIsAConflict) {
    Values values = Clock();
    setuptest::SetValue(values, "tsyncmode", "0");
    ASSERT_NE(OpenClock(values), nullptr);
    ClickControl(Page::kIdNtp);
    Values theirs = values;
    setuptest::SetValue(theirs, "ntp_server", "ntp.other.example");
    Device().HoldPage(kPath, theirs);
    prompts.clear();
    Save();
    EXPECT_EQ(Count(kPath, "app=set"), 0u);
    EXPECT_EQ(setuptest::ValueOf(Device().Held(kPath), "ntp_server"), "ntp.other.example");
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_NE(prompts[0].content.toStdString().find("ntp.other.example"), std::string::npos)
        << prompts[0].content.toStdString();
    // The page shows the device's server with the user's mode; the Save after writes that.
    EXPECT_EQ(Shown()->GetDlgItemText(Page::kIdNtpServer), "ntp.other.example");
    Save();
    const Values held = Device().Held(kPath);
    EXPECT_EQ(setuptest::ValueOf(held, "tsyncmode"), "2");
    EXPECT_EQ(setuptest::ValueOf(held, "ntp_server"), "ntp.other.example");
}

TEST_F(DateTimePage, ValuesTheListsDoNotCarryGoBackAsTheDeviceSentThem) {
    Values values = Clock();
    for (const auto& [key, value] : Values{{"tzone", "80"},
                                           {"dst_smonth", "13"},
                                           {"dst_eweek", "6"},
                                           {"dst_sdayofweek", "7"},
                                           {"ntp_interval", "90"},
                                           {"date_format", "4"},
                                           {"time_format", "0"}})
        setuptest::SetValue(values, key, value);
    Page* page = OpenClock(values);
    ASSERT_NE(page, nullptr);
    for (int id : {Page::kIdTimeZone, Page::kIdStartMonth, Page::kIdEndWeek, Page::kIdStartDay,
                   Page::kIdNtpInterval, Page::kIdDateFormat, Page::kIdTimeFormat})
        EXPECT_EQ(Selected(id), "") << id;
    // Formats that select nothing leave the display as it was.
    EXPECT_EQ(Control<QDateEdit>(Page::kIdDatePicker)->displayFormat(), "yyyy-MM-dd");
    Save();
    EXPECT_EQ(LastSet(kPath),
              "app=set&tzone=80&dst_enable=1&dst_user_enable=1&dst_smonth=13&dst_sweek=2"
              "&dst_sdayofweek=7&dst_stm=2:00&dst_emonth=11&dst_eweek=6&dst_edayofweek=6"
              "&dst_etm=3:05&dst_tm=45&date_format=4&time_format=0");

    Pick(Page::kIdTimeZone, "(GMT+09:00) Seoul");
    Pick(Page::kIdNtpInterval, "6");
    Pick(Page::kIdDateFormat, "DD-MM-YYYY");
    Pick(Page::kIdTimeFormat, "24 Hour");
    Type(Page::kIdEndHour, "7");
    Type(Page::kIdEndMinute, "9");
    Save();
    const std::string sent = LastSet(kPath);
    EXPECT_EQ(sent.substr(0, 17), "app=set&tzone=62&");
    EXPECT_NE(sent.find("&dst_etm=07:09&"), std::string::npos) << sent;
    EXPECT_NE(sent.find("&ntp_interval=360&date_format=3&time_format=1"), std::string::npos) << sent;
}

TEST_F(DateTimePage, TheUserRuleIsEditableOnlyUnderBothChecks) {
    const struct {
        const char* automatic;
        const char* user;
        bool userEnabled, ruleEnabled;
    } cases[] = {
        {"1", "1", true, true}, {"1", "0", true, false}, {"0", "1", false, false}, {"0", "0", false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.automatic) + c.user);
        Values values = Clock();
        setuptest::SetValue(values, "dst_enable", c.automatic);
        setuptest::SetValue(values, "dst_user_enable", c.user);
        ASSERT_NE(OpenClock(values), nullptr);
        EXPECT_EQ(Enabled(Page::kIdDstUser), c.userEnabled);
        for (int id : Page::kRuleIds)
            EXPECT_EQ(Enabled(id), c.ruleEnabled) << id;
        // A greyed "DST by user setting" keeps its tick, and the rule is still sent.
        Save();
        EXPECT_EQ(LastSet(kPath).find("&dst_smonth=") != std::string::npos, std::string(c.user) == "1");
    }
    // Clicks apply the rule at once.
    ClickControl(Page::kIdDstAuto);
    EXPECT_TRUE(Enabled(Page::kIdDstUser));
    EXPECT_FALSE(Enabled(Page::kIdStartMonth));
    ClickControl(Page::kIdDstUser);
    EXPECT_TRUE(Enabled(Page::kIdStartMonth));
    EXPECT_TRUE(Enabled(Page::kIdDifference));
}

TEST_F(DateTimePage, BothClocksRunInTheChosenFormats) {
    Page* page = OpenClock(Clock());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Text(Page::kIdDeviceDate), "2026-12-31");
    EXPECT_EQ(Text(Page::kIdDeviceTime), "23:59:58");
    FireTimer(Page::kClockTimer);
    EXPECT_EQ(Text(Page::kIdDeviceDate), "2026-12-31");
    EXPECT_EQ(Text(Page::kIdDeviceTime), "23:59:59");

    Pick(Page::kIdDateFormat, "MM-DD-YYYY");
    Pick(Page::kIdTimeFormat, "12 Hour AM/PM");
    EXPECT_EQ(Control<QDateEdit>(Page::kIdDatePicker)->displayFormat(), "MM-dd-yyyy");
    EXPECT_EQ(Control<QTimeEdit>(Page::kIdTimePicker)->displayFormat(), "hh:mm:ss AP");
    const QDateTime before = QDateTime::currentDateTime();
    FireTimer(Page::kClockTimer);
    const QDateTime after = QDateTime::currentDateTime();
    EXPECT_EQ(Text(Page::kIdDeviceDate), "01-01-2027");
    EXPECT_EQ(Text(Page::kIdDeviceTime), "12:00:00 AM");
    // The computer's clock, in the same formats.
    const QString computer = Text(Page::kIdComputerDate) + " " + Text(Page::kIdComputerTime);
    EXPECT_TRUE(computer == setup::FormatDeviceDate(before, 1) + " " + setup::FormatDeviceTime(before, 1) ||
                computer == setup::FormatDeviceDate(after, 1) + " " + setup::FormatDeviceTime(after, 1))
        << computer.toStdString();
    EXPECT_TRUE(Text(Page::kIdComputerTime).endsWith(" AM") || Text(Page::kIdComputerTime).endsWith(" PM"));

    // A save reloads the page: the device's clock starts again from its time, in its new formats.
    Pick(Page::kIdDateFormat, "DD-MM-YYYY");
    Pick(Page::kIdTimeFormat, "24 Hour");
    Save();
    // The load, the read just before the save, the read after it.
    EXPECT_EQ(Count(kPath, "app=get"), 3u);
    FireTimer(Page::kClockTimer);
    EXPECT_EQ(Text(Page::kIdDeviceDate), "31-12-2026");
    EXPECT_EQ(Text(Page::kIdDeviceTime), "23:59:59");
}

TEST(DeviceClockFormats, TwelveHourClockInEnglishWhateverTheLocale) {
    QLocale::setDefault(QLocale(QLocale::Korean, QLocale::SouthKorea));
    const QDateTime noon(QDate(2026, 3, 4), QTime(12, 5, 9));
    const QDateTime morning(QDate(2026, 3, 4), QTime(0, 5, 9));
    EXPECT_EQ(setup::FormatDeviceTime(noon, 1), "12:05:09 PM");
    EXPECT_EQ(setup::FormatDeviceTime(morning, 1), "12:05:09 AM");
    EXPECT_EQ(setup::FormatDeviceTime(morning, 0), "00:05:09");
    EXPECT_EQ(setup::FormatDeviceDate(noon, 0), "2026-03-04");
    EXPECT_EQ(setup::FormatDeviceDate(noon, 1), "03-04-2026");
    EXPECT_EQ(setup::FormatDeviceDate(noon, 2), "04-03-2026");
    QLocale::setDefault(QLocale::c());
}

}  // namespace date_time_test
