#include "common/text.h"

#include <cstdio>
#include <cstring>
#include <cwchar>

#include "platform/text/text.h"

namespace common {

int FindLineEnd(const char* text, int length) {
    if (text == nullptr || length < 2) return -1;
    for (int i = 0; i < length; ++i) {
        if (text[i] == '\0') return -1;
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

void FormatStdStringV(std::string& out, const char* format, va_list args) {
    if (format == nullptr) {
        out.clear();
        return;
    }
    va_list measure;
    va_copy(measure, args);
    int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length < 0) {
        out.clear();
        return;
    }
    out.resize(static_cast<size_t>(length));
    // The string keeps room for its terminator, so length + 1 bytes may be written.
    std::vsnprintf(out.data(), static_cast<size_t>(length) + 1, format, args);
}

void FormatStdString(std::string& out, const char* format, ...) {
    va_list args;
    va_start(args, format);
    FormatStdStringV(out, format, args);
    va_end(args);
}

std::string WideToUtf8(const wchar_t* text) {
    if (text == nullptr) return {};
    return platform::text::EncodeUtf8(text);
}

std::wstring Utf8ToWide(const char* text) {
    if (text == nullptr) return {};
    return platform::text::DecodeUtf8(text);
}

std::wstring AnsiToWide(const char* text) {
    if (text == nullptr) return {};
    return platform::text::LegacyToWide(text);
}

std::string WideToAnsi(const wchar_t* text) {
    if (text == nullptr) return {};
    return platform::text::WideToLegacy(text);
}

std::vector<std::wstring> SplitAtBlanks(const wchar_t* text) {
    std::vector<std::wstring> pieces;
    if (text == nullptr) return pieces;
    std::wstring piece;
    for (const wchar_t* p = text; *p != L'\0'; ++p) {
        if (*p == L' ') {
            pieces.push_back(std::move(piece));
            piece.clear();
        } else {
            piece.push_back(*p);
        }
    }
    if (!piece.empty()) pieces.push_back(std::move(piece));
    return pieces;
}

}  // namespace common
