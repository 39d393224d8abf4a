// Leaving an Ostrel setup page that holds edits asks first; the running clock
// of the date page is no edit.

#include "plugin/pages/setup_system_date_time.h"
#include "tests/plugin_framework/leave_page_check.h"
#include "tests/plugin_ostrel/ostrel_fixture.h"

#include <QTimeEdit>

#include <gtest/gtest.h>

namespace leave_page_test {

using Page = setup::CSetupSystemDateTime;

// Hands the date and time page to the shared leave-page check. The test opens the page on a
// simulated device, then fills a LeaveWindow with callbacks that change the page, report its state
// and move away from it. CheckLeavingThePage calls them, so several capture locals by reference,
// and those locals must stay alive until it returns.
class OstrelLeavePage : public setuptest::OstrelPageTest {};

TEST_F(OstrelLeavePage, AsksBeforeDroppingAnEdit) {
    constexpr const char* kPath = "/system/time.php";
    const setuptest::Values held = {
        {"tsyncmode", "0"}, {"dt", "2025-01-02"}, {"tm", "03:04:05"}, {"tzone", "4"}};
    setuptest::DeviceSpec spec = setuptest::OstrelSpec();
    spec.Page(kPath, held);
    ASSERT_TRUE(Open(spec));
    QTime editedTo;
    setuptest::LeaveWindow window;
    window.dialog = [this]() -> setup::CMainDialog& { return Dialog(); };
    window.back = [this] { Click("Date / Time"); };
    window.edit = [&] {
        auto* picker = Control<QTimeEdit>(Page::kIdTimePicker);
        // The new time differs from any shown time, as addSecs wraps at midnight: 03:04:05 becomes
        // 04:04:05, 23:30 becomes 00:30.
        editedTo = picker->time().addSecs(3600);
        picker->setTime(editedTo);
    };
    window.onPage = [this] { return Shown<Page>() != nullptr; };
    window.edited = [&] {
        // Shown is tested first, so the picker is looked up only while its page is up.
        return Shown<Page>() && Control<QTimeEdit>(Page::kIdTimePicker)->time() == editedTo;
    };
    window.saves = [this] { return Count(kPath, "app=set"); };
    window.moveInTree = [this] { Click("Information"); };
    window.refuseSaves = [&](bool refuse) {
        setuptest::PageState page;
        page.path = kPath;
        page.values = held;
        page.setRes = refuse ? 500 : 200;
        Device().SetPages({page});
    };
    window.idle = [this] {
        for (int tick = 0; tick < 2; ++tick)
            FireTimer(Page::kClockTimer);
    };
    setuptest::CheckLeavingThePage(window, prompts, answers);
}

}  // namespace leave_page_test
