#include "plugin/ptz_remote/setup_ptz_remocon.h"

#include "platform/net/socket.h"
#include "platform/ui/controls.h"
#include "platform/ui/live_wait.h"
#include "platform/ui/text_fit.h"
#include "plugin/protocol/text.h"
#include "plugin/ptz_remote/owed_stop.h"
#include "plugin/ptz_remote/setup_ptz_control.h"
#include "plugin/ptz_remote/setup_ptz_menu.h"
#include "ptz/http/http_queries.h"
#include "ptz/ptz_types.h"

#include <algorithm>

namespace setup {

namespace {

ui::DialogTemplate RemoteTemplate(bool ostrel) {
    return {ostrel ? CSetupPTZRemocon::kOstrelTemplateId : CSetupPTZRemocon::kTemplateId,
            QStringLiteral("PTZ Control"),
            215,
            329,
            {{ostrel ? CSetupPTZRemocon::kOstrelIdTab : CSetupPTZRemocon::kIdTab,
              ui::Ctl::Tab,
              QString(),
              {4, 4, 207, 321}}}};
}

// Texts reach the device in the configured legacy encoding.
std::string Legacy(const QString& text) {
    return protocol::WideToAnsi(text.toStdWString());
}

// A tab's page: inside the tab control, below the tabs, hidden until chosen.
template <class Page>
Page* MakePage(CSetupPTZRemocon* remote, ui::TabCtrl* tabs) {
    auto* page = new Page(remote, tabs);
    page->Create();
    const QRect area = tabs->rect();
    const int top = std::max(23, tabs->tabRect(0).bottom() + 2);
    page->setGeometry(3, top, area.width() - 6, area.height() - top - 4);
    return page;
}

// text in the legacy encoding, cut to limit bytes when limit is not 0.
std::string LegacyCut(const QString& text, size_t limit) {
    std::string legacy = Legacy(text);
    if (limit != 0 && legacy.size() > limit) legacy.resize(limit);
    return legacy;
}

}  // namespace

std::string RemoteQuery(int action, const ptz::http::QueryValues& values) {
    if (action >= PTZ_SHORTCUT_ON) return {};
    return ptz::http::HttpQueryFor(action, values).value_or(std::string());
}

int ConnectPtzClient(CSwivantIV& client, const RemoconConnectInfo& info, const char* cgiPath,
                     size_t textLimit) {
    const std::string host = LegacyCut(info.host, textLimit);
    const std::string proxyHost = Legacy(info.proxyHost);
    const std::string proxyUser = Legacy(info.proxyUser);
    const std::string proxyPassword = Legacy(info.proxyPassword);
    const bool proxyAccount = !proxyUser.empty() && !proxyPassword.empty();
    const int connected =
        client.Connect(host.c_str(), static_cast<uint16_t>(info.port), info.https ? 1 : 0, proxyHost.c_str(),
                       static_cast<uint16_t>(info.proxyPort), proxyAccount ? proxyUser.c_str() : nullptr,
                       proxyAccount ? proxyPassword.c_str() : nullptr);
    if (!connected) {
        client.Disconnect();
        return 1;
    }
    if (client.IsConnected())
        client.SetBaseUrl(cgiPath, LegacyCut(info.user, textLimit).c_str(),
                          LegacyCut(info.password, textLimit).c_str());
    return 0;
}

int ResolvePtzTarget(const RemoconConnectInfo& info, size_t textLimit, platform::net::Address& out) {
    const std::string proxyHost = Legacy(info.proxyHost);
    const bool viaProxy = !proxyHost.empty();
    const std::string host = viaProxy ? proxyHost : LegacyCut(info.host, textLimit);
    return platform::net::Resolve(host.c_str(), static_cast<uint16_t>(viaProxy ? info.proxyPort : info.port),
                                  out);
}

int SendOnKeptConnection(CSwivantIV& client, const RemoconConnectInfo* info, const char* cgiPath,
                         size_t textLimit, const std::string& query, bool mayConnect, bool resend) {
    const auto reconnect = [&] {
        return info != nullptr && ConnectPtzClient(client, *info, cgiPath, textLimit) == 0;
    };
    bool fresh = false;
    // A connection the device closed while it was idle carries nothing: the command goes on a new one,
    // as a command that failed on it would be sent again (a stop is never lost to an idle close).
    const bool wasConnected = client.IsConnected();
    client.DropClosedConnection();
    if (!client.IsConnected()) {
        if (!(mayConnect || (wasConnected && resend)) || !reconnect()) return -1;
        fresh = true;
    }
    int result = client.DoPtzControl(query.c_str(), HTTP_GET);
    if (result != 0 && !fresh) {
        client.Disconnect();
        if (resend && reconnect()) result = client.DoPtzControl(query.c_str(), HTTP_GET);
    }
    return result;
}

RemoconConnectInfo RemoteConnectInfo(const DeviceConnection& c, int fixedWindow) {
    return {c.host,          c.user,         c.password,  c.https ? c.httpsPort : c.httpPort,
            fixedWindow,     c.proxyHost,    c.proxyPort, c.proxyUser,
            c.proxyPassword, c.https ? 1 : 0};
}

CSetupPTZRemocon::CSetupPTZRemocon(ui::WndBase* owner, QWidget* parent, PluginBuild build)
    : ui::Dialog(RemoteTemplate(build == PluginBuild::Ostrel), parent),
      tabId_(build == PluginBuild::Ostrel ? kOstrelIdTab : kIdTab) {
    if (owner) owner_ = owner->Handle();
    Bind(tabId_, ui::kSelChange, [this] { ShowSelectedPage(); });
}

CSetupPTZRemocon::~CSetupPTZRemocon() {
    // The client first: deleting it takes it off the keep-alive thread.
    if (client_) client_->Disconnect();
    client_.reset();
    delete control_;
    delete menu_;
}

ui::TabCtrl* CSetupPTZRemocon::Tabs() const {
    return Item<ui::TabCtrl>(tabId_);
}

bool CSetupPTZRemocon::OnInitDialog() {
    ui::TabCtrl* tabs = Tabs();
    tabs->setExpanding(false);
    tabs->insertTab(0, QStringLiteral("Control"));
    tabs->setTabData(0, CSetupPTZControl::kTemplateId);
    tabs->insertTab(1, QStringLiteral("Menu"));
    tabs->setTabData(1, CSetupPTZMenu::kTemplateId);
    client_ = std::make_unique<CSwivantIV>();
    control_ = MakePage<CSetupPTZControl>(this, tabs);
    menu_ = MakePage<CSetupPTZMenu>(this, tabs);
    GrowToPages();
    tabs->setCurrentIndex(0);
    ShowSelectedPage();
    return true;
}

// Buttons widened for their texts may reach past a page's right or bottom edge: the window grows so that
// both pages hold all of theirs. It is wide enough for its title saying a command was not sent from the
// start, so it never grows later over what is beside it.
void CSetupPTZRemocon::GrowToPages() {
    ui::TabCtrl* tabs = Tabs();
    QSize missing(
        ui::CaptionFitWidth(this, Template().caption + QString::fromLatin1(kNotSentTitle)) - width(), 0);
    for (QWidget* page : {static_cast<QWidget*>(control_), static_cast<QWidget*>(menu_)}) {
        const QRect used = page->childrenRect();
        missing = missing.expandedTo(QSize(used.right() + kPageMargin - page->width() + 1,
                                           used.bottom() + kPageMargin - page->height() + 1));
    }
    if (missing.width() <= 0 && missing.height() <= 0) return;
    missing = missing.expandedTo(QSize(0, 0));
    setFixedSize(size() + missing);
    tabs->resize(tabs->size() + missing);
    for (QWidget* page : {static_cast<QWidget*>(control_), static_cast<QWidget*>(menu_)})
        page->resize(page->size() + missing);
}

void CSetupPTZRemocon::ShowSelectedPage() {
    const int chosen = Tabs()->tabData(Tabs()->currentIndex()).toInt();
    control_->setVisible(chosen == CSetupPTZControl::kTemplateId);
    menu_->setVisible(chosen == CSetupPTZMenu::kTemplateId);
}

int CSetupPTZRemocon::Connect(RemoconConnectInfo info) {
    if (!client_) return 1;
    connectInfo_ = info;
    if (ui::WaitLiveFor(
            this, [&] { return ConnectPtzClient(*client_, info, kCgiPath); }, 1) != 0)
        return 1;
    if (info.fixedWindow) RemoveSystemMenu();
    return 0;
}

int CSetupPTZRemocon::DoPtzControl(int action, int value, int panSpeed, int tiltSpeed) {
    return Send(action, value, panSpeed, tiltSpeed, false);
}

int CSetupPTZRemocon::DoHeldPtzControl(int action, int panSpeed, int tiltSpeed) {
    return Send(action, 0, panSpeed, tiltSpeed, true);
}

bool CSetupPTZRemocon::StopOwed() const {
    return connectInfo_ && OwedStops::Plugin().Owed(*connectInfo_);
}

int CSetupPTZRemocon::Send(int action, int value, int panSpeed, int tiltSpeed, bool held) {
    panSpeed_ = panSpeed;
    tiltSpeed_ = tiltSpeed;
    if ((action == PTZ_UP || action == PTZ_DOWN) && value > 0) panSpeed_ = value;
    if ((action == PTZ_LEFT || action == PTZ_RIGHT) && value > 0) tiltSpeed_ = value;
    const std::string query =
        RemoteQuery(action, {static_cast<unsigned>(channel_), panSpeed_, tiltSpeed_, value});
    if (query.empty()) return 0;
    // A stop still owed would cut this command short; a stop cuts nothing, so the owed one goes on until
    // sent.
    const RemoconConnectInfo* info = connectInfo_ ? &*connectInfo_ : nullptr;
    if (action != PTZ_STOP && info) OwedStops::Plugin().Drop(*info);
    int result = -1;
    const bool ran = client_ && ui::WaitLive(this, [&] {
                         result = SendOnKeptConnection(*client_, info, kCgiPath, 0, query, true, false);
                     });
    // A given-up move's bytes may reach the dome all the same; a given-up one-shot command (a preset, home)
    // must not be cut short by a stop.
    if (!ran && held && client_ && info)
        OwedStops::Plugin().Owe(*info, kCgiPath, 0,
                                RemoteQuery(PTZ_STOP, {static_cast<unsigned>(channel_), 0, 0, 0}));
    setWindowTitle(Template().caption + (result == 0 ? QString() : QString::fromLatin1(kNotSentTitle)));
    // Only a preset the device took joins the owner's list.
    if (action == PTZ_PRESET_SAVE && result == 0) owner_.Send(kWmPresetSaved, 0, value);
    return result;
}

}  // namespace setup
