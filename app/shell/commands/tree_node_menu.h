#pragma once
// The group tree's node menus: the commands of a model node or of the ONVIF
// node act on every device under it at once (multiple-device setup, upgrades
// and restore, restart, reset, factory default, status check), and "Export"
// writes a node's devices to a workbook.
//
// The tree view reaches these through DeviceViewCommandSet
// (device_view_command_set.h): its node menus are BuildModelNodeMenu and
// BuildOnvifNodeMenu of NodeDevices(node), its node commands
// RunTreeNodeCommand(view, id, lang), its "Export" ExportTreeNode(view).

#include <memory>

#include "app/devices/device_db.h"
#include "app/shell/commands/device_commands.h"

class QMenu;
class QTreeWidgetItem;
class QWidget;

namespace corvexa {

class CLangIni;
class DeviceTreeView;

// The record copies of a node's direct children, in tree order.
devices::DeviceList NodeDevices(const QTreeWidgetItem* node);
// What the node is to the maintenance commands.
TreeNodeKind NodeKindOf(const DeviceTreeView& view, const QTreeWidgetItem* node);

// The menus (texts from section "DeviceMenu"; each action's data its id), or
// null when the node offers none.
std::unique_ptr<QMenu> BuildModelNodeMenu(const devices::DeviceList& children, const CLangIni* lang,
                                          QWidget* parent);
std::unique_ptr<QMenu> BuildOnvifNodeMenu(const devices::DeviceList& children, const CLangIni* lang,
                                          QWidget* parent);

// The node commands; the emergency upgrade is not one of them.
bool IsTreeNodeCommand(int id);
// Runs a command on the devices of a node of the given kind.
void RunTreeNodeCommand(int id, TreeNodeKind node, const devices::DeviceList& children,
                        const DeviceCommandContext& context);
// The same for the view's selected node.
void RunTreeNodeCommand(DeviceTreeView& view, int id, const CLangIni* lang);
// Export of the selected node's devices; true when a worker started.
bool ExportTreeNode(DeviceTreeView& view);

}  // namespace corvexa
