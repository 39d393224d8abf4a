// The NVR controls in a real window under Xvfb: the sample program shows them
// in their states and the screen is saved for people to look at.

#include <gtest/gtest.h>

#include <cstdio>

#include "tests/ui/xvfb_screen.h"

namespace controls_screenshot_test {

using guitest::CountColour;

TEST(NvrControlsScreenshot, TheSampleWindowUnderAnXServer) {
    const guitest::SampleShot shot = guitest::ShowSampleUnderXvfb("nvr_controls_sample", "nvr_controls");
    if (shot.skipped) GTEST_SKIP() << shot.problem;
    ASSERT_FALSE(shot.screen.isNull()) << shot.problem;
    std::printf("screenshot: %s\n", shot.file.c_str());
    // Not compared; only whether the controls reached the screen at all.
    EXPECT_GT(CountColour(shot.screen, qRgb(71, 88, 108)), 100) << "the tree's selected page";
    EXPECT_GT(CountColour(shot.screen, qRgb(0, 144, 255)), 100) << "the caption strip's line";
    EXPECT_GT(CountColour(shot.screen, qRgb(239, 239, 239)), 100) << "the menu's strip";
    EXPECT_GT(CountColour(shot.screen, qRgb(100, 100, 100)), 100) << "the coloured check box";
}

}  // namespace controls_screenshot_test
