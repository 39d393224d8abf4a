#pragma once
// Positions of devices in a list by the fields that identify a device (MAC,
// service address, each network address), so that finding the same device
// looks only at the few entries sharing one of these fields with the record
// instead of at the whole list. The same-device test itself stays
// DeviceCommonInfo::Equals: a device matches only through a field both have.

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/devices/device_info.h"

namespace devices {

class DeviceIndex {
public:
    static constexpr size_t kNone = static_cast<size_t>(-1);

    void Insert(const DeviceCommonInfo& device, size_t position);
    void Erase(const DeviceCommonInfo& device, size_t position);
    void Clear() { byKey_.clear(); }
    // Every position of `list` holding the same device as `record`, in list order.
    std::vector<size_t> Matches(const std::vector<DeviceCommonInfo>& list,
                                const DeviceCommonInfo& record) const;
    // The first such position, or kNone.
    size_t First(const std::vector<DeviceCommonInfo>& list, const DeviceCommonInfo& record) const;

    // An index of the whole list.
    static DeviceIndex Of(const std::vector<DeviceCommonInfo>& list);

private:
    std::unordered_multimap<std::wstring, size_t> byKey_;
};

}  // namespace devices
