#pragma once
// Whether an operation may run on a selection: the values every selected
// device shares, compared as exact text.

#include "app/devices/setup_device.h"

#include <string>
#include <vector>

namespace multisetup {

struct CommonValues {
    std::wstring family;  // the shared modelType, empty when they differ
    std::wstring name;    // the shared modelName, empty when they differ
    bool Runnable() const { return !family.empty() && !name.empty(); }
};

// With anyNameForQuorrin (firmware and restore), a "Quorrin" selection takes
// the first device's name whatever the others are called.
CommonValues FindCommonValues(const std::vector<devices::SetupDeviceInfo>& devices, bool anyNameForQuorrin);

}  // namespace multisetup
