/*
 * Decides which device records pass a filter: Apply asks Match about one record at a time and
 * collects those accepted. Filters also copy themselves through Clone and compare themselves
 * through IsEqual, which checks the kind number before casting the other filter to its own type.
 */
#include "app/devices/device_filter.h"

#include <arpa/inet.h>

#include "common/text.h"

namespace devices {

// Matches are appended in input order and the output is not emptied first, so a caller reusing a
// list must clear it. The result is true even when nothing matched.
bool IDeviceFilter::Apply(const DeviceList& input, DeviceList& output) const {
    for (const DeviceCommonInfo& record : input)
        if (Match(record)) output.push_back(record);
    return true;
}

uint32_t AddressNumber(const std::wstring& address) {
    in_addr a{};
    // Strict dotted quad; anything else counts as all ones, as inet_addr's failure value.
    if (inet_pton(AF_INET, common::WideToAnsi(address).c_str(), &a) != 1) return 0xFFFFFFFFu;
    return ntohl(a.s_addr);
}

DeviceIPFilter::DeviceIPFilter(const std::wstring& from, const std::wstring& to)
    : IDeviceFilter(0), fromText_(from), toText_(to), from_(AddressNumber(from)), to_(AddressNumber(to)) {}

bool DeviceIPFilter::Match(const DeviceCommonInfo& record) const {
    if (fromText_.empty() && toText_.empty()) return true;
    // Only the wired address is compared, with both ends of the range included.
    uint32_t address = AddressNumber(record.GetAddress(0));
    return from_ <= address && address <= to_;
}

std::unique_ptr<IDeviceFilter> DeviceIPFilter::Clone() const {
    return std::make_unique<DeviceIPFilter>(fromText_, toText_);
}

bool DeviceIPFilter::IsEqual(const IDeviceFilter& other) const {
    if (other.Kind() != Kind()) return false;
    const auto& o = static_cast<const DeviceIPFilter&>(other);
    return fromText_ == o.fromText_ && toText_ == o.toText_;
}

bool CustomerModelNameFilter::Match(const DeviceCommonInfo& record) const {
    return model_.empty() || record.displayModelName == model_;
}

std::unique_ptr<IDeviceFilter> CustomerModelNameFilter::Clone() const {
    return std::make_unique<CustomerModelNameFilter>(model_);
}

bool CustomerModelNameFilter::IsEqual(const IDeviceFilter& other) const {
    return other.Kind() == Kind() && static_cast<const CustomerModelNameFilter&>(other).model_ == model_;
}

std::unique_ptr<IDeviceFilter> OnvifDeviceFilter::Clone() const {
    return std::make_unique<OnvifDeviceFilter>();
}

bool DeviceMatchFilter::Match(const DeviceCommonInfo& record) const {
    for (const DeviceCommonInfo& d : devices_)
        if (d.Equals(record, true)) return true;
    return false;
}

std::unique_ptr<IDeviceFilter> DeviceMatchFilter::Clone() const {
    return std::make_unique<DeviceMatchFilter>(devices_);
}

bool DeviceMatchFilter::IsEqual(const IDeviceFilter& other) const {
    if (other.Kind() != Kind()) return false;
    const auto& o = static_cast<const DeviceMatchFilter&>(other);
    if (o.devices_.size() != devices_.size()) return false;
    // Compared position by position, so the same devices in another order make the filters
    // unequal.
    for (size_t i = 0; i < devices_.size(); ++i)
        if (!devices_[i].Equals(o.devices_[i], true)) return false;
    return true;
}

}  // namespace devices
