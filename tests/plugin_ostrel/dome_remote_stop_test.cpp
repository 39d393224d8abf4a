// A move always gets its stop: the dome remote of an Ostrel window (modal, as
// the program runs it, so the remote is a window its waiting window owns) with
// a dome slow to answer the press. A release made while the press waits, the
// window's close and Escape followed by another page each end in a stop the
// dome receives once it answers.

#include "plugin/pages/setup_dome_preset.h"
#include "plugin/pages/setup_dome_preset_info.h"
#include "plugin/ptz_remote/setup_ptz_control.h"
#include "plugin/ptz_remote/setup_ptz_remocon.h"
#include "tests/plugin_ostrel/ostrel_dome_fixture.h"
#include "tests/ptz/http_peers.h"
#include "tests/support/case_name.h"
#include "tests/ui/gui_test.h"

#include <QAbstractButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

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

class DomeRemoteStop : public setuptest::OstrelDomeTest, public ::testing::WithParamInterface<size_t> {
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

    testsupport::TempDir domeDir_;
};

TEST_P(DomeRemoteStop, TheDomeHearsTheStopOnceItAnswersThePress) {
    const StopCase& c = kStopCases[GetParam()];
    ptz_test::PtzDevice dome(domeDir_, ptz_test::PtzDevice::Options{"ok", nullptr, 0, true});
    ASSERT_TRUE(Open(DomeSpec("C_D", "/ptz/preset.php", {{"preset_list", "1"}, {"preset_number", "1"}}),
                     [](setup::CMainDialog& window) { window.setWindowModality(Qt::ApplicationModal); }));
    Click(QStringLiteral("Dome Configuration"));
    SelectTab(QStringLiteral("Preset"));
    auto* page = Shown<setup::CSetupDomePreset>();
    ASSERT_NE(page, nullptr);
    // The remote connects to the dome's own control port.
    Dialog().Connection().httpPort = dome.Port();
    page->Info()->Item<QAbstractButton>(Info::kOstrelIdPresetSetup)->click();
    setup::CSetupPTZRemocon* remote = page->Info()->Remote();
    ASSERT_NE(remote, nullptr);
    ASSERT_TRUE(remote->isVisible());
    ASSERT_EQ(remote->Client()->IsConnected(), 1);
    QWidget* up = remote->ControlPage()->GetDlgItem(setup::CSetupPTZControl::kIdUp);
    ASSERT_NE(up, nullptr);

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
    const std::vector<std::string> expected = {"ch=1&pspd=4&tspd=4&move=up", "ch=1&move=stop"};
    EXPECT_TRUE(guitest::PumpUntil([&] { return Commands(dome).size() >= expected.size(); })) << dome.Log();
    EXPECT_EQ(Commands(dome), expected);
}

INSTANTIATE_TEST_SUITE_P(Moves, DomeRemoteStop, ::testing::Range<size_t>(0, std::size(kStopCases)),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             return testsupport::CaseName(info.param, kStopCases[info.param].name);
                         });

}  // namespace dome_remote_stop_test
