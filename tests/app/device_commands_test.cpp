// The command flows behind the device menus: confirmation, log-in, the
// account check against a simulated device on loopback, Assign IP with a
// short range, the model-list update dialog and the spreadsheet export.
// Nothing here may broadcast: the devices either refuse or are never asked;
// the accepted paths are covered in network namespaces by the device tests.

#include "app/shell/commands/device_commands.h"

#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>

#include <unistd.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/devices/assign_ip_worker.h"
#include "app/language/lang_ini.h"
#include "app/shell/dialogs/assign_ip_dlg.h"
#include "app/shell/dialogs/login_dlg.h"
#include "app/shell/dialogs/model_list_update_dlg.h"
#include "platform/ui/controls.h"
#include "platform/ui/prompts.h"
#include "tests/app/app_test_support.h"
#include "tests/discovery/vardex_lab.h"
#include "tests/support/model_list_shape.h"
#include "tests/support/process.h"
#include "tests/ui/gui_test.h"

namespace device_commands_test {

using namespace corvexa;
using devices::DeviceCommonInfo;
using namespace std::chrono_literals;

using testsupport::Python;

// Runs the menu commands against a fake device on loopback and checks both sides: the prompts the
// user would see and the requests the device recorded. A test chooses the answers first, through
// prompts_ and a handler for the next modal dialog, then calls the command and looks at the
// outcome, prompts_ and Requests(). An empty record is the proof that a stopped command sent
// nothing.
class DeviceCommands : public ::testing::Test {
protected:
    void SetUp() override {
        guitest::App();
        // No is the starting answer, so a test has to ask for Yes explicitly before a command can
        // get past its confirmation.
        prompts_.taskAnswer = ui::kIdNo;
        ui::SetPromptHook(&prompts_);
        // Each row is two pairs: section and key in the first, the text in the first half of the
        // second. The null in the other half just fills the pair.
        const std::pair<const char16_t*, const char16_t*> texts[][2] = {
            {{u"DeviceMenu", u"Maintenance"}, {u"Maintenance", nullptr}},
            {{u"Restart", u"RestartMSG1"}, {u"Restart %d devices?", nullptr}},
            {{u"Restart", u"RestartMSG2"}, {u"Restart %s?", nullptr}},
            {{u"Restart", u"MainMSG"}, {u"They go away for a while.", nullptr}},
            {{u"FactoryDefault", u"FactoryMSG1"}, {u"Factory defaults for %d?", nullptr}},
            {{u"AssignIPDialog", u"LessIP"}, {u"Too few addresses", nullptr}},
            {{u"ModelListUpdateDialog", u"UpdateComplete"}, {u"Updated", nullptr}},
            {{u"ModelListUpdateDialog", u"ConnectServer"}, {u"Connecting", nullptr}},
            {{u"ModelListUpdateDialog", u"ConnectServerFail"}, {u"No server", nullptr}},
            {{u"ModelListUpdateDialog", u"NotUpdateFile"}, {u"Not a list", nullptr}},
            {{u"ModelListUpdateDialog", u"ModelListTooLarge"}, {u"Too large", nullptr}},
        };
        for (const auto& t : texts)
            lang_.SetValue(t[0].first, t[0].second, t[1].first, true);
        context_.lang = &lang_;
        // Limits how long a log-in attempt may take, in milliseconds, so that a silent device
        // cannot hold up the run.
        context_.loginTimeoutMs = 2000;
    }
    // The workers stop first, while the prompt hook and the fake device they may still be using
    // exist. The device is optional because several tests do not start one.
    void TearDown() override {
        StopCommandWorkers();
        ui::SetPromptHook(nullptr);
        if (http_) http_->Stop();
    }

    // A simulated device on loopback that takes only admin/secret; returns its port.
    uint16_t StartDevice() {
        // Port 0 lets the system choose a free port, so parallel runs do not collide. The port in
        // use is then read from the output of the child process.
        testsupport::WriteFile(dir_.File("http.json"), R"([{"bind": "127.0.0.1", "port": 0, "user": "admin",
            "password": "secret"}])");
        http_ = std::make_unique<testsupport::ChildProcess>(
            std::vector<std::string>{Python(), testsupport::SourcePath("tests/fakes/device_http.py"),
                                     "--devices", dir_.File("http.json"), "--record", dir_.File("http.txt")});
        // Waiting for this line also makes sure that the device is up before a command contacts
        // it.
        const std::string line = testsupport::WaitForLine(*http_, "device 0 ");
        const size_t space = line.rfind(' ');
        // The port is the text after the last blank, so a line ending in " 40123" gives 40123. An
        // empty line gives 0, which callers check for before going on.
        return static_cast<uint16_t>(std::atoi(line.c_str() + (space == std::string::npos ? 0 : space + 1)));
    }
    // The requests received so far. They are read from a file the child process writes, so a
    // worker has to be finished before its requests can be counted.
    std::string Requests() { return testsupport::ReadFile(dir_.File("http.txt")); }

    // A device in the state that lets commands through: check state 0 and an active address that
    // points at the loopback entry. Tests change single fields from here.
    static DeviceCommonInfo Device(const std::wstring& mac, uint16_t port) {
        DeviceCommonInfo d;
        d.SetMacAddress(mac);
        d.modelName = L"VX-100";
        d.modelType = L"Pardeen";
        d.addresses[0] = L"127.0.0.1";
        d.activeAddressIndex = 0;
        d.httpPort = port;
        d.protocolFlags = 1;
        d.checkState = 0;
        return d;
    }

    // Answers the log-in dialog, once it shows, with OK and the account, or with Cancel.
    void AnswerLogin(bool ok, const QString& user = {}, const QString& password = {}) {
        // The handler runs later, from the event loop, so it holds its own share of the flag and
        // copies of the account instead of references to this call.
        std::shared_ptr<bool> shown = loginShown_;
        guitest::WhenModal([shown, ok, user, password](QWidget* w) {
            auto* login = qobject_cast<LoginDialog*>(w);
            // Another dialog may be the modal one; it is left alone and does not count as a
            // log-in.
            if (!login) return;
            *shown = true;
            if (!ok) {
                login->SendCommand(ui::kIdCancel);
                return;
            }
            login->SetDlgItemText(LoginDialog::kIdUserName, user);
            login->SetDlgItemText(LoginDialog::kIdPassword, password);
            login->SendCommand(ui::kIdOk);
        });
    }

    apptest::RecordingPrompts prompts_;
    CLangIni lang_;
    // Passed to each command. It holds plain pointers, here to lang_ and in one test to a
    // controller, which have to stay alive while a command runs.
    DeviceCommandContext context_;
    testsupport::TempDir dir_;
    std::unique_ptr<testsupport::ChildProcess> http_;
    // Shared with the handler and not a plain bool, because the handler can remain registered when
    // no dialog opens.
    std::shared_ptr<bool> loginShown_ = std::make_shared<bool>(false);
};

TEST_F(DeviceCommands, ConfirmationNamesTheCountOrTheOneAddressAndNoSendsNothing) {
    uint16_t port = StartDevice();
    ASSERT_NE(port, 0);
    devices::DeviceList three = {Device(L"00:C7:F2:00:00:01", port), Device(L"00:C7:F2:00:00:02", port),
                                 Device(L"00:C7:F2:00:00:03", port)};
    // No log-in is expected here. The handler is there so that a dialog opened by mistake is
    // recorded and answered rather than blocking the test.
    AnswerLogin(true, "admin", "secret");
    devices::MaintenanceOutcome outcome = RunMaintenanceCommand(MaintenanceKind::kRestart, three, context_);
    ASSERT_EQ(prompts_.tasks.size(), 1u);
    EXPECT_EQ(prompts_.tasks[0].title, "Maintenance");
    // Several devices are asked about by number, which fills the %d of RestartMSG1.
    EXPECT_EQ(prompts_.tasks[0].mainInstruction, "Restart 3 devices?");
    EXPECT_EQ(prompts_.tasks[0].content, "They go away for a while.");
    EXPECT_EQ(prompts_.tasks[0].type, 0x44u);
    // The three counts add up to 0 when no device was restarted and none was skipped, so a refused
    // confirmation is not reported as skipped devices.
    EXPECT_EQ(outcome.byMac + outcome.onvif + outcome.skipped, 0);

    devices::DeviceList one = {three[0]};
    one[0].addresses[2] = L"169.254.3.4";
    one[0].activeAddressIndex = 2;
    RunMaintenanceCommand(MaintenanceKind::kRestart, one, context_);
    ASSERT_EQ(prompts_.tasks.size(), 2u);
    EXPECT_EQ(prompts_.tasks[1].mainInstruction, "Restart 169.254.3.4?");

    // The tree always asks with the count.
    RunNodeMaintenanceCommand(MaintenanceKind::kFactoryDefault, TreeNodeKind::kModel, one, context_);
    ASSERT_EQ(prompts_.tasks.size(), 3u);
    EXPECT_EQ(prompts_.tasks[2].mainInstruction, "Factory defaults for 1?");
    // A node that is neither a model node nor the ONVIF node does nothing at all.
    RunNodeMaintenanceCommand(MaintenanceKind::kRestart, TreeNodeKind::kOther, three, context_);
    // Still three: the command for the other node kind ended before asking anything.
    EXPECT_EQ(prompts_.tasks.size(), 3u);

    // Gives a pending handler the chance to run, so the flag below is not false merely because no
    // event was handled.
    QApplication::processEvents();
    EXPECT_FALSE(*loginShown_) << "No ends the command before the log-in";
    EXPECT_EQ(Requests(), "");
}

TEST_F(DeviceCommands, CancelledLogInEndsTheCommand) {
    uint16_t port = StartDevice();
    ASSERT_NE(port, 0);
    // The confirmation has to pass, otherwise the command would end before the log-in this test is
    // about.
    prompts_.taskAnswer = ui::kIdYes;
    AnswerLogin(false);
    devices::MaintenanceOutcome outcome =
        RunMaintenanceCommand(MaintenanceKind::kRestart, {Device(L"00:C7:F2:00:00:01", port)}, context_);
    EXPECT_TRUE(*loginShown_);
    // A cancelled log-in ends the command for the whole list. The device is not counted as
    // skipped, in contrast to a refused account.
    EXPECT_EQ(outcome.byMac + outcome.onvif + outcome.skipped, 0);
    EXPECT_EQ(Requests(), "") << "not even the account check";
}

TEST_F(DeviceCommands, RefusedAccountSkipsTheDeviceAndKeepsItsState) {
    uint16_t port = StartDevice();
    ASSERT_NE(port, 0);
    // The controller works on this database, which is declared first and therefore outlives it.
    devices::DeviceInfoDB db;
    devices::DeviceCtrler ctrler(&db);
    DeviceCommonInfo device = Device(L"00:C7:F2:00:00:01", port);
    db.Add(device);
    context_.ctrler = &ctrler;
    prompts_.taskAnswer = ui::kIdYes;
    // The user name is right and the password wrong, so the refusal comes from the device and not
    // from an empty field.
    AnswerLogin(true, "admin", "wrong");
    devices::MaintenanceOutcome outcome =
        RunMaintenanceCommand(MaintenanceKind::kRestart, {device}, context_);
    EXPECT_TRUE(*loginShown_);
    // The account check failed, so the device is counted as skipped and no command by MAC goes
    // out.
    EXPECT_EQ(outcome.skipped, 1);
    EXPECT_EQ(outcome.byMac, 0);
    // "app=get" as the check's body, with the entered account.
    EXPECT_NE(Requests().find("POST /system/network.php admin 6170703d676574"), std::string::npos)
        << Requests();
    // Read back from the database, since the command got its own copy of the device and that copy
    // would not show a change.
    DeviceCommonInfo stored;
    ASSERT_TRUE(db.Find(device, stored));
    // Still 0, the value it was added with: a wrong password entered for one command does not
    // change the device's stored state.
    EXPECT_EQ(stored.checkState, 0);
}

TEST_F(DeviceCommands, AssignIpWithAShortRangeSaysSoAndRefusedDevicesGetNoPacket) {
    uint16_t port = StartDevice();
    ASSERT_NE(port, 0);
    devices::DeviceList three = {Device(L"00:C7:F2:00:00:01", port), Device(L"00:C7:F2:00:00:02", port),
                                 Device(L"00:C7:F2:00:00:03", port)};
    for (DeviceCommonInfo& d : three) {
        // The account is stored in the devices themselves, as this command opens no log-in. The
        // wrong password makes each contacted device refuse, so none gets as far as the broadcast.
        d.SetUserName("admin");
        d.SetPassword("wrong");
    }
    guitest::WhenModal([](QWidget* w) {
        auto* dlg = qobject_cast<CAssignIPAddressDlg*>(w);
        if (!dlg) return;
        EXPECT_EQ(dlg->GetDlgItemText(CAssignIPAddressDlg::kIdIp), "127.0.0.1");
        // The end of the range can be edited because three devices were passed; for a single one
        // it is locked.
        EXPECT_TRUE(dlg->GetDlgItem(CAssignIPAddressDlg::kIdEnd)->isEnabled());
        // Hosts 50 to 51 give two addresses for three devices. The start goes first, since it
        // would overwrite the network part of the end.
        dlg->Item<ui::IpAddressCtrl>(CAssignIPAddressDlg::kIdStart)->SetText("10.0.0.50");
        dlg->Item<ui::IpAddressCtrl>(CAssignIPAddressDlg::kIdEnd)->SetText("10.0.0.51");
        dlg->SendCommand(ui::kIdOk);
    });
    // True although the range is too short: the shortage is reported, and the work still starts
    // for as many devices as there are addresses.
    EXPECT_TRUE(RunAssignIpCommand(three, context_, 0));
    ASSERT_EQ(prompts_.boxes.size(), 1u);
    EXPECT_EQ(prompts_.boxes[0].text, "Too few addresses");
    // The requests are sent by workers. Without the join the record could be read half written and
    // the counts below would depend on timing.
    devices::AssignIpWorkers().JoinAll();
    // The first two were asked (the range holds two), each with its own account; none accepted.
    const std::string requests = Requests();
    size_t first = requests.find("POST /system/network.php admin");
    ASSERT_NE(first, std::string::npos) << requests;
    EXPECT_NE(requests.find("6170703d736574266e65745f646863703d30"), std::string::npos)
        << "app=set&net_dhcp=0";
    // Searching from one past the first hit finds the request to the second device.
    EXPECT_NE(requests.find("POST /system/network.php admin", first + 1), std::string::npos);
    // The record has one line per request, so two lines mean that the third device, for which no
    // address was left, was not contacted.
    EXPECT_EQ(std::count(requests.begin(), requests.end(), '\n'), 2);

    // Cancel starts nothing.
    guitest::WhenModal([](QWidget* w) {
        if (auto* dlg = qobject_cast<CAssignIPAddressDlg*>(w)) dlg->SendCommand(ui::kIdCancel);
    });
    // The result tells a cancelled dialog from a started assignment. No box is added, as the user
    // ended it.
    EXPECT_FALSE(RunAssignIpCommand(three, context_, 0));
    EXPECT_EQ(prompts_.boxes.size(), 1u);
}

TEST_F(DeviceCommands, ExportWritesOnAWorkerAndConfirmsOnTheGuiThread) {
    // A node without devices asks for no file and writes none.
    prompts_.path = QString::fromStdString(dir_.File("empty.xlsx"));
    // The path is set so that an export started by mistake would leave a file behind, which the
    // check below would find.
    EXPECT_FALSE(RunExportCommand({}, nullptr));
    EXPECT_TRUE(prompts_.files.empty());
    ASSERT_EQ(prompts_.boxes.size(), 1u);
    EXPECT_EQ(prompts_.boxes[0].text, "There are no devices to export.");
    EXPECT_FALSE(QFileInfo::exists(prompts_.path));
    prompts_.boxes.clear();

    // With an empty path the hook answers the file dialog with Cancel.
    prompts_.path.clear();
    EXPECT_FALSE(RunExportCommand({Device(L"00:C7:F2:00:00:01", 80)}, nullptr)) << "cancelled file dialog";
    ASSERT_EQ(prompts_.files.size(), 1u);
    EXPECT_TRUE(prompts_.files[0].save);
    EXPECT_TRUE(prompts_.files[0].filter.contains("*.xlsx"));
    // Asking before an existing file is replaced is left to the file dialog, so its flag has to be
    // set here.
    EXPECT_TRUE(prompts_.files[0].flags & ui::kOfnOverwritePrompt);

    prompts_.path = QString::fromStdString(dir_.File("node.xlsx"));
    // True means that the export was started, not that it is finished. The result comes later as a
    // box.
    ASSERT_TRUE(RunExportCommand({Device(L"00:C7:F2:00:00:01", 80)}, nullptr));
    // The box is shown on this thread through its event loop, so the loop has to be pumped while
    // waiting. The deadline turns a lost message into a failed check instead of an endless wait.
    auto deadline = std::chrono::steady_clock::now() + testsupport::kWorkEnds;
    while (prompts_.boxes.empty() && std::chrono::steady_clock::now() < deadline) {
        QApplication::processEvents();
        std::this_thread::sleep_for(5ms);
    }
    ASSERT_EQ(prompts_.boxes.size(), 1u);
    EXPECT_EQ(prompts_.boxes[0].text, "Excel file is successfully created.");
    struct stat info {};
    EXPECT_EQ(stat(dir_.File("node.xlsx").c_str(), &info), 0);
    // Checks that something was written, not just that the file was created; the content is not
    // looked at here.
    EXPECT_GT(info.st_size, 0);
}

// A workbook that cannot be written is told, and leaves no file that looks
// whole: no file in a folder that is not there, the earlier one on a full disk.
TEST_F(DeviceCommands, AnExportThatCannotBeWrittenSaysSoAndLeavesNoFile) {
    // The call runs twice, once with the folder missing and once with the disk full. The export
    // starts in both cases, and the failure is reported afterwards by the worker's box.
    apptest::ExpectFailedExportsTold(prompts_, "node.xlsx", ExportFailedText(), [] {
        ASSERT_TRUE(RunExportCommand({Device(L"00:C7:F2:00:00:01", 80)}, nullptr));
    });
}

TEST_F(DeviceCommands, NodeMenusFollowTheCommonKeyConnectionAndLastChildFlags) {
    // A child with the flags the menu rules look at. The three upgrade flags are on by default, so
    // a case names just the one it switches off.
    auto child = [](const wchar_t* key, int state, bool camera = true, bool ptz = true, bool vca = true) {
        DeviceCommonInfo d;
        d.modelType = key;
        d.checkState = state;
        d.cameraModuleUpgrade = camera;
        d.ptzModuleUpgrade = ptz;
        d.analyticsUpgrade = vca;
        return d;
    };
    // The whole menu in its order. The vectors are compared element by element, so a changed order
    // fails as well as a missing entry.
    const std::vector<int> all = {
        kIdTreeQuickSetup,          kIdTreeRestart,          kIdTreeReset,
        kIdTreeFactoryDefault,      kIdTreeUpgradeFirmware,  kIdTreeVcaUpgradeFirmware,
        kIdTreeUpgradeCameraModule, kIdTreeUpgradePtzModule, kIdTreeRestore,
        kIdTreeCheckStatus};
    EXPECT_EQ(ModelNodeMenuCommands({child(L"Pardeen", 0), child(L"Pardeen", 0)}), all);
    // One child with check state 1 is enough to remove restart, reset and factory default for the
    // whole node: seven of the ten entries stay.
    EXPECT_EQ(ModelNodeMenuCommands({child(L"Pardeen", 0), child(L"Pardeen", 1)}),
              (std::vector<int>{kIdTreeQuickSetup, kIdTreeUpgradeFirmware, kIdTreeVcaUpgradeFirmware,
                                kIdTreeUpgradeCameraModule, kIdTreeUpgradePtzModule, kIdTreeRestore,
                                kIdTreeCheckStatus}));
    // Children with different model keys have no common key, so the node gets no menu at all.
    EXPECT_TRUE(ModelNodeMenuCommands({child(L"Pardeen", 0), child(L"Ostrel", 0)}).empty());
    EXPECT_TRUE(ModelNodeMenuCommands({}).empty());
    // The last child decides the module upgrades, whatever the others carry.
    std::vector<int> ids =
        ModelNodeMenuCommands({child(L"Pardeen", 0), child(L"Pardeen", 0, false, true, true)});
    // The last child lacks the camera flag and takes the entry away, although the first has it.
    // The PTZ entry stays because the last child carries that flag.
    EXPECT_EQ(std::count(ids.begin(), ids.end(), kIdTreeUpgradeCameraModule), 0);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), kIdTreeUpgradePtzModule), 1);
    // The model key itself also shapes the menu: this one has no quick setup, and the next one has
    // neither restore nor emergency upgrade.
    ids = ModelNodeMenuCommands({child(L"Quorrin", 0)});
    EXPECT_EQ(std::count(ids.begin(), ids.end(), kIdTreeQuickSetup), 0);
    ids = ModelNodeMenuCommands({child(L"Quorrin2", 0)});
    EXPECT_EQ(std::count(ids.begin(), ids.end(), kIdTreeRestore), 0);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), kIdTreeEmergencyUpgrade), 0);

    // An ONVIF node offers three commands while its children are in state 0. One child in another
    // state empties the menu, where a model node would keep part of it.
    EXPECT_EQ(OnvifNodeMenuCommands({child(L"", 0)}),
              (std::vector<int>{kIdTreeRestart, kIdTreeReset, kIdTreeFactoryDefault}));
    EXPECT_TRUE(OnvifNodeMenuCommands({child(L"", 0), child(L"", 2)}).empty());
}

TEST_F(DeviceCommands, ModelListUpdateDialogInstallsAChosenFileAndReportsAFailedDownload) {
    // The data folder does not exist yet, so a successful installation has to create it as well.
    const std::string target = dir_.File("data/ModelList.xml");
    devices::UpdateServer server;
    server.host = "127.0.0.1";
    // A port that was free a moment ago, so no server should be listening and the connection fails
    // at once without leaving the machine.
    server.port = testsupport::FreeTcpPort();
    server.https = false;
    CModelListUpdateDlg dlg(nullptr, &lang_, target, server);
    // Removes the pause, so that the test does not have to sit through it.
    dlg.SetPauseMs(0);
    dlg.Create();
    EXPECT_EQ(dlg.GetCheckedRadioButton(CModelListUpdateDlg::kIdNetwork, CModelListUpdateDlg::kIdFile),
              CModelListUpdateDlg::kIdNetwork);
    // Visibility is asked relative to the dialog, which gives the state of the control itself
    // whether or not the dialog is on screen.
    EXPECT_TRUE(dlg.GetDlgItem(CModelListUpdateDlg::kIdProgress)->isVisibleTo(&dlg));
    EXPECT_FALSE(dlg.GetDlgItem(CModelListUpdateDlg::kIdPath)->isVisibleTo(&dlg));

    // Runs to its end before returning, so the box can be checked straight away.
    dlg.OnUpdate();
    ASSERT_EQ(prompts_.boxes.size(), 1u);
    EXPECT_EQ(prompts_.boxes[0].text, "No server");
    // The progress stays at the connecting step and is not reset, so position and text still show
    // how far the attempt got.
    EXPECT_EQ(dlg.ProgressPosition(), 10);
    EXPECT_EQ(dlg.ProgressText(), "Connecting");

    dlg.CheckRadioButton(CModelListUpdateDlg::kIdNetwork, CModelListUpdateDlg::kIdFile,
                         CModelListUpdateDlg::kIdFile);
    // Setting the mark alone does not run the dialog's reaction. The command stands for the click
    // and swaps the progress bar for the path field.
    dlg.SendCommand(CModelListUpdateDlg::kIdFile);
    EXPECT_TRUE(dlg.GetDlgItem(CModelListUpdateDlg::kIdPath)->isVisibleTo(&dlg));
    EXPECT_FALSE(dlg.GetDlgItem(CModelListUpdateDlg::kIdProgress)->isVisibleTo(&dlg));
    // Find fills the path from the file dialog.
    testsupport::WriteFile(dir_.File("pick.xml"), "<VardexModel/>");
    prompts_.path = QString::fromStdString(dir_.File("pick.xml"));
    dlg.SendCommand(CModelListUpdateDlg::kIdFind);
    ASSERT_EQ(prompts_.files.size(), 1u);
    // The name offered in the file dialog is the fixed list name, whatever file is picked
    // afterwards.
    EXPECT_EQ(prompts_.files[0].fileName, "ModelList.xml");
    EXPECT_EQ(dlg.GetDlgItemText(CModelListUpdateDlg::kIdPath), prompts_.path);
    dlg.SendCommand(CModelListUpdateDlg::kIdUpdate);
    ASSERT_EQ(prompts_.boxes.size(), 2u);
    EXPECT_EQ(prompts_.boxes[1].text, "Updated");
    // The chosen file arrives under the target's name with its content unchanged.
    EXPECT_EQ(testsupport::ReadFile(target), "<VardexModel/>");

    // The root name differs just in its case, and that is enough for a refusal: XML names are
    // case-sensitive.
    testsupport::WriteFile(dir_.File("other.xml"), "<vardexmodel/>");
    dlg.SetDlgItemText(CModelListUpdateDlg::kIdPath, QString::fromStdString(dir_.File("other.xml")));
    dlg.SendCommand(CModelListUpdateDlg::kIdUpdate);
    ASSERT_EQ(prompts_.boxes.size(), 3u);
    EXPECT_EQ(prompts_.boxes[2].text, "Not a list");
    // The installed list survives a refused file, so the check comes before the target is
    // replaced.
    EXPECT_EQ(testsupport::ReadFile(target), "<VardexModel/>");

    // One more than the limit is requested, the smallest size that has to be refused. It gets its
    // own message, so the user can tell it from a file of the wrong kind.
    testsupport::WriteFile(dir_.File("large.xml"),
                           testsupport::OneTypeManyCameras(10, devices::kMaxModelListBytes + 1));
    dlg.SetDlgItemText(CModelListUpdateDlg::kIdPath, QString::fromStdString(dir_.File("large.xml")));
    dlg.SendCommand(CModelListUpdateDlg::kIdUpdate);
    ASSERT_EQ(prompts_.boxes.size(), 4u);
    EXPECT_EQ(prompts_.boxes[3].text, "Too large");
    EXPECT_EQ(testsupport::ReadFile(target), "<VardexModel/>");
}

// The whole chain in network namespaces: Yes, the account, the check over
// HTTP, the UDP command by MAC to the simulated device, and the ONVIF request.
class DeviceCommandsNetwork : public vardexlab::VardexLab {
protected:
    void SetUp() override {
        guitest::App();
        VardexLab::SetUp();
        // A skip or a fatal failure in the base SetUp returns from that function alone. Without
        // this line the steps below would run without a network to work on.
        if (IsSkipped() || HasFatalFailure()) return;
        ui::SetPromptHook(&prompts_);
        prompts_.taskAnswer = ui::kIdYes;
        ASSERT_TRUE(Lab().AddLink("c0", {"10.31.1.2/24"}, "d0", "10.31.1.1/24")) << Lab().Error();
        // A second address on the same link lets both fake devices use port 80, one on each
        // address.
        ASSERT_TRUE(Lab().IpInDevice({"addr", "add", "10.31.1.5/24", "dev", "d0"}));
        // A failed check inside a helper just leaves the helper. This wrapper makes it end SetUp
        // too.
        ASSERT_NO_FATAL_FAILURE(
            StartResponder("d0", R"([{"name": "One", "mac": "00:C7:F2:00:00:01", "ip": "10.31.1.1",
            "http_port": "80", "ssl": "0", "model": "VX-100"}])"));
        ASSERT_NO_FATAL_FAILURE(
            Start(http_,
                  {testsupport::SourcePath("tests/fakes/cgi_device.py"), "--bind", "10.31.1.1", "--port",
                   "80", "--record", dir_.File("http"), "--user", "admin", "--password", "secret"},
                  "listening"));
        ASSERT_NO_FATAL_FAILURE(Start(onvif_,
                                      {testsupport::SourcePath("tests/fakes/onvif_device.py"), "--bind",
                                       "10.31.1.5", "--port", "80", "--record", dir_.File("onvif.txt")},
                                      "ready"));
    }
    // The child processes end before the base class takes down the lab they run in.
    void TearDown() override {
        ui::SetPromptHook(nullptr);
        http_.reset();
        onvif_.reset();
        VardexLab::TearDown();
    }
    void Start(std::unique_ptr<testsupport::ChildProcess>& child, std::vector<std::string> args,
               const char* ready) {
        // The command is prefixed with "ip netns exec", so the fake runs inside the device's
        // namespace and is reached over the link alone.
        std::vector<std::string> argv = {"ip", "netns", "exec", Lab().DeviceNs(), vardexlab::Python()};
        argv.insert(argv.end(), args.begin(), args.end());
        child = std::make_unique<testsupport::ChildProcess>(argv);
        // Waits until the child has logged its ready text, so that the first request does not meet
        // a closed port. On failure its log becomes the message.
        ASSERT_TRUE(WaitUntil([&] { return child->Log().find(ready) != std::string::npos; }, 10s))
            << child->Log();
    }

    apptest::RecordingPrompts prompts_;
    std::unique_ptr<testsupport::ChildProcess> http_, onvif_;
};

TEST_F(DeviceCommandsNetwork, RestartReachesTheMakersDeviceByMacAndTheOnvifDeviceOverOnvif) {
    // Entered before the discovery handle is made, so that its sockets belong to the client's
    // namespace.
    testsupport::NetnsLab::ClientScope scope(Lab());
    // A fatal check ahead of all network use: if the namespace was not entered, the packets of
    // this test would go out on the real network.
    ASSERT_TRUE(scope.Entered() && testsupport::InsideTestNamespace());
    CScoutline* handle = Scoutline_Initialize();
    vardexlab::Reports reports;
    ASSERT_EQ(Scoutline_Start(handle, DiscoveryOnvif, vardexlab::Reports::Callback, 10000, reports.User()),
              0);

    // Matches the responder started in SetUp by MAC and address; the restart by MAC goes to this
    // device.
    DeviceCommonInfo vendor;
    vendor.SetMacAddress(L"00:C7:F2:00:00:01");
    vendor.modelType = L"Pardeen";
    vendor.addresses[0] = L"10.31.1.1";
    vendor.activeAddressIndex = 0;
    vendor.httpPort = 80;
    vendor.protocolFlags = 1;
    vendor.checkState = 0;
    DeviceCommonInfo onvif;
    onvif.SetMacAddress(L"00:1A:2B:3C:4D:5E");
    // This flag and the service address mark the device for the ONVIF route. It has no model type
    // and no check state set here.
    onvif.onvif = 1;
    onvif.onvifServiceUrl = L"http://10.31.1.5/onvif/device_service";
    onvif.addresses[0] = L"10.31.1.5";
    onvif.activeAddressIndex = 0;
    devices::DeviceInfoDB db;
    db.Add(vendor);
    db.Add(onvif);
    devices::DeviceCtrler ctrler(&db);
    DeviceCommandContext context;
    // The command by MAC is sent through this handle, so discovery has to be running before the
    // command and stay so until the packets are seen.
    context.discovery = handle;
    context.ctrler = &ctrler;

    // Registered before the command, which opens the log-in and waits in it. The account is the
    // one the fake HTTP device was started with.
    guitest::WhenModal([](QWidget* w) {
        auto* login = qobject_cast<LoginDialog*>(w);
        if (!login) return;
        login->SetDlgItemText(LoginDialog::kIdUserName, "admin");
        login->SetDlgItemText(LoginDialog::kIdPassword, "secret");
        login->SendCommand(ui::kIdOk);
    });
    devices::MaintenanceOutcome outcome =
        RunMaintenanceCommand(MaintenanceKind::kRestart, {vendor, onvif}, context);
    // One device by each route, and the two counts are kept apart: the vendor device must not be
    // counted as ONVIF or the other way round.
    EXPECT_EQ(outcome.byMac, 1);
    EXPECT_EQ(outcome.onvif, 1);
    // UDP gives no confirmation, so the arrival is polled for up to three seconds on the device
    // side.
    EXPECT_TRUE(WaitUntil([&] { return PacketsWithCode(devices::kRestartCode).size() >= 2; }, 3s));
    // The record is searched for the hex form of the request name, so the name is converted in the
    // same way before the search.
    EXPECT_NE(
        testsupport::ReadFile(dir_.File("onvif.txt")).find(QByteArray("SystemReboot").toHex().toStdString()),
        std::string::npos);
    DeviceCommonInfo stored;
    ASSERT_TRUE(db.Find(vendor, stored));
    // The stored state goes from 0 to -1, the "not checked" value: after a restart the earlier
    // check no longer counts.
    EXPECT_EQ(stored.checkState, -1);
    // Stopping comes before destroying, and both follow the last use of the handle through the
    // context.
    Scoutline_Stop(handle);
    Scoutline_Destroy(handle);
}

}  // namespace device_commands_test
