/*
 * Splits key=value texts into maps and keeps one such map per device, keyed by MAC address. Device
 * events decide which entries exist: added or updated devices get an empty map, removed ones lose
 * theirs. SetConfigText then fills an existing entry, and Find hands out a copy. One mutex guards
 * the table in all three.
 */
#include "app/devices/device_spec.h"

#include "common/text.h"

namespace devices {

namespace {
constexpr size_t kMaxSegment = 4095;
}

KeyValueMap::KeyValueMap(const char* configText) {
    if (!configText) return;
    std::wstring text = common::AnsiToWide(configText);
    if (!text.empty()) Parse(text, L'\n');
}

void KeyValueMap::ParseAnsi(const char* text) {
    if (!text) return;
    std::wstring wide = common::AnsiToWide(text);
    if (!wide.empty()) Parse(wide, L'&');
}

void KeyValueMap::Parse(const std::wstring& text, wchar_t pairSeparator) {
    // The old pairs go first, so a direct call with an empty text empties the map.
    pairs_.clear();
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = pos;
        while (end < text.size() && text[end] != pairSeparator && end - pos < kMaxSegment)
            ++end;
        // Nothing lies between two separators in a row, so "a=1&&b=2" still gives both pairs.
        if (end == pos) {
            ++pos;
            continue;
        }
        std::wstring segment = text.substr(pos, end - pos);
        // Lines may end in CR LF: the CR belongs to the line end, not to the value.
        if (pairSeparator == L'\n' && !segment.empty() && segment.back() == L'\r') segment.pop_back();
        if (segment.empty()) {
            pos = end + 1;
            continue;
        }
        size_t equals = segment.find(L'=');
        // A segment without "=" ends the parse and keeps the pairs before it: "a=1&x&b=2" leaves
        // only a.
        if (equals == std::wstring::npos) return;
        // emplace keeps the first value of a repeated key.
        pairs_.emplace(segment.substr(0, equals), segment.substr(equals + 1));
        if (end >= text.size()) return;
        pos = end + 1;
    }
}

// An absent key and an empty value look the same here; GetVcaOption tells them apart.
std::wstring KeyValueMap::Get(const std::wstring& key) const {
    auto it = pairs_.find(key);
    return it == pairs_.end() ? std::wstring() : it->second;
}

bool KeyValueMap::GetVcaOption(std::wstring& out) const {
    auto it = pairs_.find(L"vca_option");
    if (it == pairs_.end()) return false;
    out = it->second;
    return true;
}

void VXDeviceSpec::Update(int event, const DeviceList* data) {
    if (!data) return;
    std::lock_guard guard(lock_);
    if (event == kDeviceAdded || event == kDeviceUpdated) {
        for (const DeviceCommonInfo& d : *data) {
            std::wstring mac = d.GetMacAddress();
            // try_emplace leaves a known device's parsed text alone, so an update event does not
            // wipe it.
            if (!mac.empty()) entries_.try_emplace(mac);
        }
    } else if (event == kDevicesRemoved) {
        for (const DeviceCommonInfo& d : *data)
            entries_.erase(d.GetMacAddress());
    }
}

void VXDeviceSpec::SetConfigText(const std::wstring& mac, const std::wstring& text) {
    if (mac.empty()) return;
    std::lock_guard guard(lock_);
    auto it = entries_.find(mac);
    // A text for a device that is not in the table is dropped, so a late reply cannot bring back a
    // removed device.
    if (it != entries_.end()) it->second.Parse(text, L'\n');
}

bool VXDeviceSpec::Find(const std::wstring& mac, KeyValueMap& out) {
    std::lock_guard guard(lock_);
    auto it = entries_.find(mac);
    if (it == entries_.end()) return false;
    // Copied under the lock, so the caller can go on using it while other threads change the
    // table.
    out = it->second;
    return true;
}

}  // namespace devices
