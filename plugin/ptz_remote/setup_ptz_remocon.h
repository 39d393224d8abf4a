#pragma once
// The PTZ remote: a small modeless "PTZ Control" window with a "Control" and
// a "Menu" tab that drives a dome through the device's "/ptz/control.php" on
// one kept-alive connection. Dome pages and the analytics page open it beside
// themselves, show it for the user or keep it hidden and call DoPtzControl.

#include "platform/ui/dialog.h"
#include "plugin/framework/setup_types.h"
#include "plugin/ptz/swivant_iv.h"
#include "ptz/http/http_queries.h"

#include <memory>
#include <optional>
#include <string>

namespace ui {
class TabCtrl;
}

namespace platform::net {
struct Address;
}

namespace setup {

class CSetupPTZControl;
class CSetupPTZMenu;

// What a page hands to the remote to connect it.
struct RemoconConnectInfo {
    QString host;
    QString user;
    QString password;
    int port = 0;         // low 16 bits used: the HTTP port, or the HTTPS port with https
    int fixedWindow = 0;  // non-zero: a connected remote loses its system menu and close button
    QString proxyHost;    // empty: none
    int proxyPort = 0;    // low 16 bits used
    QString proxyUser;    // the proxy is given an account only when user and password are both set
    QString proxyPassword;
    int https = 0;  // non-zero: TLS, with the trust rule of every device connection
};

// The setup window's device and proxy, on the HTTPS port with TLS when the window talks HTTPS.
RemoconConnectInfo RemoteConnectInfo(const DeviceConnection& connection, int fixedWindow);

// Connects client as info says (texts in the legacy encoding, host, user and
// password cut to textLimit bytes when it is not 0) and gives it cgiPath and
// the account: 0 when connected, 1 when not (the connection is then closed).
// The device's query of action, empty for 28, the shortcut and smart-focus
// actions (40 to 42) and unknown codes.
std::string RemoteQuery(int action, const ptz::http::QueryValues& values);

int ConnectPtzClient(CSwivantIV& client, const RemoconConnectInfo& info, const char* cgiPath,
                     size_t textLimit = 0);
// Looks up what a connection of info goes to (the proxy when there is one, else
// the device, its name cut as ConnectPtzClient cuts it): 0 or the look-up's code.
int ResolvePtzTarget(const RemoconConnectInfo& info, size_t textLimit, platform::net::Address& out);

// Sends query as a GET on client's kept connection: the client's result. A
// device may close an idle kept connection, and a failed keep-alive then
// disconnects the client: with info (null: none) and mayConnect, a
// disconnected client connects again first. A send that fails on the kept
// connection drops it, so the next command goes on a new one; with resend
// this command goes on it at once (a device that answered with an error then
// gets it twice).
int SendOnKeptConnection(CSwivantIV& client, const RemoconConnectInfo* info, const char* cgiPath,
                         size_t textLimit, const std::string& query, bool mayConnect, bool resend);

class CSetupPTZRemocon : public ui::Dialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 2064;
    static constexpr int kIdTab = 2500;
    // The Ostrel build's template and tab control.
    static constexpr int kOstrelTemplateId = 3018;
    static constexpr int kOstrelIdTab = 2317;
    // To the owner after the device took a preset: wParam 0, lParam the preset number.
    static constexpr unsigned kWmPresetSaved = 1324;
    static constexpr char kCgiPath[] = "/ptz/control.php";

    // owner receives kWmPresetSaved (none: nobody); parent is the window the remote stands beside;
    // build chooses the template.
    CSetupPTZRemocon(ui::WndBase* owner, QWidget* parent, PluginBuild build = PluginBuild::Pardeen);
    ~CSetupPTZRemocon() override;

    // 0 when connected, 1 when not (the connection is then closed). info is kept: a command
    // connects again when the device or a failed keep-alive closed the connection.
    int Connect(RemoconConnectInfo info);
    // Sends the query of action on channel 1 as a GET; the client's result (0 on a complete 2xx reply,
    // -1 otherwise), or 0 for an action without a query. Pan and tilt are kept for the query; for
    // up and down a value above 0 replaces the pan speed, for left and right the tilt speed. While
    // the last command could not be sent, the window's title says so.
    int DoPtzControl(int action, int value, int panSpeed, int tiltSpeed);
    // The same for a held move's start, repeat or stop (value 0): one the window gives up while it
    // waits leaves a stop owed (OwedStops), as the dome may turn until it hears one; it outlives the
    // window. Any later command for the dome but a stop drops it.
    int DoHeldPtzControl(int action, int panSpeed, int tiltSpeed);
    // True while a stop is owed to the device and tried.
    bool StopOwed() const;
    // The title's addition while a command could not be sent.
    static constexpr char kNotSentTitle[] = " - command not sent";

    CSwivantIV* Client() const { return client_.get(); }
    ui::TabCtrl* Tabs() const;
    CSetupPTZControl* ControlPage() const { return control_; }
    CSetupPTZMenu* MenuPage() const { return menu_; }

protected:
    bool OnInitDialog() override;

private:
    void GrowToPages();
    static constexpr int kPageMargin = 4;
    void ShowSelectedPage();
    int Send(int action, int value, int panSpeed, int tiltSpeed, bool held);

    ui::WndHandle owner_;
    int tabId_;
    CSetupPTZControl* control_ = nullptr;
    CSetupPTZMenu* menu_ = nullptr;
    int panSpeed_ = 0;
    int tiltSpeed_ = 0;
    const int channel_ = 1;
    std::unique_ptr<CSwivantIV> client_;
    std::optional<RemoconConnectInfo> connectInfo_;
};

}  // namespace setup
