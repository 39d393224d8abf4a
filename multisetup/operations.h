#pragma once
// The three operations behind the library's entry points, with the worker
// that works through the devices given by the caller (tests give scripted
// ones; the firmware and restore feeders come with the upgrade jobs).

#include "multisetup/setup_job.h"

#include <vector>

namespace multisetup {

void RunQuickSetup(const std::vector<SetupDeviceInfo>& devices, const JobWorker& worker);
void RunFirmwareUpdate(const std::vector<SetupDeviceInfo>& devices, UpgradeTYPE type,
                       const JobWorker& feeder);
void RunRestore(const std::vector<SetupDeviceInfo>& devices, const JobWorker& feeder);

}  // namespace multisetup
