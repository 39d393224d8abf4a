// An encoder that takes the connection and never answers: the Wistra window
// keeps painting while a page loads, and closing it gives the load up at once.

#include "tests/plugin_framework/silent_request.h"
#include "tests/plugin_wistra/wistra_fixture.h"

#include <gtest/gtest.h>

namespace silent_device_test {

using setuptest::WistraSpec;

class WistraSilentDevice : public setuptest::WistraPageTest {};

TEST_F(WistraSilentDevice, APageLoadPaintsOnAndClosingTheWindowGivesItUpAtOnce) {
    WistraSpec spec;
    spec.Page("/admin/time.html", {{"tzone", "GMT9"}})
        .replies.push_back(setuptest::NeverAnswered(Dir(), "app=get"));
    ASSERT_TRUE(Open(spec));
    setuptest::ExpectLiveWhileSilent(
        Dialog(), [this] { Click("Date & Time"); }, std::chrono::seconds(15),
        ReceivedFromNow("/admin/time.html", "app=get"));
}

}  // namespace silent_device_test
