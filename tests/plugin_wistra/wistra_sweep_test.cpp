// Every page and tab of the Wistra window at its default size, for the
// one-channel encoder, the camera with its AE && AWB page and the 4-channel
// server, with every option, against the simulated device: no text wider than
// its control, no field lower than its font, no control outside its parent. A
// picture of each is kept for review.

#include "tests/plugin_framework/page_sweep.h"
#include "tests/plugin_wistra/wistra_fixture.h"

#include <gtest/gtest.h>

namespace wistra_sweep_test {

class WistraSweep : public setuptest::PageSweep<setuptest::WistraPageTest> {};

TEST_F(WistraSweep, EveryPageAndTabIsReadable) {
    for (const char* model : {"VE-1100", "eMIR2", "eSorn4CH"}) {
        SCOPED_TRACE(model);
        setuptest::WistraSpec spec;
        spec.Set("model", model).Set("options", "ALRM AUD AUD_ALERT PTZ");
        ASSERT_TRUE(Open(spec));
        ExpectEveryPageReadable(std::string("wistra-") + model);
    }
}

}  // namespace wistra_sweep_test
