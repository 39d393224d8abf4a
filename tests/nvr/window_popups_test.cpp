// The windows the NVR setup window opens over its pages, opened as a user
// opens them, in each of its nine languages: every text whole and large
// enough to read (tests/ui/fit_checks.h and the painted texts), the title
// strip included, and no label or control half in a painted panel. The pickers and the user window
// without a page are in popup_titles_test.cpp. A picture of each is kept for review.

#include <gtest/gtest.h>

#include <QTimer>
#include <QTreeWidgetItemIterator>

#include <functional>
#include <string>

#include "nvr/controls/title_strip.h"
#include "nvr/core/multi_lang.h"
#include "tests/nvr/camera_fixture.h"
#include "tests/nvr/event_page_helpers.h"
#include "tests/nvr/network_page_helpers.h"
#include "tests/nvr/nvr_page_fixture.h"
#include "tests/ui/fit_checks.h"

namespace window_popups_test {

using nvrtest::FakeCamera;
using nvrtest::Pairs;

constexpr int kRegRead = 1010200;
constexpr int kEasyInstallRead = 1010100;
constexpr int kAddCamera = 1;
constexpr int kEditCamera = 2;
constexpr int kCameraList = 1024;
constexpr int kCamEditTabs[] = {1, 2, 3, 4};
constexpr int kTextInDeviceList = 1101;
constexpr int kTextInFirstLan = 17;

// Channel 1 holds the camera; the others are free.
Pairs RegistrationTable(const FakeCamera& camera) {
    Pairs table;
    for (int n = 1; n <= 32; ++n) {
        const bool used = n == 1;
        const std::string ch = "ch" + std::to_string(n) + "_";
        const Pairs keys = {{"name", used ? "Gate" : ""},
                            {"model", used ? "G1" : ""},
                            {"address", used ? camera.address : ""},
                            {"port", used ? std::to_string(camera.port) : "0"},
                            {"user", used ? camera.user : ""},
                            {"password", used ? camera.password : ""},
                            {"profile_token", used ? "P1" : ""},
                            {"profile_name", used ? "Main" : ""},
                            {"protocol", used ? "HTTP" : ""},
                            {"vendor", used ? "Acme" : ""},
                            {"accessible", used ? "1" : "0"},
                            {"eth_number", used ? "1" : "-1"}};
        for (const auto& [key, value] : keys)
            table.emplace_back(ch + key, value);
    }
    return table;
}

// A camera with something on every tab of its edit window.
FakeCamera TabsCamera() {
    FakeCamera camera;
    camera.device = {{"vendor", "Acme"}, {"model", "Dome 9"}, {"ptz_support", "1"}};
    camera.videoSources = {nvrtest::TokenEntry("VS1", "Lens")};
    camera.audioSources = {nvrtest::TokenEntry("AS1", "Mic")};
    camera.videoEncoders = {nvrtest::VideoEncoderEntry("VE1", "Main", "5", "30")};
    camera.audioEncoders = {nvrtest::VoiceEncoderEntry()};
    camera.ptz = {nvrtest::TokenEntry("PTZ1", "Head")};
    camera.profiles = {nvrtest::ProfileEntry("P1", "Main", "VS1", "AS1", "VE1", "AE1", "PTZ1")};
    camera.network = {{"network_token", "eth0"},
                      {"network_dhcp", "0"},
                      {"network_ip", camera.address},
                      {"network_mask", "255.0.0.0"},
                      {"network_gateway", "127.0.0.1"}};
    return camera;
}

// One test per language, each with the time a test has of its own.
class NvrWindowPopups : public nvrtest::NvrPageTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        NvrPageTest::SetUp();
        useLanguage_ = reinterpret_cast<void (*)(int)>(ProbeSymbol("NvrTest_UseLanguage"));
        ASSERT_NE(useLanguage_, nullptr);
    }
    void TearDown() override {
        if (useLanguage_ != nullptr) useLanguage_(0);
        NvrPageTest::TearDown();
    }

    // Shows the row whose page is of that class; null when no row has it.
    static QWidget* ShowPageOf(QWidget* window, const char* className) {
        auto* tree = window->findChild<QTreeWidget*>();
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            tree->setCurrentItem(*it);
            QCoreApplication::sendPostedEvents();
            QWidget* page = ShownPage(window);
            if (page != nullptr && page->inherits(className)) return page;
        }
        return nullptr;
    }

    static QWidget* StripCloseButton(QWidget* dialog) {
        for (QWidget* strip : dialog->findChildren<QWidget*>())
            if (strip->inherits("nvr::CDlgTitleBar"))
                if (QWidget* close = nvrtest::FindCtrl(strip, nvr::kCloseButtonId)) return close;
        ADD_FAILURE() << "no close button";
        return nullptr;
    }

    // Checks the window that press opens over the page, and what each of steps shows in it, then closes
    // it.
    void CheckOpened(const std::string& name, const std::function<void()>& press,
                     const std::vector<std::function<void(QWidget*)>>& steps = {{}}) {
        bool shown = false;
        nvrtest::WhenModalOtherThan(window_, [&](QWidget* dialog) {
            shown = true;
            for (size_t i = 0; i < steps.size(); ++i) {
                if (steps[i]) steps[i](dialog);
                QTest::qWait(20);
                const std::string picture =
                    "nvr-window-" + code_ + "-" + name + (steps.size() > 1 ? "-" + std::to_string(i) : "");
                const std::vector<std::string> faults = nvrtest::UnreadableNvrParts(dialog);
                EXPECT_TRUE(faults.empty()) << picture << guitest::FaultLines(faults);
                guitest::SaveWindowPicture(dialog, picture);
            }
            // The close button of its title strip ends each of them.
            QTimer::singleShot(0, dialog, [dialog] {
                if (QWidget* close = StripCloseButton(dialog)) return nvrtest::ClickWidget(close);
                QTest::keyClick(dialog, Qt::Key_Escape);
            });
        });
        press();
        EXPECT_TRUE(shown) << name;
    }

    void (*useLanguage_)(int) = nullptr;
    QWidget* window_ = nullptr;
    std::string code_;
};

TEST_P(NvrWindowPopups, EveryWindowOverAPageIsReadable) {
    const FakeCamera camera = TabsCamera();
    nvrtest::AddCamera(recorder, camera);
    recorder.state["config"] = QStringLiteral("total_ch=4\r\n");
    recorder.SetTable(kRegRead, RegistrationTable(camera));
    recorder.SetTable(kEasyInstallRead, {{"enable", "0"}});
    recorder.state["any_read"] = true;
    recorder.Start();
    code_ = nvr::GetLanguageCode(GetParam());
    useLanguage_(GetParam());
    RunSetup([&](QWidget* window) {
        window_ = window;
        QWidget* page = ShowPageOf(window, "nvr::CBasicCamManReg");
        ASSERT_NE(page, nullptr);
        CheckOpened("camera-search", [&] { Press(page, kAddCamera); });
        auto* list = nvrtest::FindCtrl<QTreeWidget>(page, kCameraList);
        ASSERT_NE(list, nullptr);
        list->setCurrentItem(list->topLevelItem(0));
        QCoreApplication::sendPostedEvents();
        std::vector<std::function<void(QWidget*)>> tabs = {{}};
        for (const int tab : kCamEditTabs)
            tabs.push_back([tab](QWidget* dialog) {
                for (QWidget* child : dialog->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                    if (child->property("corvexaCtrlId").isValid() &&
                        child->property("corvexaCtrlId").toInt() == tab)
                        return nvrtest::ClickWidget(child);
            });
        CheckOpened(
            "camera-edit", [&] { Press(page, kEditCamera); }, tabs);
        // The Text-In device window, with a serial device and with a network one.
        QWidget* textIn = ShowPageOf(window, "nvr::CEvtTextIn");
        ASSERT_NE(textIn, nullptr);
        CheckOpened("text-in-device", [&] { nvrtest::ClickCell(nvrtest::EventTable(textIn), 1, 3); },
                    {{}, [](QWidget* dialog) { nvrtest::Pick(dialog, kTextInDeviceList, kTextInFirstLan); }});
    });
}

INSTANTIATE_TEST_SUITE_P(Languages, NvrWindowPopups, ::testing::Range(1, nvr::kLanguageCount + 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return nvr::GetLanguageCode(info.param);
                         });

}  // namespace window_popups_test
