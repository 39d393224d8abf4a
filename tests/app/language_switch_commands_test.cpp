// The device list's commands right after the user switches the language, in the
// program in a network namespace: the switch refreshes the list, so the device
// is listed again before its status check has chosen the address the program
// uses (the device holds the check's question until the commands have run). Every
// command of the menu that reaches the device by its address must still reach
// it at its wired address: Remote Setup asks the device, Quick View's window
// names it, Open Web Page goes to it and the maintenance questions name it.

#include <QApplication>
#include <QDesktopServices>
#include <QItemSelectionModel>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/devices/device_checker.h"
#include "app/shell/commands/device_menu.h"
#include "app/shell/views/child_view.h"
#include "app/shell/views/device_list_model.h"
#include "app/shell/views/device_record.h"
#include "app/shell/views/report_ctrl.h"
#include "platform/ui/dialog.h"
#include "tests/app/program_in_lab.h"
#include "tests/support/device_http_fake.h"
#include "tests/ui/gui_test.h"

namespace language_switch_commands_test {

using namespace corvexa;
using devices::DeviceCommonInfo;

constexpr char kLobbyMac[] = "00:C7:F2:00:00:01";
constexpr char kLobbyAddress[] = "10.31.1.1";
// How long the program's status check waits for the held answer: far beyond the test.
constexpr uint32_t kHeldCheckMs = 600000;

// Lobby holds the status check's question until the file "hold" exists.
std::string HeldHttp(const std::string& holdFile) {
    return "[{\"bind\": \"10.31.1.1\", \"port\": 80, \"config\": \"model=VX-100\\n\", "
           "\"status\": {\"/system/network.php\": \"hold\"}, \"hold_file\": \"" +
           holdFile + "\"}]";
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
    std::vector<QUrl> opened;
public slots:
    void Open(const QUrl& url) { opened.push_back(url); }
};

struct Language {
    const char* name;
    int command;
};

constexpr Language kLanguages[] = {{"Korean", CMainFrame::kIdLanguageKorean},
                                   {"Japanese", CMainFrame::kIdLanguageJapanese},
                                   {"Russian", CMainFrame::kIdLanguageRussian},
                                   {"English", CMainFrame::kIdLanguageEnglish}};

class LanguageSwitchCommands : public apptest::ProgramInLab, public ::testing::WithParamInterface<Language> {
protected:
    void SetUp() override {
        ProgramInLab::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        hold_ = dir_.File("hold");
        ASSERT_NO_FATAL_FAILURE(StartLab(checkeddevices::kDevices, HeldHttp(hold_).c_str()));
        ui::SetPromptHook(&prompts_);
    }
    void TearDown() override {
        std::ofstream(hold_) << "go";
        ui::SetPromptHook(nullptr);
        ProgramInLab::TearDown();
    }
    std::vector<testsupport::DeviceHttpRequest> Requests() const {
        return testsupport::ReadDeviceHttpRecord(dir_.File("http.txt"));
    }

    std::string hold_;
    apptest::RecordingPrompts prompts_;
};

// Lobby's row in the list, selected; null when it is not listed.
ReportDeviceRecord* SelectLobby(CChildView* list) {
    list->FlushPending();
    DeviceListModel* model = list->Model();
    for (ReportDeviceRecord* r : model->ShownRecords()) {
        if (r->Device().GetMacAddress() != QString::fromLatin1(kLobbyMac).toStdWString()) continue;
        list->Report()->selectionModel()->select(
            model->IndexOf(r), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        return r;
    }
    return nullptr;
}

QWidget* OpenViewer() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && ui::FindControl(w, 1002) && ui::FindControl(w, 1003)) return w;
    return nullptr;
}

TEST_P(LanguageSwitchCommands, EveryCommandThatReachesTheDeviceByItsAddressReachesItAfterTheSwitch) {
    std::unique_ptr<testsupport::NetnsLab::ClientScope> scope;
    std::unique_ptr<CCorvexaV2App> app;
    ASSERT_TRUE(StartProgram(scope, app));
    // However the test ends, the held check is answered before the program stops its checks.
    struct Release {
        std::string file;
        ~Release() { std::ofstream(file) << "go"; }
    } release{hold_};
    CMainFrame* frame = app->MainFrame();
    // The held check ends when the test releases it, not at the checker's few seconds, which a busy
    // machine outlasts before the commands have run.
    frame->Checker().Stop();
    frame->Checker().SetTimeouts({kHeldCheckMs, kHeldCheckMs, kHeldCheckMs});
    frame->Checker().Start();
    CChildView* list = frame->ListView();
    // Found and being checked, then the switch: the list is filled anew.
    ASSERT_TRUE(QTest::qWaitFor([&] { return SelectLobby(list) != nullptr; }, 30000));
    QTest::qWait(static_cast<int>(CMainFrame::kRefreshInterval.count()) + 100);
    ASSERT_TRUE(frame->SendCommand(GetParam().command));
    // The list hears of the removal through its message queue; until then it still shows the row from
    // before the switch, whose check may have ended already (a slow start outlasts the first check).
    ASSERT_TRUE(QTest::qWaitFor([&] { return !list->HasPending(); }, testsupport::kWorkEndsMs));
    ReportDeviceRecord* row = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (row = SelectLobby(list)) != nullptr; }, 30000));
    ASSERT_EQ(row->Device().checkState, -1) << "the status check was not held";
    const std::vector<int> offered = DeviceMenuCommands(row->Device());

    BrowserStandIn browser;
    const QString address = QString::fromLatin1(kLobbyAddress);
    // What each command that reaches the device by its address must have done; run in menu order.
    const std::map<int, std::function<void()>> checks = {
        {kIdRemoteSetup,
         [&] {
             const size_t before = Requests().size();
             QString shown;
             guitest::WhenModal([&](QWidget* window) {
                 shown = window->windowTitle();
                 window->close();
             });
             ASSERT_TRUE(list->SendCommand(kIdRemoteSetup));
             const auto requests = Requests();
             EXPECT_TRUE(std::any_of(requests.begin() + static_cast<std::ptrdiff_t>(before), requests.end(),
                                     [](const testsupport::DeviceHttpRequest& r) {
                                         return r.address == "10.31.1.1:80" && r.path == "/config.txt";
                                     }))
                 << "the device was never asked";
             EXPECT_FALSE(shown.isEmpty()) << "no setup window";
             EXPECT_NE(shown, QStringLiteral("Connection error"));
             for (const auto& box : prompts_.tasks)
                 EXPECT_EQ(box.mainInstruction.indexOf(QStringLiteral("Connection failed")), -1)
                     << box.mainInstruction.toStdString();
             for (const auto& box : prompts_.boxes)
                 EXPECT_EQ(box.text.indexOf(QStringLiteral("Connection failed")), -1)
                     << box.text.toStdString();
         }},
        {kIdQuickView,
         [&] {
             ASSERT_TRUE(list->SendCommand(kIdQuickView));
             QPointer<QWidget> viewer(OpenViewer());
             ASSERT_FALSE(viewer.isNull());
             // The window shows first and is named once it has asked the device.
             EXPECT_TRUE(
                 QTest::qWaitFor([&] { return viewer->windowTitle() == address; }, testsupport::kWorkEndsMs))
                 << viewer->windowTitle().toStdString();
             viewer->close();
             EXPECT_TRUE(QTest::qWaitFor([&] { return viewer.isNull(); }, testsupport::kWorkEndsMs));
         }},
        {kIdOpenWebPage,
         [&] {
             browser.opened.clear();
             ASSERT_TRUE(list->SendCommand(kIdOpenWebPage));
             ASSERT_EQ(browser.opened.size(), 1u);
             EXPECT_EQ(browser.opened[0].host(), address);
         }},
    };
    // The maintenance questions (declined, so nothing is sent) name the one device by its address; they are
    // offered once the device is checked, so only a list that shows them without a check runs them here.
    std::map<int, std::function<void()>> all = checks;
    for (int id : {kIdRestart, kIdReset, kIdFactoryDefault})
        all[id] = [&, id] {
            prompts_.tasks.clear();
            ASSERT_TRUE(list->SendCommand(id));
            ASSERT_EQ(prompts_.tasks.size(), 1u);
            EXPECT_NE(prompts_.tasks[0].mainInstruction.indexOf(address), -1)
                << prompts_.tasks[0].mainInstruction.toStdString();
        };

    // The check stays held throughout: each command reads a device whose address is not chosen yet. Quick
    // View, whose wrong window waits its bound, runs last.
    std::vector<int> order;
    for (int id : offered)
        if (id != kIdQuickView && all.count(id)) order.push_back(id);
    order.push_back(kIdQuickView);
    for (int id : order) {
        SCOPED_TRACE("command " + std::to_string(id));
        EXPECT_NE(std::find(offered.begin(), offered.end(), id), offered.end()) << "not offered";
        row = SelectLobby(list);
        ASSERT_NE(row, nullptr);
        ASSERT_EQ(row->Device().checkState, -1) << "the status check ended before the command";
        all.at(id)();
    }
    for (int id : {kIdRemoteSetup, kIdOpenWebPage, kIdQuickView})
        EXPECT_NE(std::find(order.begin(), order.end(), id), order.end())
            << "command " << id << " not offered";
    app->ExitInstance();
}

INSTANTIATE_TEST_SUITE_P(Languages, LanguageSwitchCommands, ::testing::ValuesIn(kLanguages),
                         [](const ::testing::TestParamInfo<Language>& info) { return info.param.name; });

}  // namespace language_switch_commands_test

#include "language_switch_commands_test.moc"
