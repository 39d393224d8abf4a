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

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractItemModel>
#include <QImage>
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

namespace {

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

fs::path BinDir() {
    return fs::read_symlink("/proc/self/exe").parent_path();
}

class DiscoveryE2E : public vardexlab::VardexLab {
protected:
    void SetUp() override {
        VardexLab::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        checkeddevices::AddDeviceLink(Lab());
        if (HasFatalFailure()) return;
        for (const char* sub : {"cfg", "state", "run"})
            mkdir(dir_.File(sub).c_str(), 0700);
        StartResponder("d0", kDevices);
        testsupport::WriteFile(dir_.File("http.json"), kHttp);
        http_ = std::make_unique<ChildProcess>(
            std::vector<std::string>{"ip", "netns", "exec", Lab().DeviceNs(), vardexlab::Python(),
                                     testsupport::SourcePath("tests/fakes/device_http.py"), "--devices",
                                     dir_.File("http.json"), "--record", dir_.File("http.txt")});
        ASSERT_TRUE(WaitUntil([&] { return http_->Log().find("ready") != std::string::npos; }, 10s))
            << http_->Log();
    }
    void TearDown() override {
        http_.reset();
        VardexLab::TearDown();
    }
    // True once the simulated devices were asked by a status check.
    bool Checked() {
        const std::string record = testsupport::ReadFile(dir_.File("http.txt"));
        return record.find("REQ 10.31.1.1:80 POST /system/network.php") != std::string::npos &&
               record.find("REQ 10.31.1.3:80 ") != std::string::npos;
    }

    std::unique_ptr<ChildProcess> http_;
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

// Starts Xvfb writing its screen into fbdir; returns the display name.
std::string StartXvfb(std::unique_ptr<ChildProcess>& server, const std::string& fbdir) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    // -displayfd needs a descriptor the child inherits: 3 after the shell's redirection.
    server = std::make_unique<ChildProcess>(std::vector<std::string>{
        "sh", "-c",
        "exec Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x800x24 -fbdir \"$0\" 3>&" +
            std::to_string(fds[1]),
        fbdir});
    close(fds[1]);
    return apptest::ReadXvfbDisplay(fds[0]);
}

// The 32-bit screen dump that Xvfb keeps in its -fbdir file (XWD format) as
// a picture; null when the file is not such a dump.
QImage ReadXwd(const std::string& path) {
    const std::string data = testsupport::ReadFile(path);
    auto word = [&](size_t offset) -> uint32_t {
        if (offset + 4 > data.size()) return 0;
        const auto* b = reinterpret_cast<const unsigned char*>(data.data() + offset);
        return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
    };
    const uint32_t headerSize = word(0), width = word(16), height = word(20), byteOrder = word(28);
    const uint32_t bitsPerPixel = word(44), bytesPerLine = word(48), colours = word(76);
    const size_t offset = size_t(headerSize) + size_t(colours) * 12;
    if (bitsPerPixel != 32 || byteOrder != 0 || width == 0 || width > 8192 || height > 8192 ||
        bytesPerLine < width * 4 || offset + size_t(bytesPerLine) * height > data.size())
        return {};
    QImage image(reinterpret_cast<const uchar*>(data.data() + offset), int(width), int(height),
                 int(bytesPerLine), QImage::Format_RGB32);
    return image.copy();
}

// Saves the X server's screen next to the build's test programs, for people
// to look at (never compared); the raw dump when it cannot be read.
std::string SaveScreenshot(const std::string& fbdir, const std::string& name) {
    const fs::path out = BinDir().parent_path() / "screenshots";
    std::error_code ec;
    fs::create_directories(out, ec);
    const std::string dump = fbdir + "/Xvfb_screen0";
    const QImage image = ReadXwd(dump);
    const fs::path png = out / (name + ".png");
    if (!image.isNull() && image.save(QString::fromStdString(png.string()), "PNG")) return png.string();
    const fs::path xwd = out / (name + ".xwd");
    fs::copy_file(dump, xwd, fs::copy_options::overwrite_existing, ec);
    return ec ? std::string() : xwd.string();
}

TEST_F(DiscoveryE2E, TheProgramFindsAndChecksTheDevicesUnderAnXServer) {
    const std::string program = (BinDir() / "corvexa").string();
    ASSERT_TRUE(fs::exists(program)) << program;
    const std::string fbdir = dir_.File("fb");
    mkdir(fbdir.c_str(), 0700);
    std::unique_ptr<ChildProcess> xvfb;
    const std::string display = StartXvfb(xvfb, fbdir);
    if (display.empty()) GTEST_SKIP() << "Xvfb did not start: " << (xvfb ? xvfb->Log() : "");

    ChildProcess corvexa({"ip", "netns", "exec", Lab().ClientNs(), "env", "QT_QPA_PLATFORM=xcb",
                          "DISPLAY=" + display, "XDG_CONFIG_HOME=" + dir_.File("cfg"),
                          "XDG_STATE_HOME=" + dir_.File("state"), "XDG_RUNTIME_DIR=" + dir_.File("run"),
                          program});
    // Found by discovery, then asked by the status checker.
    EXPECT_TRUE(WaitUntil([&] { return Checked() || !corvexa.Running(); }, 15s))
        << testsupport::ReadFile(dir_.File("http.txt"));
    EXPECT_TRUE(corvexa.Running()) << corvexa.Log();
    EXPECT_TRUE(Checked());
    // Let the list draw the results before the picture is taken.
    std::this_thread::sleep_for(1500ms);
    const std::string shot = SaveScreenshot(fbdir, "discovery_e2e");
    EXPECT_FALSE(shot.empty());
    if (!shot.empty()) {
        EXPECT_GT(fs::file_size(shot), 0u);
        std::printf("screenshot: %s\n", shot.c_str());
    }
    corvexa.Stop();
}

}  // namespace
