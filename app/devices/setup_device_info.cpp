#include "app/devices/setup_device_info.h"

#include "common/text.h"

namespace devices {

void MakeSetupDeviceInfo(const DeviceCommonInfo& device, SetupDeviceInfo& info) {
    info.address = device.GetRequestAddress();
    info.modelName = device.GetModelName();
    info.modelType = device.GetModelType();
    info.name = device.GetName();
    info.password = common::AnsiToWide(device.GetPassword());
    info.user = common::AnsiToWide(device.GetUserName());

    const int32_t flags = device.protocolFlags;
    if (info.modelType == L"Quorrin2") {
        // This family is always set up over plain HTTP plus its stream port.
        info.https = 0;
        info.port = device.httpPort;
        info.secondPort = device.streamPort;
    } else if (flags & 1) {
        info.https = 0;
        info.port = device.httpPort;
    } else if (flags & 2) {
        info.https = 1;
        info.port = device.httpsPort;
    } else {
        // No web service known: say so rather than leave a stale port behind.
        info.https = 0;
        info.port = 0;
    }
}

void MakeSetupDeviceInfoList(const DeviceList& list, std::vector<SetupDeviceInfo>& out) {
    out.clear();
    out.reserve(list.size());
    for (const DeviceCommonInfo& device : list) {
        SetupDeviceInfo info;
        MakeSetupDeviceInfo(device, info);
        out.push_back(std::move(info));
    }
}

}  // namespace devices
