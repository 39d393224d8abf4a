// Every page and tab of the Ostrel window at its default size, for both image
// generations and every camera module (the 18x and 20x domes with their dome
// pages), against the simulated device: no text wider than its control, no
// field lower than its font, no control outside its parent; the same for the
// dialogs its pages open. A picture of each is kept for review.

#include "tests/plugin_framework/page_sweep.h"
#include "tests/plugin_ostrel/ostrel_fixture.h"
#include "tests/plugin_pages/shared_dialogs_sweep.h"

#include <QScreen>

#include <gtest/gtest.h>

#include <string>

namespace ostrel_sweep_test {

// One test per camera module: each walk takes the better part of a minute in
// a sanitizer build, and CTest gives a suite's entry five minutes a test.
class OstrelSweep : public setuptest::PageSweep<setuptest::OstrelPageTest>,
                    public ::testing::WithParamInterface<const char*> {};

TEST_P(OstrelSweep, EveryPageAndTabIsReadable) {
    // Every option word, so that every row and tab shows.
    const char* kOptions = "AEAWB DAY_NIGHT PTZ HTTP_NOTIFY AUD_ALERT RECORD";
    setuptest::DeviceSpec spec = setuptest::OstrelSpec();
    spec.Set("model_type", GetParam()).Set("options", kOptions);
    ASSERT_TRUE(Open(spec));
    ExpectEveryPageReadable(std::string("ostrel-") + GetParam());
    // The window's PTZ pop-up shown, wherever the window stands: the checks look at the pop-ups too.
    const QRect free = Dialog().screen()->availableGeometry();
    for (const QPoint at :
         {free.topLeft(), QPoint(free.right() - Dialog().frameGeometry().width(), free.top())}) {
        MoveWindowTo(at);
        Ostrel().ShowPTZControl(1, 18);
        const std::vector<std::string> faults = guitest::UnreadableParts(&Dialog());
        EXPECT_TRUE(faults.empty()) << at.x() << "," << at.y() << guitest::FaultLines(faults);
    }
    Ostrel().ShowPTZControl(0, 0);
}

// The model types are names fit for a test's name as they are.
INSTANTIATE_TEST_SUITE_P(Models, OstrelSweep,
                         ::testing::Values("M1A", "M1B", "M1_C_B", "M1C_D", "M1D_D", "M1D_B", "M1E_D"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

class OstrelDialogSweep : public setuptest::SharedDialogSweep<setuptest::OstrelPageTest> {};

TEST_F(OstrelDialogSweep, TheDialogsPagesOpenAreReadable) {
    ExpectSharedDialogsReadable(setuptest::OstrelSpec(), "ostrel-dialog");
}

}  // namespace ostrel_sweep_test
