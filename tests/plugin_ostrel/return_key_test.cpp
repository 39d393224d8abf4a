// Enter on the page tree of an Ostrel setup window asks before it drops an
// edit; the running clock of the date page is none.

#include "plugin/pages/setup_system_date_time.h"
#include "tests/plugin_framework/return_key_check.h"
#include "tests/plugin_ostrel/ostrel_fixture.h"

#include <QTimeEdit>

#include <gtest/gtest.h>

namespace return_key_test {

using Page = setup::CSetupSystemDateTime;

class OstrelReturnKey : public setuptest::OstrelPageTest {};

TEST_F(OstrelReturnKey, AsksBeforeDroppingAnEdit) {
    constexpr const char* kPath = "/system/time.php";
    setuptest::ReturnKeyWindow window{
        [this] {
            setuptest::DeviceSpec spec = setuptest::OstrelSpec();
            spec.Page(kPath, {{"tsyncmode", "0"}, {"dt", "2025-01-02"}, {"tm", "03:04:05"}, {"tzone", "4"}});
            ASSERT_TRUE(Open(spec));
            Click("Date / Time");
        },
        [this]() -> setup::CMainDialog& { return Dialog(); },
        [this] { Control<QTimeEdit>(Page::kIdTimePicker)->setTime(QTime(1, 2, 3)); },
        [this] { return Count(kPath, "app=set"); },
        [this] {
            for (int tick = 0; tick < 2; ++tick)
                FireTimer(Page::kClockTimer);
        },
    };
    setuptest::CheckReturnOnTheTree(window, prompts, answers);
}

}  // namespace return_key_test
