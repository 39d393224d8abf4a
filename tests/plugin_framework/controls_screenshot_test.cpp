// The image buttons and the cell list in a real window under Xvfb: the
// sample program shows them and the screen is saved for people to look at.

#include <gtest/gtest.h>

#include <cstdio>

#include "tests/ui/xvfb_screen.h"

namespace controls_screenshot_test {

using guitest::CountColour;

TEST(ControlsScreenshot, TheSampleWindowUnderAnXServer) {
    const guitest::SampleShot shot =
        guitest::ShowSampleUnderXvfb("plugin_controls_sample", "plugin_controls");
    if (shot.skipped) GTEST_SKIP() << shot.problem;
    ASSERT_FALSE(shot.screen.isNull()) << shot.problem;
    std::printf("screenshot: %s\n", shot.file.c_str());
    // Not compared; only whether the controls reached the screen at all.
    EXPECT_GT(CountColour(shot.screen, qRgb(128, 128, 255)), 100) << "the marked cell";
    EXPECT_GT(CountColour(shot.screen, qRgb(0x20, 0x60, 0xC0)), 100) << "the buttons' normal image";
    EXPECT_GT(CountColour(shot.screen, qRgb(0xE0, 0xA0, 0x00)), 100) << "the hovered button";
}

}  // namespace controls_screenshot_test
