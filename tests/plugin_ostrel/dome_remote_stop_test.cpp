// A move always gets its stop: the dome remote of an Ostrel window (modal, as
// the program runs it, so the remote is a window its waiting window owns) with
// a dome slow to answer the press. A release made while the press waits, the
// window's close and Escape followed by another page each end in a stop the
// dome receives once it answers; so does the program's quit right after the
// window's close, while a quit that owes nothing ends at once.

#include "plugin/framework/plugin_exports.h"
#include "plugin/pages/setup_dome_preset.h"
#include "plugin/pages/setup_dome_preset_info.h"
#include "plugin/ptz_remote/owed_stop.h"
#include "plugin/ptz_remote/setup_ptz_control.h"
#include "plugin/ptz_remote/setup_ptz_remocon.h"
#include "tests/plugin_ostrel/ostrel_dome_fixture.h"
#include "tests/ptz/http_peers.h"
#include "tests/support/case_name.h"
#include "tests/support/deadlines.h"
#include "tests/ui/gui_test.h"

#include <QAbstractButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace dome_remote_stop_test {

using Info = setup::CSetupDomePresetInfo;

enum class During { kRelease, kWindowClose, kEscapeThenOtherPage };

struct StopCase {
    const char* name;
    During during;
};

const StopCase kStopCases[] = {
    {"a release while the press waits", During::kRelease},
    {"the window's close while the press waits", During::kWindowClose},
    {"Escape while the press waits, then another page", During::kEscapeThenOtherPage},
};

const std::vector<std::string> kMoveAndStop = {"ch=1&pspd=4&tspd=4&move=up", "ch=1&move=stop"};

class DomeRemoteStopWindow : public setuptest::OstrelDomeTest {
protected:
    // The PTZ queries the dome read, in order (keep-alives left out).
    std::vector<std::string> Commands(const ptz_test::PtzDevice& dome) const {
        std::vector<std::string> queries;
        for (const std::string& line : dome.Requests()) {
            const size_t from = line.find('?') + 1;
            const std::string query = line.substr(from, line.rfind(" HTTP/1.1") - from);
            if (query.rfind("keepalive=", 0) != 0) queries.push_back(query);
        }
        return queries;
    }
    // The window opened modally on the Preset tab and its remote on dome; the remote's ▲ button, or null.
    QWidget* OpenRemote(const ptz_test::PtzDevice& dome) {
        if (!Open(DomeSpec("C_D", "/ptz/preset.php", {{"preset_list", "1"}, {"preset_number", "1"}}),
                  [](setup::CMainDialog& window) { window.setWindowModality(Qt::ApplicationModal); }))
            return nullptr;
        Click(QStringLiteral("Dome Configuration"));
        SelectTab(QStringLiteral("Preset"));
        page_ = Shown<setup::CSetupDomePreset>();
        if (!page_) return nullptr;
        // The remote connects to the dome's own control port.
        Dialog().Connection().httpPort = dome.Port();
        page_->Info()->Item<QAbstractButton>(Info::kOstrelIdPresetSetup)->click();
        setup::CSetupPTZRemocon* remote = page_->Info()->Remote();
        if (!remote || !remote->isVisible()) return nullptr;
        EXPECT_EQ(remote->Client()->IsConnected(), 1);
        return remote->ControlPage()->GetDlgItem(setup::CSetupPTZControl::kIdUp);
    }
    // The program's quit as the plug-in meets it: the window's modal run has ended, and the host's
    // last call before unloading the plug-in destroys its setup object.
    void Quit() {
        Dialog().DestroySetupWindow();
        DestroyDeviceSetup(dialog_.release());
    }

    testsupport::TempDir domeDir_;
    setup::CSetupDomePreset* page_ = nullptr;
};

class DomeRemoteStop : public DomeRemoteStopWindow, public ::testing::WithParamInterface<size_t> {};

TEST_P(DomeRemoteStop, TheDomeHearsTheStopOnceItAnswersThePress) {
    const StopCase& c = kStopCases[GetParam()];
    ptz_test::PtzDevice dome(domeDir_, ptz_test::PtzDevice::Options{"ok", nullptr, 0, true});
    QWidget* up = OpenRemote(dome);
    ASSERT_NE(up, nullptr);
    setup::CSetupDomePreset* page = page_;

    ASSERT_TRUE(dome.GoAway());
    QTimer atTheDome;
    QObject::connect(&atTheDome, &QTimer::timeout, [&] {
        if (!dome.HoldsARequest()) return;
        atTheDome.stop();
        switch (c.during) {
            case During::kRelease:
                QTest::mouseRelease(up, Qt::LeftButton, {}, up->rect().center());
                dome.ComeBack();
                break;
            case During::kWindowClose:
                Dialog().close();
                break;
            case During::kEscapeThenOtherPage:
                QTest::keyClick(page, Qt::Key_Escape);
                break;
        }
    });
    atTheDome.start(20);
    QTest::mousePress(up, Qt::LeftButton, {}, up->rect().center());
    ASSERT_FALSE(atTheDome.isActive()) << "the press ended before the dome held it";

    if (c.during == During::kWindowClose) {
        EXPECT_TRUE(guitest::PumpUntil([&] { return !Dialog().isVisible(); })) << "the window stayed open";
        // As the program does once the window's modal run has ended: its pages and their remote go.
        Dialog().DestroySetupWindow();
    } else if (c.during == During::kEscapeThenOtherPage) {
        SelectTab(QStringLiteral("Motor"));
        EXPECT_EQ(page->Info()->Remote(), nullptr) << "the other page left the remote open";
    }
    dome.ComeBack();
    EXPECT_TRUE(guitest::PumpUntil([&] { return Commands(dome).size() >= kMoveAndStop.size(); }))
        << dome.Log();
    EXPECT_EQ(Commands(dome), kMoveAndStop);
}

INSTANTIATE_TEST_SUITE_P(Moves, DomeRemoteStop, ::testing::Range<size_t>(0, std::size(kStopCases)),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             return testsupport::CaseName(info.param, kStopCases[info.param].name);
                         });

class DomeRemoteQuit : public DomeRemoteStopWindow {};

// The window closed while the press waits leaves a stop owed; the quit that follows returns (and the
// process ends) only once the dome, back while the quit waits, has heard it.
TEST_F(DomeRemoteQuit, TheQuitAfterTheWindowsCloseDuringThePressEndsOnceTheDomeHeardTheStop) {
    ptz_test::PtzDevice dome(domeDir_, ptz_test::PtzDevice::Options{"ok", nullptr, 0, true});
    QWidget* up = OpenRemote(dome);
    ASSERT_NE(up, nullptr);
    ASSERT_TRUE(dome.GoAway());
    QTimer atTheDome;
    QObject::connect(&atTheDome, &QTimer::timeout, [&] {
        if (!dome.HoldsARequest()) return;
        atTheDome.stop();
        Dialog().close();
    });
    atTheDome.start(20);
    QTest::mousePress(up, Qt::LeftButton, {}, up->rect().center());
    ASSERT_FALSE(atTheDome.isActive()) << "the press ended before the dome held it";
    ASSERT_TRUE(guitest::PumpUntil([&] { return !Dialog().isVisible(); })) << "the window stayed open";
    const setup::RemoconConnectInfo info = setup::RemoteConnectInfo(Dialog().Connection(), 0);
    ASSERT_TRUE(setup::OwedStops::Plugin().Owed(info));

    std::atomic<bool> quitting{false};
    std::thread comesBack([&] {
        while (!quitting)
            std::this_thread::yield();
        dome.ComeBack();
    });
    quitting = true;
    Quit();
    comesBack.join();
    EXPECT_EQ(Commands(dome), kMoveAndStop) << "the quit ended before the dome heard the stop\n"
                                            << dome.Log();
    EXPECT_FALSE(setup::OwedStops::Plugin().Owed(info));
}

// A move whose release was answered owes nothing: the quit does not wait on the dome, now away.
TEST_F(DomeRemoteQuit, AQuitThatOwesNothingEndsAtOnce) {
    ptz_test::PtzDevice dome(domeDir_, ptz_test::PtzDevice::Options{"ok", nullptr, 0, true});
    QWidget* up = OpenRemote(dome);
    ASSERT_NE(up, nullptr);
    QTest::mousePress(up, Qt::LeftButton, {}, up->rect().center());
    QTest::mouseRelease(up, Qt::LeftButton, {}, up->rect().center());
    ASSERT_EQ(Commands(dome), kMoveAndStop) << dome.Log();
    ASSERT_TRUE(dome.GoAway());
    Dialog().close();
    ASSERT_TRUE(guitest::PumpUntil([&] { return !Dialog().isVisible(); })) << "the window stayed open";

    const auto began = std::chrono::steady_clock::now();
    Quit();
    // A stop owed to the away dome would hold the quit for two minutes.
    EXPECT_LT(std::chrono::steady_clock::now() - began, testsupport::kWorkEnds);
    EXPECT_EQ(Commands(dome), kMoveAndStop);
}

}  // namespace dome_remote_stop_test
