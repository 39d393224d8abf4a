// Several devices at once through the real libGrennet.so: the list's
// "Remote Setup" on three selected devices and the model node's "Quick Setup"
// hand the devices over, the library's page and result window are driven as
// a user would, and the simulated devices receive the settings. Once on
// loopback, and once with the whole program in a network namespace, where
// discovery finds the devices first.

#include "app/shell/commands/device_menu.h"
#include "app/shell/commands/tree_node_menu.h"
#include "app/shell/corvexa_app.h"
#include "app/shell/main_frame.h"
#include "app/shell/pluginhost/setup_loader.h"
#include "app/shell/views/child_view.h"
#include "app/shell/views/device_tree_view.h"
#include "tests/app/app_test_support.h"
#include "tests/app/menu_test_support.h"
#include "tests/app/program_in_lab.h"
#include "tests/discovery/vardex_lab.h"
#include "tests/multisetup/multisetup_fixture.h"
#include "tests/support/checked_devices.h"
#include "tests/support/device_http_fake.h"

#include <sys/stat.h>

#include <QFileDialog>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace multi_setup_e2e_test {

using namespace corvexa;
using devices::DeviceCommonInfo;
using devices::DeviceList;
using multisetuptest::Click;
using multisetuptest::Control;
using multisetuptest::FakeDevices;
using multisetuptest::ModalScript;

// Three simulated devices and the records that point at them, paired by index: devices_[i] reaches
// the fake on ports_[i]. A test fills a ModalScript through DriveTheLibrary, runs a menu command,
// then checks the window titles, the result rows and the requests the fakes took.
class MultiSetupE2E : public ::testing::Test {
protected:
    void SetUp() override {
        guitest::App();
        SetHandOverLibraryFolder(ProgramFolder());  // the library as built, beside the program
        // Port 0 asks the system for a free port; the ports really bound come back in the order of
        // the entries.
        ports_ = fake_.Start(R"([{"port": 0}, {"port": 0}, {"port": 0}])");
        // A fatal failure here keeps the loop from reading past the end of ports_, and gtest then
        // leaves out the test body.
        ASSERT_EQ(ports_.size(), 3u);
        for (int i = 0; i < 3; ++i) {
            // Maker numbers the name and the MAC address, so the records stay distinct (dev1 with
            // ...:01 up to dev3 with ...:03) although all three get the same loopback address
            // below.
            DeviceCommonInfo d = menutest::Maker(i + 1, L"OS-200", L"Ostrel");
            d.addresses[0] = L"127.0.0.1";
            d.httpPort = ports_[i];
            d.protocolFlags = 1;
            d.SetUserName("admin");
            d.SetPassword("qwilt");
            devices_.push_back(d);
        }
    }
    void TearDown() override { SetHandOverLibraryFolder({}); }

    // The library's "Video Setup" page confirmed with stream 2, then its
    // result window closed once every device is counted; the row texts.
    void DriveTheLibrary(ModalScript& script) {
        // Shared because the step that fills the rows lives in the test's script, while the
        // fixture reads them through results_ once the command has returned.
        auto results = std::make_shared<std::vector<QString>>();
        // The choice counts from zero: entry 1 is the second stream, which the devices later see
        // as strm=2.
        script.Add([](QWidget* w) {
            multisetuptest::Choose(w, 2006, 1);
            return Click(w, ui::kIdOk);
        });
        // Returning false leaves the step pending while OK is still disabled, so the rows are read
        // only when the run is complete, and before the click closes their window.
        script.Add([results](QWidget* w) {
            if (!Control<QPushButton>(w, ui::kIdOk)->isEnabled()) return false;
            auto* list = Control<QTreeWidget>(w, 2022);
            for (int r = 0; r < list->topLevelItemCount(); ++r)
                results->push_back(list->topLevelItem(r)->text(multisetup::MultiSetupDlg::kColumnResult));
            return Click(w, ui::kIdOk);
        });
        results_ = results;
    }
    // The exact count catches a device left out as well as one set twice or asked anything more.
    // Request i must have gone to ports_[i], with stream 2 in every field name of the body and the
    // account taken from the record.
    void ExpectEveryDeviceSetOnce() {
        const auto requests = fake_.Requests();
        ASSERT_EQ(requests.size(), 3u);
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(requests[i].address, "127.0.0.1:" + std::to_string(ports_[i]));
            EXPECT_EQ(requests[i].path, "/video/video.php");
            EXPECT_EQ(requests[i].body,
                      "app=set&ch=1&strm=2&ch1_strm2_res=720x576&ch1_strm2_bitrate=6000"
                      "&ch1_strm2_fps=30");
            EXPECT_EQ(requests[i].user, "admin");
        }
    }

    FakeDevices fake_;
    std::vector<int> ports_;
    DeviceList devices_;
    // Null until DriveTheLibrary has run; the tests dereference it after that.
    std::shared_ptr<std::vector<QString>> results_;
};

// The script has to be filled before the command, since the library's windows open and close
// inside that call. The entry point is checked first, so a library that did not load fails there
// and not at a window nobody sees.
TEST_F(MultiSetupE2E, RemoteSetupOfSeveralDevicesRunsTheLibrarysQuickSetup) {
    ASSERT_NE(Grennet().doQuickSetup, nullptr);
    ModalScript script;
    DriveTheLibrary(script);
    DeviceMenuContext context;
    EXPECT_TRUE(RunDeviceMenuCommand(kIdRemoteSetup, devices_, context));
    EXPECT_EQ(script.Seen(), (std::vector<QString>{"Video Setup", "Setup Result"}));
    EXPECT_EQ(*results_, (std::vector<QString>{"Success", "Success", "Success"}));
    ExpectEveryDeviceSetOnce();
}

// The tree's way to the same job: the node kind and its devices replace the list selection, and
// titles, rows and requests must come out the same.
TEST_F(MultiSetupE2E, QuickSetupOfAModelNodeRunsTheLibrarysQuickSetup) {
    ModalScript script;
    DriveTheLibrary(script);
    RunTreeNodeCommand(kIdTreeQuickSetup, TreeNodeKind::kModel, devices_, DeviceCommandContext{});
    EXPECT_EQ(script.Seen(), (std::vector<QString>{"Video Setup", "Setup Result"}));
    EXPECT_EQ(*results_, (std::vector<QString>{"Success", "Success", "Success"}));
    ExpectEveryDeviceSetOnce();
}

// "Upgrade Firmware" and "Restore" of the list on three devices: the file
// chosen in the prompt reaches every device, firmware after each device came
// back from its restart, the backup at once.
TEST_F(MultiSetupE2E, UpgradeFirmwareAndRestoreRunTheLibrarysJobs) {
    ASSERT_NE(Grennet().doFirmwareUpdate, nullptr);
    ASSERT_NE(Grennet().doRestore, nullptr);
    // Separate fakes that can restart; the fixture's own stay idle in this test. Only the HTTP
    // ports of the records change below, so names, MAC addresses and account remain.
    FakeDevices rebooting;
    const auto ports = rebooting.Start(R"([{"port": 0, "hostname": "a", "reboot": {"up": 0.2, "down": 3}},
        {"port": 0, "hostname": "b", "reboot": {"up": 0.2, "down": 3}},
        {"port": 0, "hostname": "c", "reboot": {"up": 0.2, "down": 3}}])");
    ASSERT_EQ(ports.size(), 3u);
    for (int i = 0; i < 3; ++i)
        devices_[i].httpPort = ports[i];
    const std::string file = rebooting.File("OS-200.img");
    // One file serves both commands. Its 300000 bytes are compared with the size of the received
    // part, so a shortened upload would show.
    testsupport::WriteFile(file, std::string(300000, 'x'));
    // The library's own prompts, as a user answers them: the box, then the file.
    std::vector<QString> boxes;
    auto answerBox = [&](QWidget* w) {
        boxes.push_back(w->windowTitle());
        return Click(w, ui::kIdOk);
    };
    // False for a window that is not a file dialog or lacks the name field, so the step does not
    // type into the wrong one. The field's object name is that of Qt's own widget dialog.
    auto chooseFile = [&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        auto* name = dialog ? dialog->findChild<QLineEdit*>("fileNameEdit") : nullptr;
        if (!name) return false;
        name->setText(QString::fromStdString(file));
        // QFileDialog declares accept() protected while QDialog has it public; the call is
        // virtual, so the file dialog's own handling still runs.
        static_cast<QDialog*>(dialog)->accept();
        return true;
    };
    // Firmware goes first, so the restore meets devices that have already been through a restart.
    // This order also fixes the expected order of the box titles and of each device's upload
    // targets.
    for (int command : {kIdUpgradeFirmware, kIdRestore}) {
        SCOPED_TRACE(command);
        std::vector<QString> results;
        ModalScript script;
        script.Add(answerBox);
        script.Add(chooseFile);
        script.Add(multisetuptest::ReadRowsAndClose(results));
        DeviceMenuContext context;
        EXPECT_TRUE(RunDeviceMenuCommand(command, devices_, context));
        EXPECT_TRUE(script.Finished());
        EXPECT_EQ(script.Seen().back(), "Setup Result");
        EXPECT_EQ(results, (std::vector<QString>{"Success", "Success", "Success"}));
    }
    EXPECT_EQ(boxes, (std::vector<QString>{"Firmware Update", "Restore"}));
    // Upload targets by device address, in the order of arrival. A device that got nothing yields
    // an empty list from operator[] below, which fails the comparison.
    std::map<std::string, std::vector<std::string>> targets;
    for (const QJsonObject& upload : rebooting.Uploads()) {
        EXPECT_TRUE(upload["ok"].toBool());
        EXPECT_EQ(upload["parts"].toArray()[0].toObject()["size"].toInt(), 300000);
        targets[upload["address"].toString().toStdString()].push_back(
            upload["target"].toString().toStdString());
    }
    for (int port : ports)
        EXPECT_EQ(targets["127.0.0.1:" + std::to_string(port)],
                  (std::vector<std::string>{"/system/update.php?app=set", "/system/restore.cgi?app=set"}));
    // Counts requests whose body starts with the host name setting; each match adds 1. Three in
    // total means one for each device over both commands, so the restore adds none.
    int namesGivenBack = 0;
    for (const auto& r : rebooting.Requests())
        namesGivenBack += r.path == "/system/network.php" && r.body.rfind("app=set&net_hostname=", 0) == 0;
    EXPECT_EQ(namesGivenBack, 3);
}

// Three boxes of one model on the device end of a namespace link.
constexpr char kBoxes[] = R"([
 {"name": "A", "mac": "00:C7:F2:00:01:01", "ip": "10.31.1.1", "http_port": "80", "video_port": "554",
  "firmware": "2.4.1", "ssl": "0", "https_port": "443", "model": "VX-100"},
 {"name": "B", "mac": "00:C7:F2:00:01:02", "ip": "10.31.1.3", "http_port": "80", "video_port": "554",
  "firmware": "2.4.1", "ssl": "0", "https_port": "443", "model": "VX-100"},
 {"name": "C", "mac": "00:C7:F2:00:01:03", "ip": "10.31.1.4", "http_port": "80", "video_port": "554",
  "firmware": "2.4.1", "ssl": "0", "https_port": "443", "model": "VX-100"}
])";
// The same three addresses and port as in kBoxes, so a box found by discovery also answers over
// HTTP.
constexpr char kBoxesHttp[] = R"([
 {"bind": "10.31.1.1", "port": 80, "config": "model=VX-100\n"},
 {"bind": "10.31.1.3", "port": 80, "config": "model=VX-100\n"},
 {"bind": "10.31.1.4", "port": 80, "config": "model=VX-100\n"}
])";

// Runs the whole program against the boxes of a lab network, where the records come from discovery
// instead of being built by the test.
class MultiSetupInNamespace : public apptest::ProgramInLab {
protected:
    void SetUp() override {
        ProgramInLab::SetUp();
        // A skip or a fatal failure in the base only returns from the base's SetUp, so it has to
        // be looked at here before the lab is started.
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_NO_FATAL_FAILURE(StartLab(kBoxes, kBoxesHttp));
    }
    // The video settings each box received, by address.
    std::map<std::string, int> VideoSettings(const std::string& body) {
        // Only an exactly equal body counts. A box without a match has no entry at all, so
        // comparing whole maps also notices a missing box.
        std::map<std::string, int> count;
        for (const auto& r : testsupport::ReadDeviceHttpRecord(dir_.File("http.txt")))
            if (r.method == "POST" && r.path == "/video/video.php" && r.body == body) ++count[r.address];
        return count;
    }
};

TEST_F(MultiSetupInNamespace, TheProgramFindsTheBoxesAndSetsThemUpTogether) {
    // Declared before the app and so destroyed after it: the program is gone before the test
    // leaves the namespace.
    std::unique_ptr<testsupport::NetnsLab::ClientScope> scope;
    std::unique_ptr<CCorvexaV2App> app;
    ASSERT_TRUE(StartProgram(scope, app));
    CMainFrame* frame = app->MainFrame();
    const DeviceList found = WaitForCheckedDevices(frame, L"VX-100", 3);
    ASSERT_EQ(found.size(), 3u);

    // The model node's Quick Setup: the Pardeen page with the video stream only.
    const std::string videoOnly =
        "app=set&ch=1&ch1_strm1_codec=H264MP&ch1_strm1_res=1080P&ch1_strm1_bitrate=6000"
        "&ch1_strm1_ratecontrol=vbr&ch1_strm1_fps=30";
    // Both ways run in one program against one growing record, so the expected count for each box
    // is run + 1: 1 after the model node, 2 after the list.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "model node" : "list");
        std::vector<QString> results;
        ModalScript script;
        // Control 2016 is clicked before OK; the body expected in videoOnly depends on it.
        script.Add([](QWidget* w) {
            Control<QAbstractButton>(w, 2016)->click();
            return Click(w, ui::kIdOk);
        });
        script.Add(multisetuptest::ReadRowsAndClose(results));
        if (run == 0) {
            RunTreeNodeCommand(kIdTreeQuickSetup, TreeNodeKind::kModel, found, DeviceCommandContext{});
        } else {
            DeviceMenuContext context;
            context.command.parent = frame;
            RunDeviceMenuCommand(kIdRemoteSetup, found, context);
        }
        EXPECT_EQ(script.Seen(), (std::vector<QString>{"Setup", "Setup Result"}));
        EXPECT_EQ(results, (std::vector<QString>{"Success", "Success", "Success"}));
        EXPECT_EQ(VideoSettings(videoOnly),
                  (std::map<std::string, int>{
                      {"10.31.1.1:80", run + 1}, {"10.31.1.3:80", run + 1}, {"10.31.1.4:80", run + 1}}));
    }
    // Ends the program while its object and the namespace scope both still exist.
    app->ExitInstance();
}

}  // namespace multi_setup_e2e_test
