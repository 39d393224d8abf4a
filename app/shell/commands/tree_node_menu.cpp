/*
 * Builds the menus of the tree's group nodes and runs their entries on the devices below the node.
 * A menu goes from a list of ids through BuildMenu, which gives each action its text, its id and
 * an enabled state that depends on the loaded library. A chosen id comes back through
 * RunTreeNodeCommand, which reads the current node, copies its devices and dispatches to the
 * library, the maintenance commands, the browser or the controller. The entry points are tested
 * again at that moment, so a command that arrives without its library does nothing.
 */
#include "app/shell/commands/tree_node_menu.h"

#include <QAction>
#include <QMenu>
#include <QTreeWidget>

#include <algorithm>

#include "app/devices/setup_device_info.h"
#include "app/language/lang_ini.h"
#include "app/shell/commands/device_menu.h"
#include "app/shell/commands/device_menu_libraries.h"
#include "app/shell/dialogs/dialog_texts.h"
#include "app/shell/views/device_tree_view.h"

namespace corvexa {

using devices::DeviceCommonInfo;
using devices::DeviceList;

namespace {

// Doubles as the list of valid ids: IsTreeNodeCommand takes an empty key to mean a foreign id. A
// new entry therefore needs a case here before DeviceViewCommandSet will run it, besides its case
// in RunTreeNodeCommand.
std::u16string_view KeyOf(int id) {
    switch (id) {
        case kIdTreeQuickSetup:
            return u"QuickSetup";
        case kIdTreeRestart:
            return u"Restart";
        case kIdTreeReset:
            return u"Reset";
        case kIdTreeFactoryDefault:
            return u"FactoryDefault";
        case kIdTreeUpgradeFirmware:
            return u"UpgradeFirmware";
        case kIdTreeVcaUpgradeFirmware:
            return u"VCAUpgradeFirmware";
        case kIdTreeUpgradeCameraModule:
            return u"UpgradeCameraModule";
        case kIdTreeUpgradePtzModule:
            return u"UpgradePTZModule";
        case kIdTreeRestore:
            return u"Restore";
        case kIdTreeCheckStatus:
            return u"CheckStatus";
        default:
            return {};
    }
}

bool IsTreeMaintenance(int id) {
    return id == kIdTreeRestart || id == kIdTreeReset || id == kIdTreeFactoryDefault;
}

// Whether what runs id is there: the library's entry point for the entries that use it.
bool EntryPointBound(int id, bool quorrin2) {
    // The first call loads the library, so building the first menu can already trigger the load.
    const GrennetLibrary& grennet = Grennet();
    switch (id) {
        case kIdTreeQuickSetup:
            // This family's quick setup opens web pages rather than the library's dialogs.
            return quorrin2 || grennet.doQuickSetup;
        case kIdTreeUpgradeFirmware:
        case kIdTreeVcaUpgradeFirmware:
        case kIdTreeUpgradeCameraModule:
        case kIdTreeUpgradePtzModule:
            return grennet.doFirmwareUpdate != nullptr;
        case kIdTreeRestore:
            return grennet.doRestore != nullptr;
        // Restart, reset, factory default and the status check do not go through the library and
        // stay enabled without it.
        default:
            return true;
    }
}

std::unique_ptr<QMenu> BuildMenu(const std::vector<int>& ids, const DeviceList& children,
                                 const CLangIni* lang, QWidget* parent) {
    // No entries means no menu, and callers must expect null. A list with entries must come with
    // at least one device, because front() is read below.
    if (ids.empty()) return nullptr;
    auto menu = std::make_unique<QMenu>(parent);
    QMenu* maintenance = nullptr;
    // The first device stands for the whole node here, just as it does when RunTreeNodeCommand
    // picks the kind of quick setup.
    const bool quorrin2 = children.front().modelType == L"Quorrin2";
    for (int id : ids) {
        QMenu* target = menu.get();
        if (IsTreeMaintenance(id)) {
            // The pop-up is created at the first maintenance id and takes that id's place in the
            // menu; later maintenance ids join it, wherever they stand in the list.
            if (!maintenance) maintenance = menu->addMenu(DeviceMenuText(lang, u"Maintenance"));
            target = maintenance;
        }
        QAction* action = target->addAction(DeviceMenuText(lang, KeyOf(id)));
        action->setData(id);
        action->setEnabled(EntryPointBound(id, quorrin2));
    }
    return menu;
}

// The kind reaches the library as its number, which does not follow the order of the entries:
// system is 0, VCA 3, camera module 1 and the PTZ entry kDomeModule, 2.
void Upgrade(const DeviceList& children, UpgradeKind kind) {
    const GrennetLibrary& grennet = Grennet();
    if (!grennet.doFirmwareUpdate) return;
    WithSetupList(children, [&](const SetupDeviceInfoList& list) { grennet.doFirmwareUpdate(list, kind); });
}

}  // namespace

DeviceList NodeDevices(const QTreeWidgetItem* node) {
    DeviceList out;
    // The null test sits in the loop condition, so a null node gives an empty list. Children
    // without a record are skipped, and grandchildren are not visited.
    for (int i = 0; node && i < node->childCount(); ++i)
        if (const DeviceCommonInfo* r = DeviceTreeView::ItemRecord(node->child(i))) out.push_back(*r);
    return out;
}

TreeNodeKind NodeKindOf(const DeviceTreeView& view, const QTreeWidgetItem* node) {
    if (!node) return TreeNodeKind::kOther;
    if (node == view.OnvifItem()) return TreeNodeKind::kOnvif;
    // A device placed directly under the all-devices item has the same parent as a model node;
    // only its record tells them apart, and it counts as kOther.
    if (node->parent() == view.AllDevicesItem() && !DeviceTreeView::ItemRecord(node))
        return TreeNodeKind::kModel;
    return TreeNodeKind::kOther;
}

std::unique_ptr<QMenu> BuildModelNodeMenu(const DeviceList& children, const CLangIni* lang, QWidget* parent) {
    return BuildMenu(ModelNodeMenuCommands(children), children, lang, parent);
}

std::unique_ptr<QMenu> BuildOnvifNodeMenu(const DeviceList& children, const CLangIni* lang, QWidget* parent) {
    return BuildMenu(OnvifNodeMenuCommands(children), children, lang, parent);
}

bool IsTreeNodeCommand(int id) {
    return !KeyOf(id).empty();
}

void RunTreeNodeCommand(int id, TreeNodeKind node, const DeviceList& children,
                        const DeviceCommandContext& context) {
    // Also protects the front() call in the quick setup case.
    if (children.empty()) return;
    switch (id) {
        case kIdTreeQuickSetup:
            if (children.front().modelType == L"Quorrin2") {
                SetupDeviceInfoList list;
                devices::MakeSetupDeviceInfoList(children, list);
                // The program's own browser window: the account is in the address.
                OpenWebLoginPages(list, context.parent);
            } else if (const GrennetLibrary& grennet = Grennet(); grennet.doQuickSetup) {
                WithSetupList(children, [&](const SetupDeviceInfoList& list) { grennet.doQuickSetup(list); });
            }
            break;
        case kIdTreeRestart:
            RunNodeMaintenanceCommand(MaintenanceKind::kRestart, node, children, context);
            break;
        case kIdTreeReset:
            RunNodeMaintenanceCommand(MaintenanceKind::kReset, node, children, context);
            break;
        case kIdTreeFactoryDefault:
            RunNodeMaintenanceCommand(MaintenanceKind::kFactoryDefault, node, children, context);
            break;
        case kIdTreeUpgradeFirmware:
            Upgrade(children, UpgradeKind::kSystem);
            break;
        case kIdTreeVcaUpgradeFirmware:
            Upgrade(children, UpgradeKind::kVca);
            break;
        case kIdTreeUpgradeCameraModule:
            Upgrade(children, UpgradeKind::kCameraModule);
            break;
        case kIdTreeUpgradePtzModule:
            Upgrade(children, UpgradeKind::kDomeModule);
            break;
        case kIdTreeRestore:
            if (const GrennetLibrary& grennet = Grennet(); grennet.doRestore)
                WithSetupList(children, [&](const SetupDeviceInfoList& list) { grennet.doRestore(list); });
            break;
        case kIdTreeCheckStatus:
            // Without a controller the check is dropped silently; otherwise one request goes out
            // per device, in tree order.
            if (context.ctrler)
                for (const DeviceCommonInfo& d : children)
                    context.ctrler->RequestCheck(d);
            break;
        default:
            break;
    }
}

void RunTreeNodeCommand(DeviceTreeView& view, int id, const CLangIni* lang) {
    // The target is the current item at the time the command runs, not a node remembered from when
    // the menu was built.
    QTreeWidgetItem* node = view.TreeCtrl() ? view.TreeCtrl()->currentItem() : nullptr;
    if (!node) return;
    DeviceCommandContext context;
    context.discovery = view.DiscoveryHandle();
    context.ctrler = view.Controller();
    context.parent = &view;
    context.lang = lang;
    RunTreeNodeCommand(id, NodeKindOf(view, node), NodeDevices(node), context);
}

bool ExportTreeNode(DeviceTreeView& view) {
    QTreeWidgetItem* node = view.TreeCtrl() ? view.TreeCtrl()->currentItem() : nullptr;
    // False here means that no node is current; otherwise the result is that of RunExportCommand.
    if (!node) return false;
    return RunExportCommand(NodeDevices(node), &view);
}

}  // namespace corvexa
