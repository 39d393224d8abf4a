// The table, the report list and the schedule in a real window under Xvfb:
// the sample program opens an editor, sorts the list and drags over the plan,
// and the screen is saved for people to look at.

#include <gtest/gtest.h>

#include <cstdio>

#include "tests/ui/xvfb_screen.h"

namespace tables_screenshot_test {

using guitest::CountColour;

TEST(NvrTablesScreenshot, TheSampleWindowUnderAnXServer) {
    const guitest::SampleShot shot = guitest::ShowSampleUnderXvfb("nvr_table_sample", "nvr_tables");
    if (shot.skipped) GTEST_SKIP() << shot.problem;
    ASSERT_FALSE(shot.screen.isNull()) << shot.problem;
    std::printf("screenshot: %s\n", shot.file.c_str());
    // Not compared; only whether the controls reached the screen at all.
    EXPECT_GT(CountColour(shot.screen, qRgb(100, 100, 100)), 100) << "the table's cells";
    EXPECT_GT(CountColour(shot.screen, qRgb(0, 170, 0)), 100) << "the schedule's cells";
    EXPECT_GT(CountColour(shot.screen, qRgb(130 ^ 60, 60, 160)), 100) << "the dragged area";
}

}  // namespace tables_screenshot_test
