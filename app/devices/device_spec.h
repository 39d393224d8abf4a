#pragma once
// The main program's key=value texts ("/config.txt" and device replies) and
// the per-device cache of parsed configuration texts.

#include <map>
#include <mutex>
#include <string>

#include "app/devices/device_db.h"

namespace devices {

class KeyValueMap {
public:
    KeyValueMap() = default;
    // A "/config.txt" reply: lines of key=value.
    explicit KeyValueMap(const char* configText);
    // Pairs separated by "&"; a null or empty text leaves the map as it was.
    void ParseAnsi(const char* text);
    void Parse(const std::wstring& text, wchar_t pairSeparator);
    std::wstring Get(const std::wstring& key) const;
    bool GetVcaOption(std::wstring& out) const;
    size_t Size() const { return pairs_.size(); }

private:
    std::map<std::wstring, std::wstring> pairs_;
};

class VXDeviceSpec : public IObserver {
public:
    VXDeviceSpec() = default;
    ~VXDeviceSpec() override = default;
    void Update(int event, const DeviceList* data) override;
    void SetConfigText(const std::wstring& mac, const std::wstring& text);
    bool Find(const std::wstring& mac, KeyValueMap& out);

private:
    std::mutex lock_;
    std::map<std::wstring, KeyValueMap> entries_;
};

}  // namespace devices
