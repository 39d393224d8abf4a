#include "plugin/pages/setup_eout_test_send.h"

#include "platform/ui/window.h"
#include "plugin/framework/main_dialog.h"
#include "plugin/framework/setup_interface.h"

namespace setup {

namespace {

constexpr unsigned kYesNoInformation = 68;
constexpr unsigned kInformation = 64;
constexpr unsigned kWarning = 48;

}  // namespace

void RunActionTest(CSetupInterface& page, const ActionTest& test) {
    const QString title = QStringLiteral("Message");
    if (ShowMessageBox(&page, title, test.mainInstruction, test.content, kYesNoInformation) != ui::kIdYes)
        return;
    CMainDialog* owner = page.Owner();
    bool passed = false;
    if (owner->SendRequest(page.CgiPath(), test.query, test.timeoutMs)) {
        const SetupReply reply(owner->ReplyText());
        passed = reply.Int("res") == 200;
    }
    if (passed)
        ShowMessageBox(&page, title, QStringLiteral("Test is successful."), QString(), kInformation);
    else
        ShowMessageBox(&page, title, QStringLiteral("Test failed."), QString(), kWarning);
}

}  // namespace setup
