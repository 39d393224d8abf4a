// Parses text as a device's key=value reply and checks every pair against a
// plain model of the rules: pairs split at the pair separator, empty pairs (and
// lone CRs between lines) skipped, a pair without the key separator ends the
// text, the first occurrence of a key wins. The first byte picks the separators;
// every further byte is one character.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "plugin/protocol/key_value_map.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    static const wchar_t kPairSeparators[] = {L'&', L'\n', L';'};
    static const wchar_t kKeySeparators[] = {L'=', L':'};
    const wchar_t pairSeparator = kPairSeparators[data[0] % 3];
    const wchar_t keySeparator = kKeySeparators[(data[0] / 3) % 2];
    std::wstring text;
    for (size_t i = 1; i < size && data[i] != 0; ++i)
        text.push_back(data[i] < 0x80 ? static_cast<wchar_t>(data[i])
                                      : static_cast<wchar_t>(0xAC00 + data[i]));

    std::map<std::wstring, std::wstring> model;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(pairSeparator, start);
        if (end == std::wstring::npos) end = text.size();
        const std::wstring pair = text.substr(start, end - start);
        start = end + 1;
        if (pair.empty() || (pairSeparator == L'\n' && pair == L"\r")) continue;
        const size_t at = pair.find(keySeparator);
        if (at == std::wstring::npos) break;
        model.emplace(pair.substr(0, at), pair.substr(at + 1));
    }

    const protocol::KeyValueMap map(text.c_str(), keySeparator, pairSeparator);
    if (map.GetCount() != model.size()) __builtin_trap();
    for (const auto& [key, value] : model) {
        std::wstring got;
        if (map.TryGet(key, got) != 1 || got != value || map.Get(key) != value) __builtin_trap();
        if (key.find(keySeparator) != std::wstring::npos) __builtin_trap();
        if (value.find(pairSeparator) != std::wstring::npos) __builtin_trap();
    }
    return 0;
}
