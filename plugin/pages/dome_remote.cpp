#include "plugin/pages/dome_remote.h"

#include "plugin/framework/main_dialog.h"
#include "plugin/ptz_remote/setup_ptz_remocon.h"

namespace setup {

CSetupPTZRemocon* OpenDomeRemote(ui::WndBase* owner, CSetupInterface& page, int fixedWindow) {
    auto* remote = new CSetupPTZRemocon(owner, &page);
    remote->Create();
    remote->hide();
    remote->Connect(RemoteConnectInfo(page.Owner()->Connection(), fixedWindow));
    return remote;
}

void ShowRemoteBeside(CSetupPTZRemocon& remote, const QWidget& page) {
    remote.setFixedSize(kDomeRemoteWidth, kDomeRemoteHeight);
    remote.move(page.mapToGlobal(QPoint(page.width(), 0)));
    remote.show();
    remote.raise();
}

void ToggleDomeRemote(CSetupPTZRemocon*& remote, ui::WndBase* owner, CSetupInterface& page) {
    if (!remote) remote = OpenDomeRemote(owner, page, 0);
    if (remote->isVisible())
        remote->hide();
    else
        ShowRemoteBeside(*remote, page);
}

void CloseDomeRemote(CSetupPTZRemocon*& remote) {
    if (!remote) return;
    remote->hide();
    remote->DestroyWindow();
    delete remote;
    remote = nullptr;
}

std::optional<SetupReply> AcceptedReply(CMainDialog& owner, const QString& path, const QString& query) {
    // A connection closed without a reply leaves no text.
    if (!owner.SendRequest(path, query, CMainDialog::kRequestTimeoutMs) || !*owner.ReplyText())
        return std::nullopt;
    SetupReply reply(owner.ReplyText());
    if (reply.Has("res") && reply.Int("res") != 200) return std::nullopt;
    return reply;
}

}  // namespace setup
