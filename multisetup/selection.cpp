/*
 * Compares each device with the first one and blanks a value as soon as one differs.
 */
#include "multisetup/selection.h"

namespace multisetup {

CommonValues FindCommonValues(const std::vector<devices::SetupDeviceInfo>& devices, bool anyNameForQuorrin) {
    CommonValues common;
    if (devices.empty()) return common;
    common.family = devices.front().modelType;
    common.name = devices.front().modelName;
    for (const devices::SetupDeviceInfo& device : devices) {
        // A cleared value stays empty: later devices either differ from it or are empty
        // themselves.
        if (device.modelType != common.family) common.family.clear();
        if (device.modelName != common.name) common.name.clear();
    }
    if (anyNameForQuorrin && common.family == L"Quorrin") common.name = devices.front().modelName;
    return common;
}

}  // namespace multisetup
