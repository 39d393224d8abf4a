// Every page and tab of the Wistra window at its default size, for the
// one-channel encoder, the camera with its AE && AWB page and the 4-channel
// server, with every option, against the simulated device: no text wider than
// its control, no field lower than its font, no control outside its parent. A
// picture of each is kept for review.

#include "tests/plugin_framework/page_sweep.h"
#include "tests/plugin_wistra/wistra_fixture.h"
#include "tests/support/case_name.h"

#include <gtest/gtest.h>

namespace wistra_sweep_test {

// One test per model, so that each model's limit is its own.
class WistraSweep : public setuptest::PageSweep<setuptest::WistraPageTest>,
                    public ::testing::WithParamInterface<const char*> {};

TEST_P(WistraSweep, EveryPageAndTabIsReadable) {
    setuptest::WistraSpec spec;
    spec.Set("model", GetParam()).Set("options", "ALRM AUD AUD_ALERT PTZ");
    ASSERT_TRUE(Open(spec));
    ExpectEveryPageReadable(std::string("wistra-") + GetParam());
}

INSTANTIATE_TEST_SUITE_P(Models, WistraSweep, ::testing::Values("VE-1100", "eMIR2", "eSorn4CH"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return testsupport::CaseName(info.index, info.param);
                         });

}  // namespace wistra_sweep_test
