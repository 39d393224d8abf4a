// "Quick View..." through the real libLumari.so: the program in a network
// namespace finds a box by discovery, and the list's entry opens the viewer
// window on it, which reads the box's "/config.txt" and lists its streams.

#include "app/shell/commands/device_menu.h"
#include "tests/app/program_in_lab.h"
#include "tests/support/deadlines.h"
#include "tests/support/device_http_fake.h"

#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace quick_view_e2e_test {

using namespace corvexa;
using devices::DeviceCommonInfo;
using devices::DeviceList;

constexpr char kBox[] = R"([
 {"name": "A", "mac": "00:C7:F2:00:02:01", "ip": "10.31.1.1", "http_port": "80", "video_port": "554",
  "firmware": "2.4.1", "ssl": "0", "https_port": "443", "model": "ZX-9"}
])";
// A model the shipped list lacks: its streams come from the numbered keys.
constexpr char kBoxHttp[] = R"([
 {"bind": "10.31.1.1", "port": 80,
  "config": "model=ZX-9\ntotal_ch=1\ntotal_strm=2\nch1_strm1_uri=http://192.168.7.7:8080/video1\nch1_strm2_uri=/video2\n"}
])";

class QuickViewInNamespace : public apptest::ProgramInLab {
protected:
    void SetUp() override {
        ProgramInLab::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_NO_FATAL_FAILURE(StartLab(kBox, kBoxHttp));
    }
};

QWidget* OpenViewer() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && ui::FindControl(w, 1002) && ui::FindControl(w, 1003)) return w;
    return nullptr;
}

TEST_F(QuickViewInNamespace, QuickViewOpensTheViewerOnTheFoundBox) {
    std::unique_ptr<testsupport::NetnsLab::ClientScope> scope;
    std::unique_ptr<CCorvexaV2App> app;
    ASSERT_TRUE(StartProgram(scope, app));
    CMainFrame* frame = app->MainFrame();
    const DeviceList found = WaitForCheckedDevices(frame, L"ZX-9", 1);
    ASSERT_EQ(found.size(), 1u);
    ASSERT_NE(QuickView().open, nullptr) << "libLumari.so beside the program";
    // The list's menu offers the entry, enabled now that the library is there.
    std::unique_ptr<QMenu> menu = BuildDeviceMenu(DeviceMenuCommands(found[0]), found, nullptr, nullptr);
    QAction* entry = nullptr;
    for (QAction* a : menu->actions())
        if (a->data().toInt() == kIdQuickView) entry = a;
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->isEnabled());

    DeviceMenuContext context;
    context.command.parent = frame;
    ASSERT_TRUE(RunDeviceMenuCommand(kIdQuickView, found, context));
    QPointer<QWidget> viewer(OpenViewer());
    ASSERT_FALSE(viewer.isNull());
    auto* streams = ui::FindControlAs<QComboBox>(viewer, 1000);
    ASSERT_NE(streams, nullptr);
    // The window shows first and then asks the box.
    ASSERT_TRUE(QTest::qWaitFor([&] { return streams->count() == 2; }, testsupport::kWorkEndsMs))
        << streams->count();
    EXPECT_EQ(viewer->windowTitle(), "10.31.1.1");
    EXPECT_EQ(streams->itemText(0), "Stream 1");
    EXPECT_EQ(streams->itemText(1), "Stream 2");
    const auto requests = testsupport::ReadDeviceHttpRecord(dir_.File("http.txt"));
    EXPECT_TRUE(std::any_of(requests.begin(), requests.end(), [](const testsupport::DeviceHttpRequest& r) {
        return r.address == "10.31.1.1:80" && r.method == "GET" && r.path == "/config.txt" &&
               r.user == "admin";
    }));
    viewer->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return viewer.isNull(); }, testsupport::kWorkEndsMs));
    app->ExitInstance();
}

}  // namespace quick_view_e2e_test
