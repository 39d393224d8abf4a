/*
 * Turns a device record into what a list row needs: cell texts, a status and numbers to sort
 * addresses by. Both forms of Fill store the device first and then run FillTexts, which derives
 * everything else from the stored copy. The status goes through SetStatus, so that its number and
 * its text change together.
 */
#include "app/shell/views/device_record.h"

#include <utility>

namespace corvexa {

namespace {

// Strict dotted quad, as the address filters read it; all ones otherwise.
uint32_t ParseIpv4(const std::wstring& text) {
    uint32_t value = 0;
    int parts = 0;
    size_t i = 0;
    while (parts < 4) {
        uint32_t part = 0;
        size_t digits = 0;
        // Up to four digits are read, so that 1000 fails the range test below while the number
        // stays far from overflowing.
        while (i < text.size() && text[i] >= L'0' && text[i] <= L'9' && digits < 4) {
            if (digits == 1 && part == 0) return 0xFFFFFFFFu;  // leading zero
            part = part * 10 + static_cast<uint32_t>(text[i] - L'0');
            ++digits;
            ++i;
        }
        if (digits == 0 || part > 255) return 0xFFFFFFFFu;
        value = (value << 8) | part;
        if (++parts < 4) {
            if (i >= text.size() || text[i] != L'.') return 0xFFFFFFFFu;
            ++i;
        }
    }
    return i == text.size() ? value : 0xFFFFFFFFu;
}

}  // namespace

// The type is written only when the result is true.
bool StatusForCheckState(int32_t checkState, uint32_t& type) {
    switch (checkState) {
        case -1:
            type = kStatusNotChecked;
            return true;
        case 0:
            type = kStatusConnected;
            return true;
        case 2:
            type = kStatusFailed;
            return true;
        case 1:
            type = kStatusNeedLogin;
            return true;
        default:
            return false;
    }
}

QString StatusText(uint32_t type) {
    switch (type) {
        case kStatusNotChecked:
            return QStringLiteral(" Not Checked");
        case kStatusConnected:
            return QStringLiteral(" Connected");
        case kStatusFailed:
            return QStringLiteral(" Connection Failed");
        case kStatusNeedLogin:
            return QStringLiteral(" Need Login");
        default:
            return QString();
    }
}

ReportDeviceRecord::ReportDeviceRecord(const devices::DeviceCommonInfo& device, const QString& tooltip) {
    // Set before Fill, because FillTexts leaves the status alone for a check state it does not
    // know.
    SetStatus(kStatusNotChecked);
    Fill(device, tooltip);
}

ReportDeviceRecord::ReportDeviceRecord(const devices::DeviceCommonInfo& device)
    : ReportDeviceRecord(devices::DeviceCommonInfo(device)) {}

ReportDeviceRecord::ReportDeviceRecord(devices::DeviceCommonInfo&& device) {
    SetStatus(kStatusNotChecked);
    Fill(std::move(device));
}

void ReportDeviceRecord::Fill(const devices::DeviceCommonInfo& device, const QString& tooltip) {
    device_ = device;
    FillTexts();
    tooltip_ = tooltip;
}

void ReportDeviceRecord::Fill(devices::DeviceCommonInfo&& device) {
    device_ = std::move(device);
    // FillTexts reads device_, since the argument has just been moved from.
    FillTexts();
    // A tooltip made for the previous contents must not outlive them; HasTooltip is false until a
    // new one is set.
    tooltip_.reset();
}

void ReportDeviceRecord::SetStatus(uint32_t type) {
    status_ = type;
    texts_[1] = StatusText(type);
}

void ReportDeviceRecord::FillTexts() {
    const std::wstring display = device_.GetDisplayModelName();
    // The plain model name stands in when there is no display name.
    texts_[2] = QString::fromStdWString(display.empty() ? device_.GetModelName() : display);
    texts_[3] = QString::fromStdWString(device_.GetName());
    texts_[4] = QString::fromStdWString(device_.GetMacAddress());
    for (int slot = 0; slot < 3; ++slot) {
        const std::wstring address = device_.GetAddress(slot);
        // Address slots 0 to 2 fill the cells 5 to 7.
        texts_[5 + slot] = QString::fromStdWString(address);
        addressNumbers_[slot] = ParseIpv4(address);
    }
    texts_[8] = QString::fromStdWString(device_.GetFirmwareVersion());
    uint32_t type = 0;
    if (StatusForCheckState(device_.checkState, type)) SetStatus(type);
}

}  // namespace corvexa
