#include "plugin/protocol/key_value_map.h"

#include <string_view>

namespace protocol {

KeyValueMap::KeyValueMap() = default;

KeyValueMap::KeyValueMap(const wchar_t* text, wchar_t keySeparator, wchar_t pairSeparator) {
    Parse(text, keySeparator, pairSeparator);
}

void KeyValueMap::Parse(const wchar_t* text, wchar_t keySeparator, wchar_t pairSeparator) {
    pairs_.clear();
    keySeparator_ = keySeparator;
    pairSeparator_ = pairSeparator;
    if (text == nullptr) return;

    std::wstring_view rest(text);
    while (!rest.empty()) {
        // Pairs are taken whole, however long: a user or event list runs to thousands of characters.
        const size_t end = rest.find(pairSeparator);
        std::wstring_view pair = rest.substr(0, end);
        rest = end == std::wstring_view::npos ? std::wstring_view() : rest.substr(end + 1);
        // With one pair per line, a line holding only its CR is an empty line too.
        if (pair.empty() || (pairSeparator == L'\n' && pair == L"\r")) continue;

        const size_t at = pair.find(keySeparator);
        if (at == std::wstring_view::npos) return;  // the pairs after it are not read
        pairs_.emplace(std::wstring(pair.substr(0, at)), std::wstring(pair.substr(at + 1)));
    }
}

std::wstring KeyValueMap::Get(const std::wstring& key) const {
    auto it = pairs_.find(key);
    return it != pairs_.end() ? it->second : std::wstring();
}

int KeyValueMap::TryGet(const std::wstring& key, std::wstring& value) const {
    auto it = pairs_.find(key);
    if (it == pairs_.end()) return 0;
    value = it->second;
    return 1;
}

bool KeyValueMap::HasKeyStartingWith(const std::wstring& prefix) const {
    const auto it = pairs_.lower_bound(prefix);
    return it != pairs_.end() && it->first.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace protocol
