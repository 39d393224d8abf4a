// The event-output tabs: what each loads, greys and shows, the exact body it
// saves and tests with, as the simulated device received them.

#include "platform/ui/controls.h"
#include "plugin/framework/base_tab_dialog.h"
#include "plugin/framework/edit_controls.h"
#include "plugin/pages/setup_eout_actions.h"
#include "plugin/pages/setup_eout_ftp.h"
#include "plugin/pages/setup_eout_http.h"
#include "plugin/pages/setup_eout_smtp.h"
#include "tests/plugin_pages/event_out_fixture.h"
#include "tests/support/case_name.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace event_out_test {

using setuptest::DeviceSpec;
using setuptest::Values;
using Smtp = setup::CSetupEOutSMTP;
using Ftp = setup::CSetupEOutFTP;
using Http = setup::CSetupEOutHTTP;
using AlarmOut = setup::CSetupEOutAlarmOut;
using Ptz = setup::CSetupEOutPTZ;
using Push = setup::CSetupEOutEventPush;
using Light = setup::CSetupEOutLight;
using Notification = setup::CSetupEOutEventNotification;

// Every option word that adds an event-output tab of these pages.
constexpr const char* kAllOutputs = "ALARM_OUT PTZ EVENT_PUSH LIGHT EVENT_NOTI";

// All three boxes are on, so no field starts greyed. The eight receivers are partly empty, which
// shows that empty ones are sent too. The login type is loaded from here but is missing from
// kSmtpKeys, because a save does not send it.
const Values kSmtp = {{"smtp_enable", "1"},
                      {"smtp_server", "mail.example.net"},
                      {"smtp_server_port", "25"},
                      {"smtp_use_server", "1"},
                      {"smtp_sender", "cam@example.net"},
                      {"smtp_interval", "60"},
                      {"smtp_limit", "5"},
                      {"smtp_auth_enable", "1"},
                      {"smtp_user", "mailer"},
                      {"smtp_pass", "s3cret"},
                      {"smtp_auth_type", "1"},
                      {"smtp_receiver_list1", "a@example.net"},
                      {"smtp_receiver_list2", "b@example.net"},
                      {"smtp_receiver_list3", ""},
                      {"smtp_receiver_list4", ""},
                      {"smtp_receiver_list5", ""},
                      {"smtp_receiver_list6", ""},
                      {"smtp_receiver_list7", ""},
                      {"smtp_receiver_list8", "h@example.net"}};

// The last two values must match the words of the page's option tables letter for letter; they are
// expected to select row 2 of each hidden list. Like the SMTP login type, they are loaded and not
// saved.
const Values kFtp = {{"ftp_enable", "1"},       {"ftp_server", "ftp.example.net"},
                     {"ftp_port", "21"},        {"ftp_mode", "1"},
                     {"ftp_user", "up"},        {"ftp_pass", "pw"},
                     {"ftp_path", "/cam"},      {"ftp_anonymous", "0"},
                     {"jpg_pre_timeout", "3"},  {"jpg_pre_fps", "1"},
                     {"jpg_pst_timeout", "5"},  {"jpg_pst_fps", "2"},
                     {"jpg_base_name", "door"}, {"jpg_suffix_name", "1"},
                     {"jpg_quality", "Middel"}, {"jpg_size", "1152x865"}};

// The message is part of the load but not of the save; only the page's test request carries it.
const Values kHttp = {{"http_nt_enable", "1"},  {"http_nt_server", "http://hook.example.net/cam"},
                      {"http_nt_user", "hook"}, {"http_nt_pass", "pw"},
                      {"http_nt_port", "8080"}, {"http_nt_msg", "hello"}};

// The body of an "app=set" save of keys in order, the values of values (empty when absent).
std::string Body(const std::vector<std::string>& keys, const Values& values) {
    // The order comes from keys alone, the order of values does not matter. The keys a and b with
    // only b=1 given make "app=set&a=&b=1", since an absent key is still sent with nothing after
    // the equals sign. Were a key given twice, the last value would win.
    std::string body = "app=set";
    for (const std::string& key : keys) {
        std::string value;
        for (const auto& [k, v] : values)
            if (k == key) value = v;
        body += "&" + key + "=" + value;
    }
    return body;
}

// The order is that of the body, so moving an entry changes what the tests demand. smtp_auth_type
// is left out on purpose: the page sends no such key.
const std::vector<std::string> kSmtpKeys = {
    "smtp_enable",         "smtp_server",         "smtp_server_port",    "smtp_use_server",
    "smtp_sender",         "smtp_interval",       "smtp_limit",          "smtp_auth_enable",
    "smtp_user",           "smtp_pass",           "smtp_receiver_list1", "smtp_receiver_list2",
    "smtp_receiver_list3", "smtp_receiver_list4", "smtp_receiver_list5", "smtp_receiver_list6",
    "smtp_receiver_list7", "smtp_receiver_list8"};
// Ends at jpg_suffix_name; jpg_quality and jpg_size are in kFtp but not in the saved body.
const std::vector<std::string> kFtpKeys = {
    "ftp_enable",      "ftp_server",  "ftp_port",      "ftp_mode",        "ftp_user",
    "ftp_pass",        "ftp_path",    "ftp_anonymous", "jpg_pre_timeout", "jpg_pre_fps",
    "jpg_pst_timeout", "jpg_pst_fps", "jpg_base_name", "jpg_suffix_name"};

// Opens any one tab on a device that offers them all and holds a single scripted page. It also
// notes the client's time-out at each prompt, so a test can tell which limit a request ran under.
class EventOutPages : public setuptest::EventOutTest {
protected:
    // Opens the event-output group on tab with page holding values.
    setup::CSetupInterface* OpenTab(const QString& tab, const std::string& path, const Values& values,
                                    const std::function<void(setuptest::PageState&)>& script = {}) {
        // A new description for each opening, so a test that loops over cases carries nothing over
        // from one to the next. The script must run before the tab is opened, because it changes
        // the page inside this description.
        DeviceSpec spec;
        spec.Set("options", kAllOutputs);
        setuptest::PageState& page = spec.Page(path, values);
        if (script) script(page);
        return OpenTabOf(tab, spec);
    }
    int Selected(int id) { return SelectedRow(id); }
    // The time-out of the request each prompt came after, read when it was asked.
    std::vector<int> timeouts;
    // Every prompt passes through here on its way to the base class, which records it and gives
    // the answer. One time-out is stored for each prompt, so the two lists stay in step only if a
    // test clears both together.
    int TaskDialog(const ui::TaskDialogRequest& r) override {
        timeouts.push_back(Dialog().Client().GetTimeout());
        return SetupDialogTest::TaskDialog(r);
    }
};

// A case is played in the order load, save, type, click, save. Typing comes before clicking
// because a click may grey a field, and a click on a greyed box would be lost; for the same reason
// the FTP case clicks its enable box last.
struct TabCase {
    QString tab;
    std::string path;
    Values reply;
    std::vector<std::pair<int, bool>> enabled;  // after the load
    std::vector<std::pair<int, QString>> typed;
    std::vector<int> clicked;  // after typing
    std::string untouched, saved;
};

// Between untouched and saved only what was typed or clicked may differ. In the SMTP case 587x is
// saved as 587, abc as 0, control 2049 fills receiver 7, and the click turns the login flag from 1
// to 0. The notification's address is trimmed and escaped once edited, " a b?c " becoming
// a%20b%3fc, while its untouched port goes back as " 80 " with both blanks. The HTTP message is
// typed and must not turn up in the save.
const TabCase kTabCases[] = {
    {"SMTP",
     "/event/smtp.php",
     kSmtp,
     {{Smtp::kIdSender, true}, {Smtp::kIdUser, true}, {Smtp::kIdAuthType, true}, {Smtp::kIdTest, true}},
     {{Smtp::kIdPort, "587x"}, {Smtp::kIdInterval, "abc"}, {2049, "g@example.net"}},
     {Smtp::kIdAuth},
     Body(kSmtpKeys, kSmtp),
     "app=set&smtp_enable=1&smtp_server=mail.example.net&smtp_server_port=587&smtp_use_server=1"
     "&smtp_sender=cam@example.net&smtp_interval=0&smtp_limit=5&smtp_auth_enable=0&smtp_user=mailer"
     "&smtp_pass=s3cret&smtp_receiver_list1=a@example.net&smtp_receiver_list2=b@example.net"
     "&smtp_receiver_list3=&smtp_receiver_list4=&smtp_receiver_list5=&smtp_receiver_list6="
     "&smtp_receiver_list7=g@example.net&smtp_receiver_list8=h@example.net"},
    {"FTP && JPEG",
     "/event/ftp.php",
     kFtp,
     {{Ftp::kIdServer, true}, {Ftp::kIdAnonymous, true}, {Ftp::kIdPreTime, true}},
     {{Ftp::kIdPort, "2121"}, {Ftp::kIdPreTime, "7"}, {Ftp::kIdPath, "/pics"}},
     {Ftp::kIdSuffixNumber, Ftp::kIdAnonymous, Ftp::kIdEnable},
     Body(kFtpKeys, kFtp),
     "app=set&ftp_enable=0&ftp_server=ftp.example.net&ftp_port=2121&ftp_mode=1&ftp_user=up&ftp_pass=pw"
     "&ftp_path=/pics&ftp_anonymous=1&jpg_pre_timeout=7&jpg_pre_fps=1&jpg_pst_timeout=5&jpg_pst_fps=2"
     "&jpg_base_name=door&jpg_suffix_name=2"},
    {"HTTP Server",
     "/event/http_server.php",
     kHttp,
     {{Http::kIdUrl, true}, {Http::kIdPort, true}, {Http::kIdMessage, true}},
     {{Http::kIdPort, "81"}, {Http::kIdMessage, "not saved"}},
     {Http::kIdEnable},
     "app=set&http_nt_enable=1&http_nt_server=http://hook.example.net/"
     "cam&http_nt_user=hook&http_nt_pass=pw"
     "&http_nt_port=8080",
     "app=set&http_nt_enable=0&http_nt_server=http://hook.example.net/"
     "cam&http_nt_user=hook&http_nt_pass=pw"
     "&http_nt_port=81"},
    {"Alarm Out",
     "/event/alarm_out.php",
     {{"alarm_out_enable", "0"}, {"alarm_out_type", "nc"}},
     {{AlarmOut::kIdType, false}},
     {},
     {AlarmOut::kIdEnable},
     "app=set&alarm_out_enable=0&alarm_out_type=nc",
     "app=set&alarm_out_enable=1&alarm_out_type=nc"},
    {"PTZ Preset",
     "/event/ptz_preset.php",
     {{"preset_out_enable", "1"}, {"preset_out_home", "12"}},
     {{Ptz::kIdPreset, true}},
     {},
     {Ptz::kIdEnable},
     "app=set&preset_out_enable=1&preset_out_home=12",
     "app=set&preset_out_enable=0&preset_out_home=12"},
    {"Event Push",
     "event/event_push.php",
     {{"event_push_enable", "1"},
      {"event_push_pre_time", "5"},
      {"event_push_post_time", "30"},
      {"event_push_server", "push.example.net"},
      {"event_push_port", "443"},
      {"event_push_user", "p"},
      {"event_push_pass", "q"}},
     {{Push::kIdPreTime, true}, {Push::kIdPassword, true}},
     {{Push::kIdPreTime, "65535"}, {Push::kIdPostTime, "60000"}},
     {Push::kIdEnable},
     "app=set&event_push_enable=1&event_push_pre_time=5&event_push_post_time=30"
     "&event_push_server=push.example.net&event_push_port=443&event_push_user=p&event_push_pass=q",
     "app=set&event_push_enable=0&event_push_pre_time=65535&event_push_post_time=60000"
     "&event_push_server=push.example.net&event_push_port=443&event_push_user=p&event_push_pass=q"},
    {"Light",
     "event/light.php",
     {{"light_enable", "0"}, {"light_level", "7"}},
     {{Light::kIdLevel, false}},
     {},
     {Light::kIdEnable},
     "app=set&light_enable=0&light_level=7",
     "app=set&light_enable=1&light_level=7"},
    {"Event Notification",
     "event/notification.php",
     {{"event_noti_enable", "1"},
      {"event_noti_server", "http://n.example.net/x"},
      {"event_noti_port", " 80 "}},
     {{Notification::kIdUrl, true}, {Notification::kIdPort, true}},
     {{Notification::kIdUrl, " a b?c "}, {Notification::kIdPort, " 8080 "}},
     {},
     "app=set&event_noti_enable=1&event_noti_server=http://n.example.net/x&event_noti_port= 80 ",
     "app=set&event_noti_enable=1&event_noti_server=a%20b%3fc&event_noti_port=8080"},
};

// One test per tab, so that each tab's limit is its own.
class EventOutTabs : public EventOutPages, public ::testing::WithParamInterface<size_t> {};

TEST_P(EventOutTabs, TheTabLoadsGreysAndSavesItsQueryByteForByte) {
    // The parameter is an index into the table and not the case itself, which keeps the test's
    // name and its data tied to one row.
    const TabCase& c = kTabCases[GetParam()];
    setup::CSetupInterface* page = OpenTab(c.tab, c.path, c.reply);
    ASSERT_NE(page, nullptr);
    // Opening the group and selecting the tab must load it once, not once for each of the two
    // steps.
    EXPECT_EQ(Device().Bodies(c.path, "app=get").size(), 1u);
    for (const auto& [id, on] : c.enabled)
        EXPECT_EQ(Enabled(id), on) << id;
    // The first save comes before any edit: it proves that loading and saving alone change nothing
    // the device holds.
    Save();
    EXPECT_EQ(LastSet(c.path), c.untouched);
    for (const auto& [id, text] : c.typed)
        Type(id, text);
    for (int id : c.clicked)
        ClickControl(id);
    Save();
    EXPECT_EQ(LastSet(c.path), c.saved);
    // Some tabs ask for a path that starts with a slash and others, such as event/light.php, for
    // one without. The target must match the table exactly, so neither form may be tidied into the
    // other.
    EXPECT_EQ(Device().Requests().back().target, c.path) << "the path goes out as it stands";
    EXPECT_TRUE(prompts.empty());
}

// The range is taken from the size of the table, so a new row becomes a test of its own without a
// change here.
INSTANTIATE_TEST_SUITE_P(Tabs, EventOutTabs, ::testing::Range<size_t>(0, std::size(kTabCases)),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             const TabCase& c = kTabCases[info.param];
                             // A test name may hold only letters, digits and underscores, so a
                             // title such as "FTP && JPEG" cannot be used as it stands. The index
                             // goes in as well and tells the rows apart.
                             return testsupport::CaseName(info.param, c.tab.toStdString());
                         });

TEST_F(EventOutPages, AWheelTurnOnTheTabRowShowsAndLoadsTheTabItSelects) {
    const std::string path = "event/notification.php";
    const Values notification = {{"event_noti_enable", "1"},
                                 {"event_noti_server", "http://n.example.net/x"},
                                 {"event_noti_port", "80"}};
    // The group opens on Light although the scripted page is that of the notification tab. Its
    // record must be empty at this point: a tab loads when it is shown, not when the group opens.
    ASSERT_NE(OpenTab("Light", path, notification), nullptr);
    ASSERT_TRUE(Device().Bodies(path, "app=get").empty());
    ui::TabCtrl* tabs = Group()->Tabs();
    const QPointF at = tabs->tabRect(tabs->currentIndex()).center();
    // Qt counts 120 units for one notch of the wheel, and a negative value turns it towards the
    // user. One notch moves one tab on, from Light to Event Notification; the position is the
    // middle of the current tab.
    QWheelEvent notch(at, tabs->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // sendEvent() delivers at once, so the tab has changed by the next line and no event loop has
    // to run.
    QApplication::sendEvent(tabs, &notch);
    ASSERT_EQ(Group()->TabTitle(tabs->currentIndex()), "Event Notification");
    ASSERT_NE(Shown<Notification>(), nullptr);
    EXPECT_TRUE(Shown()->isVisible());
    EXPECT_EQ(Device().Bodies(path, "app=get").size(), 1u);
    // Shows that the group's idea of the current page followed the wheel: the save must go to the
    // notification page and not to Light.
    Save();
    EXPECT_EQ(LastSet(path),
              "app=set&event_noti_enable=1&event_noti_server=http://n.example.net/x&event_noti_port=80");
    EXPECT_TRUE(prompts.empty());
}

TEST_F(EventOutPages, SmtpBoxesGreyTheirControlsInTurn) {
    // The three groups are nested. These controls depend on the enable box alone, those of server
    // also on the use-server box, and those of login on all three boxes.
    const std::vector<int> mail = {Smtp::kIdSender,
                                   Smtp::kIdInterval,
                                   Smtp::kIdLimit,
                                   Smtp::kIdUseServer,
                                   2037,
                                   2038,
                                   2045,
                                   2046,
                                   2047,
                                   2048,
                                   2049,
                                   2050};
    const std::vector<int> server = {Smtp::kIdServer, Smtp::kIdPort, Smtp::kIdAuth};
    const std::vector<int> login = {Smtp::kIdUser, Smtp::kIdPassword, Smtp::kIdAuthType};
    // Three bits give all eight settings of the boxes. With bits = 5, enable and auth are on and
    // the server box is off: the mail fields are live, but the login fields stay grey because the
    // box between them is off.
    for (int bits = 0; bits < 8; ++bits) {
        const bool enable = bits & 4, useServer = bits & 2, auth = bits & 1;
        SCOPED_TRACE(testing::Message()
                     << "enable " << enable << " server " << useServer << " auth " << auth);
        Values values = kSmtp;
        setuptest::SetValue(values, "smtp_enable", enable ? "1" : "0");
        setuptest::SetValue(values, "smtp_use_server", useServer ? "1" : "0");
        setuptest::SetValue(values, "smtp_auth_enable", auth ? "1" : "0");
        ASSERT_NE(OpenTab("SMTP", "/event/smtp.php", values), nullptr);
        for (int id : mail)
            EXPECT_EQ(Enabled(id), enable) << id;
        for (int id : server)
            EXPECT_EQ(Enabled(id), enable && useServer) << id;
        for (int id : login)
            EXPECT_EQ(Enabled(id), enable && useServer && auth) << id;
        // These must stay usable in all eight settings; without the enable box the user could
        // never switch the page back on.
        for (int id : {Smtp::kIdEnable, Smtp::kIdTestReceiver, Smtp::kIdTest})
            EXPECT_TRUE(Enabled(id)) << id;
        // Clicking the outer box off and on again brings back the same states.
        ClickControl(Smtp::kIdEnable);
        // One click has turned the enable box over, hence the negation. With bits = 3 the page
        // loaded with everything grey, and now the login fields must be live.
        for (int id : login)
            EXPECT_EQ(Enabled(id), !enable && useServer && auth) << id;
        ClickControl(Smtp::kIdEnable);
        for (int id : server)
            EXPECT_EQ(Enabled(id), enable && useServer) << id;
        // Greyed fields are still sent as loaded.
        Save();
        // The box has been clicked twice and is back where it was, so the body must equal the
        // loaded values, greyed fields and their contents included.
        EXPECT_EQ(LastSet("/event/smtp.php"), Body(kSmtpKeys, values));
    }
}

TEST_F(EventOutPages, TestsAskFirstAndReportTheDevicesAnswer) {
    // A test sends the fields of the page with a single smtp_receiver, taken from the test's own
    // field, in place of the eight listed receivers.
    const std::string smtpTest =
        "app=set&method=test&smtp_enable=1&smtp_server=mail.example.net&smtp_server_port=25&smtp_use_server=1"
        "&smtp_sender=cam@example.net&smtp_interval=60&smtp_limit=5&smtp_auth_enable=1&smtp_user=mailer"
        "&smtp_pass=s3cret&smtp_receiver=test@example.net";
    // Here the message is sent, which a save leaves out, and the port is not, which a save does
    // send.
    const std::string httpTest =
        "app=set&method=test&http_nt_enable=1&http_nt_server=http://hook.example.net/cam&http_nt_user=hook"
        "&http_nt_pass=pw&http_nt_msg=door open";
    struct Answer {
        std::string reply;  // empty: the connection closes
        QString result;
        unsigned type;
    };
    // The user sees two outcomes only: a refusal by the device and a closed connection give the
    // same text and the same type of prompt.
    const Answer answers[] = {
        {"res=200", "Test is successful.", 64}, {"res=500", "Test failed.", 48}, {"", "Test failed.", 48}};
    const struct {
        QString tab;
        std::string path;
        Values reply;
        int field;  // the test's own field
        QString typed;
        QString question, duration;
        std::string body;
        int timeout;
    } cases[] = {
        {"SMTP", "/event/smtp.php", kSmtp, Smtp::kIdTestReceiver, "test@example.net", "Test SMTP(E-Mail)",
         "Sending test E-Mail is need time about 60 seconds.", smtpTest, 70000},
        {"HTTP Server", "/event/http_server.php", kHttp, Http::kIdMessage, "door open", "Test HTTP Notify",
         "Sending test HTTP Server is need time about 10 seconds.", httpTest, 30000},
    };
    // Two pages with three answers each make six openings, each on a device of its own.
    for (const auto& c : cases)
        for (const Answer& a : answers) {
            SCOPED_TRACE(c.tab.toStdString() + " answered " + (a.reply.empty() ? "by closing" : a.reply));
            // Unticked, the test still sends the flag as 1.
            Values values = c.reply;
            // The page is loaded with its box off while the expected bodies above carry the flag
            // as 1, so the value cannot have come from the box.
            setuptest::SetValue(values, c.tab == "SMTP" ? "smtp_enable" : "http_nt_enable", "0");
            // The reply is tied to the longer beginning "app=set&method=test", so it answers the
            // test request and not any other write. An empty text also sets the flag that closes
            // the connection.
            setup::CSetupInterface* page = OpenTab(c.tab, c.path, values, [&](setuptest::PageState& state) {
                state.replies.push_back({"app=set&method=test", 200, a.reply, {}, a.reply.empty()});
            });
            ASSERT_NE(page, nullptr);
            Type(c.field, c.typed);
            // Anything asked while the tab was opening is dropped, and both lists are cleared
            // together so that an index means the same prompt in each.
            prompts.clear();
            timeouts.clear();
            // The first question is refused and the second accepted. The this-> is needed because
            // the local table of the device's answers has the same name as the fixture's member.
            this->answers = {ui::kIdNo, ui::kIdYes};
            // The same control id is pressed on both pages: the test button of the HTTP tab goes
            // by the id named in the SMTP class.
            ClickControl(Smtp::kIdTest);
            EXPECT_EQ(Count(c.path, "app=set&method=test"), 0u) << "No sends nothing";
            ClickControl(Smtp::kIdTest);
            EXPECT_EQ(Device().Bodies(c.path, "app=set&method=test"), std::vector<std::string>{c.body});
            // Question and No, question and Yes, then the result. The refused round must not
            // produce a result of its own.
            ASSERT_EQ(prompts.size(), 3u);
            for (int i : {0, 1}) {
                EXPECT_EQ(prompts[i].title, "Message");
                EXPECT_EQ(prompts[i].mainInstruction, c.question);
                EXPECT_EQ(prompts[i].content, c.duration);
                EXPECT_EQ(prompts[i].type, 68u);
            }
            EXPECT_EQ(prompts[2].title, "Message");
            EXPECT_EQ(prompts[2].mainInstruction, a.result);
            EXPECT_EQ(prompts[2].content, "");
            EXPECT_EQ(prompts[2].type, a.type);
            // The last prompt is the result, shown after the request was made, so the time-out
            // noted with it is the one the test ran under.
            EXPECT_EQ(timeouts.back(), c.timeout);
            // The page is as it was: its field keeps what was typed, nothing was saved.
            EXPECT_EQ(page->GetDlgItemText(c.field), c.typed);
            // A test request also begins with app=set, so it is counted here itself: one means the
            // test and no save besides.
            EXPECT_EQ(Count(c.path, "app=set"), 1u) << "nothing but the test was sent";
        }
}

TEST_F(EventOutPages, ValuesOutsideTheListsShowNoneAndGoBackUntilPicked) {
    // Each value lies just outside or well outside its list. Presets run from 0 to 255 with the
    // row equal to the value, so row 255 sends 255; light levels run from 1 to 10 with the row one
    // lower, so row 9 sends 10. The pick functions look their control up when called, as the page
    // is not open yet when the table is built.
    const struct {
        QString tab;
        std::string path, key;
        std::string device;
        std::function<void()> pick;
        std::string picked;
        std::function<std::string(const std::string&)> body;
    } cases[] = {
        {"PTZ Preset", "/event/ptz_preset.php", "preset_out_home", "256",
         [this] { Control<QComboBox>(Ptz::kIdPreset)->setCurrentIndex(255); }, "255",
         [](const std::string& v) { return "app=set&preset_out_enable=1&preset_out_home=" + v; }},
        {"PTZ Preset", "/event/ptz_preset.php", "preset_out_home", "-1",
         [this] { Control<QComboBox>(Ptz::kIdPreset)->setCurrentIndex(0); }, "0",
         [](const std::string& v) { return "app=set&preset_out_enable=1&preset_out_home=" + v; }},
        {"Light", "event/light.php", "light_level", "0",
         [this] { Control<QComboBox>(Light::kIdLevel)->setCurrentIndex(9); }, "10",
         [](const std::string& v) { return "app=set&light_enable=1&light_level=" + v; }},
        {"Light", "event/light.php", "light_level", "11",
         [this] { Control<QComboBox>(Light::kIdLevel)->setCurrentIndex(0); }, "1",
         [](const std::string& v) { return "app=set&light_enable=1&light_level=" + v; }},
        {"FTP && JPEG", "/event/ftp.php", "jpg_suffix_name", "5",
         [this] { ClickControl(Ftp::kIdSuffixNone); }, "0",
         [](const std::string& v) {
             // The whole FTP body is needed here, with only the suffix exchanged; the other tabs
             // send two keys and spell them out.
             Values values = kFtp;
             setuptest::SetValue(values, "jpg_suffix_name", v);
             return Body(kFtpKeys, values);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tab.toStdString() + " " + c.key + "=" + c.device);
        // The FTP page starts from its full set of values, the others from nothing but their
        // enable flag. SetValue() then puts in the key under test, which those short sets do not
        // have yet.
        Values values =
            c.tab == "FTP && JPEG"
                ? kFtp
                : Values{{c.path == "event/light.php" ? "light_enable" : "preset_out_enable", "1"}};
        setuptest::SetValue(values, c.key, c.device);
        setup::CSetupInterface* page = OpenTab(c.tab, c.path, values);
        ASSERT_NE(page, nullptr);
        // Nothing selected is reported in two ways: 0 for a group of radio buttons and -1 for a
        // list.
        if (c.tab == "FTP && JPEG")
            EXPECT_EQ(page->GetCheckedRadioButton(Ftp::kIdSuffixNone, Ftp::kIdSuffixNumber), 0);
        else
            EXPECT_EQ(Selected(c.tab == "Light" ? Light::kIdLevel : Ptz::kIdPreset), -1);
        // This save has to come before the pick. It shows that a value the page cannot display is
        // held and sent back rather than replaced by a default.
        Save();
        EXPECT_EQ(LastSet(c.path), c.body(c.device));
        c.pick();
        Save();
        EXPECT_EQ(LastSet(c.path), c.body(c.picked));
    }
}

// A type the device left empty hides the list and goes back empty: the user cannot have changed it.
TEST_F(EventOutPages, AlarmOutWithoutATypeHidesTheListAndSendsTheTypeBackAsHeld) {
    // The match is exact: "no" in small letters selects nothing, yet the list stays visible and
    // "no" goes back. An empty type hides the list, which then stands on row 1, but the body still
    // carries the empty text and not NC.
    const struct {
        std::string type;
        bool shown;
        int selected;
        std::string sent;
    } cases[] = {{"NO", true, 0, "NO"}, {"NC", true, 1, "NC"}, {"no", true, -1, "no"}, {"", false, 1, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE("type '" + c.type + "'");
        setup::CSetupInterface* page = OpenTab("Alarm Out", "/event/alarm_out.php",
                                               {{"alarm_out_enable", "1"}, {"alarm_out_type", c.type}});
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(Control(AlarmOut::kIdTypeLabel)->isVisible(), c.shown);
        EXPECT_EQ(Control(AlarmOut::kIdType)->isVisible(), c.shown);
        EXPECT_EQ(Selected(AlarmOut::kIdType), c.selected);
        EXPECT_TRUE(Enabled(AlarmOut::kIdType));
        // The page loaded with its box on, so this click turns it off. That greys a visible list.
        ClickControl(AlarmOut::kIdEnable);
        // A hidden list is left alone by the box.
        EXPECT_EQ(Enabled(AlarmOut::kIdType), !c.shown);
        EXPECT_EQ(Control(AlarmOut::kIdType)->isVisible(), c.shown);
        Save();
        EXPECT_EQ(LastSet("/event/alarm_out.php"), "app=set&alarm_out_enable=0&alarm_out_type=" + c.sent);
    }
}

TEST_F(EventOutPages, FreeTextFieldsRefuseWhatWouldSplitTheirQuery) {
    // Only the enable flags are given: with the box on, the fields are not greyed when the test
    // types into them.
    const Values kPushOn = {{"event_push_enable", "1"}};
    const Values kNotificationOn = {{"event_noti_enable", "1"}};
    // What is refused depends on the field. The sender drops & = % + and keeps <, > and |, so
    // "a&b=c%d+e<f>|@x" becomes "abcde<f>|@x"; the server name drops those three as well and is
    // left with "mail". The remote directory drops U+00E9 and U+00FE but keeps U+00FF, while the
    // file prefix keeps U+00E9. Ports and times keep digits alone, so blanks and letters go too.
    const struct {
        QString tab;
        std::string path;
        Values reply;
        int id;
        QString typed, kept;
    } cases[] = {
        // Addresses take what a mail address may hold, but nothing that splits the query.
        {"SMTP", "/event/smtp.php", kSmtp, Smtp::kIdSender, "a&b=c%d+e<f>|@x", "abcde<f>|@x"},
        {"SMTP", "/event/smtp.php", kSmtp, 2050, "r&=%+@x", "r@x"},
        {"SMTP", "/event/smtp.php", kSmtp, Smtp::kIdTestReceiver, "t+1@x", "t1@x"},
        {"SMTP", "/event/smtp.php", kSmtp, Smtp::kIdServer, "m<a>i&l|=%+", "mail"},
        // The remote directory takes ASCII only.
        {"FTP && JPEG", "/event/ftp.php", kFtp, Ftp::kIdPath,
         QString::fromUtf8("/p\u00e9\u00fe\u0100\u4e2dx<&\u00ff"), QString::fromUtf8("/px\u00ff")},
        {"FTP && JPEG", "/event/ftp.php", kFtp, Ftp::kIdPrefix, QString::fromUtf8("d\u00e9|"),
         QString::fromUtf8("d\u00e9")},
        {"HTTP Server", "/event/http_server.php", kHttp, Http::kIdMessage, "a&b", "ab"},
        // Numbers that go out as typed take digits only.
        {"FTP && JPEG", "/event/ftp.php", kFtp, Ftp::kIdPort, "2&1=%+ x", "21"},
        {"HTTP Server", "/event/http_server.php", kHttp, Http::kIdPort, "8&0=8%0+", "8080"},
        {"Event Push", "event/event_push.php", kPushOn, Push::kIdPort, "4&x=4%3+", "443"},
        {"Event Push", "event/event_push.php", kPushOn, Push::kIdPreTime, "1&0", "10"},
        {"Event Push", "event/event_push.php", kPushOn, Push::kIdPostTime, "6=0", "60"},
        {"Event Notification", "event/notification.php", kNotificationOn, Notification::kIdPort, " 9&0=9%0+ ",
         "9090"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tab.toStdString() + " " + std::to_string(c.id));
        setup::CSetupInterface* page = OpenTab(c.tab, c.path, c.reply);
        ASSERT_NE(page, nullptr);
        Type(c.id, c.typed);
        // Only the text of the field is compared; nothing is saved, so the refusal must happen
        // while typing.
        EXPECT_EQ(page->GetDlgItemText(c.id), c.kept);
    }
}

TEST_F(EventOutPages, TabsCarryTheirListsRangesAndHiddenLists) {
    setup::CSetupInterface* page = OpenTab("FTP && JPEG", "/event/ftp.php", kFtp);
    ASSERT_NE(page, nullptr);
    // The hidden lists are loaded from the option tables, never shown.
    for (const auto& [id, count, selected] :
         {std::tuple{Ftp::kIdQuality, 5, 2}, std::tuple{Ftp::kIdSize, 8, 2}}) {
        // The lists exist and are filled although they cannot be seen: 5 qualities and 8 sizes,
        // each standing on row 2 for the values in kFtp.
        auto* list = Control<QComboBox>(id);
        EXPECT_FALSE(list->isVisible());
        EXPECT_EQ(list->count(), count);
        EXPECT_EQ(list->currentIndex(), selected);
    }
    // kFtp holds the suffix 1, which is the date. With 0 for none and 2 for the number, the three
    // radio buttons stand for the values 0 to 2 in turn.
    EXPECT_TRUE(Control<QRadioButton>(Ftp::kIdSuffixDate)->isChecked());
    // A range is an id with its lowest and highest number. A list of 0 means that the tab has none
    // to check, and its rows and texts are then unused.
    const struct {
        QString tab;
        std::string path;
        std::vector<std::tuple<int, int, int>> ranges;
        int list, rows;
        QString first, last;
    } cases[] = {
        {"SMTP",
         "/event/smtp.php",
         {{Smtp::kIdInterval, 1, 86400}, {Smtp::kIdLimit, 1, 50}, {Smtp::kIdPort, 1, 65535}},
         Smtp::kIdAuthType,
         2,
         "AUTH LOGIN",
         "AUTH PLAIN"},
        {"FTP && JPEG",
         "/event/ftp.php",
         {{Ftp::kIdPort, 1, 65535},
          {Ftp::kIdPreTime, 1, 30},
          {Ftp::kIdPreFps, 1, 2},
          {Ftp::kIdPostTime, 1, 30},
          {Ftp::kIdPostFps, 1, 2}},
         Ftp::kIdQuality,
         5,
         "Very High",
         "Very Low"},
        {"HTTP Server", "/event/http_server.php", {{Http::kIdPort, 0, 65535}}, 0, 0, "", ""},
        {"Alarm Out", "/event/alarm_out.php", {}, AlarmOut::kIdType, 2, "NO", "NC"},
        {"PTZ Preset", "/event/ptz_preset.php", {}, Ptz::kIdPreset, 256, "None", "Preset 255"},
        {"Event Push",
         "event/event_push.php",
         {{Push::kIdPreTime, 0, 65535}, {Push::kIdPostTime, 0, 65535}, {Push::kIdPort, 0, 65535}},
         0,
         0,
         "",
         ""},
        {"Light", "event/light.php", {}, Light::kIdLevel, 10, "1", "10"},
        {"Event Notification", "event/notification.php", {{Notification::kIdPort, 0, 65535}}, 0, 0, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tab.toStdString());
        // Opened without any values, so the ranges and rows found here come from the page itself
        // and not from a device's reply.
        ASSERT_NE(OpenTab(c.tab, c.path, {}), nullptr);
        for (const auto& [id, minimum, maximum] : c.ranges) {
            // The cast finds the control only if it is a CNumEdit, so the assertion after it also
            // checks that the field has the kind that carries a range.
            auto* edit = Control<setup::CNumEdit>(id);
            ASSERT_NE(edit, nullptr) << id;
            EXPECT_EQ(edit->Minimum(), minimum) << id;
            EXPECT_EQ(edit->Maximum(), maximum) << id;
        }
        if (!c.list) continue;
        auto* list = Control<QComboBox>(c.list);
        // Stops the test on a wrong count, because the last text is read from row rows - 1. For
        // the presets that is row 255 of 256: "None" and then 255 numbered entries.
        ASSERT_EQ(list->count(), c.rows);
        EXPECT_EQ(list->itemText(0), c.first);
        EXPECT_EQ(list->itemText(c.rows - 1), c.last);
    }
}

}  // namespace event_out_test
