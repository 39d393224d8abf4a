#pragma once
// One row of the device list: its own copy of the device record and the texts
// of its ten cells (the last, a check in progress, is the list's own text in
// the chosen language: see DeviceListModel::SetCheckingText).

#include "app/devices/device_info.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace corvexa {

// Status type = icon index, by check state.
enum StatusType : uint32_t { kStatusNotChecked = 0, kStatusConnected, kStatusFailed, kStatusNeedLogin };

// False for a check state that has no status (the item keeps its old one).
bool StatusForCheckState(int32_t checkState, uint32_t& type);
QString StatusText(uint32_t type);

class ReportDeviceRecord {
public:
    static constexpr int kItemCount = 10;

    ReportDeviceRecord(const devices::DeviceCommonInfo& device, const QString& tooltip);
    // The tooltip is made when first needed.
    explicit ReportDeviceRecord(const devices::DeviceCommonInfo& device);
    explicit ReportDeviceRecord(devices::DeviceCommonInfo&& device);

    void Fill(const devices::DeviceCommonInfo& device, const QString& tooltip);
    void Fill(devices::DeviceCommonInfo&& device);

    devices::DeviceCommonInfo GetDevice() const { return device_; }
    const devices::DeviceCommonInfo& Device() const { return device_; }
    // Item text (item 1: the status text; item 9 is empty).
    const QString& Text(int item) const { return texts_[item]; }
    uint32_t Status() const { return status_; }
    void SetStatus(uint32_t type);
    // Host-order number of address slot 0..2 for sorting; all ones when not an address.
    uint32_t AddressNumber(int slot) const { return addressNumbers_[slot]; }

    // Place in the list's own order (where a drag put it; rows arrived since
    // share one): what rows equal in the sorted column are ordered by.
    uint64_t ListOrder() const { return listOrder_; }
    void SetListOrder(uint64_t order) { listOrder_ = order; }

    bool HasTooltip() const { return tooltip_.has_value(); }
    const QString& Tooltip() const { return *tooltip_; }
    void SetTooltip(const QString& tooltip) { tooltip_ = tooltip; }

private:
    void FillTexts();

    devices::DeviceCommonInfo device_;
    std::array<QString, kItemCount> texts_;
    std::array<uint32_t, 3> addressNumbers_{};
    uint32_t status_ = 0;
    uint64_t listOrder_ = 0;
    std::optional<QString> tooltip_;
};

}  // namespace corvexa
