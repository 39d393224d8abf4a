// The Ostrel build of the shared event pages: Alarm In, the Event Out tabs
// (SMTP, FTP && JPEG, HTTP Server, Alarm Out, Audio Alert, PTZ Preset,
// Record) and the Event Map's rule dialog, with the bodies the simulated
// device received.

#include "plugin/framework/edit_controls.h"
#include "plugin/pages/setup_ein_alarm_in.h"
#include "plugin/pages/setup_eout_actions.h"
#include "plugin/pages/setup_eout_audio_alert.h"
#include "plugin/pages/setup_eout_ftp.h"
#include "plugin/pages/setup_eout_record.h"
#include "plugin/pages/setup_eout_smtp.h"
#include "plugin/pages/setup_event_map.h"
#include "plugin/pages/setup_event_map_pop.h"
#include "tests/plugin_ostrel/ostrel_fixture.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace event_pages_test {

using setup::CSetupEINAlarmIN;
using setup::CSetupEOutAlarmOut;
using setup::CSetupEOutAudioAlert;
using setup::CSetupEOutFTP;
using setup::CSetupEOutRecord;
using setup::CSetupEOutSMTP;
using setup::CSetupEventMap;
using Pop = setup::CSetupEventMapPop;
using setuptest::DeviceSpec;
using setuptest::OstrelSpec;
using setuptest::Values;

// Used twice: the fixture hangs the simulated device's replies on this path, and the save test
// reads back from it the bodies the dialog posted. Both have to name the same page.
constexpr const char* kRulePath = "/event/event_pop.php";

// The FTP page's keys; jpg_quality and jpg_size as given.
Values FtpKeys(const std::string& quality, const std::string& size) {
    // function_enable is "1" here so that the page's enable box stays usable. The last case of the
    // FTP test overwrites that one key to get the opposite.
    return {{"function_enable", "1"}, {"ftp_enable", "1"},       {"ftp_server", "ftp.example.org"},
            {"ftp_port", "21"},       {"ftp_mode", "1"},         {"ftp_user", "cam"},
            {"ftp_pass", "pw"},       {"ftp_path", "up"},        {"ftp_anonymous", "0"},
            {"jpg_pre_timeout", "2"}, {"jpg_pre_fps", "3"},      {"jpg_pst_timeout", "1"},
            {"jpg_pst_fps", "2"},     {"jpg_base_name", "shot"}, {"jpg_suffix_name", "1"},
            {"jpg_quality", quality}, {"jpg_size", size}};
}

// Takes size first and quality second, the reverse of FtpKeys; both are strings, so a swap
// compiles and shows only as a failed comparison. The body also has its own order, jpg_size before
// jpg_quality, and leaves out function_enable, which the page reads but does not send.
std::string FtpBody(const std::string& size, const std::string& quality) {
    return "app=set&ftp_enable=1&ftp_server=ftp.example.org&ftp_port=21&ftp_mode=1&ftp_user=cam&ftp_pass=pw"
           "&ftp_path=up&ftp_anonymous=0&jpg_pre_timeout=2&jpg_pre_fps=3&jpg_pst_timeout=1&jpg_pst_fps=2"
           "&jpg_base_name=shot&jpg_suffix_name=1&jpg_size=" +
           size + "&jpg_quality=" + quality;
}

// Common ground for the page tests. Each test changes spec first and then opens the plugin with
// it; a test that runs several cases assigns a new OstrelSpec() per case, so nothing set for one
// case reaches the next.
class OstrelEventPages : public setuptest::OstrelPageTest {
protected:
    DeviceSpec spec = OstrelSpec();

    // Returns the page the chosen tab shows, or null when the plugin does not open. Callers cast
    // the result to the page class they expect, so a single non-null assertion covers both a
    // failed open and a tab that leads to the wrong page.
    setup::CSetupInterface* OpenEventOut(const char* tab) {
        if (!Open(spec)) return nullptr;
        Click("Event Out");
        SelectTab(tab);
        return Shown();
    }
    // A control that does not exist counts as not visible. isVisibleTo asks whether the control
    // would show if its page did, so the answer does not depend on the page being on screen.
    bool Visible(int id) const { return Control(id) && Control(id)->isVisibleTo(Shown()); }
};

// SMTP, FTP && JPEG and Alarm Out appear even with no option word. HTTP_NOTIFY, AUD_ALERT, PTZ and
// RECORD account for the other four tabs, and Alarm Out keeps its place among them.
TEST_F(OstrelEventPages, TheEventOutTabsFollowTheOptionWords) {
    const struct {
        const char* options;
        const char* tabs;
    } cases[] = {
        {"", "SMTP,FTP && JPEG,Alarm Out"},
        {"HTTP_NOTIFY AUD_ALERT PTZ RECORD",
         "SMTP,FTP && JPEG,HTTP Server,Alarm Out,Audio Alert,PTZ Preset,Record"},
        {"PTZ RECORD", "SMTP,FTP && JPEG,Alarm Out,PTZ Preset,Record"},
    };
    // Looked up by title because a tab's position moves with the options while its page id does
    // not: with "PTZ RECORD" the PTZ Preset tab is at index 3 and still has id 48. A title missing
    // from the map makes at() throw, which fails the test.
    const std::map<std::string, int> pageIds = {{"SMTP", 43},      {"FTP && JPEG", 44}, {"HTTP Server", 45},
                                                {"Alarm Out", 46}, {"Audio Alert", 47}, {"PTZ Preset", 48},
                                                {"Record", 49}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        spec = OstrelSpec();
        spec.Set("options", c.options);
        ASSERT_TRUE(Open(spec));
        Click("Event Out");
        EXPECT_EQ(TabText(Group()), c.tabs);
        // The text comparison above does not stop the test, so the loop checks Group() itself
        // before asking for tabs.
        for (int i = 0; Group() && i < Group()->TabCount(); ++i) {
            const std::string title = Group()->TabTitle(i).toStdString();
            ASSERT_NE(Group()->TabPage(i), nullptr) << title;
            EXPECT_EQ(Group()->TabPage(i)->PageId(), pageIds.at(title)) << title;
        }
    }
}

TEST_F(OstrelEventPages, AlarmInAlwaysShowsItsSecondPort) {
    // The device reports a count of one port but values for two. Port 2 gets values unlike those
    // of port 1 (off, NC, 7), so a mix-up of the two would show in the saved body.
    spec.Page("/event/alarm_in.php", {{"alarm_in_count", "1"},
                                      {"alarm_in_1_enable", "1"},
                                      {"alarm_in_1_type", "NO"},
                                      {"alarm_in_1_time", "5"},
                                      {"alarm_in_2_enable", "0"},
                                      {"alarm_in_2_type", "NC"},
                                      {"alarm_in_2_time", "7"}});
    ASSERT_TRUE(Open(spec));
    Click("Event In");
    ASSERT_NE(Shown<CSetupEINAlarmIN>(), nullptr);
    EXPECT_EQ(Shown()->PageId(), 38);
    // All four controls of the second port must show although alarm_in_count is "1": on this build
    // the count does not decide it.
    for (int id : {CSetupEINAlarmIN::kIdGroup2, CSetupEINAlarmIN::kIdEnable2, CSetupEINAlarmIN::kIdType2,
                   CSetupEINAlarmIN::kIdTime2})
        EXPECT_TRUE(Visible(id)) << id;
    Save();
    // Both ports are sent back as the device reported them, and the count is not part of the body.
    EXPECT_EQ(LastSet("/event/alarm_in.php"),
              "app=set&alarm_in_1_enable=1&alarm_in_1_type=NO&alarm_in_1_time=5&alarm_in_2_enable=0"
              "&alarm_in_2_type=NC&alarm_in_2_time=7");
}

TEST_F(OstrelEventPages, SmtpSendsTheLoginMethodBeforeTheReceivers) {
    // A method the user leaves alone goes back with the number the device gave, 7 as well as 1.
    // Only a pick replaces it: "AUTH LOGIN" turns the reported 7 into 0.
    const struct {
        const char* method;  // the device's smtp_auth_type
        const char* picked;  // null: left alone
        const char* sent;
    } cases[] = {{"1", nullptr, "1"}, {"7", nullptr, "7"}, {"7", "AUTH LOGIN", "0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method);
        spec = OstrelSpec();
        spec.Page("/event/smtp.php", {{"smtp_enable", "1"},
                                      {"smtp_server", "mail.example.org"},
                                      {"smtp_server_port", "25"},
                                      {"smtp_use_server", "1"},
                                      {"smtp_sender", "cam@example.org"},
                                      {"smtp_interval", "10"},
                                      {"smtp_limit", "5"},
                                      {"smtp_auth_enable", "1"},
                                      {"smtp_user", "u"},
                                      {"smtp_pass", "p"},
                                      {"smtp_auth_type", c.method},
                                      {"smtp_receiver_list1", "a@example.org"}});
        // The cast has to come before any use of Shown(): it ends the test if the plugin failed to
        // open or another page came up.
        ASSERT_NE(dynamic_cast<CSetupEOutSMTP*>(OpenEventOut("SMTP")), nullptr);
        EXPECT_EQ(Shown()->PageId(), 43);
        if (c.picked) Pick(CSetupEOutSMTP::kIdAuthType, c.picked);
        Save();
        // The comparison covers the whole body, so the order counts as well: smtp_auth_type stands
        // between the password and the first receiver.
        EXPECT_EQ(LastSet("/event/smtp.php"),
                  std::string("app=set&smtp_enable=1&smtp_server=mail.example.org&smtp_server_port=25"
                              "&smtp_use_server=1&smtp_sender=cam@example.org&smtp_interval=10&smtp_limit=5"
                              "&smtp_auth_enable=1&smtp_user=u&smtp_pass=p&smtp_auth_type=") +
                      c.sent + "&smtp_receiver_list1=a@example.org")
            << "receivers 2 to 8, which the device did not report, are not sent";
    }
}

TEST_F(OstrelEventPages, FtpPicturesHaveAQualityAndSizeTheUserSees) {
    // In the first case both values have a row: 35 selects "Middel", and the size is matched
    // without regard to the case of its X. In the second, 33 and 1280x720 match no row, so both
    // lists show no selection, yet a save must still return the two values unchanged.
    const struct {
        const char* quality;
        const char* size;
        const char* shownQuality;  // empty: no row
        const char* shownSize;
        std::string sentQuality, sentSize;
    } cases[] = {
        // The size shows in the list's spelling and goes back in the device's while untouched.
        {"35", "320X240", "Middel", "320x240", "35", "320X240"},
        {"33", "1280x720", "", "", "33", "1280x720"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.quality);
        spec = OstrelSpec();
        spec.Page("/event/ftp.php", FtpKeys(c.quality, c.size));
        ASSERT_NE(dynamic_cast<CSetupEOutFTP*>(OpenEventOut("FTP && JPEG")), nullptr);
        // The rows are the same in both cases. A value without a row, such as 1280x720, must not
        // be added to the list to make it selectable.
        EXPECT_EQ(Rows(CSetupEOutFTP::kIdQuality),
                  (QStringList{"Very High", "High", "Middel", "Low", "Very Low"}));
        EXPECT_EQ(Rows(CSetupEOutFTP::kIdSize), (QStringList{"640x480", "320x240"}));
        EXPECT_TRUE(Visible(CSetupEOutFTP::kIdQuality));
        EXPECT_TRUE(Visible(CSetupEOutFTP::kIdSize));
        EXPECT_EQ(Selected(CSetupEOutFTP::kIdQuality), c.shownQuality);
        EXPECT_EQ(Selected(CSetupEOutFTP::kIdSize), c.shownSize);
        EXPECT_TRUE(Control(CSetupEOutFTP::kIdEnable)->isEnabled());
        // The times before and after the event may be 0, but the frame rates checked next start at
        // 1. All four end at 3.
        for (int id : {CSetupEOutFTP::kIdPreTime, CSetupEOutFTP::kIdPostTime}) {
            EXPECT_EQ(Control<setup::CNumEdit>(id)->Minimum(), 0);
            EXPECT_EQ(Control<setup::CNumEdit>(id)->Maximum(), 3);
        }
        for (int id : {CSetupEOutFTP::kIdPreFps, CSetupEOutFTP::kIdPostFps}) {
            EXPECT_EQ(Control<setup::CNumEdit>(id)->Minimum(), 1);
            EXPECT_EQ(Control<setup::CNumEdit>(id)->Maximum(), 3);
        }
        Save();
        // Nothing was touched before this save, so the body must carry the device's own text,
        // "320X240" for example, and not the row's.
        EXPECT_EQ(LastSet("/event/ftp.php"), FtpBody(c.sentSize, c.sentQuality));
    }
    // A picked row replaces what the device had.
    Pick(CSetupEOutFTP::kIdQuality, "Very Low");
    Pick(CSetupEOutFTP::kIdSize, "640x480");
    Save();
    // The page is still the one from the last case, where the device had 33 and 1280x720. After
    // the two picks neither may survive: "Very Low" is sent as 49 and the size as the row spells
    // it.
    EXPECT_EQ(LastSet("/event/ftp.php"), FtpBody("640x480", "49"));

    // The device switches the box itself off.
    spec = OstrelSpec();
    Values off = FtpKeys("30", "640x480");
    setuptest::SetValue(off, "function_enable", "0");
    spec.Page("/event/ftp.php", off);
    ASSERT_NE(OpenEventOut("FTP && JPEG"), nullptr);
    // ftp_enable is still "1" in these keys. Only function_enable changed, so it alone decides
    // whether the user can operate the box.
    EXPECT_FALSE(Control(CSetupEOutFTP::kIdEnable)->isEnabled());
}

TEST_F(OstrelEventPages, AlarmOutAudioAlertAndRecordUseTheirOstrelTemplates) {
    // AUD_ALERT and RECORD bring up two of the tabs visited below; Alarm Out needs no word. The
    // plugin is opened once and the test then moves from tab to tab, so the replies of all three
    // pages are set beforehand.
    spec.Set("options", "AUD_ALERT RECORD AUD");
    spec.Page("/event/alarm_out.php", {{"alarm_out_enable", "1"}, {"alarm_out_type", "NC"}});
    spec.Page("/event/audio_alert.php", {{"audio_alert_enable", "1"}});
    spec.Page("/event/record.php", {{"record_enable", "0"},
                                    {"record_overwrite", "1"},
                                    {"record_continuous", "1"},
                                    {"record_stream", "2"},
                                    {"record_audio", "1"},
                                    {"record_pre_time", "3"},
                                    {"record_post_time", "9"},
                                    {"record_device_type", "0"}});
    ASSERT_NE(dynamic_cast<CSetupEOutAlarmOut*>(OpenEventOut("Alarm Out")), nullptr);
    EXPECT_TRUE(Visible(CSetupEOutAlarmOut::kOstrelIdTypeLabel));
    // The label exists under the Ostrel id only. Page code that looks it up by the shared id gets
    // null on this build, so it has to allow for that.
    EXPECT_EQ(Shown()->GetDlgItem(CSetupEOutAlarmOut::kIdTypeLabel), nullptr);
    Save();
    EXPECT_EQ(LastSet("/event/alarm_out.php"), "app=set&alarm_out_enable=1&alarm_out_type=NC");

    SelectTab("Audio Alert");
    ASSERT_NE(Shown<CSetupEOutAudioAlert>(), nullptr);
    EXPECT_EQ(Control<QCheckBox>(CSetupEOutAudioAlert::kIdEnable)->text(), "Enable");
    EXPECT_EQ(Shown()->GetDlgItem(CSetupEOutAudioAlert::kIdNote), nullptr);

    SelectTab("Record");
    auto* record = Shown<CSetupEOutRecord>();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->Template().id, 3034);
    // The Ostrel template has no control with these shared ids. The device setting is there under
    // an id of its own, while the continuous and stream values have no control under their shared
    // ids and still must come through the save below.
    for (int id :
         {CSetupEOutRecord::kIdContinuous, CSetupEOutRecord::kIdStream, CSetupEOutRecord::kIdDeviceSetting})
        EXPECT_EQ(record->GetDlgItem(id), nullptr) << id;
    EXPECT_TRUE(Visible(CSetupEOutRecord::kOstrelIdDeviceSetting));
    EXPECT_EQ(record->GetDlgItemText(CSetupEOutRecord::kOstrelIdRemoveNote),
              "* Note : It must [Remove] current device to select other [Device Type].");
    // "Enable record" covers the overwrite, both times and the audio.
    for (int id : {CSetupEOutRecord::kIdOverwrite, CSetupEOutRecord::kIdPreTime,
                   CSetupEOutRecord::kIdPostTime, CSetupEOutRecord::kIdAudio})
        EXPECT_FALSE(Control(id)->isEnabled()) << id;
    // The device reported record_enable as "0", so this one click switches recording on and must
    // free the four dependent controls at once, before any save.
    ClickControl(CSetupEOutRecord::kIdEnable);
    for (int id : {CSetupEOutRecord::kIdOverwrite, CSetupEOutRecord::kIdPreTime,
                   CSetupEOutRecord::kIdPostTime, CSetupEOutRecord::kIdAudio})
        EXPECT_TRUE(Control(id)->isEnabled()) << id;
    Save();
    // Only record_enable differs from what the device reported. record_continuous=1 and
    // record_stream=2 are returned although their shared controls are absent, so the page has to
    // keep values it cannot show.
    EXPECT_EQ(LastSet("/event/record.php"),
              "app=set&record_enable=1&record_overwrite=1&record_continuous=1&record_stream=2&record_audio=1"
              "&record_pre_time=3&record_post_time=9&record_device_type=0")
        << "the storage keys the device did not report are not sent";
}

// The rule dialog of an Ostrel device.
class OstrelRuleDialog : public OstrelEventPages {
protected:
    // Starts with every optional output available and an empty rule list; a test then narrows
    // options or sets model_type before opening. The rule page answers by request body: the
    // request for a new rule gets the inputs and receivers, and a save gets res=200.
    void SetUp() override {
        OstrelEventPages::SetUp();
        spec.Set("options", "AUD_ALERT PTZ RECORD HTTP_NOTIFY");
        spec.Page("/event/map.php", {{"event_list", ""}});
        spec.Page(kRulePath).Reply("app=get&method=add", AddReply()).Reply("app=set", "res=200");
    }
    // The device's answer when a rule is being added: three inputs and eight receivers. The number
    // in an input's name is not its id, since "Motion 3" has 0501, so a saved rule can be right
    // only if the id is taken from the matching list entry.
    static std::string AddReply() {
        std::string reply =
            "res=200&event_in_cnt=3&event_in_id_list1=0600&event_in_name_list1=Alarm In"
            "&event_in_id_list2=0500&event_in_name_list2=Motion 1"
            "&event_in_id_list3=0501&event_in_name_list3=Motion 3";
        for (int n = 1; n <= 8; ++n)
            reply += "&event_out_smtp_list" + std::to_string(n) + "=r" + std::to_string(n) + "@example.org";
        return reply;
    }
    // Must succeed before WithRuleDialog is used, because the Add button that opens the dialog is
    // on the map page. False means that the plugin did not open or that another page is shown.
    bool OpenMap() {
        if (!Open(spec)) return false;
        Click("Event Map");
        return Shown<CSetupEventMap>() != nullptr;
    }
    // Clicks Add and lets act work on the dialog that opens. Every act here ends by closing the
    // dialog, with Cancel or with a save that is accepted; tests gather results in captured locals
    // and check them after the call.
    bool WithRuleDialog(const std::function<void(Pop&)>& act) {
        return WithModal<Pop>([this] { ClickControl(CSetupEventMap::kIdAdd); }, act);
    }
    // Serves check boxes and push buttons alike. Qt's click() does nothing on a disabled button,
    // so a test must first bring the dialog into a state where the button is enabled. The id has
    // to exist in the template.
    static void Press(Pop& pop, int id) { pop.Item<QAbstractButton>(id)->click(); }
    static bool Shows(Pop& pop, int id) {
        return pop.GetDlgItem(id) && pop.GetDlgItem(id)->isVisibleTo(&pop);
    }
};

TEST_F(OstrelRuleDialog, DayAndNightIsForCameraModuleDomesAndTheirMotionInputs) {
    const struct {
        const char* modelType;
        bool shown;
    } models[] = {{"M1C_D", true}, {"M1D_D", true}, {"M1C_B", false}};
    for (const auto& m : models) {
        SCOPED_TRACE(m.modelType);
        // Only model_type changes between passes, so the spec is kept and not built anew as in the
        // page tests.
        spec.Set("model_type", m.modelType);
        ASSERT_TRUE(OpenMap());
        std::vector<bool> enabled;
        ASSERT_TRUE(WithRuleDialog([&](Pop& pop) {
            EXPECT_EQ(pop.Template().id, 2040);
            EXPECT_EQ(Shows(pop, Pop::kOstrelIdDayNight), m.shown);
            EXPECT_EQ(Shows(pop, Pop::kOstrelIdDayNightLine), m.shown);
            EXPECT_TRUE(Shows(pop, Pop::kOstrelIdAlarmOut));
            EXPECT_EQ(pop.Item<QCheckBox>(Pop::kIdEmail)->text(), "Email");
            // These shared controls are missing from the Ostrel template altogether, not just
            // hidden, so a lookup has to give null.
            for (int id : {Pop::kIdEventPush, Pop::kIdLight, Pop::kIdEventNoti, Pop::kIdBoost})
                EXPECT_EQ(pop.GetDlgItem(id), nullptr) << id;
            auto* presets = pop.Item<QComboBox>(Pop::kIdPresetNumber);
            EXPECT_EQ(presets->count(), 16);
            EXPECT_EQ(presets->itemText(15), "Preset 16");
            auto* inputs = pop.Item<QComboBox>(Pop::kIdEventIn);
            // "Alarm In" comes first and again last, to show that day and night is switched off
            // again when the user leaves a motion input, and not only that it starts off.
            for (const char* input : {"Alarm In", "Motion 1", "Motion 3", "Alarm In"}) {
                PickIn(inputs, input);
                enabled.push_back(pop.GetDlgItem(Pop::kOstrelIdDayNight)->isEnabled());
            }
            Press(pop, Pop::kIdCancel);
        }));
        // The same result is expected for all three models. On M1C_B the box is hidden, yet its
        // enabled state still follows the chosen input: hiding and enabling are separate rules.
        EXPECT_EQ(enabled, (std::vector<bool>{false, true, true, false}));
    }
}

TEST_F(OstrelRuleDialog, AbsentOptionsHideTheirOutputsButNotTheAlarmOut) {
    // Replaces the full option list from SetUp, so each output tied to an option must vanish along
    // with its file, number, message and separator controls.
    spec.Set("options", "");
    ASSERT_TRUE(OpenMap());
    ASSERT_TRUE(WithRuleDialog([&](Pop& pop) {
        for (int id :
             {Pop::kIdAudio, Pop::kIdAudioFile1, Pop::kIdAudioFile3, Pop::kIdAudioLine, Pop::kIdPreset,
              Pop::kIdPresetNumber, Pop::kIdPresetHome, Pop::kOstrelIdPresetLine, Pop::kIdRecord,
              Pop::kOstrelIdRecordLine, Pop::kIdHttp, Pop::kIdMessage, Pop::kOstrelIdMessageLabel})
            EXPECT_FALSE(Shows(pop, id)) << id;
        // Alarm Out, Email and FTP depend on no option word and must stay when there are none.
        for (int id : {Pop::kOstrelIdAlarmOut, Pop::kIdEmail, Pop::kIdFtp})
            EXPECT_TRUE(Shows(pop, id)) << id;
        Press(pop, Pop::kIdCancel);
    }));
}

TEST_F(OstrelRuleDialog, TheSaveWantsReceiversAndAnOutputAndSendsDayAndNightLast) {
    spec.Set("model_type", "M1C_D");
    ASSERT_TRUE(OpenMap());
    std::vector<setuptest::Prompt> boxes;
    ASSERT_TRUE(WithRuleDialog([&](Pop& pop) {
        // One refused save: it forgets earlier prompts, presses Save, checks that the dialog did
        // not end with OK, and adds the new prompts to boxes. The dialog stays open, so the next
        // attempt builds on what was already entered.
        const auto tryToSave = [&] {
            prompts.clear();
            Press(pop, Pop::kIdSave);
            EXPECT_NE(pop.Result(), ui::kIdOk);
            boxes.insert(boxes.end(), prompts.begin(), prompts.end());
        };
        tryToSave();  // no name
        TypeInto(pop.Item<QLineEdit>(Pop::kIdName), "Night");
        Press(pop, Pop::kIdEmail);
        tryToSave();  // mail without a receiver
        Press(pop, Pop::kIdEmail);
        tryToSave();  // no output at all
        // The order matters. Day and night is enabled for motion inputs only, so "Motion 3" has to
        // be picked before the box is pressed; with "Alarm In" the press would have no effect.
        // Alarm Out then supplies the output the last refusal asked for.
        PickIn(pop.Item<QComboBox>(Pop::kIdEventIn), "Motion 3");
        Press(pop, Pop::kOstrelIdDayNight);
        Press(pop, Pop::kOstrelIdAlarmOut);
        // Pressed directly and not through tryToSave, which expects a refusal.
        Press(pop, Pop::kIdSave);
    }));
    // An assertion, because the loop below reads three entries. It also shows that each refused
    // attempt raised exactly one prompt and the accepted save none.
    ASSERT_EQ(boxes.size(), 3u);
    const char* const contents[] = {"Please enter a valid name",
                                    "Please select at least one email address or uncheck Email.",
                                    "Please select at least one event out"};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(boxes[i].title, "Message") << i;
        EXPECT_EQ(boxes[i].mainInstruction, contents[i]) << i;
        EXPECT_EQ(boxes[i].type, ui::kMbOk | ui::kMbIconWarning) << i;
    }
    // A list of one body proves that the three refused attempts sent nothing. "Motion 3" goes out
    // as 0501. Outputs that are off still send their details, such as audio file 1 and preset 1,
    // and the day and night flag closes the body.
    EXPECT_EQ(
        Device().Bodies(kRulePath, "app=set"),
        std::vector<std::string>{
            "app=set&method=add&event_name=Night&event_in_id=0501&event_out_smtp=0&event_out_smtp_en1=0"
            "&event_out_smtp_en2=0&event_out_smtp_en3=0&event_out_smtp_en4=0&event_out_smtp_en5=0"
            "&event_out_smtp_en6=0&event_out_smtp_en7=0&event_out_smtp_en8=0&event_out_smtp_title="
            "&event_out_smtp_msg=&event_out_ftp=0&event_out_http=0&event_out_http_msg=&event_out_alarm=1"
            "&event_out_audio=0&event_out_audio_file=1&event_out_preset=0&event_out_preset_num=1"
            "&event_out_preset_home=0&event_out_record=0&event_out_day_night=1"});
}

}  // namespace event_pages_test
