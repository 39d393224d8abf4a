#pragma once
// key=value pairs of device answers ("&" between the pairs of a network page,
// "|" in an encoder's text record), keys compared exactly.

#include <map>
#include <string>

namespace scoutline {

class KeyValueMap {
public:
    KeyValueMap() = default;
    // Legacy-encoded text, pairs separated by "|"; null leaves the map empty.
    explicit KeyValueMap(const char* text);

    // A pair without "=" ends the parse; a repeated key keeps its first value.
    void Parse(const std::wstring& text, wchar_t separator);
    std::wstring Get(const std::wstring& key) const;
    bool TryGetEthMac(std::wstring& mac) const;

    const std::map<std::wstring, std::wstring>& Items() const { return items_; }

private:
    std::map<std::wstring, std::wstring> items_;
};

}  // namespace scoutline
