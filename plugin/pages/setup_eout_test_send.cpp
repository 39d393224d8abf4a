/*
 * Asks the user, sends the test query to the page's own CGI path with the caller's time-out, and
 * reports the outcome in one of two message boxes.
 */
#include "plugin/pages/setup_eout_test_send.h"

#include "platform/ui/window.h"
#include "plugin/framework/main_dialog.h"
#include "plugin/framework/setup_interface.h"

namespace setup {

namespace {

constexpr unsigned kTestYesNoInformation = 68;
constexpr unsigned kTestInformation = 64;
constexpr unsigned kTestWarning = 48;

}  // namespace

void RunActionTest(CSetupInterface& page, const ActionTest& test) {
    const QString title = QStringLiteral("Message");
    if (ShowMessageBox(&page, title, test.mainInstruction, test.content, kTestYesNoInformation) != ui::kIdYes)
        return;
    CMainDialog* owner = page.Owner();
    // Starts as false, so a request that fails and an answer that is not accepted both end in
    // "Test failed."
    bool passed = false;
    if (owner->SendRequest(page.CgiPath(), test.query, test.timeoutMs)) {
        const SetupReply reply(owner->ReplyText());
        passed = owner->ReplyAccepted(reply);
    }
    if (passed)
        ShowMessageBox(&page, title, QStringLiteral("Test is successful."), QString(), kTestInformation);
    else
        ShowMessageBox(&page, title, QStringLiteral("Test failed."), QString(), kTestWarning);
}

}  // namespace setup
