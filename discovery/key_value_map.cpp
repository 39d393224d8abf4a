/*
 * Splits separated key=value text into a sorted map of wide strings and looks values up by exact
 * key. Each Parse drops what an earlier one stored, so a map describes one answer at a time.
 */
#include "discovery/key_value_map.h"

#include <cwctype>

#include "common/text.h"

namespace scoutline {

namespace {

constexpr size_t kMaxPair = 4095;

}  // namespace

KeyValueMap::KeyValueMap(const char* text) {
    if (text) Parse(common::AnsiToWide(text), L'|');
}

void KeyValueMap::Parse(const std::wstring& text, wchar_t separator) {
    items_.clear();
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find(separator, pos);
        if (end == std::wstring::npos) end = text.size();
        // A longer pair is cut; its rest is read as the next pair.
        size_t length = end - pos < kMaxPair ? end - pos : kMaxPair;
        // A pair of 5000 characters is read as 4095 and then 905; the second piece needs its own
        // "=" or the parse ends there.
        std::wstring pair = text.substr(pos, length);
        pos += length;
        if (pos == end && pos < text.size()) ++pos;  // step over the separator
        if (pair.empty()) continue;
        size_t equals = pair.find(L'=');
        if (equals == std::wstring::npos) break;
        // Only the value is trimmed: "a = b " gives the key "a " and the value "b".
        size_t first = equals + 1;
        size_t last = pair.size();
        while (first < last && std::iswspace(pair[first]))
            ++first;
        while (last > first && std::iswspace(pair[last - 1]))
            --last;
        items_.try_emplace(pair.substr(0, equals), pair.substr(first, last - first));
    }
}

std::wstring KeyValueMap::Get(const std::wstring& key) const {
    auto it = items_.find(key);
    return it == items_.end() ? std::wstring() : it->second;
}

bool KeyValueMap::TryGetEthMac(std::wstring& mac) const {
    auto it = items_.find(L"eth_mac");
    if (it == items_.end()) return false;
    mac = it->second;
    return true;
}

}  // namespace scoutline
