// A device that takes the connection and never answers: the setup window
// keeps painting while a page's request waits, closing it gives the request
// up at once, and the window then closes.

#include "tests/plugin_framework/setup_fixture.h"
#include "tests/support/paint_watch.h"

#include <gtest/gtest.h>

#include <chrono>

namespace silent_device_test {

using Clock = std::chrono::steady_clock;
using setuptest::DeviceReply;
using setuptest::DeviceSpec;
using std::chrono::milliseconds;
using std::chrono::seconds;

class SilentDevice : public setuptest::SetupDialogTest {};

TEST_F(SilentDevice, TheWindowPaintsWhileARequestWaitsAndClosingGivesItUpAtOnce) {
    DeviceSpec spec;
    // Answered only once a file appears that never does.
    spec.Page("/event/map.php", {{"event_list", "state"}})
        .replies.emplace_back("app=get", 200, "res=200", std::vector<std::string>{}, false,
                              Dir().File("never"));
    ASSERT_TRUE(Open(spec));
    QWidget* window = &Dialog();
    testsupport::PaintWatch watch(window);
    watch.GiveUpAfter(milliseconds(2500), [window] { window->close(); });
    const int sent = Dialog().SendRequest(QStringLiteral("/event/map.php"), QStringLiteral("app=get"),
                                          setup::CMainDialog::kRequestTimeoutMs);
    const auto returned = Clock::now();

    EXPECT_EQ(sent, 0);
    ASSERT_NE(watch.gaveUp, Clock::time_point{}) << "the request ended before the window was closed";
    EXPECT_GE(watch.paintsBefore, 0);
    EXPECT_GT(watch.paintsAtGiveUp, watch.paintsBefore) << "the window stopped painting while it waited";
    EXPECT_LT(returned - watch.gaveUp, seconds(15)) << "closing waited for the request's own time-out";
    ASSERT_TRUE(guitest::PumpUntil([&] { return !window->isVisible(); }))
        << "the close never reached the window";
}

}  // namespace silent_device_test
