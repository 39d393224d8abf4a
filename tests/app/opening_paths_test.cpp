// Every way from the device menu into a device's window, with a device that
// takes the connection and never answers and with one that cannot be reached:
// Remote Setup through each setup plug-in and both recorder builds, and a
// maintenance command. While the device has not answered, the wait window
// shows with its Cancel and the main window takes a click; Cancel, Escape or
// the wait window's close end the opening without the device's bound, show no
// message and no window, and close the device's connections.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/shell/commands/device_commands.h"
#include "app/shell/dialogs/login_dlg.h"
#include "app/shell/pluginhost/plugin_host.h"
#include "platform/ui/prompts.h"
#include "tests/app/app_test_support.h"
#include "tests/support/netns.h"
#include "tests/support/silent_host.h"
#include "tests/support/wait_until.h"
#include "tests/ui/gui_test.h"
#include "tests/ui/opening_check.h"

namespace opening_paths_test {

using devices::DeviceCommonInfo;
using guitest::GiveUpBy;

// One row of the table below. The name becomes part of the gtest case name, so it may hold only
// letters and digits. Both recorder rows share one modelType and differ by model alone; the
// Dravent row has a key of no known model and sets onvif.
struct OpeningPath {
    const char* name;
    const wchar_t* modelType;
    const wchar_t* model;
    bool onvif;
};

// The model-type keys the host dispatches on, one per plug-in and recorder build.
constexpr OpeningPath kPaths[] = {
    {"Pardeen", L"Pardeen2", L"QN-2200", false}, {"Ostrel", L"Ostrel", L"VD-2000", false},
    {"Wistra", L"Wistra", L"VE-1100", false},    {"Dravent", L"UnknownModel", L"FC-2000", true},
    {"Tolvane", L"Quorrin", L"QV-7101", false},  {"Tolvane32CH", L"Quorrin", L"QV-8016", false},
};

// kSilent uses a peer on loopback; kUnreachable needs a network namespace, and its cases are
// skipped where that cannot be set up.
enum class DeviceKind { kSilent, kUnreachable };

struct OpeningCase {
    OpeningPath path;
    DeviceKind device;
};

// Gives names such as PardeenSilent or Tolvane32CHUnreachable; gtest requires them to be unique
// within the suite.
std::string CaseName(const ::testing::TestParamInfo<OpeningCase>& info) {
    return std::string(info.param.path.name) +
           (info.param.device == DeviceKind::kSilent ? "Silent" : "Unreachable");
}

// Six paths with two kinds of device each make twelve cases, the silent one first for each path.
std::vector<OpeningCase> AllCases() {
    std::vector<OpeningCase> cases;
    for (const OpeningPath& path : kPaths)
        for (DeviceKind device : {DeviceKind::kSilent, DeviceKind::kUnreachable})
            cases.push_back({path, device});
    return cases;
}

DeviceCommonInfo Record(const OpeningPath& path, const std::string& host, int port) {
    DeviceCommonInfo d;
    d.modelName = path.model;
    d.modelType = path.modelType;
    // Widens character by character, which is enough for the plain ASCII addresses used here.
    const std::wstring address(host.begin(), host.end());
    d.addresses = {address, L"", L""};
    d.activeAddressIndex = 0;
    d.httpPort = port;
    d.httpsPort = 1;
    d.videoPort = 4520;
    d.protocolFlags = 1;
    d.onvif = path.onvif ? 1 : 0;
    d.onvifServiceUrl = L"http://" + address + L":" + std::to_wstring(port) + L"/onvif/device_service";
    d.SetUserName("admin");
    d.SetPassword("1234");
    return d;
}

class OpeningPaths : public ::testing::TestWithParam<OpeningCase> {
protected:
    void SetUp() override {
        guitest::App();
        // The hook points into this fixture, so TearDown has to take it back before prompts_ is
        // destroyed.
        ui::SetPromptHook(&prompts_);
        corvexa::CreateSetupLoaders(corvexa::ProgramFolder());
    }
    // The loaders go first, while the hook still records any prompt raised on the way.
    void TearDown() override {
        corvexa::DestroySetupLoaders();
        ui::SetPromptHook(nullptr);
    }
    apptest::RecordingPrompts prompts_;
};

TEST_P(OpeningPaths, RemoteSetupShowsItsWaitBesideAUsableMainWindowAndEveryGiveUpEndsItAtOnce) {
    const OpeningCase& c = GetParam();
    std::unique_ptr<testsupport::SilentHost> host;
    // Declared after host, so the test leaves the namespace before the host that owns the lab is
    // destroyed.
    std::unique_ptr<testsupport::NetnsLab::ClientScope> inside;
    if (c.device == DeviceKind::kUnreachable) {
        host = std::make_unique<testsupport::SilentHost>();
        SKIP_WITHOUT_SILENT_HOST(*host);
        // The requests' workers start from here and stay in the namespace.
        inside = std::make_unique<testsupport::NetnsLab::ClientScope>(host->Lab());
        ASSERT_TRUE(inside->Entered());
    }
    // Each way of giving up starts with empty prompt records and a new peer, so Accepted() counts
    // connections of this round alone.
    for (GiveUpBy by : {GiveUpBy::kCancel, GiveUpBy::kEscape, GiveUpBy::kClose}) {
        SCOPED_TRACE(guitest::GiveUpName(by));
        prompts_.boxes.clear();
        prompts_.tasks.clear();
        testsupport::SilentPeer peer;
        ASSERT_NE(peer.Port(), 0);
        const DeviceCommonInfo record = c.device == DeviceKind::kSilent
                                            ? Record(c.path, "127.0.0.1", peer.Port())
                                            : Record(c.path, host->Address(), 80);
        bool windowShowed = false;
        // Looks for a modal window every 10 ms while the opening runs. The wait window leaves the
        // main window usable, so a visible modal one is a window that should not have come;
        // closing it keeps its loop from holding up the test.
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible()) {
                windowShowed = true;
                modal->close();
            }
        });
        watch.start(10);
        // The last condition holds the give-up back until a silent device has accepted a
        // connection, so there is an open one to be closed. An unreachable device accepts nothing,
        // so there it is true from the start.
        const auto events = guitest::CheckOpening(
            by,
            [&] {
                corvexa::OpenDeviceSetupForDevice(record, nullptr, L"admin", L"1234", record.httpPort, 4520,
                                                  0, false);
            },
            [&] { return false; }, [&] { return c.device != DeviceKind::kSilent || peer.Accepted() >= 1; });
        watch.stop();
        EXPECT_EQ(events, guitest::OpeningGivenUp());
        EXPECT_FALSE(windowShowed) << "the window of a given-up opening showed";
        // The streamed text is evaluated only when the check fails, so front() is not called on an
        // empty list.
        EXPECT_TRUE(prompts_.boxes.empty()) << prompts_.boxes.front().text.toStdString();
        EXPECT_TRUE(prompts_.tasks.empty());
        EXPECT_EQ(guitest::ShownWaitWindow(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        if (c.device == DeviceKind::kSilent) {
            EXPECT_GE(peer.Accepted(), 1) << "the device was never asked";
            // Polled, because the peer may notice the closed connection a little after the opening
            // has returned.
            EXPECT_TRUE(testsupport::WaitUntil([&] { return peer.Open() == 0; }))
                << "a given-up opening left the device's connection open";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryPlugin, OpeningPaths, ::testing::ValuesIn(AllCases()), CaseName);

// Prompts with task buttons are answered Yes, so the command goes on to the device. The login
// limit of 60000 ms is long enough that a quick end comes from Cancel and not from the time
// running out.
class MaintenanceOpening : public ::testing::Test {
protected:
    void SetUp() override {
        guitest::App();
        prompts_.taskAnswer = ui::kIdYes;
        ui::SetPromptHook(&prompts_);
        context_.lang = &lang_;
        context_.loginTimeoutMs = 60000;
    }
    void TearDown() override { ui::SetPromptHook(nullptr); }
    apptest::RecordingPrompts prompts_;
    corvexa::CLangIni lang_;
    corvexa::DeviceCommandContext context_;
};

TEST_F(MaintenanceOpening, ARestartOfASilentDeviceWaitsBehindItsOwnCancelAndSendsNothingOnceGivenUp) {
    testsupport::SilentPeer peer;
    ASSERT_NE(peer.Port(), 0);
    DeviceCommonInfo device = Record(kPaths[0], "127.0.0.1", peer.Port());
    // Record leaves the MAC address empty; the outcome checked below counts restarts sent by MAC
    // apart from those sent over ONVIF.
    device.SetMacAddress(L"00:C7:F2:00:00:01");
    // Set up before the command, whose login window opens inside the call. A modal window of
    // another type is left alone.
    guitest::WhenModal([](QWidget* w) {
        auto* login = qobject_cast<corvexa::LoginDialog*>(w);
        if (!login) return;
        login->SetDlgItemText(corvexa::LoginDialog::kIdUserName, "admin");
        login->SetDlgItemText(corvexa::LoginDialog::kIdPassword, "secret");
        login->SendCommand(ui::kIdOk);
    });
    devices::MaintenanceOutcome outcome;
    const auto events = guitest::CheckOpening(
        GiveUpBy::kCancel,
        [&] {
            outcome = corvexa::RunMaintenanceCommand(corvexa::MaintenanceKind::kRestart, {device}, context_);
        },
        {}, [&] { return peer.Accepted() >= 1; });
    EXPECT_EQ(events, guitest::OpeningGivenUp());
    // Zero for the sum means that neither way of sending was used.
    EXPECT_EQ(outcome.byMac + outcome.onvif, 0) << "a given-up restart was sent";
    EXPECT_TRUE(prompts_.boxes.empty());
    EXPECT_GE(peer.Accepted(), 1);
    EXPECT_TRUE(testsupport::WaitUntil([&] { return peer.Open() == 0; }));
}

}  // namespace opening_paths_test
