// Every page and tab of the Ostrel window at its default size, for both image
// generations and every camera module (the 18x and 20x domes with their dome
// pages), against the simulated device: no text wider than its control, no
// field lower than its font, no control outside its parent; the same for the
// dialogs its pages open. A picture of each is kept for review.

#include "plugin/pages/setup_event_map.h"
#include "plugin/pages/setup_system_sec_user.h"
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

TEST_F(OstrelSweep, TheDialogsPagesOpenAreReadable) {
    setuptest::DeviceSpec spec = setuptest::OstrelSpec();
    // One event input, so that the event map offers a rule to add.
    spec.Page("/event/event_pop.php")
        .Reply("app=get&method=add",
               "res=200&event_in_cnt=1&event_in_id_list1=0100&event_in_name_list1=Alarm In 1");
    ASSERT_TRUE(Open(spec));
    ExpectDialogReadable("ostrel-dialog", "Event Map", "", setup::CSetupEventMap::kIdAdd);
    ExpectDialogReadable("ostrel-dialog", "Security", "Users", setup::CSetupSystemSecUser::kIdAdd);
}

}  // namespace ostrel_sweep_test
