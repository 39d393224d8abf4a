// Every page and tab of the Pardeen window at its default size, against the
// simulated device: no text wider than its control, no field lower than its
// font, no control outside its parent; the same for the dialogs its pages
// open. A picture of each is kept for review.

#include "tests/plugin_pages/pages_fixture.h"
#include "tests/plugin_pages/shared_dialogs_sweep.h"

#include <gtest/gtest.h>

namespace pages_sweep_test {

class PardeenSweep : public setuptest::SharedDialogSweep<setuptest::PardeenPageTest> {};

TEST_F(PardeenSweep, EveryPageAndTabIsReadable) {
    // A device with every option, so that every tab row is as full as it gets.
    setuptest::DeviceSpec spec;
    spec.Set(
        "options",
        "ALARM_IN ALARM_OUT NETWORK_LOSS PIR AUD_DETECTION TAMPERING AUD_ALERT PTZ RECORD EVENT_PUSH LIGHT "
        "EVENT_NOTI BOOST MASK IR DAY_NIGHT");
    ASSERT_TRUE(Open(spec));
    ExpectEveryPageReadable("pardeen");
}

TEST_F(PardeenSweep, TheDialogsPagesOpenAreReadable) {
    ExpectSharedDialogsReadable(setuptest::DeviceSpec(), "pardeen-dialog");
}

}  // namespace pages_sweep_test
