#pragma once
// The device list's right-click menus and the commands that hand the selected
// devices over: remote setup, quick view, web pages, upgrades and restore,
// log-in and status checks; the maintenance entries run the device commands.
//
// The list view reaches these through DeviceViewCommandSet
// (device_view_command_set.h): its menus are TrackDeviceMenu of
// DeviceMenuCommands (one device) or MultiDeviceMenuCommands, its commands
// RunDeviceMenuCommand on the selected rows, a double click OpenDeviceWebPage.

#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/devices/device_db.h"
#include "app/shell/commands/device_commands.h"
#include "app/shell/commands/device_menu_libraries.h"

class QMenu;
class QPoint;
class QWidget;

namespace corvexa {

class CLangIni;

enum DeviceMenuId : int {
    kIdRemoteSetup = 32772,
    kIdQuickView = 32773,
    kIdAssignIp = 32774,
    kIdRestart = 32784,
    kIdReset = 32814,
    kIdFactoryDefault = 32788,
    kIdUpgradeFirmware = 32775,
    kIdVcaUpgradeFirmware = 32838,
    kIdUpgradeCameraModule = 32832,
    kIdUpgradePtzModule = 32833,
    kIdLogIn = 32776,
    kIdOpenWebPage = 32777,
    kIdEmergencyUpgrade = 32778,
    kIdRestore = 32825,
    kIdCheckStatus = 32828,
};

// The model name the finder gives a maker's device that did not name its model.
inline constexpr const wchar_t* kUnknownDeviceModel = L"Unknown Device";

// The entries offered, in menu order; the Maintenance pop-up's three are in
// the list exactly when the pop-up is offered. The emergency upgrade (the
// maker's updater, no Linux program) is never offered.
// A text of the "DeviceMenu" section in the dialog language; empty without one.
QString DeviceMenuText(const CLangIni* lang, std::u16string_view key);
// Hands the devices to call as the libraries take them; nothing for none.
void WithSetupList(const devices::DeviceList& chosen,
                   const std::function<void(const SetupDeviceInfoList&)>& call);

std::vector<int> DeviceMenuCommands(const devices::DeviceCommonInfo& device);
std::vector<int> MultiDeviceMenuCommands(const devices::DeviceList& devices);

// False for a command whose library is missing (the entry shows disabled).
bool DeviceMenuCommandAvailable(int id, const devices::DeviceList& selected);

// The menu of these entries: texts from section "DeviceMenu" (lang null: the
// application's table), each action's data its id, the maintenance three in
// the "Maintenance" pop-up.
std::unique_ptr<QMenu> BuildDeviceMenu(const std::vector<int>& commands, const devices::DeviceList& selected,
                                       const CLangIni* lang, QWidget* parent);

// Runs a menu at a screen position and returns the chosen command, 0 for none.
// Tests replace the tracker (empty: QMenu::exec again); returns the previous one.
using MenuTracker = std::function<int(QMenu& menu, const QPoint& globalPos)>;
MenuTracker SetDeviceMenuTracker(MenuTracker tracker);
// Builds and runs the menu; 0 when it is empty or nothing was chosen.
int TrackDeviceMenu(const std::vector<int>& commands, const devices::DeviceList& selected,
                    const CLangIni* lang, QWidget* parent, const QPoint& globalPos);

struct DeviceMenuContext {
    DeviceCommandContext command;  // discovery handle, controller, parent window, language table
    bool onvifView = false;        // the list shows the tree's ONVIF node
};

bool IsDeviceMenuCommand(int id);
// Runs a command on the selected devices (copies, in selection order).
// False when id is not one of the menu's commands.
bool RunDeviceMenuCommand(int id, const devices::DeviceList& selected, const DeviceMenuContext& context);

// The commands one by one.
void OnRemoteSetup(const devices::DeviceList& selected, const DeviceMenuContext& context);
void OnQuickView(const devices::DeviceList& selected, const DeviceMenuContext& context);
void OnUpgrade(const devices::DeviceList& selected, UpgradeKind kind);
void OnRestore(const devices::DeviceList& selected);
void OnLogIn(const devices::DeviceList& selected, const DeviceMenuContext& context);
void OnCheckStatus(const devices::DeviceList& selected, const DeviceMenuContext& context);
// The device's web page in the user's browser; nothing without a web port or a valid address.
void OpenDeviceWebPage(const devices::DeviceCommonInfo& device, QWidget* parent);
// Each device's web log-in page in its own window of the program's browser, in
// order; stops at the first device without a web port or a valid address.
void OpenWebLoginPages(const devices::DeviceList& selected, QWidget* parent);
void OpenWebLoginPages(const SetupDeviceInfoList& devices, QWidget* parent);

// Addresses, built from validated parts. Empty when the host is not an IP
// address or the port is out of range.
QUrl DeviceWebPageUrl(const devices::DeviceCommonInfo& device);
QUrl WebLoginUrl(bool https, const std::wstring& host, int port, const std::wstring& user,
                 const std::wstring& password);

struct QuickViewTarget {
    std::string address;  // at most 1023 bytes
    int mode = 0;         // 1 the maker's config address, 0x10000000 an ONVIF service address, 0 none
};
QuickViewTarget QuickViewTargetFor(const devices::DeviceCommonInfo& device, bool onvifView);

}  // namespace corvexa
