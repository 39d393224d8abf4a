// An edit is judged by the text it leaves: the device's saturation past the
// box's range, with a digit typed and deleted, goes back as the device wrote it.

#include "plugin/wistra/setup_video.h"
#include "tests/plugin_framework/held_state.h"
#include "tests/plugin_wistra/wistra_fixture.h"

#include <gtest/gtest.h>

namespace typed_back_test {

class WistraTypedBack : public setuptest::WistraPageTest {};

TEST_F(WistraTypedBack, ASaturationTypedBackGoesAsTheDeviceWroteIt) {
    setuptest::WistraSpec spec;
    spec.Set("model", "VE-1100").Set("input", "ntsc");
    spec.Page("/admin/mpeg4.html", {{"size", "640x480"},
                                    {"mpeg4_br", "1500000"},
                                    {"mpeg4_filter", "weak"},
                                    {"mpeg4_fps", "15"},
                                    {"mpeg4_rc", "cbr"},
                                    {"mpeg4_gov", "30"},
                                    {"mpeg4_pf", "sp"},
                                    {"enable_limit_bw", "0"},
                                    {"v_in_brightness", "128"},
                                    {"v_in_contrast", "64"},
                                    {"v_in_saturation", "300"},
                                    {"ae_bright", "55"}});
    ASSERT_TRUE(Open(spec));
    const int saturation = wistra::CSetupVideo::kIdSaturation;
    setuptest::TypeAndTakeBack(Control<QLineEdit>(saturation));
    EXPECT_EQ(Shown()->GetDlgItemText(saturation), "300");
    Save();
    EXPECT_TRUE(prompts.empty());
    EXPECT_EQ(setuptest::HeldValue(Device(), "/admin/mpeg4.html", "v_in_saturation"), "300");
    // Another text past the range is the user's, and corrected.
    Type(saturation, "301");
    setuptest::TypeAndTakeBack(Control<QLineEdit>(saturation));
    EXPECT_EQ(Shown()->GetDlgItemText(saturation), "127");
}

}  // namespace typed_back_test
