// The preview with its overlays in a real window under Xvfb: the sample
// program shows them and the screen is saved for people to look at.

#include <gtest/gtest.h>

#include <cstdio>

#include "tests/ui/xvfb_screen.h"

namespace preview_screenshot_test {

using guitest::CountColour;

TEST(PreviewScreenshot, TheSampleWindowUnderAnXServer) {
    const guitest::SampleShot shot =
        guitest::ShowSampleUnderXvfb("plugin_video_preview_sample", "plugin_video_preview");
    if (shot.skipped) GTEST_SKIP() << shot.problem;
    ASSERT_FALSE(shot.screen.isNull()) << shot.problem;
    std::printf("screenshot: %s\n", shot.file.c_str());
    // Not compared; only whether the picture and the overlays reached the screen at all.
    EXPECT_GT(CountColour(shot.screen, qRgb(0xC0, 0xC0, 0x00)), 1000) << "a bar of the picture";
    EXPECT_GT(CountColour(shot.screen, qRgb(0, 255, 0)), 100) << "the include region";
    EXPECT_GT(CountColour(shot.screen, qRgb(253, 153, 64)), 100) << "the exclude region";
    EXPECT_GT(CountColour(shot.screen, qRgb(255, 0, 0)), 100) << "the event box";
    EXPECT_GT(CountColour(shot.screen, qRgb(128, 128, 255)), 100) << "the hatched blocks";
    EXPECT_GT(CountColour(shot.screen, qRgb(64, 64, 64)), 300) << "the spot";
}

}  // namespace preview_screenshot_test
