// Every page and tab of the Dravent window at its default size, against the
// simulated ONVIF device: no text wider than its control, no field lower than
// its font, no control outside its parent. A picture of each is kept for
// review.

#include "tests/plugin_dravent/dravent_fixture.h"
#include "tests/plugin_framework/page_sweep.h"

#include <gtest/gtest.h>

namespace dravent_sweep_test {

class DraventSweep : public setuptest::PageSweep<draventtest::DraventDialogTest> {};

TEST_F(DraventSweep, EveryPageAndTabIsReadable) {
    ASSERT_NE(Open(), nullptr);
    ExpectEveryPageReadable("dravent");
}

}  // namespace dravent_sweep_test
