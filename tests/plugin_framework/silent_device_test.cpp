// A device that takes the connection and never answers: the Pardeen window
// keeps painting while a page's request waits, and closing it gives the
// request up at once.

#include "tests/plugin_framework/silent_request.h"

#include <gtest/gtest.h>

namespace silent_device_test {

using setuptest::DeviceSpec;

class SilentDevice : public setuptest::SetupDialogTest {};

TEST_F(SilentDevice, TheWindowPaintsWhileARequestWaitsAndClosingGivesItUpAtOnce) {
    DeviceSpec spec;
    spec.Page("/event/map.php", {{"event_list", "state"}})
        .replies.push_back(setuptest::NeverAnswered(Dir(), "app=get"));
    ASSERT_TRUE(Open(spec));
    setuptest::ExpectLiveWhileSilent(
        Dialog(),
        [this] {
            EXPECT_EQ(Dialog().SendRequest(QStringLiteral("/event/map.php"), QStringLiteral("app=get"),
                                           setup::CMainDialog::kRequestTimeoutMs),
                      0);
        },
        std::chrono::seconds(15), ReceivedFromNow("/event/map.php", "app=get"));
}

}  // namespace silent_device_test
