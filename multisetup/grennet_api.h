#pragma once
// The multiple-device operations as the program calls them. Each runs its own
// modal dialogs on the caller's GUI thread and returns when they are closed;
// the vector belongs to the caller and is valid during the call only.

#include "app/devices/setup_device.h"

#include <vector>

enum UpgradeTYPE { UpgradeSystem = 0, UpgradeCameraModule = 1, UpgradeDomeModule = 2, UpgradeVca = 3 };

class __attribute__((visibility("default"))) GrennetAPI {
public:
    static void DoQuickSetup(const std::vector<devices::SetupDeviceInfo>& devices);
    static void DoFirmwareUpdate(const std::vector<devices::SetupDeviceInfo>& devices, UpgradeTYPE type);
    static void DoRestore(const std::vector<devices::SetupDeviceInfo>& devices);
};
