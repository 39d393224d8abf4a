/*
 * Formats into a fixed buffer and searches and splits zero-terminated text, with null text or
 * format accepted by the functions written out here.
 */
#include "plugin/protocol/text.h"

#include <cstdio>
#include <cstring>

namespace protocol {

int FormatToBuffer(char (&buffer)[260], const char* format, ...) {
    buffer[0] = '\0';
    if (format == nullptr) return 0;
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (length < 0) {
        buffer[0] = '\0';
        return 0;
    }
    // vsnprintf returns the length the full text would have had, so a 300-character result is
    // reported as the 259 characters that fit.
    return length < static_cast<int>(sizeof buffer) ? length : static_cast<int>(sizeof buffer) - 1;
}

const char* FindSubstring(const char* text, const char* pattern) {
    if (text == nullptr || pattern == nullptr) return nullptr;
    return std::strstr(text, pattern);
}

std::vector<std::wstring> SplitByCharW(const wchar_t* text, wchar_t separator) {
    return platform::text::SplitAtChar(text, separator);
}

bool SplitToSetW(const wchar_t* text, wchar_t separator, std::set<std::wstring>& set) {
    if (text != nullptr) {
        std::wstring piece;
        for (const wchar_t* p = text;; ++p) {
            // The terminator takes the same branch as a separator, so the last piece is added
            // before the loop ends. "a;;b" split at ';' adds a and b.
            if (*p == separator || *p == L'\0') {
                if (!piece.empty()) set.insert(piece);
                piece.clear();
                if (*p == L'\0') break;
            } else {
                piece.push_back(*p);
            }
        }
    }
    return !set.empty();
}

}  // namespace protocol
