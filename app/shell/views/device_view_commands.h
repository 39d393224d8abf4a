#pragma once
// What the device views ask of the command layer: the right-click menus and
// the commands chosen from them. The views know only this interface, so they
// never depend on commands/; the frame hands an implementation
// (commands/device_view_command_set.h) to each view. Without one a view offers
// no device menu and takes no device command.

#include "app/devices/device_db.h"

#include <memory>

class QMenu;
class QPoint;
class QTreeWidgetItem;
class QWidget;

namespace corvexa {

class CChildView;
class CLangIni;
class DeviceTreeView;

class DeviceViewCommands {
public:
    virtual ~DeviceViewCommands() = default;

    // The list's menu for the selected devices (one or several) at a screen
    // position; the chosen command, 0 for none.
    virtual int TrackListMenu(const devices::DeviceList& selected, const CLangIni* lang, QWidget* parent,
                              const QPoint& globalPos) = 0;
    // Runs a list command on the view's selected devices; false when id is not one.
    virtual bool RunListCommand(CChildView& view, int id, const CLangIni* lang) = 0;
    // The device's web page (a double click on its row).
    virtual void OpenWebPage(const devices::DeviceCommonInfo& device, QWidget* parent) = 0;

    // The tree's menu of a model node or of the ONVIF node (each action's data
    // its command id); null when the node offers none.
    virtual std::unique_ptr<QMenu> ModelNodeMenu(const QTreeWidgetItem* node, const CLangIni* lang,
                                                 QWidget* parent) = 0;
    virtual std::unique_ptr<QMenu> OnvifNodeMenu(const QTreeWidgetItem* node, const CLangIni* lang,
                                                 QWidget* parent) = 0;
    // Runs a node command on the view's selected node; false when id is not one.
    virtual bool RunNodeCommand(DeviceTreeView& view, int id, const CLangIni* lang) = 0;
    // Writes the selected node's devices to a workbook.
    virtual void ExportNode(DeviceTreeView& view) = 0;
};

}  // namespace corvexa
