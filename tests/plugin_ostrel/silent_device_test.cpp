// A dome that takes the connection and never answers: the Ostrel window keeps
// painting while a page loads or the PTZ pop-up sends a command, and closing it
// gives the request up at once.

#include "plugin/ostrel/ptz_control_dlg.h"
#include "tests/plugin_framework/silent_request.h"
#include "tests/plugin_ostrel/ostrel_fixture.h"
#include "tests/support/silent_host.h"

#include <QTest>

#include <gtest/gtest.h>

namespace silent_device_test {

class OstrelSilentDevice : public setuptest::OstrelPageTest {
protected:
    void SetUp() override {
        OstrelPageTest::SetUp();
        pages = setuptest::kOstrelProbes;
    }
};

TEST_F(OstrelSilentDevice, APageLoadPaintsOnAndClosingTheWindowGivesItUpAtOnce) {
    setuptest::DeviceSpec spec = setuptest::OstrelSpec();
    spec.Page("/probe/55.php", {{"value", "a"}})
        .replies.push_back(setuptest::NeverAnswered(Dir(), "app=get"));
    ASSERT_TRUE(Open(spec));
    setuptest::ExpectLiveWhileSilent(Dialog(), [this] { Click("Information"); });
}

TEST_F(OstrelSilentDevice, APopUpCommandPaintsOnAndClosingTheWindowGivesItUpAtOnce) {
    testsupport::SilentListener dome;
    ASSERT_NE(dome.Port(), 0);
    ASSERT_TRUE(Open(setuptest::OstrelSpec()));
    Dialog().Connection().httpPort = dome.Port();
    Ostrel().ShowPTZControl(1, 18);
    ostrel::CPTZControlDlg* popup = Ostrel().PtzControl();
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(popup->Client()->IsConnected(), 1) << "the dome takes the connection";
    QWidget* up = popup->GetDlgItem(ostrel::CPTZControlDlg::kIdUp);
    ASSERT_NE(up, nullptr);
    // The command's own limit is the client's 10 s receive time-out.
    setuptest::ExpectLiveWhileSilent(
        Dialog(), [&] { QTest::mousePress(up, Qt::LeftButton, {}, up->rect().center()); },
        std::chrono::seconds(5));
}

}  // namespace silent_device_test
