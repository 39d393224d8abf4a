// Every page and tab of the Dravent window at its default size, against the
// simulated ONVIF device: no text wider than its control, no field lower than
// its font, no control outside its parent; the same for the dialogs its pages
// open. A picture of each is kept for review.

#include "plugin/dravent/profile_page.h"
#include "plugin/dravent/user_page.h"
#include "tests/plugin_dravent/dravent_fixture.h"
#include "tests/plugin_framework/page_sweep.h"

#include <gtest/gtest.h>

namespace dravent_sweep_test {

class DraventSweep : public setuptest::PageSweep<draventtest::DraventDialogTest> {};

TEST_F(DraventSweep, EveryPageAndTabIsReadable) {
    ASSERT_NE(Open(), nullptr);
    ExpectEveryPageReadable("dravent");
}

TEST_F(DraventSweep, TheDialogsPagesOpenAreReadable) {
    ASSERT_NE(Open(), nullptr);
    ExpectDialogReadable("dravent-dialog", "User", "", dravent::OnvifUserSetup::kIdAdd);
    ExpectDialogReadable("dravent-dialog", "Profile", "", dravent::OnvifProfileSetup::kIdAdd);
}

}  // namespace dravent_sweep_test
