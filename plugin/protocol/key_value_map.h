#pragma once
// The key=value reply of a device CGI request ("res=200&name=x", pairs split at
// "&"), or the device's "/config.txt" (one pair per line), as a map from key to
// value. Keys compare exactly; the first occurrence of a key wins.

#include <cstddef>
#include <map>
#include <string>

namespace protocol {

class KeyValueMap {
public:
    KeyValueMap();  // empty; separators "=" and "&"
    KeyValueMap(const wchar_t* text, wchar_t keySeparator, wchar_t pairSeparator);

    // Clears the map, keeps the separators and parses text (null: nothing).
    void Parse(const wchar_t* text, wchar_t keySeparator, wchar_t pairSeparator);
    // The value, or an empty text when the key is absent.
    std::wstring Get(const std::wstring& key) const;
    // 1 and the value copied when present; 0 and value untouched otherwise.
    int TryGet(const std::wstring& key, std::wstring& value) const;
    // Whether some key begins with prefix.
    bool HasKeyStartingWith(const std::wstring& prefix) const;
    size_t GetCount() const { return pairs_.size(); }

private:
    std::map<std::wstring, std::wstring, std::less<>> pairs_;
    wchar_t keySeparator_ = L'=';
    wchar_t pairSeparator_ = L'&';
};

}  // namespace protocol
