#pragma once
// The device commands that change a device's state rather than open a window
// for it: restart, reset, factory default and Assign IP, for the rows selected
// in the list or the devices under a tree node; the model-list update and the
// spreadsheet export of a tree node. The menus call these with copies of the
// devices, the discovery handle and their window.
//
// At shut-down, before the device table goes away: StopCommandWorkers().

#include <QString>

#include <cstdint>
#include <vector>

#include "app/devices/device_db.h"
#include "app/devices/device_maintenance.h"

class CScoutline;
class QWidget;

namespace corvexa {

class CLangIni;

enum class MaintenanceKind { kRestart, kReset, kFactoryDefault };

struct DeviceCommandContext {
    CScoutline* discovery = nullptr;
    devices::DeviceCtrler* ctrler = nullptr;
    QWidget* parent = nullptr;
    const CLangIni* lang = nullptr;  // null: the application's table
    uint32_t loginTimeoutMs = devices::kLoginCheckTimeoutMs;
};

// The maintenance code (1006, 1010, 1012) of a command.
int MaintenanceCodeOf(MaintenanceKind kind);

// The list's command: confirmation (count, or the one device's address), log-in,
// then every selected device by its kind. Nothing is sent when the user says no
// or cancels the log-in.
devices::MaintenanceOutcome RunMaintenanceCommand(MaintenanceKind kind, const devices::DeviceList& selected,
                                                  const DeviceCommandContext& context);

enum class TreeNodeKind { kModel, kOnvif, kOther };

// The tree's command on a node's children: a model node sends by MAC, the
// ONVIF node over ONVIF, any other node nothing. The question always gives the count.
devices::MaintenanceOutcome RunNodeMaintenanceCommand(MaintenanceKind kind, TreeNodeKind node,
                                                      const devices::DeviceList& children,
                                                      const DeviceCommandContext& context);

// Assign IP: the dialog filled from the first device, "LessIP" when the range is
// short, then a worker walks the devices. pauseMs: between two devices.
// True when a worker was started.
bool RunAssignIpCommand(const devices::DeviceList& selected, const DeviceCommandContext& context,
                        uint32_t pauseMs = 100);

// The model-list update dialog, run modally.
void RunModelListUpdateCommand(QWidget* parent, const CLangIni* lang = nullptr);

// Export of a tree node's devices: the save dialog, then a worker writes the
// workbook; the confirmation, or that it failed, shows on the GUI thread. True when a worker started.
// A node without devices writes nothing and says so.
bool RunExportCommand(const devices::DeviceList& nodeDevices, QWidget* parent);
// The confirmation an export shows when its file is written.
QString ExportDoneText();
// What an export says when its file could not be written (an earlier file stays as it was).
QString ExportFailedText();
// What an export of a node without devices says.
QString ExportNothingText();

// Command ids of the tree's node menus.
enum TreeCommandId : int {
    kIdTreeQuickSetup = 32791,
    kIdTreeRestart = 32811,
    kIdTreeReset = 32815,
    kIdTreeFactoryDefault = 32813,
    kIdTreeUpgradeFirmware = 32792,
    kIdTreeVcaUpgradeFirmware = 32840,
    kIdTreeUpgradeCameraModule = 32835,
    kIdTreeUpgradePtzModule = 32836,
    kIdTreeEmergencyUpgrade = 32793,
    kIdTreeRestore = 32826,
    kIdTreeCheckStatus = 32830,
};

// The entries of a model node's menu in order (the Maintenance submenu's three
// included only when every child is connected); empty when the node has no
// children or its devices are of different model types.
std::vector<int> ModelNodeMenuCommands(const devices::DeviceList& children);
// The ONVIF node's menu: restart, reset, factory default; empty when the node
// has no children or any child is not connected.
std::vector<int> OnvifNodeMenuCommands(const devices::DeviceList& children);

// Waits for the Assign IP workers (asking them to stop) and the exports.
void StopCommandWorkers();

}  // namespace corvexa
