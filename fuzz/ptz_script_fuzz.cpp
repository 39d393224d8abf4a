// Loads the input as a protocol script (the first byte picks the protocol id)
// and builds every command number from it with a few variable settings. No
// command may exceed 48 bytes, building twice must give the same bytes, and
// an unconnected builder never sends.

#include <cstddef>
#include <cstdint>
#include <string>

#include "ptz/script/command_builder.h"
#include "ptz/script/protocol_descriptor.h"

namespace ptz_script_fuzz {

constexpr int kProtocolIds[] = {0, 1, 100, 150, 200, 300, 500, 600, 7};

void BuildAll(ptz::script::PtzCommandBuilder& builder) {
    for (int n = 0; n <= ptz::script::PtzCommandBuilder::kMaxLine + 2; ++n) {
        ptz::script::Command first{}, second{};
        const bool built = builder.Build(n, first);
        if (built != builder.Build(n, second) || first != second) __builtin_trap();
        if (built && first[0] > ptz::script::kMaxCommandBytes) __builtin_trap();
        const int result = builder.DoCommand(n);
        if (result != 0 && result != -1) __builtin_trap();
    }
}

}  // namespace ptz_script_fuzz
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace ptz_script_fuzz;
    if (size == 0) return 0;
    const int id = kProtocolIds[data[0] % (sizeof kProtocolIds / sizeof kProtocolIds[0])];
    ptz::script::PtzProtocolDescriptor descriptor(
        id, std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    ptz::script::PtzCommandBuilder& builder = descriptor.Builder();
    if (builder.LoadScript(descriptor) != 0) return 0;
    BuildAll(builder);
    builder.SetPresetNumber(6);
    builder.SetPanSpeed(64);
    builder.SetControlMode(1);
    builder.SetPanPosition(-1, 300);
    BuildAll(builder);
    if (builder.IsConnected()) __builtin_trap();
    return 0;
}
