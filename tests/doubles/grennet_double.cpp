// The multiple-device library double: records each operation with every
// element of the vector (one line per element after the call's line).

#include "multisetup/grennet_api.h"
#include "tests/doubles/double_record.h"

namespace {

// Writes the call's line first and then one line per device. An empty list gives a line with
// count=0 and nothing after it. The arguments are taken by value because the count is added to
// them here.
void RecordDevices(const char* function, const std::vector<devices::SetupDeviceInfo>& list,
                   doubles::Args args) {
    // The count goes in front of the caller's own arguments, so a firmware update reads count
    // first and then upgrade, and a reader knows early how many device lines belong to the call.
    args.insert(args.begin(), {"count", doubles::Number(static_cast<long long>(list.size()))});
    doubles::Record("Grennet", function, args);
    for (size_t i = 0; i < list.size(); ++i) {
        const devices::SetupDeviceInfo& d = list[i];
        // The index starts at 0 for each call and shows the order in which the vector held the
        // devices.
        doubles::Record("Grennet", "device",
                        {{"index", doubles::Number(static_cast<long long>(i))},
                         {"model", doubles::Text(d.modelName)},
                         {"type", doubles::Text(d.modelType)},
                         {"address", doubles::Text(d.address)},
                         {"port", doubles::Number(d.port)},
                         {"user", doubles::Text(d.user)},
                         {"password", doubles::Text(d.password)},
                         {"https", doubles::Number(d.https)},
                         {"run", doubles::Number(d.runState)},
                         {"second", doubles::Number(d.secondPort)}});
    }
}

}  // namespace

void GrennetAPI::DoQuickSetup(const std::vector<devices::SetupDeviceInfo>& list) {
    RecordDevices("DoQuickSetup", list, {});
}

void GrennetAPI::DoFirmwareUpdate(const std::vector<devices::SetupDeviceInfo>& list, UpgradeTYPE type) {
    // The upgrade type is recorded as its numeric value, so renumbering the enum changes the
    // recorded line.
    RecordDevices("DoFirmwareUpdate", list, {{"upgrade", doubles::Number(type)}});
}

void GrennetAPI::DoRestore(const std::vector<devices::SetupDeviceInfo>& list) {
    RecordDevices("DoRestore", list, {});
}
