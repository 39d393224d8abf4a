// The entry points that libGrennet.so exports. Nothing may unwind into the
// program: an exception ends the operation where it happened.

#include "multisetup/grennet_api.h"
#include "multisetup/operations.h"
#include "multisetup/quick_setup_worker.h"
#include "multisetup/upgrade_feeders.h"

void GrennetAPI::DoQuickSetup(const std::vector<devices::SetupDeviceInfo>& devices) {
    try {
        multisetup::RunQuickSetup(devices, multisetup::QuickSetupWorker);
    } catch (...) {
    }
}

void GrennetAPI::DoFirmwareUpdate(const std::vector<devices::SetupDeviceInfo>& devices, UpgradeTYPE type) {
    try {
        multisetup::RunFirmwareUpdate(devices, type, multisetup::FirmwareFeeder);
    } catch (...) {
    }
}

void GrennetAPI::DoRestore(const std::vector<devices::SetupDeviceInfo>& devices) {
    try {
        multisetup::RunRestore(devices, multisetup::RestoreFeeder);
    } catch (...) {
    }
}
