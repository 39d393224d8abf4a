/*
 * Works out which commands suit one or several selected devices, shows them as a menu and carries
 * out the chosen one. The command list goes to TrackDeviceMenu, which returns an id, or zero for
 * no choice, and RunDeviceMenuCommand turns that id into a call. kEntries gives the entries their
 * order and language keys. Firmware upgrade, restore and the setup of several devices go through
 * plug-in function pointers that can be null; they are tested when an entry is enabled and again
 * before the call. Web page and log-in addresses start from BaseUrl, which takes only an IP
 * address as host.
 */
#include "app/shell/commands/device_menu.h"

#include <QAction>
#include <QDesktopServices>
#include <QHostAddress>
#include <QMenu>
#include <QPoint>

#include <algorithm>

#include "app/devices/setup_device_info.h"
#include "app/language/lang_ini.h"
#include "app/shell/dialogs/dialog_texts.h"
#include "app/shell/dialogs/login_dlg.h"
#include "app/shell/dialogs/web_browser_dlg.h"
#include "app/shell/pluginhost/plugin_host.h"
#include "common/text.h"

namespace corvexa {

using devices::DeviceCommonInfo;
using devices::DeviceList;

namespace {

// Longest Quick View address in bytes, not counting the terminating zero; QuickViewTargetFor
// empties a longer one rather than cutting it.
constexpr size_t kMaxQuickViewAddress = 1023;

// Ties a command id to the key of its label in the DeviceMenu language section.
struct Entry {
    int id;
    std::u16string_view key;
};

// Menu order; the three maintenance entries go into the pop-up.
constexpr Entry kEntries[] = {
    {kIdRemoteSetup, u"RemoteSetup"},
    {kIdQuickView, u"QuickView"},
    {kIdAssignIp, u"AssignIP"},
    {kIdRestart, u"Restart"},
    {kIdReset, u"Reset"},
    {kIdFactoryDefault, u"FactoryDefault"},
    {kIdUpgradeFirmware, u"UpgradeFirmware"},
    {kIdVcaUpgradeFirmware, u"VCAUpgradeFirmware"},
    {kIdUpgradeCameraModule, u"UpgradeCameraModule"},
    {kIdUpgradePtzModule, u"UpgradePTZModule"},
    {kIdLogIn, u"LogIn"},
    {kIdOpenWebPage, u"OpenWebPage"},
    {kIdEmergencyUpgrade, u"EmergencyFirmwareUpgrade"},
    {kIdRestore, u"Restore"},
    {kIdCheckStatus, u"CheckStatus"},
};

bool IsMaintenance(int id) {
    return id == kIdRestart || id == kIdReset || id == kIdFactoryDefault;
}

// Walking kEntries puts the ids in menu order. The filters that follow only remove ids, so the
// order survives them.
std::vector<int> AllEntries(bool withMaintenance) {
    std::vector<int> ids;
    for (const Entry& e : kEntries)
        if (withMaintenance || !IsMaintenance(e.id)) ids.push_back(e.id);
    return ids;
}

// An id that is not in the list is simply passed over, so several rules may remove the same entry
// without checking for it first.
void Remove(std::vector<int>& ids, std::initializer_list<int> gone) {
    for (int id : gone)
        ids.erase(std::remove(ids.begin(), ids.end(), id), ids.end());
}

// One tracker for the whole program, created on first use. It starts empty, which makes
// TrackDeviceMenu show the real menu.
MenuTracker& Tracker() {
    static MenuTracker tracker;
    return tracker;
}

// A device's web port: HTTP first, then HTTPS; false when it has neither.
bool WebPort(const DeviceCommonInfo& d, bool& https, int& port) {
    // Bit 0 means HTTP and bit 1 HTTPS: flags of 3 give httpPort, flags of 2 give httpsPort, and
    // flags of 4 give false with both outputs left as the caller set them.
    if (d.protocolFlags & 1) {
        https = false;
        port = d.httpPort;
    } else if (d.protocolFlags & 2) {
        https = true;
        port = d.httpsPort;
    } else {
        return false;
    }
    return true;
}

// The base of a device address: scheme, a host that is an IP address, a port in range.
QUrl BaseUrl(bool https, const std::wstring& host, int port) {
    QHostAddress address;
    if (host.empty() || !address.setAddress(QString::fromStdWString(host)) || port <= 0 || port > 65535)
        return {};
    QUrl url;
    url.setScheme(https ? QStringLiteral("https") : QStringLiteral("http"));
    // The host is written from the parsed address, not from the device's own text, so only a
    // well-formed address enters the URL.
    url.setHost(address.toString());
    url.setPort(port);
    return url;
}

}  // namespace

// Without a language table the label is empty, but the menu entry still exists and keeps its id.
QString DeviceMenuText(const CLangIni* lang, std::u16string_view key) {
    const CLangIni* table = DialogLanguage(lang);
    return table ? DialogText(*table, u"DeviceMenu", key) : QString();
}

// The list lives only for the length of the call, so the callee must not keep a reference to it.
// An empty selection never reaches the callee.
void WithSetupList(const DeviceList& chosen, const std::function<void(const SetupDeviceInfoList&)>& call) {
    if (chosen.empty()) return;
    SetupDeviceInfoList list;
    devices::MakeSetupDeviceInfoList(chosen, list);
    call(list);
}

// Begins with the full list and takes entries away by state, model and ability; the rules overlap,
// and an entry stays only if none of them removes it. A vendor device of known model in state 1,
// without any upgrade flags, ends up with Assign IP, Log In, Open Web Page and Check Status. In
// state 2 it loses the web page as well.
std::vector<int> DeviceMenuCommands(const DeviceCommonInfo& d) {
    std::vector<int> ids = AllEntries(d.checkState == 0);
    const std::wstring& key = d.modelType;
    if (d.checkState == 1 || d.checkState == 2)
        Remove(ids, {kIdRemoteSetup, kIdQuickView, kIdUpgradeFirmware, kIdVcaUpgradeFirmware, kIdRestore});
    if (d.checkState == 2) Remove(ids, {kIdOpenWebPage});
    if (d.modelName == kUnknownDeviceModel)
        Remove(ids, {kIdRemoteSetup, kIdQuickView, kIdUpgradeFirmware, kIdVcaUpgradeFirmware, kIdOpenWebPage,
                     kIdRestore});
    if (!d.IsVendorDevice()) Remove(ids, {kIdUpgradeFirmware, kIdVcaUpgradeFirmware, kIdRestore});
    if (key == L"Quorrin2") Remove(ids, {kIdQuickView, kIdRestore});
    if (!d.cameraModuleUpgrade) Remove(ids, {kIdUpgradeCameraModule});
    if (!d.ptzModuleUpgrade) Remove(ids, {kIdUpgradePtzModule});
    if (!d.analyticsUpgrade) Remove(ids, {kIdVcaUpgradeFirmware});
    // The maker's emergency updater is no Linux program: there is nothing to start.
    Remove(ids, {kIdEmergencyUpgrade});
    return ids;
}

// Offers what the whole selection can do together. Maintenance needs every device in state 0, and
// entries that make sense for one device only are taken out at the start.
std::vector<int> MultiDeviceMenuCommands(const DeviceList& devices) {
    if (devices.empty()) return {};
    const bool allConnected = std::all_of(devices.begin(), devices.end(),
                                          [](const DeviceCommonInfo& d) { return d.checkState == 0; });
    std::vector<int> ids = AllEntries(allConnected);
    Remove(ids, {kIdQuickView, kIdOpenWebPage, kIdEmergencyUpgrade});

    const DeviceCommonInfo& first = devices.front();
    // Stays true only when every device is in state 1 or 2; one device in another state is enough
    // to keep the upgrade and setup entries possible.
    bool unusable = true;
    // key and model keep the first device's values while the others agree; an empty string marks a
    // mixed selection.
    std::wstring key = first.modelType;
    std::wstring model = first.modelName;
    for (const DeviceCommonInfo& d : devices) {
        if (d.checkState != 1 && d.checkState != 2) unusable = false;
        if (d.modelType != key) key.clear();
    }
    // Quorrin devices may carry different model names and still be handled together. Two of them
    // named A and B leave model at A, so upgrade and restore can stay, whereas for another type
    // the difference clears model and both entries go.
    if (key != L"Quorrin")
        for (const DeviceCommonInfo& d : devices)
            if (d.modelName != model) model.clear();
    if (unusable || model.empty() || key.empty())
        Remove(ids, {kIdUpgradeFirmware, kIdRemoteSetup, kIdRestore});
    if (key == L"Quorrin") Remove(ids, {kIdRemoteSetup});
    if (key == L"Quorrin2") Remove(ids, {kIdQuickView, kIdRestore});
    // One device without the ability removes the entry for the whole selection.
    for (const DeviceCommonInfo& d : devices) {
        if (!d.cameraModuleUpgrade) Remove(ids, {kIdUpgradeCameraModule});
        if (!d.ptzModuleUpgrade) Remove(ids, {kIdUpgradePtzModule});
        if (!d.analyticsUpgrade) Remove(ids, {kIdVcaUpgradeFirmware});
    }
    return ids;
}

// Decides whether an entry is greyed, not whether it is listed; the command lists above settle
// that.
bool DeviceMenuCommandAvailable(int id, const DeviceList& selected) {
    switch (id) {
        case kIdQuickView:
            return QuickView().open != nullptr;
        case kIdRemoteSetup:
            // One device goes to a plug-in (or a web page); several to the multiple-device setup.
            if (selected.size() < 2 || selected.front().modelType == L"Quorrin2") return true;
            // Reached only with two or more devices whose first is not a Quorrin2, the case in
            // which OnRemoteSetup calls this same function.
            return Grennet().doQuickSetup != nullptr;
        case kIdUpgradeFirmware:
        case kIdVcaUpgradeFirmware:
        case kIdUpgradeCameraModule:
        case kIdUpgradePtzModule:
            return Grennet().doFirmwareUpdate != nullptr;
        case kIdRestore:
            return Grennet().doRestore != nullptr;
        case kIdEmergencyUpgrade:
            return false;
        default:
            return true;
    }
}

// The loop runs over kEntries and not over commands, so the order of commands has no effect and an
// id without a table entry is ignored. The caller owns the returned menu even though it also has a
// Qt parent.
std::unique_ptr<QMenu> BuildDeviceMenu(const std::vector<int>& commands, const DeviceList& selected,
                                       const CLangIni* lang, QWidget* parent) {
    auto menu = std::make_unique<QMenu>(parent);
    QMenu* maintenance = nullptr;
    for (const Entry& e : kEntries) {
        if (std::find(commands.begin(), commands.end(), e.id) == commands.end()) continue;
        QMenu* target = menu.get();
        if (IsMaintenance(e.id)) {
            // Created at the first maintenance entry, so the pop-up takes that entry's place in
            // the menu and is never shown empty.
            if (!maintenance) maintenance = menu->addMenu(DeviceMenuText(lang, u"Maintenance"));
            target = maintenance;
        }
        QAction* action = target->addAction(DeviceMenuText(lang, e.key));
        // The id travels with the action; TrackDeviceMenu reads it back from here after the
        // choice.
        action->setData(e.id);
        action->setEnabled(DeviceMenuCommandAvailable(e.id, selected));
    }
    return menu;
}

// After the swap the parameter holds the former tracker, which is returned so that the caller can
// put it back later.
MenuTracker SetDeviceMenuTracker(MenuTracker tracker) {
    std::swap(Tracker(), tracker);
    return tracker;
}

int TrackDeviceMenu(const std::vector<int>& commands, const DeviceList& selected, const CLangIni* lang,
                    QWidget* parent, const QPoint& globalPos) {
    if (commands.empty()) return 0;
    std::unique_ptr<QMenu> menu = BuildDeviceMenu(commands, selected, lang, parent);
    // A tracker that has been set takes the place of the menu's own loop, and its answer is
    // returned as it is.
    if (Tracker()) return Tracker()(*menu, globalPos);
    QAction* chosen = menu->exec(globalPos);
    // exec gives null when the menu is closed without a choice, which becomes 0, the same answer
    // as for an empty command list.
    return chosen && chosen->isEnabled() ? chosen->data().toInt() : 0;
}

bool IsDeviceMenuCommand(int id) {
    return std::any_of(std::begin(kEntries), std::end(kEntries), [id](const Entry& e) { return e.id == id; });
}

// True means that the id belongs to this menu, not that the command did anything: an empty
// selection, a cancelled dialog or an absent plug-in still gives true. Only an unknown id gives
// false, so the caller can try it elsewhere.
bool RunDeviceMenuCommand(int id, const DeviceList& selected, const DeviceMenuContext& context) {
    switch (id) {
        case kIdRemoteSetup:
            OnRemoteSetup(selected, context);
            return true;
        case kIdQuickView:
            OnQuickView(selected, context);
            return true;
        case kIdAssignIp:
            if (!selected.empty()) RunAssignIpCommand(selected, context.command);
            return true;
        case kIdRestart:
        case kIdReset:
        case kIdFactoryDefault: {
            if (selected.empty()) return true;
            const MaintenanceKind kind = id == kIdRestart ? MaintenanceKind::kRestart
                                         : id == kIdReset ? MaintenanceKind::kReset
                                                          : MaintenanceKind::kFactoryDefault;
            RunMaintenanceCommand(kind, selected, context.command);
            return true;
        }
        case kIdUpgradeFirmware:
            OnUpgrade(selected, UpgradeKind::kSystem);
            return true;
        case kIdUpgradeCameraModule:
            OnUpgrade(selected, UpgradeKind::kCameraModule);
            return true;
        case kIdUpgradePtzModule:
            OnUpgrade(selected, UpgradeKind::kDomeModule);
            return true;
        case kIdVcaUpgradeFirmware:
            OnUpgrade(selected, UpgradeKind::kVca);
            return true;
        case kIdRestore:
            OnRestore(selected);
            return true;
        case kIdLogIn:
            OnLogIn(selected, context);
            return true;
        case kIdOpenWebPage:
            if (!selected.empty()) OpenDeviceWebPage(selected.front(), context.command.parent);
            return true;
        case kIdCheckStatus:
            OnCheckStatus(selected, context);
            return true;
        case kIdEmergencyUpgrade:
            return true;  // not offered: the maker's updater is no Linux program
        default:
            return false;
    }
}

// The first device alone chooses the web log-in pages, and then for the whole selection. Otherwise
// a single device gets its own setup window, and several go to the plug-in together as one list.
void OnRemoteSetup(const DeviceList& selected, const DeviceMenuContext& context) {
    if (selected.empty()) return;
    if (selected.front().modelType == L"Quorrin2") {
        OpenWebLoginPages(selected, context.command.parent);
        return;
    }
    if (selected.size() == 1) {
        const DeviceCommonInfo& d = selected.front();
        bool https = false;
        int port = 0;
        // The ONVIF setup talks to the service address alone: a device that reports no web port still opens.
        const SetupDispatch how = ChooseSetupPlugin(d, 0, 0, context.onvifView);
        const bool onvifSetup =
            how.target == SetupDispatch::kSetupPlugin && how.typeCode == CVardexSetupLoader::kDravent;
        // WebPort stands first in the condition so that it runs in both cases and fills https and
        // port for an ONVIF setup too. With the order reversed, such a setup would be opened with
        // port 0 even when the device reports one.
        if (!WebPort(d, https, port) && !onvifSetup) return;
        OpenDeviceSetupForDevice(d, context.command.parent, common::AnsiToWide(d.GetUserName()),
                                 common::AnsiToWide(d.GetPassword()), port, d.videoPort, https ? 1 : 0,
                                 context.onvifView);
        return;
    }
    const GrennetLibrary& grennet = Grennet();
    if (!grennet.doQuickSetup) return;
    WithSetupList(selected, [&](const SetupDeviceInfoList& list) { grennet.doQuickSetup(list); });
}

// A vendor device outside the ONVIF view gets mode 1 and the address of its configuration text;
// otherwise an ONVIF device gets its service address and the other mode. A device that is neither
// keeps the default target. Mode 1 can come with an empty address, when there is no web port or
// the host is not an IP address.
QuickViewTarget QuickViewTargetFor(const DeviceCommonInfo& d, bool onvifView) {
    QuickViewTarget target;
    if (d.IsVendorDevice() && !onvifView) {
        target.mode = 1;
        bool https = false;
        int port = 0;
        if (WebPort(d, https, port)) {
            QUrl url = BaseUrl(https, d.GetRequestAddress(), port);
            if (url.isValid() && !url.isEmpty()) {
                url.setPath(QStringLiteral("/config.txt"));
                target.address = url.toString(QUrl::FullyEncoded).toStdString();
            }
        }
    } else if (d.onvif) {
        target.mode = 0x10000000;
        target.address = common::WideToAnsi(d.GetOnvifServiceUrl().c_str());
    }
    // 1023 bytes pass and 1024 do not. Only the address is emptied; the mode stays as chosen.
    if (target.address.size() > kMaxQuickViewAddress) target.address.clear();
    return target;
}

void OnQuickView(const DeviceList& selected, const DeviceMenuContext& context) {
    if (selected.size() != 1) return;
    const QuickViewLibrary& viewer = QuickView();
    if (!viewer.open) return;
    const DeviceCommonInfo& d = selected.front();
    const QuickViewTarget target = QuickViewTargetFor(d, context.onvifView);
    // The viewer receives bare character pointers, so the strings are held in locals that last
    // until open returns.
    const std::string user = d.GetUserName();
    const std::string password = d.GetPassword();
    viewer.open(target.address.c_str(), user.c_str(), password.c_str(), target.mode, L"ModelList.xml");
}

// The kind is passed on unchanged, so system, camera module, dome module and VCA upgrades share
// this one path.
void OnUpgrade(const DeviceList& selected, UpgradeKind kind) {
    const GrennetLibrary& grennet = Grennet();
    if (!grennet.doFirmwareUpdate) return;
    WithSetupList(selected, [&](const SetupDeviceInfoList& list) { grennet.doFirmwareUpdate(list, kind); });
}

void OnRestore(const DeviceList& selected) {
    const GrennetLibrary& grennet = Grennet();
    if (!grennet.doRestore) return;
    WithSetupList(selected, [&](const SetupDeviceInfoList& list) { grennet.doRestore(list); });
}

void OnLogIn(const DeviceList& selected, const DeviceMenuContext& context) {
    if (selected.empty()) return;
    QString user, password;
    // Only a single device has one account to show; for several the fields start empty, and what
    // is entered applies to them all.
    if (selected.size() == 1) {
        user = QString::fromStdWString(common::AnsiToWide(selected.front().GetUserName()));
        password = QString::fromStdWString(common::AnsiToWide(selected.front().GetPassword()));
    }
    LoginDialog dlg(user, password, context.command.parent, context.command.lang);
    if (dlg.DoModal() != ui::kIdOk) return;
    devices::DeviceCtrler* ctrler = context.command.ctrler;
    if (!ctrler) return;
    const std::wstring newUser = dlg.UserName().toStdWString();
    const std::wstring newPassword = dlg.Password().toStdWString();
    for (const DeviceCommonInfo& d : selected) {
        // The new account is set before the check is requested, so that the check can already use
        // it.
        ctrler->SetCredentials(d, newUser, newPassword);
        ctrler->RequestCheck(d);
    }
}

void OnCheckStatus(const DeviceList& selected, const DeviceMenuContext& context) {
    if (!context.command.ctrler) return;
    for (const DeviceCommonInfo& d : selected)
        context.command.ctrler->RequestCheck(d);
}

// Returns an empty URL when the device reports no web port, its host is not an IP address or the
// port is out of range; callers must test for that.
QUrl DeviceWebPageUrl(const DeviceCommonInfo& d) {
    bool https = false;
    int port = 0;
    if (!WebPort(d, https, port)) return {};
    return BaseUrl(https, d.GetRequestAddress(), port);
}

void OpenDeviceWebPage(const DeviceCommonInfo& device, QWidget*) {
    const QUrl url = DeviceWebPageUrl(device);
    // Opens in the desktop's default browser, and does nothing when no address could be built.
    if (url.isValid() && !url.isEmpty()) QDesktopServices::openUrl(url);
}

QUrl WebLoginUrl(bool https, const std::wstring& host, int port, const std::wstring& user,
                 const std::wstring& password) {
    QUrl url = BaseUrl(https, host, port);
    // BaseUrl has refused the host or port; stopping here keeps the path and query from turning an
    // empty URL into one that no longer looks empty.
    if (url.isEmpty()) return {};
    url.setPath(QStringLiteral("/cgi-bin/login_setup.cgi"));
    // Encoded, so that '&', '#' or '%' in an account cannot change the request.
    const QByteArray query = "username=" + QUrl::toPercentEncoding(QString::fromStdWString(user)) +
                             "&&password=" + QUrl::toPercentEncoding(QString::fromStdWString(password));
    // The query is already encoded, a password of a&b having become a%26b, so strict mode has Qt
    // take it as it stands instead of repairing it.
    url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    return url;
}

void OpenWebLoginPages(const DeviceList& selected, QWidget* parent) {
    for (const DeviceCommonInfo& d : selected) {
        bool https = false;
        int port = 0;
        if (!WebPort(d, https, port)) return;
        const QUrl url = WebLoginUrl(https, d.GetRequestAddress(), port, common::AnsiToWide(d.GetUserName()),
                                     common::AnsiToWide(d.GetPassword()));
        if (url.isEmpty()) return;
        CDlgWebBrowser::Open(url, parent);
    }
}

// These records already carry scheme, address, port and account, so no port has to be chosen from
// protocol flags as in the overload above.
void OpenWebLoginPages(const SetupDeviceInfoList& devices, QWidget* parent) {
    for (const devices::SetupDeviceInfo& d : devices) {
        const QUrl url = WebLoginUrl(d.https != 0, d.address, d.port, d.user, d.password);
        if (url.isEmpty()) return;
        CDlgWebBrowser::Open(url, parent);
    }
}

}  // namespace corvexa
