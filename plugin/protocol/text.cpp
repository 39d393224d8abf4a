#include "plugin/protocol/text.h"

#include <cstdio>
#include <cstring>

#include "platform/text/text.h"

namespace protocol {

void FormatStdStringV(std::string& out, const char* format, va_list args) {
    if (format == nullptr) {
        out.clear();
        return;
    }
    va_list measure;
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length < 0) {
        out.clear();
        return;
    }
    out.resize(static_cast<size_t>(length));
    // A std::string keeps room for its terminator, so length + 1 bytes may be written.
    std::vsnprintf(out.data(), static_cast<size_t>(length) + 1, format, args);
}

void FormatStdString(std::string& out, const char* format, ...) {
    va_list args;
    va_start(args, format);
    FormatStdStringV(out, format, args);
    va_end(args);
}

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
    return length < static_cast<int>(sizeof buffer) ? length : static_cast<int>(sizeof buffer) - 1;
}

const char* FindSubstring(const char* text, const char* pattern) {
    if (text == nullptr || pattern == nullptr) return nullptr;
    return std::strstr(text, pattern);
}

std::string WideToUtf8(const wchar_t* text) {
    return text != nullptr ? platform::text::EncodeUtf8(text) : std::string();
}

std::wstring Utf8ToWide(const char* text) {
    return text != nullptr ? platform::text::DecodeUtf8(text) : std::wstring();
}

std::wstring AnsiToWide(const char* text) {
    return text != nullptr ? platform::text::LegacyToWide(text) : std::wstring();
}

std::string WideToAnsi(const wchar_t* text) {
    return text != nullptr ? platform::text::WideToLegacy(text) : std::string();
}

std::vector<std::wstring> SplitByCharW(const wchar_t* text, wchar_t separator) {
    std::vector<std::wstring> pieces;
    if (text == nullptr) return pieces;
    std::wstring piece;
    for (const wchar_t* p = text; *p != L'\0'; ++p) {
        if (*p == separator) {
            pieces.push_back(std::move(piece));
            piece.clear();
        } else {
            piece.push_back(*p);
        }
    }
    if (!piece.empty()) pieces.push_back(std::move(piece));
    return pieces;
}

bool SplitToSetW(const wchar_t* text, wchar_t separator, std::set<std::wstring>& set) {
    if (text != nullptr) {
        std::wstring piece;
        for (const wchar_t* p = text;; ++p) {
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
