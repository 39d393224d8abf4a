/*
 * Finds the entries of a list that describe the same device as a record, without scanning the
 * list. An entry is filed under one key per identifying field it has; a lookup gathers the
 * positions filed under the record's keys and confirms them with Equals. Only positions are held,
 * so the index must be kept in step when entries move or change.
 */
#include "app/devices/device_index.h"

#include <algorithm>

namespace devices {

namespace {

// One key per identifying field the device has; the first character tells the
// field, so equal texts in different fields never meet. The MAC is kept in
// capitals by the record, so equal keys mean equal MACs ignoring case.
std::vector<std::wstring> DeviceIndexKeys(const DeviceCommonInfo& d) {
    std::vector<std::wstring> keys;
    keys.reserve(5);
    const std::wstring mac = d.GetMacAddress();
    if (!mac.empty()) keys.push_back(L'm' + mac);
    if (!d.onvifServiceUrl.empty()) keys.push_back(L'u' + d.onvifServiceUrl);
    for (size_t i = 0; i < d.addresses.size(); ++i)
        if (!d.addresses[i].empty()) keys.push_back(static_cast<wchar_t>(L'0' + i) + d.addresses[i]);
    return keys;
}

}  // namespace

void DeviceIndex::Insert(const DeviceCommonInfo& device, size_t position) {
    for (std::wstring& key : DeviceIndexKeys(device))
        byKey_.emplace(std::move(key), position);
}

void DeviceIndex::Erase(const DeviceCommonInfo& device, size_t position) {
    // The keys are built from the device passed in, so it must still have the field values it was
    // inserted with, or its old entries stay behind.
    for (const std::wstring& key : DeviceIndexKeys(device)) {
        auto [it, end] = byKey_.equal_range(key);
        for (; it != end; ++it) {
            if (it->second == position) {
                byKey_.erase(it);
                break;
            }
        }
    }
}

std::vector<size_t> DeviceIndex::Matches(const std::vector<DeviceCommonInfo>& list,
                                         const DeviceCommonInfo& record) const {
    std::vector<size_t> found;
    for (const std::wstring& key : DeviceIndexKeys(record)) {
        auto [it, end] = byKey_.equal_range(key);
        // Sharing a key is not enough: records with the same wired address but different MACs meet
        // here, and Equals rejects them.
        for (; it != end; ++it)
            if (it->second < list.size() && list[it->second].Equals(record, true))
                found.push_back(it->second);
    }
    // One device can be found through several keys. Sorting puts the repeats side by side for
    // unique and makes the front the lowest position, which First relies on.
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

size_t DeviceIndex::First(const std::vector<DeviceCommonInfo>& list, const DeviceCommonInfo& record) const {
    const std::vector<size_t> found = Matches(list, record);
    return found.empty() ? kNone : found.front();
}

DeviceIndex DeviceIndex::Of(const std::vector<DeviceCommonInfo>& list) {
    DeviceIndex index;
    for (size_t i = 0; i < list.size(); ++i)
        index.Insert(list[i], i);
    return index;
}

}  // namespace devices
