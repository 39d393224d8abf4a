#include "plugin/pages/dome_remote.h"

#include "platform/ui/popup_place.h"
#include "plugin/framework/main_dialog.h"
#include "plugin/ptz_remote/setup_ptz_remocon.h"

#include <QTreeWidget>

namespace setup {

CSetupPTZRemocon* OpenDomeRemote(ui::WndBase* owner, CSetupInterface& page, int fixedWindow) {
    auto* remote = new CSetupPTZRemocon(owner, &page, page.Owner()->Build());
    // The remote turns the camera at once: none of its controls waits for the page's Save.
    remote->setProperty(CMainDialog::kNotAnEdit, true);
    remote->Create();
    remote->hide();
    remote->Connect(RemoteConnectInfo(page.Owner()->Connection(), fixedWindow));
    return remote;
}

void ShowRemoteBeside(CSetupPTZRemocon& remote, const QWidget& page) {
    // The remote laid out in our fonts may need more room than that: it never shrinks below its own size.
    remote.setFixedSize(remote.size().expandedTo(QSize(kDomeRemoteWidth, kDomeRemoteHeight)));
    const auto* setup = dynamic_cast<const CSetupInterface*>(&page);
    ui::PlacePopupBeside(remote, page, setup && setup->Owner() ? setup->Owner()->Tree() : nullptr);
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

namespace {

// The reply to query at path, whatever its "res"; none when nothing came back.
std::optional<SetupReply> AnyReply(CMainDialog& owner, const QString& path, const QString& query) {
    // A connection closed without a reply leaves no text.
    if (!owner.SendRequest(path, query, owner.RequestTimeout()) || !*owner.ReplyText()) return std::nullopt;
    return SetupReply(owner.ReplyText());
}

}  // namespace

std::optional<SetupReply> AcceptedReply(CMainDialog& owner, const QString& path, const QString& query) {
    std::optional<SetupReply> reply = AnyReply(owner, path, query);
    if (reply && !owner.CommandAccepted(*reply)) return std::nullopt;
    return reply;
}

std::optional<SetupReply> ConfirmedReply(CMainDialog& owner, const QString& path, const QString& query) {
    std::optional<SetupReply> reply = AnyReply(owner, path, query);
    if (reply && !owner.ReplyAccepted(*reply)) return std::nullopt;
    return reply;
}

PreviewStyle DomePreviewStyle(const CMainDialog* owner) {
    PreviewStyle style;  // Ex2, view menu, slot reset at load
    if (owner && owner->Build() == PluginBuild::Ostrel) style.stream = 0;
    return style;
}

void ParkFocus(CSetupInterface& page, int id, ParkPlace place) {
    QWidget* button = page.GetDlgItem(id);
    if (!button) return;
    const QPoint screenTopLeft = page.mapToGlobal(QPoint(0, 0));
    const int below = place == ParkPlace::kRightOfBottom ? page.height() : 0;
    button->move(screenTopLeft.x() + page.width() + 30, screenTopLeft.y() + below + 30);
    button->setFocus();
}

}  // namespace setup
