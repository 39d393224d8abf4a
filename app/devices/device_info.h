#pragma once
// One discovered device as the main program keeps it: identity, what is
// shown, how to reach it, and the results of its status check. Always passed
// and stored by value.

#include <array>
#include <cstdint>
#include <string>

namespace devices {

class DeviceCommonInfo {
public:
    DeviceCommonInfo() = default;
    virtual ~DeviceCommonInfo() = default;
    DeviceCommonInfo(const DeviceCommonInfo&) = default;
    DeviceCommonInfo& operator=(const DeviceCommonInfo&) = default;
    // Declared, since the copies above would otherwise turn every move (a record handed to the
    // list, a growing list) into a copy of each of its texts.
    DeviceCommonInfo(DeviceCommonInfo&&) noexcept = default;
    DeviceCommonInfo& operator=(DeviceCommonInfo&&) noexcept = default;

    std::wstring GetMacAddress() const { return mac_; }
    std::wstring GetModelName() const { return modelName; }
    std::wstring GetDisplayModelName() const { return displayModelName; }
    std::wstring GetModelType() const { return modelType; }
    std::wstring GetClassKey() const { return classKey; }
    std::wstring GetName() const { return name; }
    std::wstring GetAddress(int index) const;
    std::wstring GetFirmwareVersion() const { return firmwareVersion; }
    std::wstring GetCustomer() const { return customer; }
    std::string GetUserName() const { return user_; }
    std::string GetPassword() const { return password_; }

    void SetMacAddress(const std::wstring& mac);
    void SetUserName(const char* user) { user_ = user ? user : ""; }
    void SetPassword(const char* password) { password_ = password ? password : ""; }

    // Empty while no address is in use (index 3).
    std::wstring GetActiveAddress() const;
    // Where requests and the libraries reach the device: the active address, else the wired one (a
    // device found but not yet checked has none chosen).
    std::wstring GetRequestAddress() const;
    // The service address aimed at the active address, keeping scheme, port, path and query.
    std::wstring GetOnvifServiceUrl() const;
    // The model-type key names one of the maker's families (or "UnknownModel").
    bool IsVendorDevice() const;
    // sameDevice: both describe one device; otherwise: both carry the same data.
    bool Equals(const DeviceCommonInfo& other, bool sameDevice) const;

    std::wstring modelName;
    std::wstring displayModelName;
    std::wstring modelType;
    std::wstring classKey;
    std::wstring name;
    std::array<std::wstring, 3> addresses;  // 0 wired, 1 wireless, 2 link-local
    int32_t activeAddressIndex = 3;
    std::wstring firmwareVersion;
    int32_t videoPort = 0;
    int32_t httpPort = 0;
    int32_t httpsPort = 0;
    int32_t protocolFlags = 0;  // bit 0 HTTP, bit 1 HTTPS
    int32_t onvif = 0;
    std::wstring onvifServiceUrl;
    std::wstring customer;
    int32_t checkState = -1;  // -1 not checked, 0 connected, 1 needs log-in, 2 failed
    bool checkPending = true;
    bool cameraModuleUpgrade = false;
    bool ptzModuleUpgrade = false;
    bool analyticsUpgrade = false;
    int32_t streamPort = 0;

private:
    std::wstring mac_;
    // No built-in account: the finder gives the maker's devices the configured default.
    std::string user_;
    std::string password_;
};

// "AABBCCDDEEFF" -> "AA:BB:CC:DD:EE:FF"; 17 characters stay; anything else gives empty text.
std::wstring MacFromHardwareAddress(const std::string& hw);

}  // namespace devices
