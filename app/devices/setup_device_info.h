#pragma once
// Device records turned into the element type the multiple-device operations
// read: one record per selected device, in selection order.

#include <vector>

#include "app/devices/device_db.h"
#include "app/devices/setup_device.h"

namespace devices {

void MakeSetupDeviceInfo(const DeviceCommonInfo& device, SetupDeviceInfo& info);
// Replaces the contents of out by one record per device, in list order.
void MakeSetupDeviceInfoList(const DeviceList& list, std::vector<SetupDeviceInfo>& out);

}  // namespace devices
