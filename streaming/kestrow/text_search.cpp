/*
 * Searches text and raw bytes for a pattern, and tests for a prefix without regard to ASCII case.
 * The two text searches cut the length at the first zero byte, then share one search template with
 * the byte search, which takes its length as given.
 */
#include "streaming/kestrow/text_search.h"

#include <strings.h>

#include <cstdint>
#include <cstring>

namespace Live5 {
namespace {

inline uint8_t Fold(uint8_t c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<uint8_t>(c - 'A' + 'a') : c;
}

// Compares backwards from the pattern's last byte. On a mismatch, the text byte under that last
// position picks the jump, wherever the mismatch was.
template <bool kNoCase>
int Horspool(const uint8_t* text, int length, const uint8_t* pattern, int patternLength) {
    if (text == nullptr || pattern == nullptr || patternLength <= 0 || length < patternLength) return -1;
    int shift[256];
    for (int& s : shift)
        s = patternLength;
    // The last pattern byte is left out, since its shift would be 0 and the search would stand
    // still. Later positions overwrite earlier ones, so no match is jumped over: "abcab" gives a
    // 1, c 2, b 3 and other bytes 5.
    for (int i = 0; i < patternLength - 1; ++i) {
        uint8_t c = kNoCase ? Fold(pattern[i]) : pattern[i];
        shift[c] = patternLength - 1 - i;
    }
    int at = 0;
    while (at <= length - patternLength) {
        int i = patternLength - 1;
        while (i >= 0) {
            uint8_t a = kNoCase ? Fold(text[at + i]) : text[at + i];
            uint8_t b = kNoCase ? Fold(pattern[i]) : pattern[i];
            if (a != b) break;
            --i;
        }
        if (i < 0) return at;
        uint8_t last = text[at + patternLength - 1];
        at += shift[kNoCase ? Fold(last) : last];
    }
    return -1;
}

int TextLength(const char* text, int length) {
    if (text == nullptr || length <= 0) return 0;
    // Reads at most length bytes, so the text needs no terminator.
    return static_cast<int>(strnlen(text, static_cast<size_t>(length)));
}

}  // namespace

int SearchText(const char* text, int length, const char* pattern, int patternLength) {
    return Horspool<false>(reinterpret_cast<const uint8_t*>(text), TextLength(text, length),
                           reinterpret_cast<const uint8_t*>(pattern), patternLength);
}

int SearchTextNoCase(const char* text, int length, const char* pattern, int patternLength) {
    return Horspool<true>(reinterpret_cast<const uint8_t*>(text), TextLength(text, length),
                          reinterpret_cast<const uint8_t*>(pattern), patternLength);
}

int SearchBytes(const void* data, int length, const void* pattern, int patternLength) {
    return Horspool<false>(static_cast<const uint8_t*>(data), length, static_cast<const uint8_t*>(pattern),
                           patternLength);
}

bool BeginsNoCase(const std::string& text, const char* prefix) {
    const size_t n = std::strlen(prefix);
    return text.size() >= n && strncasecmp(text.c_str(), prefix, n) == 0;
}

}  // namespace Live5
