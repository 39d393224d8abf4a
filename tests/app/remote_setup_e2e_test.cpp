// The device list's menu end to end: a right-click on a device row, "Remote
// Setup..." chosen, and the real Pardeen.so, Wistra.so or Dravent.so setup
// window opened through the plug-in host against a simulated device on
// loopback; and a web-set-up NVR's log-in page loaded by the program's own
// browser window with its account percent-encoded.

#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTreeWidget>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/shell/commands/device_menu.h"
#include "app/shell/commands/device_view_command_set.h"
#include "app/shell/dialogs/web_browser_dlg.h"
#include "app/shell/pluginhost/plugin_host.h"
#include "app/shell/views/child_view.h"
#include "app/shell/views/device_list_model.h"
#include "app/shell/views/report_ctrl.h"
#include "tests/app/menu_test_support.h"
#include "tests/app/page_server.h"
#include "tests/onvif/onvif_lab.h"
#include "tests/plugin_framework/setup_fixture.h"
#include "tests/plugin_ostrel/ostrel_spec.h"
#include "tests/plugin_protocol/peers.h"
#include "tests/support/process.h"
#include "tests/ui/gui_test.h"

namespace remote_setup_e2e_test {

using namespace corvexa;
using devices::DeviceCommonInfo;

// Each test links one real library into plugins_ or starts a web server, puts one device record in
// table_, and right-clicks its row. The list view learns of the record through the table it is
// attached to, and the chosen command opens the window under test.
class RemoteSetupE2E : public ::testing::Test {
protected:
    // The web engine is prepared before the application object exists, because Qt WebEngine needs
    // its set-up done by then. The table is attached last, to a view that is already created and
    // shown.
    void SetUp() override {
        menutest::PrepareWebEngine();
        guitest::App();
        // The folder starts empty. A test links its library here before it calls
        // CreateSetupLoaders on the folder.
        plugins_ = dir_.Path() + "/plugins";
        ASSERT_EQ(mkdir(plugins_.c_str(), 0700), 0);
        view_ = std::make_unique<CChildView>();
        view_->SetCommands(&commands_);
        ASSERT_TRUE(view_->Create(nullptr, &ctrler_, &spec_, nullptr));
        view_->resize(900, 500);
        view_->show();
        table_.Attach(view_.get());
    }
    void TearDown() override {
        // The tracker left by RightClickChoosing refers to a local vector of that finished call,
        // so it must not outlive the test.
        SetDeviceMenuTracker({});
        // Detached before the view is destroyed, so that the table keeps no pointer to a dead
        // view.
        table_.Detach(view_.get());
        view_.reset();
        DestroySetupLoaders();
    }

    // The device's row selected, then a right-click on it choosing command id.
    std::vector<int> RightClickChoosing(int id) {
        // A record just added reaches the list by way of the event loop, so row 0 is used only
        // after messages are pumped and the view has nothing pending.
        ui::PumpWindowMessages();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !view_->HasPending(); }, testsupport::kWorkEndsMs));
        ReportCtrl* report = view_->Report();
        const QModelIndex row = view_->Model()->index(0, CChildView::kColName);
        // ClearAndSelect drops an earlier selection, which matters to the test that right-clicks
        // twice in one fixture.
        report->selectionModel()->select(row,
                                         QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        std::vector<int> offered;
        // Stands in for the user at the pop-up: it notes the ids of the top-level entries in menu
        // order and answers with id, whether or not the menu holds it. A test that cares checks
        // the returned ids.
        SetDeviceMenuTracker([&offered, id](QMenu& menu, const QPoint&) {
            for (QAction* a : menu.actions())
                offered.push_back(a->data().toInt());
            return id;
        });
        // The command and its modal window run to their end inside this emission; callers read
        // what the window showed as soon as the function returns.
        emit report->customContextMenuRequested(report->visualRect(row).center());
        return offered;
    }

    // Members are destroyed in reverse order, so the folder outlasts all the others and table_
    // outlasts ctrler_, which points to it.
    testsupport::TempDir dir_;
    std::string plugins_;
    devices::DeviceInfoDB table_;
    devices::DeviceCtrler ctrler_{&table_};
    devices::VXDeviceSpec spec_;
    DeviceViewCommandSet commands_;
    std::unique_ptr<CChildView> view_;
};

TEST_F(RemoteSetupE2E, RemoteSetupFromTheListOpensTheRealPardeenWindow) {
    ASSERT_TRUE(menutest::LinkRealPardeen(ProgramFolder(), plugins_));
    setuptest::DeviceSpec spec;
    setuptest::SimulatedDevice device(dir_, spec);
    CreateSetupLoaders(plugins_);

    DeviceCommonInfo d = menutest::Maker(1, L"QN-2200", L"Pardeen2");
    d.addresses[0] = L"127.0.0.1";
    d.httpPort = device.Port();
    d.SetPassword("1234");
    ASSERT_TRUE(table_.Add(d));

    QString title;
    int treeItems = 0;
    // Installed before the right-click, which blocks in the modal window until this handler closes
    // it. The handler copies what the checks need, since the window is not there afterwards.
    guitest::WhenModal([&](QWidget* window) {
        title = window->windowTitle();
        if (auto* tree = window->findChild<QTreeWidget*>()) treeItems = tree->topLevelItemCount();
        window->close();
    });
    const std::vector<int> offered = RightClickChoosing(kIdRemoteSetup);
    ASSERT_FALSE(offered.empty());
    EXPECT_EQ(offered.front(), kIdRemoteSetup);
    EXPECT_EQ(title, QStringLiteral("[QN-2200Z] - Lobby"));
    EXPECT_GT(treeItems, 0);
    // Each matching request adds 1 and any other adds 0. Exactly one read is expected, so fetching
    // the configuration twice for one opening fails the test.
    int configReads = 0;
    for (const auto& r : device.Requests())
        configReads += r.method == "GET" && r.path == "/config.txt";
    EXPECT_EQ(configReads, 1);
}

TEST_F(RemoteSetupE2E, RemoteSetupFromTheListOpensTheRealOstrelWindow) {
    ASSERT_TRUE(menutest::LinkRealOstrel(ProgramFolder(), plugins_));
    setuptest::SimulatedDevice device(dir_, setuptest::OstrelSpec());
    CreateSetupLoaders(plugins_);

    DeviceCommonInfo d = menutest::Maker(1, L"VD-2000", L"Ostrel");
    d.addresses[0] = L"127.0.0.1";
    d.httpPort = device.Port();
    d.SetPassword("1234");
    ASSERT_TRUE(table_.Add(d));

    QString title, current;
    guitest::WhenModal([&](QWidget* window) {
        title = window->windowTitle();
        // With no tree or no current item, the text stays empty and the comparison with "Live
        // View" fails.
        if (auto* tree = window->findChild<QTreeWidget*>(); tree && tree->currentItem())
            current = tree->currentItem()->text(0);
        window->close();
    });
    RightClickChoosing(kIdRemoteSetup);
    EXPECT_EQ(title, QStringLiteral("[VD-2000Z] - Dock"));
    EXPECT_EQ(current, QStringLiteral("Live View"));
    int configReads = 0;
    for (const auto& r : device.Requests())
        configReads += r.method == "GET" && r.path == "/config.txt";
    EXPECT_EQ(configReads, 1);
}

TEST_F(RemoteSetupE2E, RemoteSetupOfAnEncoderOpensTheRealWistraWindow) {
    ASSERT_TRUE(menutest::LinkRealWistra(ProgramFolder(), plugins_));
    setuptest::DeviceSpec spec;
    spec.dialect = "wistra";
    spec.config = {
        {"name", "Gate"}, {"model", "VE-1100"}, {"net_ip", "127.0.0.1"}, {"model_customer", "VE-1100Z"}};
    spec.Page("/admin/mpeg4.html", {{"size", "640x480"}});
    setuptest::SimulatedDevice device(dir_, spec);
    CreateSetupLoaders(plugins_);

    DeviceCommonInfo d = menutest::Maker(1, L"VE-1100", L"Wistra");
    d.addresses[0] = L"127.0.0.1";
    d.httpPort = device.Port();
    d.videoPort = 4520;
    d.SetPassword("1234");
    ASSERT_TRUE(table_.Add(d));

    QString title;
    QStringList roots;
    guitest::WhenModal([&](QWidget* window) {
        title = window->windowTitle();
        roots = setuptest::TreeRoots(window);
        window->close();
    });
    RightClickChoosing(kIdRemoteSetup);
    // The title takes "VE-1100Z" from model_customer and "Gate" from name in the device's
    // configuration, not the "VE-1100" of the record.
    EXPECT_EQ(title, QStringLiteral("[VE-1100Z] - Gate"));
    EXPECT_EQ(roots, QStringList({"Video", "Alarm", "System"}));
    // The window read the encoder's stream page with the record's account.
    const auto loads = device.Bodies("/admin/mpeg4.html", "app=get");
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0], "app=get&user=admin&pwd=1234");
}

// An ONVIF device's Remote Setup opens the Dravent window on its service address, also when its check found
// no web port (its protocol list refused, or HTTP and HTTPS off).
TEST_F(RemoteSetupE2E, RemoteSetupOfAnOnvifDeviceOpensTheRealDraventWindowOnItsServiceAddress) {
    ASSERT_TRUE(menutest::LinkRealDravent(ProgramFolder(), plugins_));
    CreateSetupLoaders(plugins_);
    for (const bool webPort : {true, false}) {
        SCOPED_TRACE(webPort ? "with a web port" : "without a web port");
        // A new device for each round, so Last() cannot find a request from the round before.
        onvifla::FakeDevice device;
        ASSERT_TRUE(device.Ok()) << device.Error();
        DeviceCommonInfo d = menutest::Maker(1, L"FC-2000", L"UnknownModel");
        d.addresses[0] = L"127.0.0.1";
        d.onvif = true;
        d.onvifServiceUrl = QString::fromStdString(device.Url()).toStdWString();
        // The record of a device without a web port has no protocol flags; the window must then
        // open from onvifServiceUrl alone.
        if (!webPort) d.protocolFlags = 0;
        d.SetUserName("admin");
        d.SetPassword("secret");
        // Empties the table left by the first round, so that row 0 is this round's device.
        table_.RemoveAll({});
        ASSERT_TRUE(table_.Add(d));

        QStringList roots;
        guitest::WhenModal([&](QWidget* window) {
            roots = setuptest::TreeRoots(window);
            window->close();
        });
        RightClickChoosing(kIdRemoteSetup);
        EXPECT_EQ(roots, QStringList({"Profile", "Video", "Image", "Audio", "Device", "User", "PTZ"}));
        // The request carried the record's user name in its token.
        EXPECT_EQ(device.Last("GetDeviceInformation").tokenUser, "admin");
        EXPECT_EQ(device.Last("GetNetworkInterfaces").action, "GetNetworkInterfaces");
    }
}

TEST_F(RemoteSetupE2E, WebSetUpNvrLogInPageReachesTheDeviceWithItsAccountEncoded) {
    const apptest::PageServer server(dir_);
    const uint16_t port = server.Port();
    ASSERT_NE(port, 0) << server.Log();

    DeviceCommonInfo d = menutest::Maker(1, L"QV-9000", L"Quorrin2");
    d.addresses[0] = L"127.0.0.1";
    d.httpPort = port;
    // The space becomes %20, and "p&w=1#%" becomes p%26w%3D1%23%25. Left bare, the & would split
    // the query and the # would start a fragment, which is not sent to a server. The && between
    // the two fields is expected as it stands.
    d.SetUserName("ad min");
    d.SetPassword("p&w=1#%");
    ASSERT_TRUE(table_.Add(d));
    RightClickChoosing(kIdRemoteSetup);

    QPointer<CDlgWebBrowser> window;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* browser = qobject_cast<CDlgWebBrowser*>(w)) window = browser;
    ASSERT_FALSE(window.isNull());
    EXPECT_FALSE(window->isModal());
    const std::string request = server.FirstRequest();
    // rfind with position 0 matches only at the start, so this checks the request line and ignores
    // the headers after it.
    EXPECT_EQ(request.rfind(
                  "GET /cgi-bin/login_setup.cgi?username=ad%20min&&password=p%26w%3D1%23%25 HTTP/1.1\r\n", 0),
              0u)
        << request.substr(0, 200);
    window->close();
    // The pointer turns null only when the window is destroyed, so closing must also delete it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.isNull(); }, testsupport::kWorkEndsMs));
}

}  // namespace remote_setup_e2e_test
