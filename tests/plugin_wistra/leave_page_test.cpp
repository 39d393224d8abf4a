// Leaving a Wistra setup page that holds edits asks first: the tree, another
// tab, Escape, Enter and the close.

#include "plugin/wistra/setup_alarm_out_smtp.h"
#include "tests/plugin_framework/leave_page_check.h"
#include "tests/plugin_wistra/wistra_fixture.h"

#include <gtest/gtest.h>

namespace leave_page_test {

using Page = wistra::CSetupAlarmOutSmtp;

// Runs the shared leaving check on the alarm SMTP page: the window's callbacks tell it how to
// reach the page, edit it, count its saves and move away, while prompts and answers carry the
// questions asked and the replies to them.
class WistraLeavePage : public setuptest::WistraPageTest {};

TEST_F(WistraLeavePage, AsksBeforeDroppingAnEdit) {
    constexpr const char* kPath = "/admin/alarm_out.html";
    setuptest::WistraSpec spec;
    spec.Page(kPath, {{"smtp_enable", "1"}, {"smtp_auth_enable", "1"}, {"smtp_server", "mail.example"}});
    ASSERT_TRUE(Open(spec));
    QString editedTo;
    setuptest::LeaveWindow window;
    window.dialog = [this]() -> setup::CMainDialog& { return Dialog(); };
    window.back = [this] {
        Click("Alarm");
        ASSERT_NO_FATAL_FAILURE(SelectTab("Alarm OUT - SMTP"));
    };
    // Each edit must differ from what the box holds, so it swaps between two names: mail.example
    // becomes smtp.example, then smtp2.example, then smtp.example again. The name is kept for
    // window.edited to compare.
    window.edit = [&] {
        editedTo =
            Control<QLineEdit>(Page::kIdServer)->text() == "smtp.example" ? "smtp2.example" : "smtp.example";
        Type(Page::kIdServer, editedTo);
    };
    window.onPage = [this] { return Shown<Page>() != nullptr; };
    window.edited = [&] { return Shown<Page>() && Control<QLineEdit>(Page::kIdServer)->text() == editedTo; };
    window.saves = [this] { return Count(kPath, "app=set"); };
    window.moveInTree = [this] { Click("Date & Time"); };
    window.switchTab = [this] { SelectTab("Alarm OUT - FTP"); };
    setuptest::CheckLeavingThePage(window, prompts, answers);
}

}  // namespace leave_page_test
