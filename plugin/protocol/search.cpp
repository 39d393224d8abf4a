/*
 * Finds a pattern by comparing its last byte first and using a table to skip text that cannot
 * match. Both public functions share one template and differ only in how a byte is folded before
 * it is compared or looked up.
 */
#include "plugin/protocol/search.h"

#include <cstdint>
#include <cstring>

namespace protocol {
namespace {

struct Exact {
    static uint8_t Fold(uint8_t c) { return c; }
};

struct NoCase {
    static uint8_t Fold(uint8_t c) {
        return (c >= 'A' && c <= 'Z') ? static_cast<uint8_t>(c - 'A' + 'a') : c;
    }
};

template <class Folding>
ptrdiff_t Horspool(const char* textChars, size_t textLength, const char* patternChars, size_t m) {
    if (textChars == nullptr || patternChars == nullptr || m == 0 || m > textLength) return -1;
    const auto* text = reinterpret_cast<const uint8_t*>(textChars);
    const auto* pattern = reinterpret_cast<const uint8_t*>(patternChars);
    const size_t n = textLength;

    if (m == 1) {
        const uint8_t wanted = Folding::Fold(pattern[0]);
        for (size_t i = 0; i < n && text[i] != 0; ++i)
            if (Folding::Fold(text[i]) == wanted) return static_cast<ptrdiff_t>(i);
        return -1;
    }

    // For "abc" the table holds a = 2, b = 1 and 3 for the rest. In "xxabc" the first probe meets
    // the a at 2, moves on by 2 and finds the match ending at 4, so the result is 2.
    size_t shift[256];
    for (size_t& s : shift)
        s = m;
    // The last pattern byte is left out, as its shift would be 0 and the search would stand still.
    // Repeated bytes keep their rightmost, smallest shift, so no match is jumped over.
    for (size_t i = 0; i + 1 < m; ++i)
        shift[Folding::Fold(pattern[i])] = m - 1 - i;

    const uint8_t last = Folding::Fold(pattern[m - 1]);
    for (size_t pos = m - 1; pos < n && text[pos] != 0; pos += shift[Folding::Fold(text[pos])]) {
        if (Folding::Fold(text[pos]) != last) continue;
        size_t k = 1;
        while (k < m && Folding::Fold(text[pos - k]) == Folding::Fold(pattern[m - 1 - k]))
            ++k;
        if (k == m) {
            const size_t at = pos - m + 1;
            // The probes skip bytes: a zero before the match still ends the text there.
            if (std::memchr(text, 0, at) != nullptr) return -1;
            return static_cast<ptrdiff_t>(at);
        }
    }
    return -1;
}

}  // namespace

ptrdiff_t SearchText(const char* text, size_t textLength, const char* pattern, size_t patternLength) {
    return Horspool<Exact>(text, textLength, pattern, patternLength);
}

ptrdiff_t SearchTextNoCase(const char* text, size_t textLength, const char* pattern, size_t patternLength) {
    return Horspool<NoCase>(text, textLength, pattern, patternLength);
}

}  // namespace protocol
