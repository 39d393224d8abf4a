// "Date & Time": the zone list, the page clock and its ticks, the modes and
// what each sends, "Adjust", and the reload after every accepted save.

#include "plugin/framework/popup_message.h"
#include "plugin/wistra/setup_sys_date_time.h"
#include "tests/plugin_wistra/wistra_fixture.h"

#include <QApplication>
#include <QClipboard>
#include <QDateEdit>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QTimeEdit>

#include <gtest/gtest.h>

namespace date_time_test {

using setuptest::DeviceReply;
using setuptest::Values;
using setuptest::WistraSpec;
using Page = wistra::CSetupSysDateTime;

// Drives the page against a scripted device that answers /admin/time.html from a table of values.
// OpenTime lays a test's changes over the table below, opens the dialog and goes to the page; the
// test then works its controls and compares the last app=set request with the expected body. The
// page's timers are held, so the clock moves just when a test fires a tick and times can be
// compared to the second. Calls to the host gather in hostCalls, which OpenTime empties.
const Values kTime = {{"tzone", "GMT9"},  {"dst", "1"},    {"tsync", "2"},
                      {"dt", "2014-7-3"}, {"tm", "9:5:0"}, {"tsrv", "pool.ntp.example"}};

std::time_t Local(int year, int month, int day, int hour, int minute, int second) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    // A negative flag lets the library work out whether daylight saving holds on that date; 0
    // would shift summer times by an hour on a machine whose zone has it.
    t.tm_isdst = -1;
    return std::mktime(&t);
}

struct HostCall {
    int code;
};
// Global because the callback is a plain function and cannot carry the fixture with it; what one
// test leaves here lasts until OpenTime clears it.
std::vector<HostCall> hostCalls;
int RecordHostCall(HostCallbackRecord* r) {
    hostCalls.push_back({r->code});
    return 0;
}

class WistraDateTime : public setuptest::WistraPageTest {
protected:
    void OpenTime(const Values& changes = {}, std::function<void(setuptest::PageState&)> script = {}) {
        hostCalls.clear();
        WistraSpec spec;
        Values values = kTime;
        for (const auto& [key, value] : changes) {
            // The marker takes the key out of the reply altogether; an empty string would leave
            // the key in the table with an empty value.
            if (value == "<none>") {
                std::erase_if(values, [&](const auto& kv) { return kv.first == key; });
                continue;
            }
            setuptest::SetValue(values, key, value);
        }
        setuptest::PageState& page = spec.Page("/admin/time.html", values);
        if (script) script(page);
        ASSERT_TRUE(Open(spec, [](setup::CMainDialog& d) { d.SetHostCallback(RecordHostCall, 0); }));
        Click("Date & Time");
        ASSERT_NE(Shown<Page>(), nullptr);
    }
    void SetUp() override {
        setuptest::WistraPageTest::SetUp();
        // Only the test's own ticks move the clock, from the page's making on.
        HoldTimersOf<Page>();
    }
    Page& TimePage() { return *Shown<Page>(); }
    QString Text(int id) { return Control<QLabel>(id)->text(); }
    QString PopupText() { return Dialog().Popup()->Text(); }
    int Mode() { return TimePage().GetCheckedRadioButton(Page::kIdManual, Page::kIdRdate); }
};

TEST_F(WistraDateTime, TheZonesComeEastFirstAndNoneIsSelectedBeforeTheDeviceNamesOne) {
    ASSERT_NO_FATAL_FAILURE(OpenTime({{"tzone", "<none>"}}));
    const QStringList zones = Rows(Page::kIdZone);
    ASSERT_EQ(zones.size(), 39);
    EXPECT_EQ(zones.front(), "GMT+12 (Auckland, Wellington)");
    EXPECT_EQ(zones[14], "GMT+03:30  (Iran)");
    EXPECT_EQ(zones[35], "GMT-09  (Alaska)");
    EXPECT_EQ(zones.back(), "GMT-12 (Eniwetok, Kwajalein)");
    EXPECT_EQ(Selected(Page::kIdZone), "");

    // The device's zone codes are not the row texts: "GMT3,5" has a decimal comma, three and a
    // half hours, and lands on the +03:30 row.
    ASSERT_NO_FATAL_FAILURE(OpenTime({{"tzone", "GMT3,5"}}));
    EXPECT_EQ(Selected(Page::kIdZone), "GMT+03:30  (Iran)");
    ASSERT_NO_FATAL_FAILURE(OpenTime({{"tzone", "Sydney"}}));
    EXPECT_EQ(Selected(Page::kIdZone), "GMT+10 (Canberra, Melbourne, Sydney)");
}

TEST_F(WistraDateTime, TheClockStartsFromTheDeviceTimeAndTicksOnItsTimer) {
    ASSERT_NO_FATAL_FAILURE(OpenTime());
    // Reloaded while the timer cannot tick: the clock holds the device's time.
    Cancel();
    EXPECT_EQ(TimePage().Clock(), Local(2014, 7, 3, 9, 5, 0));
    EXPECT_EQ(Control<QDateEdit>(Page::kIdDatePicker)->date(), QDate(2014, 7, 3));
    EXPECT_EQ(Control<QTimeEdit>(Page::kIdTimePicker)->time(), QTime(9, 5, 0));
    // Loading sets the clock and the pickers but not the label. A tick adds its second first and
    // then writes the label, so the first time shown is 09:05:01, not 09:05:00.
    EXPECT_FALSE(Text(Page::kIdDate).contains("2014"));
    FireTimer(Page::kClockTimer);
    EXPECT_EQ(Text(Page::kIdDate), "Date: 2014-07-03");
    EXPECT_EQ(Text(Page::kIdTime), "Time: 09:05:01");
    // The timer runs while the page is hidden too.
    Page* page = &TimePage();
    // The pointer is taken before leaving, since afterwards another page is the shown one and
    // TimePage() no longer finds this one.
    Click("Video");
    EXPECT_FALSE(page->isVisible());
    FireTimer(Page::kClockTimer, page);
    EXPECT_EQ(page->Item<QLabel>(Page::kIdTime)->text(), "Time: 09:05:02");
}

TEST_F(WistraDateTime, EachFieldOfTheDeviceTimeReplacesOnlyItsOwn) {
    // Every field differs from the 2014-7-3 9:5:0 used below, so a field that was kept can be told
    // from one that was replaced.
    const std::time_t start = Local(2020, 5, 17, 13, 14, 15);
    struct Case {
        const char* dt;
        const char* tm;
        std::time_t expected;
    };
    // A part that is missing or out of range keeps the start's value while its neighbours still
    // count: "2014-0-3" with "23:59:61" takes the year, day, hour and minute but keeps May and
    // second 15. Hour 24, minute 60 and second 60 are already out of range.
    const Case cases[] = {
        {"2014-7-3", "9:5:0", Local(2014, 7, 3, 9, 5, 0)},
        {"", "9:5:0", Local(2020, 5, 17, 9, 5, 0)},
        {"2014-7-3", "", Local(2014, 7, 3, 13, 14, 15)},
        {"2014-7", "9", Local(2014, 7, 17, 9, 14, 15)},
        {"1899-13-32", "24:60:60", start},
        {"2014-0-3", "23:59:61", Local(2014, 5, 3, 23, 59, 15)},
        {"-5-x", "x", start},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.dt) + " " + c.tm);
        EXPECT_EQ(wistra::DeviceClock(c.dt, c.tm, start), c.expected);
    }
}

TEST_F(WistraDateTime, EachModeSendsItsOwnFragment) {
    ASSERT_NO_FATAL_FAILURE(OpenTime({{"tsync", "3"}, {"tsrv", "rdate.example"}}));
    EXPECT_EQ(Mode(), Page::kIdRdate);
    EXPECT_TRUE(Control(Page::kIdServer)->isEnabled());
    Save();
    // RDATE mode sends the server twice, under a key of its own and under tsrv; NTP mode below
    // sends tsrv alone, with the same text from the box.
    EXPECT_EQ(LastSet("/admin/time.html"),
              SetBody("&tzone=GMT9&dst=1&tsync=3&tsync_RDATE=rdate.example&tsrv=rdate.example"));

    ClickControl(Page::kIdNtp);
    EXPECT_TRUE(Control(Page::kIdServer)->isEnabled());
    Save();
    EXPECT_EQ(LastSet("/admin/time.html"), SetBody("&tzone=GMT9&dst=1&tsync=2&tsrv=rdate.example"));
}

TEST_F(WistraDateTime, SetManuallySendsThePickersAndComputerTimeThisComputersClock) {
    ASSERT_NO_FATAL_FAILURE(OpenTime({{"tsync", "0"}}));
    EXPECT_EQ(Mode(), Page::kIdManual);
    // The server box is greyed in this mode, yet its text is still sent as tsrv.
    EXPECT_FALSE(Control(Page::kIdServer)->isEnabled());
    Save();
    EXPECT_EQ(LastSet("/admin/time.html"),
              SetBody("&tzone=GMT9&dst=1&tsync=0&dt=2014-07-03&tm=09:05:00&tsrv=pool.ntp.example"))
        << "the clock goes as the page's clock reads, not as the device's text";

    ClickControl(Page::kIdComputer);
    EXPECT_FALSE(Control(Page::kIdServer)->isEnabled());
    // The time sent is read during the save, so two readings bracket it instead of one expected
    // value.
    const QDateTime before = QDateTime::currentDateTime();
    Save();
    const QDateTime after = QDateTime::currentDateTime();
    const std::string body = LastSet("/admin/time.html");
    const std::string head = SetBody("&tzone=GMT9&dst=1&tsync=1&dt=");
    ASSERT_EQ(body.rfind(head, 0), 0u) << body;
    // Twenty-two characters: ten of date, four of "&tm=" and eight of time. The quotes in the
    // format make Qt take "&tm=" literally instead of reading its m as minutes.
    const QDateTime sent = QDateTime::fromString(QString::fromStdString(body.substr(head.size(), 22)),
                                                 QStringLiteral("yyyy-MM-dd'&tm='HH:mm:ss"));
    ASSERT_TRUE(sent.isValid()) << body;
    EXPECT_GE(sent.toSecsSinceEpoch(), before.toSecsSinceEpoch() - 1);
    EXPECT_LE(sent.toSecsSinceEpoch(), after.toSecsSinceEpoch());
    EXPECT_EQ(body.substr(head.size() + 22), "&tsrv=pool.ntp.example");
}

TEST_F(WistraDateTime, AZoneOrModeTheListsLackGoesBackUnchanged) {
    // The row's own code is GMT3, so "GMT+3" matches no zone, and 7 matches no mode button; both
    // go back as they came until the user picks something.
    ASSERT_NO_FATAL_FAILURE(OpenTime({{"tzone", "GMT+3"}, {"tsync", "7"}}));
    EXPECT_EQ(Selected(Page::kIdZone), "");
    EXPECT_EQ(Mode(), 0);
    Save();
    EXPECT_EQ(LastSet("/admin/time.html"), SetBody("&tzone=GMT+3&dst=1&tsync=7&tsrv=pool.ntp.example"));
    Pick(Page::kIdZone, "GMT+03  (Moscow, Riyadh)");
    ClickControl(Page::kIdNtp);
    Save();
    EXPECT_EQ(LastSet("/admin/time.html"), SetBody("&tzone=GMT3&dst=1&tsync=2&tsrv=pool.ntp.example"));
}

TEST_F(WistraDateTime, WithoutAnyZoneSaveLeavesItOutAndAdjustAsksForOne) {
    ASSERT_NO_FATAL_FAILURE(OpenTime({{"tzone", "<none>"}}));
    Save();
    EXPECT_TRUE(prompts.empty()) << (prompts.empty() ? "" : prompts[0].content.toStdString());
    EXPECT_EQ(LastSet("/admin/time.html"), SetBody("&dst=1&tsync=2&tsrv=pool.ntp.example"));
    // Adjust sends the zone in a request of its own: without one it has nothing to send.
    ClickControl(Page::kIdAdjust);
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].title, "Message");
    EXPECT_NE(prompts[0].content.indexOf("\"Time Zone\""), -1) << prompts[0].content.toStdString();
    // Still one, the Save above: the refused Adjust sent nothing.
    EXPECT_EQ(Count("/admin/time.html", "app=set"), 1u);
    Pick(Page::kIdZone, "GMT (Dublin, Lisbon, London, Reykjavik)");
    ClickControl(Page::kIdAdjust);
    EXPECT_EQ(LastSet("/admin/time.html"), SetBody("&tzone=GMT&dst=1"));
}

TEST_F(WistraDateTime, AdjustSendsZoneAndDaylightAndReportsWhatTheDeviceTook) {
    ASSERT_NO_FATAL_FAILURE(OpenTime({}, [](setuptest::PageState& page) {
        // One reply for each Adjust click, in order: accepted, refused, and a third that must be
        // told as a failure too.
        page.Reply("app=set", "res=s");
        page.Reply("app=set", "res=e");
        page.replies.push_back(DeviceReply("app=set", 200, "", {}, true));
    }));
    const size_t gets = Count("/admin/time.html", "app=get");
    ClickControl(Page::kIdAdjust);
    EXPECT_EQ(PopupText(), "Successful adjust timezone.");
    ClickControl(Page::kIdDaylight);
    ClickControl(Page::kIdAdjust);
    EXPECT_EQ(PopupText(), "Failed adjust timezone.");
    ClickControl(Page::kIdAdjust);
    EXPECT_EQ(PopupText(), "Failed adjust timezone.");
    const auto sets = Device().Bodies("/admin/time.html", "app=set");
    ASSERT_EQ(sets.size(), 3u);
    EXPECT_EQ(sets[0], SetBody("&tzone=GMT9&dst=1"));
    EXPECT_EQ(sets[1], SetBody("&tzone=GMT9&dst=0"));
    // Unlike Save, Adjust neither reads the page again nor calls the host, even when accepted.
    EXPECT_EQ(Count("/admin/time.html", "app=get"), gets);
    EXPECT_TRUE(hostCalls.empty());
}

TEST_F(WistraDateTime, AnAcceptedSaveReadsThePageAgain) {
    ASSERT_NO_FATAL_FAILURE(OpenTime({{"tsync", "0"}}));
    TimePage().Item<QDateEdit>(Page::kIdDatePicker)->setDate(QDate(2021, 12, 24));
    Save();
    // The load, the read just before the save, the read after it.
    EXPECT_EQ(Count("/admin/time.html", "app=get"), 3u);
    EXPECT_EQ(hostCalls.size(), 1u);
    // The device took the new date: the clock shows it.
    EXPECT_EQ(QDateTime::fromSecsSinceEpoch(TimePage().Clock()).date(), QDate(2021, 12, 24));
}

TEST_F(WistraDateTime, TheServerBoxRefusesWhatWouldSplitTheQuery) {
    ASSERT_NO_FATAL_FAILURE(OpenTime());
    // In a query "&" and "=" delimit the parameters, "%" opens an escape and "+" can stand for a
    // space; the box drops these four and keeps the rest.
    Type(Page::kIdServer, "a&b=c%d+e.example");
    EXPECT_EQ(Shown()->GetDlgItemText(Page::kIdServer), "abcde.example");
    auto* server = Control<QLineEdit>(Page::kIdServer);
    server->clear();
    // Pasted text arrives in one piece, so a filter on single keystrokes would let it through.
    QApplication::clipboard()->setText("x&y=z");
    server->paste();
    EXPECT_EQ(server->text(), "xyz");
}

}  // namespace date_time_test
