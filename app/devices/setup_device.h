#pragma once
// One selected device as the multiple-device operations read it (the program
// fills it, libGrennet.so reads it: both must agree on its layout).

#include <cstdint>
#include <string>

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
    std::wstring name;  // the device's own name, as the list shows it
};

}  // namespace devices
