// Enter on the page tree of a Wistra setup window asks before it drops an edit.

#include "plugin/wistra/setup_alarm_out_smtp.h"
#include "tests/plugin_framework/return_key_check.h"
#include "tests/plugin_wistra/wistra_fixture.h"

#include <gtest/gtest.h>

namespace return_key_test {

class WistraReturnKey : public setuptest::WistraPageTest {};

TEST_F(WistraReturnKey, AsksBeforeDroppingAnEdit) {
    constexpr const char* kPath = "/admin/alarm_out.html";
    // The shared check gets its steps as callbacks, given by position: open the window on the
    // page, hand out the dialog, make an edit, and count the writes to the device.
    setuptest::ReturnKeyWindow window{
        [this] {
            setuptest::WistraSpec spec;
            spec.Page(kPath,
                      {{"smtp_enable", "1"}, {"smtp_auth_enable", "1"}, {"smtp_server", "mail.example"}});
            ASSERT_TRUE(Open(spec));
            Click("Alarm");
            // A fatal failure inside SelectTab returns only from SelectTab; the wrapper ends this
            // step too, so the edit isn't typed into another page.
            ASSERT_NO_FATAL_FAILURE(SelectTab("Alarm OUT - SMTP"));
        },
        [this]() -> setup::CMainDialog& { return Dialog(); },
        [this] { Type(wistra::CSetupAlarmOutSmtp::kIdServer, "smtp.example"); },
        [this] { return Count(kPath, "app=set"); },
    };
    setuptest::CheckReturnOnTheTree(window, prompts, answers);
}

}  // namespace return_key_test
