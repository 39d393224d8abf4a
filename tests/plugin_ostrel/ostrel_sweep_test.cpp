// Every page and tab of the Ostrel window at its default size, for both image
// generations and every camera module (the 18x and 20x domes with their dome
// pages), against the simulated device: no text wider than its control, no
// field lower than its font, no control outside its parent. A picture of each
// is kept for review.

#include "tests/plugin_framework/page_sweep.h"
#include "tests/plugin_ostrel/ostrel_fixture.h"

#include <gtest/gtest.h>

namespace ostrel_sweep_test {

class OstrelSweep : public setuptest::PageSweep<setuptest::OstrelPageTest> {};

TEST_F(OstrelSweep, EveryPageAndTabIsReadable) {
    // Every option word, so that every row and tab shows.
    const char* kOptions = "AEAWB DAY_NIGHT PTZ HTTP_NOTIFY AUD_ALERT RECORD";
    for (const char* modelType : {"M1A", "M1B", "M1_C_B", "M1C_D", "M1D_D", "M1D_B", "M1E_D"}) {
        SCOPED_TRACE(modelType);
        setuptest::DeviceSpec spec = setuptest::OstrelSpec();
        spec.Set("model_type", modelType).Set("options", kOptions);
        ASSERT_TRUE(Open(spec));
        ExpectEveryPageReadable(std::string("ostrel-") + modelType);
    }
}

}  // namespace ostrel_sweep_test
