// The whole program against simulated devices in network namespaces: the
// maker's UDP discovery finds them, the status checker asks each over HTTP,
// and the device list shows every device with its check state. Once in
// process (the main window inspected directly) and once as the real program
// under Xvfb, whose screen is saved as a picture for people to look at.

#include "app/shell/corvexa_app.h"
#include "app/shell/main_frame.h"
#include "app/shell/views/child_view.h"
#include "app/shell/views/device_list_model.h"
#include "platform/ui/window.h"
#include "tests/app/app_test_support.h"
#include "tests/discovery/vardex_lab.h"
#include "tests/support/checked_devices.h"
#include "tests/ui/gui_test.h"
#include "tests/ui/xvfb_screen.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractItemModel>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace discovery_e2e_test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using checkeddevices::kDevices;
using checkeddevices::kHttp;
using testsupport::ChildProcess;
using testsupport::NetnsLab;

// MAC -> the status text the list shows once the device was checked.
const std::map<QString, QString> kExpectedStatus = {{"00:C7:F2:00:00:01", " Connected"},
                                                    {"00:C7:F2:00:00:02", " Need Login"},
                                                    {"00:C7:F2:00:00:03", " Connection Failed"}};

class DiscoveryE2E : public checkeddevices::DeviceLab {
protected:
    void SetUp() override {
        DeviceLab::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        for (const char* sub : {"cfg", "state", "run"})
            mkdir(dir_.File(sub).c_str(), 0700);
        ASSERT_NO_FATAL_FAILURE(StartDevices(kDevices, kHttp));
    }
    // True once the simulated devices were asked by a status check.
    bool Checked() {
        const std::string record = testsupport::ReadFile(dir_.File("http.txt"));
        return record.find("REQ 10.31.1.1:80 POST /system/network.php") != std::string::npos &&
               record.find("REQ 10.31.1.3:80 ") != std::string::npos;
    }
};

// MAC -> status text of every row the list shows.
std::map<QString, QString> ShownStatus(corvexa::CChildView* list) {
    ui::PumpWindowMessages();
    list->FlushPending();
    std::map<QString, QString> shown;
    const QAbstractItemModel* model = list->Model();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QString mac = model->index(row, corvexa::CChildView::kColMac).data().toString();
        // The status cell shows an icon; its text is what the tooltip and screen readers get.
        shown[mac] =
            model->index(row, corvexa::CChildView::kColStatus).data(Qt::AccessibleTextRole).toString();
    }
    return shown;
}

TEST_F(DiscoveryE2E, TheListShowsTheFoundDevicesWithTheirCheckStates) {
    guitest::App();
    apptest::UsePrivateXdgFolders(dir_);
    corvexa::CMainFrame::SetDiscoveryStarter(nullptr);

    // The window's thread is in the client namespace, so the workers it starts are too.
    NetnsLab::ClientScope scope(Lab());
    ASSERT_TRUE(scope.Entered() && testsupport::InsideTestNamespace());
    {
        corvexa::CCorvexaV2App app;
        ASSERT_TRUE(app.InitInstance());
        corvexa::CMainFrame* frame = app.MainFrame();
        frame->Checker().SetRoundPause(200ms);
        corvexa::CChildView* list = frame->ListView();

        std::map<QString, QString> shown;
        const bool done = QTest::qWaitFor(
            [&] {
                shown = ShownStatus(list);
                return shown == kExpectedStatus;
            },
            15000);
        EXPECT_TRUE(done);
        for (const auto& [mac, status] : kExpectedStatus)
            EXPECT_EQ(shown[mac], status) << mac.toStdString();
        EXPECT_EQ(shown.size(), 3u);
        // Every device also sits in the tree under its model.
        EXPECT_NE(frame->TreeView()->ModelNode(L"VX-100"), nullptr);

        frame->SendCommand(corvexa::CCorvexaV2App::kIdAppExit);
        EXPECT_FALSE(frame->IsDiscovering());
        app.ExitInstance();
    }
}

TEST_F(DiscoveryE2E, TheProgramFindsAndChecksTheDevicesUnderAnXServer) {
    const std::string program = (guitest::TestBinDir() / "corvexa").string();
    ASSERT_TRUE(fs::exists(program)) << program;
    const std::string fbdir = dir_.File("fb");
    mkdir(fbdir.c_str(), 0700);
    std::unique_ptr<ChildProcess> xvfb;
    const std::string display = guitest::StartXvfb(xvfb, fbdir);
    if (display.empty()) GTEST_SKIP() << "Xvfb did not start: " << (xvfb ? xvfb->Log() : "");

    ChildProcess corvexa({"ip", "netns", "exec", Lab().ClientNs(), "env", "QT_QPA_PLATFORM=xcb",
                          "DISPLAY=" + display, "XDG_CONFIG_HOME=" + dir_.File("cfg"),
                          "XDG_STATE_HOME=" + dir_.File("state"), "XDG_RUNTIME_DIR=" + dir_.File("run"),
                          program});
    // Found by discovery, then asked by the status checker.
    EXPECT_TRUE(WaitUntil([&] { return Checked() || !corvexa.Running(); }, 60s))
        << testsupport::ReadFile(dir_.File("http.txt"));
    EXPECT_TRUE(corvexa.Running()) << corvexa.Log();
    EXPECT_TRUE(Checked());
    // Let the list draw the results before the picture is taken.
    std::this_thread::sleep_for(1500ms);
    const std::string shot = guitest::SaveScreenshot(fbdir, "discovery_e2e");
    EXPECT_FALSE(shot.empty());
    if (!shot.empty()) {
        EXPECT_GT(fs::file_size(shot), 0u);
        std::printf("screenshot: %s\n", shot.c_str());
    }
    corvexa.Stop();
}

}  // namespace discovery_e2e_test
