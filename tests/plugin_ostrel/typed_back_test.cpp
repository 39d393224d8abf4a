// An edit is judged by the text it leaves: the device's GOP size past the
// box's range, with a digit typed and deleted, goes back as the device wrote
// it, and the frame rate re-ranges it only when its value changes.

#include "plugin/ostrel/setup_video.h"
#include "tests/plugin_framework/held_state.h"
#include "tests/plugin_ostrel/ostrel_fixture.h"

#include <gtest/gtest.h>

namespace typed_back_test {

using ostrel::CSetupVideo;

class OstrelTypedBack : public setuptest::OstrelPageTest {};

TEST_F(OstrelTypedBack, AGopSizeTypedBackAndAFrameRatePickedAgainLeaveTheDevicesSize) {
    setuptest::DeviceSpec spec = setuptest::OstrelSpec();
    spec.Page("/video/video.php", setuptest::OstrelStreamKeys(1, {{"_fps", "30"}, {"_gov", "99999"}}));
    ASSERT_TRUE(Open(spec));
    Click("Stream");
    const auto gop = [this] { return Shown()->GetDlgItemText(CSetupVideo::kIdGopSize); };
    ASSERT_EQ(gop(), "99999");
    setuptest::TypeAndTakeBack(Control<QLineEdit>(CSetupVideo::kIdGopSize));
    EXPECT_EQ(gop(), "99999");
    // The rate shown, picked again: no new range.
    Pick(CSetupVideo::kIdFrameRate, "30");
    EXPECT_EQ(gop(), "99999");
    Save();
    EXPECT_TRUE(prompts.empty());
    EXPECT_EQ(setuptest::HeldValue(Device(), "/video/video.php", "ch1_strm1_gov"), "99999");

    // Another rate re-ranges it; back at the device's rate, the size the user never typed is the device's.
    Pick(CSetupVideo::kIdFrameRate, "15");
    EXPECT_EQ(gop(), "30");
    Pick(CSetupVideo::kIdFrameRate, "30");
    EXPECT_EQ(gop(), "99999");
}

}  // namespace typed_back_test
