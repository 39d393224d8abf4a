// Every way the device list and the group tree open a window or wait on a
// device, generated rather than listed: every model of the shipped model list
// (and an ONVIF device of another maker) times every command its one-device
// and two-device menus and its tree node menus offer, read from the menus
// themselves and run through the one dispatch of each menu, against a device
// that takes the connection and never answers. The same table runs against a
// device that refuses the connection and one whose address never answers a
// connect, one model for each way the commands treat a device (the other
// models of the same family go the same way). Whatever shows is given up as a
// user would: a wait window by its Cancel (the main window takes a click
// first), a dialog by Escape (or, in a second run, answered with its default
// button so that the command goes on to the device; the only run for a device
// that cannot be reached), any other window by its close. Each command must
// then have returned, left nothing on the screen and no busy cursor, and
// closed every connection it made to the device. The main window's menu bar
// goes through the same check.

#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "app/devices/model_list_db.h"
#include "app/devices/model_list_update.h"
#include "app/shell/commands/device_menu.h"
#include "app/shell/commands/tree_node_menu.h"
#include "app/shell/corvexa_app.h"
#include "app/shell/main_frame.h"
#include "app/shell/pluginhost/plugin_host.h"
#include "app/shell/pluginhost/setup_loader.h"
#include "platform/ui/dialog.h"
#include "platform/ui/prompts.h"
#include "tests/app/app_test_support.h"
#include "tests/app/menu_test_support.h"
#include "tests/support/netns.h"
#include "tests/support/process.h"
#include "tests/support/silent_host.h"
#include "tests/support/wait_until.h"
#include "tests/ui/gui_test.h"
#include "tests/ui/opening_check.h"

namespace window_openings_test {

using devices::DeviceCommonInfo;
using devices::DeviceList;

struct DeviceKind {
    std::string name;
    std::wstring model, key;
    bool onvif = false;
};

void PrintTo(const DeviceKind& kind, std::ostream* os) {
    *os << kind.name;
}

// Every model of the shipped model list with the key the finder gives it, and
// a device of another maker that only speaks ONVIF.
std::vector<DeviceKind> KindsOfTheModelList() {
    // The list the program reads, in its folder.
    const std::string path = corvexa::ProgramFolder() + "/ModelList.xml";
    devices::ModelListDB db;
    db.SetPath(QString::fromStdString(path).toStdWString());
    std::vector<DeviceKind> kinds;
    if (db.Load() != 1) return kinds;
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) return kinds;
    const QString text = QString::fromUtf8(file.readAll());
    const QRegularExpression model(QStringLiteral("<Model name=\"([^\"]+)\""));
    for (auto it = model.globalMatch(text); it.hasNext();) {
        const QString name = it.next().captured(1);
        DeviceKind kind;
        kind.model = name.toStdWString();
        kind.key = db.GetModelType(kind.model);
        kind.name = QString(name)
                        .replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")), QStringLiteral("_"))
                        .toStdString();
        kinds.push_back(kind);
    }
    kinds.push_back({"OnvifDeviceOfAnotherMaker", L"FC-2000", L"", true});
    return kinds;
}

DeviceCommonInfo Record(const DeviceKind& kind, const std::string& host, int port, int index) {
    DeviceCommonInfo d;
    d.modelName = kind.model;
    d.modelType = kind.key;
    const std::wstring address(host.begin(), host.end());
    d.addresses = {address, L"", L""};
    d.activeAddressIndex = 0;
    d.httpPort = port;
    d.httpsPort = 1;
    d.videoPort = port;
    d.protocolFlags = 1;
    d.onvif = kind.onvif ? 1 : 0;
    d.onvifServiceUrl = L"http://" + address + L":" + std::to_wstring(port) + L"/onvif/device_service";
    d.SetMacAddress(L"00:C7:F2:00:00:0" + std::to_wstring(index));
    d.SetUserName("admin");
    d.SetPassword("1234");
    d.checkState = 0;
    // Every command the menus know is offered.
    d.cameraModuleUpgrade = d.ptzModuleUpgrade = d.analyticsUpgrade = true;
    return d;
}

// What the device does with a connection.
enum class Peer { kSilent, kRefuses, kNeverAnswers };

struct OpeningCase {
    DeviceKind kind;
    Peer peer;
};

void PrintTo(const OpeningCase& c, std::ostream* os) {
    *os << c.kind.name;
}

std::vector<OpeningCase> Cases(const std::vector<DeviceKind>& kinds, Peer peer) {
    std::vector<OpeningCase> cases;
    for (const DeviceKind& kind : kinds)
        cases.push_back({kind, peer});
    return cases;
}

// One model for each way the commands treat a device: its family, the plug-in
// that opens it, what Quick View asks it and the commands its menus offer.
std::vector<DeviceKind> OneKindPerTreatment() {
    std::vector<DeviceKind> kinds;
    std::set<std::tuple<std::wstring, int, int, int, int, std::vector<int>, std::vector<int>>> seen;
    for (const DeviceKind& kind : KindsOfTheModelList()) {
        const DeviceCommonInfo d = Record(kind, "127.0.0.1", 80, 1);
        const corvexa::SetupDispatch setup = corvexa::ChooseSetupPlugin(d, 80, 80, kind.onvif);
        const auto treatment =
            std::make_tuple(kind.key, static_cast<int>(setup.target), setup.typeCode, setup.nvrKind,
                            corvexa::QuickViewTargetFor(d, kind.onvif).mode, corvexa::DeviceMenuCommands(d),
                            corvexa::MultiDeviceMenuCommands({d, Record(kind, "127.0.0.1", 80, 2)}));
        if (seen.insert(treatment).second) kinds.push_back(kind);
    }
    return kinds;
}

// The command ids of a menu and its pop-ups that a user can choose.
void ChoosableCommands(const QMenu& menu, std::vector<int>& ids) {
    for (QAction* action : menu.actions()) {
        if (action->menu() != nullptr)
            ChoosableCommands(*action->menu(), ids);
        else if (action->isEnabled() && action->data().toInt() != 0)
            ids.push_back(action->data().toInt());
    }
}

// A port on loopback that refuses every connection: bound, never listening.
class RefusingPort {
public:
    RefusingPort() {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd_ >= 0 && bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            port_ = ntohs(address.sin_port);
    }
    ~RefusingPort() {
        if (fd_ >= 0) close(fd_);
    }
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;
    uint16_t Port() const { return port_; }

private:
    int fd_ = -1;
    uint16_t port_ = 0;
};

// Gives up whatever a command shows, as a user would, and notes it.
class UserStandIn {
public:
    // proceed: a dialog is answered with its default button (the user goes on to the device), else with
    // Escape.
    UserStandIn(guitest::MainWindowStandIn& main, std::vector<std::string>& events, int& clicks, bool proceed,
                const QString& file)
        : main_(main), events_(events), clicks_(clicks), proceed_(proceed), file_(file) {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible()) before_.insert(top);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Look(); });
        timer_.start(10);
    }
    // Windows of the command still on the screen.
    int Left() const {
        int left = 0;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && !before_.contains(top)) ++left;
        return left;
    }

private:
    void Look() {
        if (QWidget* wait = guitest::ShownWaitWindow()) {
            if (wait == lastWait_) return;
            lastWait_ = wait;
            events_.push_back("wait window");
            const int clicks = clicks_;
            QTest::mouseClick(main_.Button(), Qt::LeftButton);
            if (clicks_ == clicks) events_.push_back("the main window took no click");
            guitest::GiveUpWaitWindow(wait, guitest::GiveUpBy::kCancel);
            return;
        }
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || !modal->isVisible()) {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->isVisible() && !before_.contains(top) && !top->isModal()) {
                    events_.push_back("window closed");
                    top->close();
                }
            return;
        }
        if (modal != lastModal_) {
            lastModal_ = modal;
            ticks_ = 0;
            events_.push_back("dialog \"" + modal->windowTitle().toStdString() + "\"");
            // Going on, a file dialog takes the file; any other dialog its default button.
            if (auto* files = qobject_cast<QFileDialog*>(modal); files != nullptr && proceed_) {
                files->selectFile(file_);
                QMetaObject::invokeMethod(files, "accept");
                return;
            }
            QTest::keyClick(modal, proceed_ ? Qt::Key_Return : Qt::Key_Escape);
            return;
        }
        // Not ended by that (a default button that refused, or off): Escape, its close, then a note and an
        // end by force.
        ++ticks_;
        if (ticks_ == 30) QTest::keyClick(modal, Qt::Key_Escape);
        if (ticks_ == 60) modal->close();
        if (ticks_ == 120) {
            events_.push_back("a dialog refused Escape and its close");
            if (auto* dialog = dynamic_cast<ui::Dialog*>(modal)) dialog->EndDialog(ui::kIdCancel);
        }
    }

    guitest::MainWindowStandIn& main_;
    std::vector<std::string>& events_;
    int& clicks_;
    bool proceed_;
    QString file_;  // what a file dialog is given
    QSet<QWidget*> before_;
    QTimer timer_;
    QPointer<QWidget> lastWait_, lastModal_;
    int ticks_ = 0;
};

// Runs a command beside a main window (run gets it as the parent) while a user
// gives up whatever it shows, then checks that nothing of it is left; the
// events in order, as a trace for a failure. asked: whether the command asked
// the device (null: not known).
std::string RunAsTheUserGivesUp(const std::function<void(QWidget*)>& run, bool proceed, const QString& file,
                                const std::function<bool()>& asked = {}) {
    std::vector<std::string> events;
    int clicks = 0;
    guitest::MainWindowStandIn main(events);
    QObject::connect(main.Button(), &QPushButton::clicked, [&clicks] { ++clicks; });
    {
        UserStandIn user(main, events, clicks, proceed, file);
        run(&main.Window());
        // A command that asked the device showed what it waited in (a wait window, a dialog or a window of
        // its own) before it returned.
        if (asked && asked()) {
            EXPECT_FALSE(events.empty()) << "the device was asked behind no window";
        }
        events.push_back("returned");
        // A window the command left open (a viewer) is closed as well.
        EXPECT_TRUE(QTest::qWaitFor([&] { return user.Left() == 0; }, testsupport::kWorkEndsMs))
            << "a window of the command stayed";
    }
    std::string trace;
    for (const std::string& e : events)
        trace += "\n  " + e;
    for (const char* bad : {"the main window took no click", "a dialog refused Escape and its close"})
        EXPECT_EQ(std::count(events.begin(), events.end(), std::string(bad)), 0) << bad << trace;
    EXPECT_EQ(guitest::ShownWaitWindow(), nullptr) << trace;
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << trace;
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << trace;
    return trace;
}

// Catches the pages handed to the user's browser.
class BrowserStandIn : public QObject {
    Q_OBJECT
public:
    BrowserStandIn() {
        for (const char* scheme : {"http", "https"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "Open");
    }
    ~BrowserStandIn() override {
        for (const char* scheme : {"http", "https"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
public slots:
    void Open(const QUrl&) {}
};

class WindowOpenings : public ::testing::TestWithParam<OpeningCase> {
protected:
    void SetUp() override {
        // The recorders of the second family open their web pages in the program's browser.
        menutest::PrepareWebEngine();
        guitest::App();
        file_ = dir_.File("device-file.bin");
        testsupport::WriteFile(file_, std::string(4096, 'f'));
        prompts_.path = QString::fromStdString(file_);
        prompts_.taskAnswer = ui::kIdYes;
        ui::SetPromptHook(&prompts_);
        corvexa::CreateSetupLoaders(corvexa::ProgramFolder());
    }
    void TearDown() override {
        corvexa::DestroySetupLoaders();
        ui::SetPromptHook(nullptr);
    }
    testsupport::TempDir dir_;
    std::string file_;
    apptest::RecordingPrompts prompts_;
};

TEST_P(WindowOpenings, EveryCommandOfTheMenusShowsWhatItWaitsForAndEndsWhenGivenUp) {
    const DeviceKind& kind = GetParam().kind;
    const Peer peerKind = GetParam().peer;
    BrowserStandIn browser;
    testsupport::SilentPeer peer;
    ASSERT_NE(peer.Port(), 0);
    RefusingPort refusing;
    ASSERT_NE(refusing.Port(), 0);
    std::string host = "127.0.0.1";
    int port = peerKind == Peer::kSilent ? peer.Port() : refusing.Port();
    std::unique_ptr<testsupport::SilentHost> silentHost;
    std::unique_ptr<testsupport::NetnsLab::ClientScope> inside;
    if (peerKind == Peer::kNeverAnswers) {
        silentHost = std::make_unique<testsupport::SilentHost>();
        SKIP_WITHOUT_SILENT_HOST(*silentHost);
        // The commands' workers start from here and stay in the namespace.
        inside = std::make_unique<testsupport::NetnsLab::ClientScope>(silentHost->Lab());
        ASSERT_TRUE(inside->Entered());
        host = silentHost->Address();
        port = 80;
    }
    const DeviceList one{Record(kind, host, port, 1)};
    const DeviceList two{Record(kind, host, port, 1), Record(kind, host, port, 2)};

    // Each menu the devices show, as the views build it, and the dispatch its commands go through.
    struct Menu {
        const char* name;
        std::unique_ptr<QMenu> menu;
        std::function<void(int, const corvexa::DeviceMenuContext&)> run;
    };
    std::vector<Menu> menus;
    menus.push_back(
        {"device menu of one device",
         corvexa::BuildDeviceMenu(corvexa::DeviceMenuCommands(one.front()), one, nullptr, nullptr),
         [&](int id, const corvexa::DeviceMenuContext& context) {
             EXPECT_TRUE(corvexa::RunDeviceMenuCommand(id, one, context));
         }});
    menus.push_back({"device menu of two devices",
                     corvexa::BuildDeviceMenu(corvexa::MultiDeviceMenuCommands(two), two, nullptr, nullptr),
                     [&](int id, const corvexa::DeviceMenuContext& context) {
                         EXPECT_TRUE(corvexa::RunDeviceMenuCommand(id, two, context));
                     }});
    menus.push_back({"model node menu", corvexa::BuildModelNodeMenu(two, nullptr, nullptr),
                     [&](int id, const corvexa::DeviceMenuContext& context) {
                         EXPECT_TRUE(corvexa::IsTreeNodeCommand(id));
                         corvexa::RunTreeNodeCommand(id, corvexa::TreeNodeKind::kModel, two, context.command);
                     }});
    // Only devices that speak ONVIF are under the ONVIF node.
    if (kind.onvif)
        menus.push_back({"ONVIF node menu", corvexa::BuildOnvifNodeMenu(two, nullptr, nullptr),
                         [&](int id, const corvexa::DeviceMenuContext& context) {
                             EXPECT_TRUE(corvexa::IsTreeNodeCommand(id));
                             corvexa::RunTreeNodeCommand(id, corvexa::TreeNodeKind::kOnvif, two,
                                                         context.command);
                         }});
    // Giving up at the first dialog reaches the device only for a device that is there; any device reached
    // is reached by going on as well.
    const std::vector<bool> ways =
        peerKind == Peer::kSilent ? std::vector<bool>{false, true} : std::vector<bool>{true};
    int runs = 0;
    for (const Menu& m : menus) {
        std::vector<int> commands;
        if (m.menu) ChoosableCommands(*m.menu, commands);
        for (int id : commands)
            for (const bool proceed : ways) {
                SCOPED_TRACE(std::string(m.name) + ", command " + std::to_string(id) +
                             (proceed ? ", going on" : ", giving up"));
                ++runs;
                const int asked = peer.Accepted();
                const std::string trace = RunAsTheUserGivesUp(
                    [&](QWidget* parent) {
                        corvexa::DeviceMenuContext context;
                        context.command.parent = parent;
                        context.onvifView = kind.onvif;
                        m.run(id, context);
                    },
                    proceed, QString::fromStdString(file_), [&] { return peer.Accepted() > asked; });
                EXPECT_TRUE(testsupport::WaitUntil([&] { return peer.Open() == 0; }))
                    << "a connection to the device stayed open" << trace;
            }
    }
    EXPECT_GT(runs, 0) << "no command was offered";
}

INSTANTIATE_TEST_SUITE_P(ModelList, WindowOpenings,
                         ::testing::ValuesIn(Cases(KindsOfTheModelList(), Peer::kSilent)),
                         [](const ::testing::TestParamInfo<OpeningCase>& info) {
                             return info.param.kind.name;
                         });
INSTANTIATE_TEST_SUITE_P(Refused, WindowOpenings,
                         ::testing::ValuesIn(Cases(OneKindPerTreatment(), Peer::kRefuses)),
                         [](const ::testing::TestParamInfo<OpeningCase>& info) {
                             return info.param.kind.name;
                         });
INSTANTIATE_TEST_SUITE_P(NeverAnswers, WindowOpenings,
                         ::testing::ValuesIn(Cases(OneKindPerTreatment(), Peer::kNeverAnswers)),
                         [](const ::testing::TestParamInfo<OpeningCase>& info) {
                             return info.param.kind.name;
                         });

// The main window's menus, read from its menu bar: every command a user can
// choose there (but Exit, which ends the program) runs beside a device that
// never answers in the device table, each dialog given up by Escape. None may
// leave a window, a wait or a busy cursor behind, or hold a connection to the
// device.
class MainWindowMenus : public ::testing::Test {
protected:
    void SetUp() override {
        guitest::App();
        apptest::UsePrivateXdgFolders(dir_);
        ui::SetPromptHook(&prompts_);
        // No probe leaves this process.
        corvexa::CMainFrame::SetDiscoveryStarter([](devices::DeviceFinder&, unsigned) { return true; });
    }
    void TearDown() override {
        corvexa::CMainFrame::SetDiscoveryStarter(nullptr);
        ui::SetPromptHook(nullptr);
    }
    testsupport::TempDir dir_;
    apptest::RecordingPrompts prompts_;
};

TEST_F(MainWindowMenus, EveryCommandEndsWithNothingLeftBesideASilentDevice) {
    testsupport::SilentPeer peer;
    ASSERT_NE(peer.Port(), 0);
    auto app = std::make_unique<corvexa::CCorvexaV2App>();
    ASSERT_TRUE(app->InitInstance());
    corvexa::CMainFrame* frame = app->MainFrame();
    ASSERT_NE(frame, nullptr);
    frame->Table().Add(Record({"silent", L"VX-100", L"Pardeen", false}, "127.0.0.1", peer.Port(), 1));
    // The model list's update server is the silent peer too: nothing leaves this machine.
    testsupport::WriteFile(devices::UpdateSettingsPath(),
                           "server_host=127.0.0.1\nserver_port=" + std::to_string(peer.Port()) + "\n");
    std::vector<int> commands;
    for (QAction* action : frame->menuBar()->actions())
        if (action->menu() != nullptr) ChoosableCommands(*action->menu(), commands);
    ASSERT_FALSE(commands.empty()) << "the menu bar offered no command";
    int runs = 0;
    for (int id : commands) {
        if (id == corvexa::CCorvexaV2App::kIdAppExit) continue;
        SCOPED_TRACE("command " + std::to_string(id));
        ++runs;
        // The action of the menu as it is now (a language switch builds the menus anew).
        RunAsTheUserGivesUp(
            [&](QWidget*) {
                if (QAction* action = frame->CommandAction(id)) action->trigger();
            },
            false, QString());
    }
    EXPECT_GT(runs, 0);
    app.reset();
    EXPECT_TRUE(testsupport::WaitUntil([&] { return peer.Open() == 0; }))
        << "a connection to the device stayed open";
}

}  // namespace window_openings_test

#include "window_openings_test.moc"
