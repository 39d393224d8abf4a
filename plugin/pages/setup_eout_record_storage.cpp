// The storage actions of the "Record" tab: checking a share, formatting (and
// polling the device until it has finished), and removing the storage.

#include "platform/ui/controls.h"
#include "platform/ui/live_wait.h"
#include "plugin/framework/main_dialog.h"
#include "plugin/pages/setup_eout_record.h"

namespace setup {

namespace {

const QString kTitle = QStringLiteral("Message");
constexpr unsigned kOk = 32;
constexpr unsigned kYesNo = 36;
constexpr int kTimeoutMs = CMainDialog::kRequestTimeoutMs;
// The device takes a while to let go of a removed storage.
constexpr unsigned long kRemoveSettleMs = 5000;

}  // namespace

// The timer starts once the base has shown the page. Its id and its period both happen to be 1000,
// but they are separate numbers.
int CSetupEOutRecord::ShowSetup(const QRect& rect) {
    const int shown = CSetupEINPage::ShowSetup(rect);
    SetTimer(kFormatTimer, 1000);
    return shown;
}

int CSetupEOutRecord::HideSetup() {
    // formatting_ is left as it is, so a format still running when the page is hidden is polled
    // again once ShowSetup restarts the timer.
    KillTimer(kFormatTimer);
    return CSetupEINPage::HideSetup();
}

bool CSetupEOutRecord::ShareIsComplete() {
    // Row 0 needs no share details. Any other result goes on to the address and then the capacity,
    // so the user hears of one missing field at a time.
    if (ui::GetCurSel(Item<QComboBox>(kIdDeviceType)) == 0) return true;
    QString missing;
    if (GetDlgItemText(kIdAddress).isEmpty())
        missing = QStringLiteral("Please enter a valid address.");
    else if (GetDlgItemText(kIdCapacity).isEmpty())
        missing = QStringLiteral("Please enter a capacity value.");
    if (missing.isEmpty()) return true;
    MessageBox(kTitle, missing, QString(), kOk);
    return false;
}

void CSetupEOutRecord::OnCheck() {
    if (!ShareIsComplete()) return;
    const QString query = QStringLiteral("app=set&method=check") + ShareQuery();
    if (!Owner()->SendRequest(QStringLiteral("/event/cifs_method.php"), query, kTimeoutMs)) {
        MessageBox(kTitle, QStringLiteral("Failed. check the network"), QString(), kOk);
        return;
    }
    if (!Owner()->ReplyAccepted(SetupReply(Owner()->ReplyText()))) {
        MessageBox(kTitle, QStringLiteral("Failed. check the network."), QString(), kOk);
        return;
    }
    // Reached only when the device has accepted the share; a failed request or a refused reply
    // returns earlier and leaves the Format button as it was.
    EnableDlgItem(kIdFormat, true);
}

void CSetupEOutRecord::OnFormat() {
    if (!ShareIsComplete()) return;
    if (MessageBox(kTitle, QStringLiteral("All data will be deleted. Are you sure to continue?"),
                   QStringLiteral("Format is need time about 1 ~ 2 minutes."), kYesNo) != ui::kIdYes)
        return;
    if (!Owner()->SendRequest(QStringLiteral("/event/format.php"), QStringLiteral("app=set"), kTimeoutMs))
        return;
    // Set only after the request got through, because this flag is what makes OnTimer poll.
    // PollFormatting clears it and enables the button again.
    formatting_ = true;
    EnableDlgItem(kIdFormat, false);
}

void CSetupEOutRecord::OnRemove() {
    if (MessageBox(kTitle, QStringLiteral("Do you want to remove the device?"), QString(), kYesNo) !=
        ui::kIdYes)
        return;
    Owner()->ShowPopupMessage(QStringLiteral("Remove Device"), 5);
    if (!Owner()->SendRequest(QStringLiteral("/event/remove.php"),
                              QStringLiteral("app=set&record_device_remove=1"), kTimeoutMs))
        return;
    ui::SleepLive(this, std::chrono::milliseconds(kRemoveSettleMs));
    Load();
}

void CSetupEOutRecord::OnTimer(int id) {
    if (id == kFormatTimer && formatting_) PollFormatting();
    CSetupEINPage::OnTimer(id);
}

void CSetupEOutRecord::PollFormatting() {
    // A failed request or an incomplete reply leaves formatting_ set, so the next timer tick asks
    // again.
    if (!Owner()->SendRequest(QStringLiteral("/event/formatting.php"), QStringLiteral("app=get"),
                              kTimeoutMs) ||
        !Owner()->LastReplyWhole())
        return;
    const SetupReply reply(Owner()->ReplyText());
    if (!reply.Has("format")) return;
    // Any value but 0 means the format is still running. At 0 the flag is dropped before Load, so
    // later ticks send no more polls.
    if (reply.Int("format") != 0) {
        SetDlgItemText(kIdStatus, QStringLiteral("Formatting"));
        return;
    }
    formatting_ = false;
    EnableDlgItem(kIdFormat, true);
    Load();
}

}  // namespace setup
