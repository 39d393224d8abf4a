// A device's "/config.txt" and key=value replies as the main program parses them.

#include <cstddef>
#include <cstdint>
#include <string>

#include "app/devices/device_spec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    devices::KeyValueMap config(text.c_str());
    config.Get(L"model_type");
    std::wstring vca;
    config.GetVcaOption(vca);
    devices::KeyValueMap reply;
    reply.ParseAnsi(text.c_str());
    reply.Get(L"res");
    return 0;
}
