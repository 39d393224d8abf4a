/*
 * Holds the logic behind a device record: which address to use, how to aim the service URL at it,
 * and when two records mean the same device. The address getters build on GetAddress, whose empty
 * result for an index outside 0 to 2 stands for no address.
 */
#include "app/devices/device_info.h"

#include <cwctype>

#include "common/http_request.h"

namespace devices {

namespace {

bool EqualNoCase(const std::wstring& a, const std::wstring& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::towupper(a[i]) != std::towupper(b[i])) return false;
    return true;
}

}  // namespace

std::wstring DeviceCommonInfo::GetAddress(int index) const {
    if (index < 0 || index > 2) return {};
    return addresses[static_cast<size_t>(index)];
}

void DeviceCommonInfo::SetMacAddress(const std::wstring& mac) {
    mac_ = mac;
    // Kept in capitals because the device index compares MAC keys as exact text.
    for (wchar_t& c : mac_)
        c = static_cast<wchar_t>(std::towupper(c));
}

std::wstring DeviceCommonInfo::GetActiveAddress() const {
    return GetAddress(activeAddressIndex);
}

std::wstring DeviceCommonInfo::GetRequestAddress() const {
    const std::wstring active = GetActiveAddress();
    return active.empty() ? GetAddress(0) : active;
}

std::wstring DeviceCommonInfo::GetOnvifServiceUrl() const {
    std::wstring path, host, query;
    uint16_t port = 0;
    int secure = 0, ipv6 = 0;
    common::ParseUrlW(onvifServiceUrl.c_str(), path, host, port, query, secure, ipv6);
    std::wstring active = GetActiveAddress();
    if (active == host) return onvifServiceUrl;
    std::wstring url = secure ? L"https://" : L"http://";
    url += ipv6 ? L"[" + active + L"]" : active;
    if (port != (secure ? 443 : 80)) url += L":" + std::to_wstring(port);
    url += path;
    if (!query.empty()) url += L"?" + query;
    return url;
}

bool DeviceCommonInfo::IsVendorDevice() const {
    // The finder assigns UnknownModel when the model list has no type for a vendor reply, so such
    // a device still counts here; an empty type does not.
    static const wchar_t* const kKeys[] = {L"Wistra",   L"Pardeen",  L"Ostrel",   L"Quorrin",
                                           L"Pardeen2", L"Quorrin2", L"Pardeen3", L"UnknownModel"};
    for (const wchar_t* key : kKeys)
        if (modelType == key) return true;
    return false;
}

bool DeviceCommonInfo::Equals(const DeviceCommonInfo& o, bool sameDevice) const {
    if (sameDevice) {
        // The first field both records have decides alone, with no fallback: different MACs mean
        // different devices even at the same address. The relation does not chain. A record with
        // only a MAC and one with only an address can both equal a third that has both, yet not
        // each other.
        if (!mac_.empty() && !o.mac_.empty()) return EqualNoCase(mac_, o.mac_);
        if (!onvifServiceUrl.empty() && !o.onvifServiceUrl.empty())
            return onvifServiceUrl == o.onvifServiceUrl;
        for (int i : {2, 0, 1}) {
            if (!addresses[i].empty() && !o.addresses[i].empty()) return addresses[i] == o.addresses[i];
        }
        return false;
    }
    // The MAC, the customer and the active address index take no part, so records differing only
    // in those compare as equal.
    return modelName == o.modelName && name == o.name && modelType == o.modelType && classKey == o.classKey &&
           displayModelName == o.displayModelName && firmwareVersion == o.firmwareVersion &&
           onvif == o.onvif && videoPort == o.videoPort && httpPort == o.httpPort &&
           httpsPort == o.httpsPort && protocolFlags == o.protocolFlags &&
           onvifServiceUrl == o.onvifServiceUrl && user_ == o.user_ && password_ == o.password_ &&
           checkState == o.checkState && addresses == o.addresses && checkPending == o.checkPending &&
           cameraModuleUpgrade == o.cameraModuleUpgrade && ptzModuleUpgrade == o.ptzModuleUpgrade &&
           analyticsUpgrade == o.analyticsUpgrade && streamPort == o.streamPort;
}

std::wstring MacFromHardwareAddress(const std::string& hw) {
    // Taken over as it is, without a look at the separators or digits.
    if (hw.size() == 17) return std::wstring(hw.begin(), hw.end());
    if (hw.size() != 12) return {};
    std::wstring out;
    for (size_t i = 0; i < 12; i += 2) {
        if (i) out += L':';
        out += static_cast<wchar_t>(static_cast<unsigned char>(hw[i]));
        out += static_cast<wchar_t>(static_cast<unsigned char>(hw[i + 1]));
    }
    return out;
}

}  // namespace devices
