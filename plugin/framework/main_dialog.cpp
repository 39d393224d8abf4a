#include "plugin/framework/main_dialog.h"

#include "platform/ui/controls.h"
#include "platform/ui/live_wait.h"
#include "platform/ui/prompts.h"
#include "plugin/framework/device_clock.h"
#include "plugin/framework/live_preview.h"
#include "plugin/framework/page_edits.h"
#include "plugin/framework/popup_message.h"
#include "plugin/framework/reply_judgement.h"
#include "streaming/marlock/marlock.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <string>
#include <utility>

namespace setup {

namespace {

// While the window still waits, the word about a given-up save waits for the wait's end.
constexpr int kUnconfirmedRetryMs = 50;

std::wstring Wide(const QString& text) {
    return text.toStdWString();
}

}  // namespace

ui::DialogTemplate CMainDialog::WindowTemplate(int templateId, const QString& reloadLabel) {
    using ui::Ctl;
    return ui::DialogTemplate{
        templateId,
        QString(),
        547,
        425,
        {
            {CMainDialog::kIdTree, Ctl::Tree, {}, {0, 0, 118, 400}},
            {CMainDialog::kIdPageArea, Ctl::Static, {}, {121, 0, 426, 401}, ui::kHidden},
            {-1, Ctl::Picture, {}, {0, 402, 545, 1}},
            {CMainDialog::kIdApplyAll,
             Ctl::Button,
             QStringLiteral("Apply All"),
             {383, 407, 50, 14},
             ui::kHidden},
            {CMainDialog::kIdSave, Ctl::Button, QStringLiteral("Save"), {437, 407, 50, 14}},
            {CMainDialog::kIdCancel, Ctl::Button, reloadLabel, {491, 407, 50, 14}},
            {-1, Ctl::Static, QStringLiteral("TITLE"), {0, 0, 1, 1}, ui::kHidden},
        },
        0,
    };
}

CMainDialog::CMainDialog(std::span<const PageClass> pages)
    : CMainDialog(WindowTemplate(2000, QStringLiteral("Cancel")), pages) {}

CMainDialog::CMainDialog(ui::DialogTemplate tpl, std::span<const PageClass> pages)
    : ui::Dialog(std::move(tpl)), pages_(pages) {
    // Its Cancel reloads the page; pressed while the window waits, it gives the wait up first.
    ui::SetWaitCancelControl(this, kIdCancel);
    // A save the device took (or turned down, which loads the page again) and
    // a reload leave the page as the device holds it.
    Bind(kIdSave, ui::kClicked, [this] { SaveShownPage(); });
    Bind(kIdCancel, ui::kClicked, [this] {
        // Handed back after it gave a save's wait up: it stopped the save, and the user's edits stay.
        if (std::exchange(keepEditsOnReload_, false)) return TellUnconfirmedSave();
        TellUnconfirmedSave();
        // A reload that failed says so: the page then sends nothing until one succeeds.
        if (!current_) return;
        if (current_->Load())
            NoteShownValues();
        else
            ShowLoadFailure(*current_);
    });
    Bind(kIdApplyAll, ui::kClicked, [this] {
        if (current_) current_->ApplyAllSetup();
    });
}

CMainDialog::~CMainDialog() {
    DestroySetupWindow();
    // Pages made outside the tree go too while the window they ask is whole:
    // as plain children they would end after it, asking a half-destroyed window.
    qDeleteAll(findChildren<CSetupInterface*>(Qt::FindDirectChildrenOnly));
    pool_.Stop();
    // The session would otherwise outlive the object that alone can reach it.
    EndLiveSession();
}

int CMainDialog::SetConnection(int deviceKind, const QString& host, int port, int secondPort,
                               const QString& user, const QString& password, int https) {
    connection_.deviceKind = deviceKind;
    connection_.host = host;
    connection_.activePort = port;
    connection_.secondPort = secondPort;
    connection_.user = user;
    connection_.password = password;
    connection_.https = https;
    return 1;
}

void CMainDialog::SetHostCallback(DeviceSetupCallback callback, int userWord) {
    callback_ = callback;
    userWord_ = userWord;
}

void CMainDialog::SetProxy(const QString& host, int port, const QString& user, const QString& password) {
    connection_.proxyHost = host;
    connection_.proxyPort = port;
    connection_.proxyUser = user;
    connection_.proxyPassword = password;
}

int CMainDialog::RunModal() {
    const int result = DoModal();
    DestroySetupWindow();
    return result;
}

void CMainDialog::DestroySetupWindow() {
    ClearPageTree();
    delete popup_;
    popup_ = nullptr;
    hide();
}

bool CMainDialog::OnInitDialog() {
    ui::Dialog::OnInitDialog();
    if (!LoadDeviceConfig()) {
        ShowMessageBox(this, QStringLiteral("Connection error"),
                       QStringLiteral("[%1] Connection failed.").arg(connection_.host), QString(), ui::kMbOk);
        SendMessage(kCloseMessage);
        return false;
    }

    const QSize client = size();
    const QRect popupRect(client.width() / 2 - 150, client.height() / 2 - 50, 280, 80);
    popup_ = new CPopupMessage;
    const auto [pictureModule, pictureId] = PopupPicture();
    popup_->SetPicture(pictureModule, pictureId);
    if (popup_->CreatePopup(popupRect, this)) {
        popup_->show();
    } else {
        delete popup_;
        popup_ = nullptr;
    }

    if (QTreeWidget* tree = Tree()) {
        tree->setRootIsDecorated(false);
        tree->setItemsExpandable(false);
        tree->setExpandsOnDoubleClick(false);
        tree->setIconSize(QSize(14, 14));
        tree->setSelectionBehavior(QAbstractItemView::SelectRows);
        connect(tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
            if (MayLeaveShownPage())
                ShowPageById(ItemData(item));
            else
                SelectShownItem();
        });
    }

    if (!liveSession_) liveSession_ = Live_Initialize(8, 2);
    pool_.Start(2, 0);
    BuildPageTree();
    return false;
}

void CMainDialog::EndLiveSession() {
    if (!liveSession_) return;
    for (int channel = 0; channel < 8; ++channel)
        DisconnectLiveChannel(liveSession_, channel);
    Live_Destroy(liveSession_);
    liveSession_ = nullptr;
}

void CMainDialog::EndLiveSessionAndWorkers() {
    EndLiveSession();
    if (pool_.IsStarted()) pool_.Stop();
}

void CMainDialog::OnOK() {
    if (MayLeaveShownPage()) ui::Dialog::OnOK();
}

void CMainDialog::OnCancel() {
    // The Escape that gave a save's wait up, handed back: it stopped the save, and the window and the
    // user's edits stay.
    if (givenUpSave_ != GivenUpSave::None) return TellUnconfirmedSave();
    if (MayLeaveShownPage()) ui::Dialog::OnCancel();
}

void CMainDialog::OnClose() {
    if (!MayLeaveShownPage()) return;
    EndLiveSessionAndWorkers();
    EndDialog(ui::kIdCancel);
}

bool CMainDialog::MayLeaveShownPage() {
    TellUnconfirmedSave();
    if (!ShownPageEdited()) return true;
    const int answer = ShowMessageBox(this, QStringLiteral("Message"), QString(),
                                      QStringLiteral("The settings have changed. Do you want to save them?"),
                                      ui::kMbYesNoCancel | ui::kMbIconQuestion);
    if (answer == ui::kIdNo) return true;
    return answer == ui::kIdYes && SaveShownPage();
}

bool CMainDialog::SaveShownPage() {
    CSetupInterface* page = current_;
    if (!page) return false;
    // A save the device took (or turned down, which loads the page again)
    // leaves the page as the device holds it.
    if (page->Save()) NoteShownValues();
    const bool taken = page->SaveTaken();
    // Given up by the user (Escape, Cancel, a close), it may still reach the device: never left untold.
    if (!taken && ui::WaitGivenUp(this)) {
        givenUpSave_ = page->SaveWriteSent() ? GivenUpSave::Unconfirmed : GivenUpSave::NotMade;
        keepEditsOnReload_ = true;
        // After what the user pressed has been handed back (queued before this).
        QTimer::singleShot(0, this, [this] { TellUnconfirmedSave(); });
    }
    return taken;
}

void CMainDialog::TellUnconfirmedSave() {
    if (givenUpSave_ == GivenUpSave::None) return;
    // A wait in hand: said once it is over.
    if (ui::WaitInHand(this) || ui::WaitGivenUp(this)) {
        QTimer::singleShot(kUnconfirmedRetryMs, this, [this] { TellUnconfirmedSave(); });
        return;
    }
    const bool sent = std::exchange(givenUpSave_, GivenUpSave::None) == GivenUpSave::Unconfirmed;
    keepEditsOnReload_ = false;
    ShowMessageBox(this, QStringLiteral("Message"), QString(),
                   sent ? UnconfirmedSaveText() : SaveNotMadeText(), ui::kMbOk | ui::kMbIconWarning);
}

void CMainDialog::SelectShownItem() {
    QTreeWidget* tree = Tree();
    if (!tree || !current_) return;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if (const PageItem* data = ItemData(*it); data && data->page == current_) {
            tree->setCurrentItem(*it);
            return;
        }
}

void CMainDialog::NoteShownValues() {
    // Until then the page holds nothing of the user's.
    notedPage_ = nullptr;
    // After the load or save in hand has filled the controls.
    QTimer::singleShot(0, this, [this, note = ++notes_] {
        // Inside a later request's wait the controls are not yet filled: the
        // note that request's end (or its page's showing) makes follows. A
        // note made since stands.
        if (ui::WaitInHand(this) || note != notes_) return;
        NoteShownValuesNow();
    });
}

void CMainDialog::NoteShownValuesNow() {
    ++notes_;
    notedPage_ = current_;
    notedValues_ = current_ ? PageControlValues(*current_) : ControlValues();
}

bool CMainDialog::ShownPageEdited() const {
    if (!current_) return false;
    // A page never noted (its load is still in hand) holds nothing of the user's.
    if (notedPage_ != current_) return false;
    // A page the window offers no Save for acts through its own buttons: nothing of it waits to be saved.
    if (const QWidget* save = GetDlgItem(kIdSave); !save || save->isHidden()) return false;
    return PageControlValues(*current_) != notedValues_;
}

std::intptr_t CMainDialog::OnMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) {
    if (msg == kCloseMessage) {
        EndDialog(ui::kIdCancel);
        return 0;
    }
    return ui::Dialog::OnMessage(msg, wParam, lParam);
}

int CMainDialog::SendRequest(const QString& path, const std::optional<QString>& query, int timeoutMs) {
    std::string body;
    int method = protocol::CHTTPRequest::kGet;
    if (query) {
        body = query->toUtf8().toStdString();
        method = protocol::CHTTPRequest::kPost;
    }
    // Applied before every request; an empty host turns a proxy set earlier off again.
    client_.SetProxyW(Wide(connection_.proxyHost).c_str(), static_cast<uint16_t>(connection_.proxyPort),
                      Wide(connection_.proxyUser).c_str(), Wide(connection_.proxyPassword).c_str());
    const int done = ui::WaitLiveFor(
        this,
        [&] {
            return client_.ExecuteRequestW(Wide(connection_.host).c_str(), Wide(path).c_str(),
                                           static_cast<uint16_t>(connection_.activePort),
                                           query ? body.c_str() : nullptr, static_cast<int>(body.size()),
                                           method, Wide(connection_.user).c_str(),
                                           Wide(connection_.password).c_str(), connection_.https, timeoutMs);
        },
        0);
    lastReplyWhole_ = done == 1 && client_.ReplyWhole();
    lastPath_ = path;
    lastQuery_ = query;
    // A page's load: its values are noted once it has filled its controls.
    if (query && query->startsWith(QLatin1String("app=get")) && !readingAgain_) NoteShownValues();
    return done == 1 ? 1 : 0;
}

int CMainDialog::ReadAgain(const QString& path, const QString& query) {
    readingAgain_ = true;
    const int done = SendRequest(path, query, RequestTimeout());
    readingAgain_ = false;
    return done;
}

bool CMainDialog::CheckModelType(const QString& prefix, const QString& suffix) const {
    return config_.modelType == prefix && config_.modelTypeSuffix == suffix;
}

void CMainDialog::UseHttps(int on) {
    connection_.https = on ? 1 : 0;
    connection_.activePort = on ? connection_.httpsPort : connection_.httpPort;
}

void CMainDialog::ShowPopupMessage(const QString& text, int seconds) {
    if (!popup_) return;
    popup_->SetText(text);
    popup_->ShowFor(seconds);
}

void CMainDialog::HidePopupMessage() {
    if (popup_ && popup_->IsShown()) popup_->HideNow();
}

void CMainDialog::InvokeHostCallback(int code, int, const QString& path, const QString& query) {
    if (!callback_) return;
    const std::wstring widePath = Wide(path);
    const std::wstring wideQuery = Wide(query);
    int result = 0;
    HostCallbackRecord record{code, widePath.c_str(), wideQuery.c_str(), userWord_, &result};
    callback_(&record);
}

QRect CMainDialog::PageRect() const {
    QWidget* area = GetDlgItem(kIdPageArea);
    return area ? area->geometry() : QRect();
}

// ---- the save cycle's build-specific steps ----

std::optional<int> CMainDialog::SaveShortcut(const CSetupInterface& page, const QString& query) const {
    // These pages send their own requests.
    if (page.CgiPath() == u"/ptz/privacy_zone.php") return 0;
    if (page.CgiPath() == u"event/analytic.php" && query.isEmpty()) return 0;
    return std::nullopt;
}

SaveFollowUpIds CMainDialog::FollowUpIds() const {
    return {{pageid::kDateTime, pageid::kZeroConf}, pageid::kNetwork, pageid::kHttps, pageid::kLiveSource};
}

void CMainDialog::RunSaveFollowUp(CSetupInterface& page, QString& query, const SetupReply& reply) {
    const SaveFollowUpIds ids = FollowUpIds();
    const int id = page.PageId();
    if (id == ids.reload[0] || id == ids.reload[1]) {
        page.Load();
    } else if (id == ids.network) {
        TakeNetworkSave(query);
    } else if (id == ids.https) {
        TakeHttpsSave(query);
    } else if (id == ids.liveSource && reply.Int("reboot") == 1) {
        ShowMessageBox(&page, QStringLiteral("Message"), QStringLiteral("Video mode is changed."),
                       QStringLiteral("Restarting server will take about 40 seconds."),
                       ui::kMbOk | ui::kMbIconInformation);
        SendMessage(kCloseMessage);
    }
}

void CMainDialog::TakeNetworkSave(const QString& query) {
    const SetupReply sent(Wide(query).c_str());
    // A page that sent back a device text that is no address keeps the host it reaches.
    if (const QString ip = sent.Text("net_ip"); ui::IpAddressCtrl::ParseDotted(ip, nullptr))
        connection_.host = ip;
    // A port the page did not send stays as the window reaches it.
    if (sent.Has("http_port")) connection_.httpPort = sent.Int("http_port");
    if (sent.Has("https_port")) connection_.httpsPort = sent.Int("https_port");
    if (connection_.nat == 0) {
        connection_.activePort = connection_.https ? connection_.httpsPort : connection_.httpPort;
        connection_.secondPort = connection_.httpPort;
    }
    // The device needs a moment to take the new address.
    ui::SleepLive(this, settleTime_);
}

void CMainDialog::TakeHttpsSave(QString& query) {
    const SetupReply sent(Wide(query).c_str());
    // A mode the page did not send leaves the window's TLS as it is.
    if (connection_.nat == 0 && sent.Has("https_mode")) UseHttps(sent.Int("https_mode") == 1 ? 1 : 0);
    query += QStringLiteral("&rtsp_port=%1&http_port=%2&https_port=%3")
                 .arg(connection_.rtspPort)
                 .arg(connection_.httpPort)
                 .arg(connection_.httpsPort);
    ui::SleepLive(this, settleTime_);
}

QString CMainDialog::UnconfirmedSaveText() const {
    return QStringLiteral("The device did not confirm the save. The settings may not have been stored.");
}

QString CMainDialog::SaveNotMadeText() const {
    return QStringLiteral(
        "The save was stopped before anything was sent: the device's settings are unchanged, and your "
        "changes are still on the page.");
}

QString CMainDialog::SaveFailedText() const {
    return QStringLiteral("Saving failed. Try again please.");
}

bool CMainDialog::ReplyAccepted(const SetupReply& reply) const {
    return DeviceTookRequest(lastReplyWhole_, client_.GetStatusCode(), BodyAccepted(reply));
}

bool CMainDialog::CommandAccepted(const SetupReply& reply) const {
    return DeviceTookRequest(lastReplyWhole_, client_.GetStatusCode(),
                             !reply.Has("res") || BodyAccepted(reply));
}

bool CMainDialog::BodyAccepted(const SetupReply& reply) const {
    return reply.Int("res") == 200;
}

int CMainDialog::SaveFailureCode(const SetupReply& reply) const {
    return reply.Int("res");
}

std::pair<QString, int> CMainDialog::PopupPicture() const {
    return {QStringLiteral("pardeen"), 2042};
}

void CMainDialog::ShowLoadFailure(CSetupInterface& page) {
    ShowMessageBox(&page, QStringLiteral("Message"), QString(),
                   QStringLiteral("Can not load setup information.\nTry again please."),
                   ui::kMbOk | ui::kMbIconWarning);
}

}  // namespace setup
