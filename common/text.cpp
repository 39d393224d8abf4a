/*
 * Bounded searches through received bytes, each giving an index or -1 and stopping at a zero byte,
 * plus a split of wide text at blanks.
 */
#include "common/text.h"

#include <cstring>

namespace common {

int FindLineEnd(const char* text, int length) {
    if (text == nullptr || length < 2) return -1;
    for (int i = 0; i < length; ++i) {
        if (text[i] == '\0') return -1;
        // The LF decides the match, so both bytes must lie inside length: "OK\r\n" gives 2 with
        // length 4, but -1 with length 3.
        if (text[i] == '\n' && i >= 1 && text[i - 1] == '\r') return i - 1;
    }
    return -1;
}

int FindCharsetNoCase(const char* text, int length) {
    static constexpr char kWord[] = "charset=";
    constexpr int kWordLength = sizeof(kWord) - 1;
    if (text == nullptr || length < kWordLength) return -1;
    for (int i = 0; i + kWordLength <= length; ++i) {
        if (text[i] == '\0') return -1;
        int k = 0;
        while (k < kWordLength) {
            char c = text[i + k];
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            if (c != kWord[k]) break;  // also stops at a zero byte
            ++k;
        }
        if (k == kWordLength) return i;
    }
    return -1;
}

std::vector<std::wstring> SplitAtBlanks(const wchar_t* text) {
    return platform::text::SplitAtChar(text, L' ');
}

}  // namespace common
