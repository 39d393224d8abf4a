// Every page and tab of the Pardeen window at its default size, against the
// simulated device: no text wider than its control, no field lower than its
// font, no control outside its parent; the same for the dialogs its pages
// open. A picture of each is kept for review.

#include "plugin/pages/setup_event_map.h"
#include "plugin/pages/setup_system_sec_user.h"
#include "tests/plugin_framework/page_sweep.h"
#include "tests/plugin_pages/pages_fixture.h"

#include <gtest/gtest.h>

namespace pages_sweep_test {

class PardeenSweep : public setuptest::PageSweep<setuptest::PardeenPageTest> {};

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
    setuptest::DeviceSpec spec = setuptest::DeviceSpec();
    // One event input, so that the event map offers a rule to add.
    spec.Page("/event/event_pop.php")
        .Reply("app=get&method=add",
               "res=200&event_in_cnt=1&event_in_id_list1=0100&event_in_name_list1=Alarm In 1");
    ASSERT_TRUE(Open(spec));
    ExpectDialogReadable("pardeen-dialog", "Event Map", "", setup::CSetupEventMap::kIdAdd);
    ExpectDialogReadable("pardeen-dialog", "Security", "Users", setup::CSetupSystemSecUser::kIdAdd);
}

}  // namespace pages_sweep_test
