// The Ostrel build of the shared system pages: Information, the security
// group (Users, HTTPS, IP Filtering), Date / Time and Maintenance, with the
// bodies the simulated device received and the boxes the user saw.

#include "plugin/pages/setup_system_date_time.h"
#include "plugin/pages/setup_system_info.h"
#include "plugin/pages/setup_system_maintenance.h"
#include "plugin/pages/setup_system_sec_https.h"
#include "plugin/pages/setup_system_sec_ip_filter.h"
#include "plugin/pages/setup_system_sec_user.h"
#include "plugin/pages/setup_system_sec_user_add.h"
#include "tests/plugin_ostrel/ostrel_fixture.h"
#include "tests/plugin_protocol/peers.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace system_pages_test {

using setup::CSetupSystemInfo;
using setup::CSetupSystemMaintenance;
using setup::CSetupSystemSecHTTPS;
using setup::CSetupSystemSecUser;
using setup::CSetupSystemSecUserAdd;
using setuptest::DeviceSpec;
using setuptest::OstrelSpec;
using setuptest::Prompt;

// Puts the shared system pages in front of a simulated device and checks both what it was sent and
// what the user was shown. A test fills `spec` with the values and replies the device will give,
// opens the dialog on it, clicks through to a page and works its controls. Those values and
// replies have to be in place before Open; a change made later through Device().HoldPage plays the
// part of another client. Prompts pile up during a test, so loops clear them or start afresh in
// each round.
constexpr const char* kUserPath = "/system/user.php";
constexpr unsigned kInformationIcon = 64;
constexpr unsigned kErrorIcon = 16;

class OstrelSystemPages : public setuptest::OstrelPageTest {
protected:
    // GoogleTest builds a new fixture for each test, so what one test adds here never reaches
    // another. A test that opens the dialog in a loop has to reset or overwrite it itself.
    DeviceSpec spec = OstrelSpec();

    std::string MakeFile(const std::string& name, const std::string& bytes) {
        testsupport::WriteFile(Dir().File(name), bytes);
        return Dir().File(name);
    }
    // The match covers add, modify and remove and leaves out the page's own save:
    // "app=set&anonymous=1" has no "method=" after "app=set&".
    std::vector<std::string> AccountRequests() { return Device().Bodies(kUserPath, "app=set&method="); }
    size_t UserLoads() { return Count(kUserPath, "app=get"); }
    // The button opens a modal dialog, which holds up the click until it closes, so the work on
    // the dialog is passed in as `act`. That callback has to end with an accepted OK or with
    // Cancel.
    bool WithUserDialog(int button, const std::function<void(CSetupSystemSecUserAdd&)>& act) {
        return WithModal<CSetupSystemSecUserAdd>([this, button] { ClickControl(button); }, act);
    }
    static void FillUser(CSetupSystemSecUserAdd& d, const QString& name, const QString& password,
                         const QString& confirm) {
        // The name box is disabled when an existing user is modified, so the name is skipped there
        // and the caller may pass an empty one.
        if (d.Item<QLineEdit>(CSetupSystemSecUserAdd::kIdName)->isEnabled())
            TypeInto(d.Item<QLineEdit>(CSetupSystemSecUserAdd::kIdName), name);
        TypeInto(d.Item<QLineEdit>(CSetupSystemSecUserAdd::kIdPassword), password);
        TypeInto(d.Item<QLineEdit>(CSetupSystemSecUserAdd::kIdConfirm), confirm);
    }
    static void PressIn(CSetupSystemSecUserAdd& d, int id) { d.Item<QAbstractButton>(id)->click(); }
    // Users is the tab the group opens on, so no tab is selected here. Callers assert the result,
    // because it is null when the dialog did not open.
    CSetupSystemSecUser* OpenUsers() {
        if (!Open(spec)) return nullptr;
        Click("Security");
        return Shown<CSetupSystemSecUser>();
    }
    CSetupSystemMaintenance* OpenMaintenance() {
        // Tests call this once per round, and boxes left from the round before would be compared
        // with the new round's.
        prompts.clear();
        if (!Open(spec)) return nullptr;
        Click("Maintenance");
        return Shown<CSetupSystemMaintenance>();
    }
};

TEST_F(OstrelSystemPages, ThePagesSitUnderTheirOstrelIdsAndTemplates) {
    spec.Page("/system/information.php", {{"device_name", "Dock"}, {"location1", "Gate"}});
    ASSERT_TRUE(Open(spec));
    Click("Information");
    auto* info = Shown<CSetupSystemInfo>();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->PageId(), 55);
    EXPECT_EQ(info->Template().id, 3031);
    EXPECT_EQ(info->GetDlgItemText(CSetupSystemInfo::kIdDeviceName), "Dock");
    // The id after kIdLocation1 is the second location box. Of the typed "Hall&=%+ 2", the
    // characters &, =, % and + do not reach the device and the space goes out as it is, which
    // leaves "Hall 2". An account password is percent-encoded instead.
    Type(CSetupSystemInfo::kIdLocation1 + 1, "Hall&=%+ 2");
    Save();
    EXPECT_EQ(LastSet("/system/information.php"), "app=set&device_name=Dock&location1=Gate&location2=Hall 2");

    Click("Security");
    EXPECT_EQ(TabText(Group()), "Users,HTTPS,IP Filtering");
    const struct {
        const char* tab;
        int pageId;
    } tabs[] = {{"Users", 57}, {"HTTPS", 58}, {"IP Filtering", 59}};
    for (const auto& t : tabs) {
        SelectTab(t.tab);
        ASSERT_NE(Shown(), nullptr) << t.tab;
        EXPECT_EQ(Shown()->PageId(), t.pageId) << t.tab;
    }
    EXPECT_NE(Shown<setup::CSetupSystemSecIPFilter>(), nullptr);
    Click("Date / Time");
    ASSERT_NE(Shown<setup::CSetupSystemDateTime>(), nullptr);
    EXPECT_EQ(Shown()->PageId(), 60);
    Click("Maintenance");
    ASSERT_NE(Shown<CSetupSystemMaintenance>(), nullptr);
    EXPECT_EQ(Shown()->PageId(), 69);
}

TEST_F(OstrelSystemPages, UsersHaveAGroupButNoRights) {
    // Entries are separated by line breaks and start with name|level. Level 3 shows as
    // Administrator and level 1 as Guest. The entry "odd|7" has a level without a group name and
    // lacks the third field; it still gets a row, with an empty group.
    spec.Page(kUserPath, {{"anonymous", "0"}, {"list", "admin|3|1\nguest|1|0\nodd|7"}});
    CSetupSystemSecUser* page = OpenUsers();
    ASSERT_NE(page, nullptr);
    auto* list = Control<ui::ReportList>(CSetupSystemSecUser::kIdList);
    EXPECT_EQ(list->columnCount(), 2);
    EXPECT_EQ(list->headerItem()->text(0), "User Name");
    EXPECT_EQ(list->headerItem()->text(1), "User Group");
    EXPECT_EQ(
        ReportRows(CSetupSystemSecUser::kIdList, 2),
        (std::vector<std::vector<QString>>{{"admin", "Administrator"}, {"guest", "Guest"}, {"odd", ""}}));

    // The dialog has no PTZ right, and its refusals say "Error".
    const struct {
        // Each row breaks one rule alone: "1cam" comes with matching passwords, and "cam" is a
        // valid name whose passwords "pass" and "pas" differ. The box shown therefore identifies
        // the rule that refused.
        QString name, password, confirm;
        QString box;
    } refusals[] = {
        {"1cam", "p", "p", "The first character in user name must be A-Z or a-z."},
        {"cam", "pass", "pas", "The 'Password' and 'Confirm password' do not match. Please enter again."},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.box.toStdString());
        prompts.clear();
        // Both flags start at the failing value, so the checks after the dialog cannot pass on a
        // callback that never ran.
        bool ptzBox = true;
        bool stayedOpen = false;
        ASSERT_TRUE(WithUserDialog(CSetupSystemSecUser::kIdAdd, [&](CSetupSystemSecUserAdd& d) {
            ptzBox = d.GetDlgItem(CSetupSystemSecUserAdd::kIdPtz) != nullptr;
            FillUser(d, r.name, r.password, r.confirm);
            PressIn(d, ui::kIdOk);
            // A refused OK leaves the dialog up without the OK result, so Cancel has to end it
            // before the modal call can return.
            stayedOpen = d.Result() != ui::kIdOk;
            PressIn(d, ui::kIdCancel);
        }));
        EXPECT_FALSE(ptzBox);
        EXPECT_TRUE(stayedOpen);
        ExpectPrompts({{"Message", "Error", r.box, kErrorIcon}});
    }
    EXPECT_TRUE(AccountRequests().empty());
}

// Modify writes through a read of the list: the group the user left goes as the device holds it then.
TEST_F(OstrelSystemPages, ModifyKeepsTheGroupAnotherClientGave) {
    spec.Page(kUserPath, {{"anonymous", "0"}, {"list", "admin|3|1\nguest|1|0"}});
    ASSERT_NE(OpenUsers(), nullptr);
    SelectReportRow(CSetupSystemSecUser::kIdList, 1);
    ASSERT_TRUE(WithUserDialog(CSetupSystemSecUser::kIdModify, [&](CSetupSystemSecUserAdd& d) {
        FillUser(d, "guest", "pw", "pw");
        // The other client's change lands while the dialog is open: guest goes from level 1 to
        // level 3 after the page loaded 1. The user typed a password but did not touch the group,
        // so the request must carry level=3; sending the loaded level would undo the other
        // client's change.
        Device().HoldPage(kUserPath, {{"anonymous", "0"}, {"list", "admin|3|1\nguest|3|0"}});
        PressIn(d, ui::kIdOk);
    }));
    EXPECT_EQ(AccountRequests(),
              std::vector<std::string>{"app=set&method=modify&user=guest&pass=pw&level=3"});
    EXPECT_EQ(setuptest::ValueOf(Device().Held(kUserPath), "list"), "admin|3|1\nguest|3|0");
    EXPECT_TRUE(prompts.empty());
}

TEST_F(OstrelSystemPages, AnAddedUserJoinsTheListWithoutAReload) {
    spec.Page(kUserPath, {{"anonymous", "1"}, {"list", "admin|3|1"}})
        .Reply("app=set&method=add&user=late", "res=500");
    ASSERT_NE(OpenUsers(), nullptr);
    const size_t loads = UserLoads();
    const struct {
        const char* name;
        const char* group;
        QString password;
        // The password goes out as percent-encoded UTF-8 with lower-case hex: in "a b%é" the space
        // becomes %20, the percent sign %25 and the two bytes of é %c3%a9. The group goes out as
        // its level, Guest as 1 and Administrator as 3.
        std::string body;
        bool joins;
    } adds[] = {
        {"eve", "Guest", QString::fromUtf8("a b%\xc3\xa9"),
         "app=set&method=add&user=eve&pass=a%20b%25%c3%a9&level=1", true},
        {"late", "Administrator", "x", "app=set&method=add&user=late&pass=x&level=3", false},
    };
    std::vector<std::string> sent;
    for (const auto& a : adds) {
        SCOPED_TRACE(a.name);
        ASSERT_TRUE(WithUserDialog(CSetupSystemSecUser::kIdAdd, [&](CSetupSystemSecUserAdd& d) {
            FillUser(d, a.name, a.password, a.password);
            PickIn(d.Item<QComboBox>(CSetupSystemSecUserAdd::kIdGroup), a.group);
            PressIn(d, ui::kIdOk);
        }));
        sent.push_back(a.body);
        EXPECT_EQ(AccountRequests(), sent);
    }
    // No read followed either add, so the row for eve comes from what was entered in the dialog.
    // The device answered 500 for late, and that user gets neither a row nor a box.
    EXPECT_EQ(UserLoads(), loads);
    EXPECT_EQ(ReportRows(CSetupSystemSecUser::kIdList, 2),
              (std::vector<std::vector<QString>>{{"admin", "Administrator"}, {"eve", "Guest"}}));
    EXPECT_TRUE(prompts.empty());
    Save();
    EXPECT_EQ(LastSet(kUserPath), "app=set&anonymous=1");
}

TEST_F(OstrelSystemPages, ModifyAndRemoveReloadWhateverTheDeviceSays) {
    spec.Page(kUserPath, {{"anonymous", "0"}, {"list", "admin|3|1\nguest|1|0"}})
        .Reply("app=set&method=modify", "res=500")
        .Reply("app=set&method=remove", "res=500")
        .Reply("app=set&method=modify", "res=200");
    ASSERT_NE(OpenUsers(), nullptr);
    size_t loads = UserLoads();
    // Row 1 counts from zero and is guest. A fatal assertion in here ends the lambda and not the
    // test, so the checks after the call still run.
    const auto modify = [&](const char* group) {
        SelectReportRow(CSetupSystemSecUser::kIdList, 1);
        ASSERT_TRUE(WithUserDialog(CSetupSystemSecUser::kIdModify, [&](CSetupSystemSecUserAdd& d) {
            EXPECT_FALSE(d.Item<QLineEdit>(CSetupSystemSecUserAdd::kIdName)->isEnabled());
            FillUser(d, "", "np", "np");
            PickIn(d.Item<QComboBox>(CSetupSystemSecUserAdd::kIdGroup), group);
            PressIn(d, ui::kIdOk);
        }));
    };
    // Each change reads the list just before it and again after it.
    modify("Operator");
    // The increment moves the baseline along, so the next step is measured on its own. A refused
    // change costs two reads just as an accepted one does.
    EXPECT_EQ(UserLoads(), loads += 2);
    SelectReportRow(CSetupSystemSecUser::kIdList, 1);
    ClickControl(CSetupSystemSecUser::kIdRemove);
    EXPECT_EQ(UserLoads(), loads += 2);
    modify("Guest");
    EXPECT_EQ(UserLoads(), loads += 2);
    EXPECT_EQ(AccountRequests(), (std::vector<std::string>{
                                     "app=set&method=modify&user=guest&pass=np&level=2",
                                     "app=set&method=remove&user=guest&remove_user=guest",
                                     "app=set&method=modify&user=guest&pass=np&level=1",
                                 }));
    EXPECT_TRUE(prompts.empty());
}

TEST_F(OstrelSystemPages, ARefusedCertificateIsNotReportedAsInstalled) {
    spec.Page("/system/https.php", {{"https_mode", "0"}, {"private_cert_name", ""}});
    // The replies are used in order, one per round: an error code, a page without a result code,
    // and res=200.
    spec.Page("/system/crtupload.php")
        .Reply("app=set&method=update", "res=500")
        .Reply("app=set&method=update", "<html>error</html>")
        .Reply("app=set&method=update", "res=200");
    ASSERT_TRUE(Open(spec));
    Click("Security");
    SelectTab("HTTPS");
    ASSERT_NE(Shown<CSetupSystemSecHTTPS>(), nullptr);
    // The same text goes up in all three rounds and is no real certificate, so the outcome rests
    // on the device's reply and not on a check of the contents.
    const std::string file = MakeFile("mine.pem", "-----BEGIN CERTIFICATE-----\nnot really\n");
    for (bool accepted : {false, false, true}) {
        SCOPED_TRACE(accepted);
        prompts.clear();
        const size_t loads = Count("/system/https.php", "app=get");
        Type(CSetupSystemSecHTTPS::kIdPath, QString::fromStdString(file));
        ClickControl(CSetupSystemSecHTTPS::kIdUpgrade);
        if (accepted) {
            EXPECT_TRUE(prompts.empty());
            EXPECT_EQ(Count("/system/https.php", "app=get"), loads + 1);
        } else {
            ExpectPrompts({{"Error", "To upload private certificate is failed.", "", kErrorIcon}});
        }
    }
    EXPECT_EQ(Device().Uploads().size(), 3u);
}

TEST_F(OstrelSystemPages, RestartingTakesAMinute) {
    ASSERT_NE(OpenMaintenance(), nullptr);
    // The answer has to be set before the click, because the box opens and is answered within it.
    // After No, nothing may be sent to the restart path.
    answer = ui::kIdNo;
    ClickControl(CSetupSystemMaintenance::kIdRestart);
    ExpectPrompts(
        {{"Message", "Restart",
          "Restarting server will take about 60 seconds.\nAre you sure that you want to restart?", 68}});
    EXPECT_EQ(Count("/system/restart.php"), 0u);
}

TEST_F(OstrelSystemPages, TheRestoreBoxShowsTheDevicesWordsAndOnlySuccessCloses) {
    // Success is judged by the text of the reply, and differently from the firmware upgrade:
    // "res=200" does not close the dialog here, while the reply starting with "OK:" does.
    const struct {
        const char* body;
        bool closes;
    } cases[] = {
        {"res=200", false},
        {"Firmware revision of backup is wrong", false},
        {"OK: Firmware revision of backup is correct", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        // `spec` belongs to the fixture and outlives a round, so it is rebuilt to drop the reply
        // set in the round before.
        spec = OstrelSpec();
        spec.Page("/system/restore.cgi").Reply("", c.body);
        ASSERT_NE(OpenMaintenance(), nullptr);
        const std::string bytes = protocol_test::Pattern(10240, 3);
        Type(CSetupSystemMaintenance::kIdBackupPath, QString::fromStdString(MakeFile("conf.tar", bytes)));
        ClickControl(CSetupSystemMaintenance::kIdRestore);
        const auto uploads = Device().Uploads();
        ASSERT_EQ(uploads.size(), 1u);
        EXPECT_EQ(uploads[0].parts.at(0).name, "backupsaveformfile");
        EXPECT_EQ(uploads[0].parts.at(0).sha256, protocol_test::Sha256(bytes));
        ExpectPrompts({{"Backup Restore", "", c.body, kInformationIcon}});
        EXPECT_EQ(Dialog().isVisible(), !c.closes);
    }
}

// A refused upgrade says so and keeps the window.
TEST_F(OstrelSystemPages, AnUpgradeCountsOnlyWithRes200) {
    // HTTP status and body are separate columns because a good status is not enough: "res=500"
    // arrives with status 200 and must still count as a failure.
    const struct {
        const char* body;
        int status;
        bool accepted;
    } cases[] = {
        {"res=500", 200, false},
        {"<html>flash failed</html>", 500, false},
        {"res=200", 200, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        spec = OstrelSpec();
        spec.Page("/system/update.php").Reply("", c.body, c.status);
        ASSERT_NE(OpenMaintenance(), nullptr);
        Type(CSetupSystemMaintenance::kIdFirmwarePath,
             QString::fromStdString(MakeFile("fw.img", protocol_test::Pattern(20000, 1))));
        ClickControl(CSetupSystemMaintenance::kIdUpgrade);
        EXPECT_EQ(Device().Uploads().size(), 1u);
        if (c.accepted)
            ExpectPrompts(
                {{"Firmware Update", "To upload the firmware is successful.",
                  "Do not turn the power off during flash upgrade.\nThe unit restarts automatically "
                  "after the upgrade has finished(3-4 minutes).",
                  kInformationIcon}});
        else
            ExpectPrompts({{"Firmware Update", "Firmware upload failed.", "Try again please.", 16}});
        EXPECT_EQ(Dialog().isVisible(), !c.accepted);
    }
}

// A clock the user left is never sent: not the load's clock over one another client set, and never
// NTP mode without its server and interval when another client switched to NTP meanwhile.
TEST_F(OstrelSystemPages, AnUntouchedClockIsNotSentOverAnotherClients) {
    const char* path = "/system/time.php";
    const setuptest::Values handSet = {{"tzone", "27"},      {"dst_enable", "0"},   {"dst_user_enable", "0"},
                                       {"tsyncmode", "0"},   {"ntp_server", "ntp"}, {"ntp_interval", "60"},
                                       {"date_format", "1"}, {"time_format", "1"},  {"dt", "2025-01-02"},
                                       {"tm", "03:04:05"}};
    for (const setuptest::Values& meanwhile : {setuptest::Values{{"dt", "2030-06-07"}, {"tm", "10:00:00"}},
                                               setuptest::Values{{"tsyncmode", "2"}}}) {
        SCOPED_TRACE(meanwhile.front().first);
        spec.Page(path, handSet);
        ASSERT_TRUE(Open(spec));
        Click("Date / Time");
        ASSERT_NE(Shown<setup::CSetupSystemDateTime>(), nullptr);
        const setuptest::Values theirs = setuptest::With(handSet, meanwhile);
        Device().HoldPage(path, theirs);
        // Time passes with the page open, so a clock that runs on from the loaded 03:04:05 must
        // not be taken for an edit by the user.
        setuptest::MoveSteadyClock(5000);
        Save();
        const std::string sent = LastSet(path);
        // The save has to send something, or the absence of the clock keys would prove nothing.
        EXPECT_NE(sent, "");
        // The keys follow "app=set", so each has "&" before it; with that prefix a short key such
        // as "tm=" cannot match the tail of a longer one.
        for (const char* key : {"tsyncmode=", "dt=", "tm=", "ntp_server=", "ntp_interval="})
            EXPECT_EQ(sent.find(std::string("&") + key), std::string::npos) << sent;
        EXPECT_EQ(Device().Held(path), theirs);
    }
}

}  // namespace system_pages_test
