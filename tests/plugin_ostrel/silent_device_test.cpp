// A dome that takes the connection and never answers: the Ostrel window keeps
// painting while a page loads, and closing it gives the load up at once.

#include "tests/plugin_framework/silent_request.h"
#include "tests/plugin_ostrel/ostrel_fixture.h"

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

}  // namespace silent_device_test
