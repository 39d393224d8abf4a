#include "plugin/protocol/reply_judgement.h"

namespace protocol {

bool ListWhole(const KeyValueMap& reply, const std::wstring& countKey, const std::wstring& rowPrefix) {
    std::wstring text;
    if (!reply.TryGet(countKey, text) || text.empty()) return false;
    // Digits only: a sign, blanks or a trailing letter make a garbled count.
    size_t count = 0;
    for (const wchar_t c : text) {
        if (c < L'0' || c > L'9') return false;
        count = count * 10 + static_cast<size_t>(c - L'0');
        // Each row needs a pair of its own: more rows than pairs cannot all be there.
        if (count > reply.GetCount()) return false;
    }
    for (size_t n = 1; n <= count; ++n)
        if (!reply.HasKeyStartingWith(rowPrefix + std::to_wstring(n) + L'_')) return false;
    return true;
}

}  // namespace protocol
