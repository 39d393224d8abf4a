#pragma once
// Device records turned into the element type the multiple-device operations
// read: one record per selected device, in selection order.

#include <cstdint>
#include <string>
#include <vector>

#include "app/devices/device_db.h"

namespace devices {

struct SetupDeviceInfo {
    std::wstring modelName;  // as discovery reported it, not the shown customer model
    std::wstring modelType;  // plug-in family key, "UnknownModel" or empty
    std::wstring address;
    int32_t port = 0;
    std::wstring user;
    std::wstring password;
    uint8_t https = 0;
    int32_t runState = 0;  // owned by the multiple-device library
    int32_t secondPort = 0;
};

void MakeSetupDeviceInfo(const DeviceCommonInfo& device, SetupDeviceInfo& info);
// Replaces the contents of out by one record per device, in list order.
void MakeSetupDeviceInfoList(const DeviceList& list, std::vector<SetupDeviceInfo>& out);

}  // namespace devices
