/*
 * Formats text and converts it between encodings for callers that may pass null. The formatter
 * runs vsnprintf twice, first to measure and then to write. The wide and narrow conversions only
 * add the null check and leave the work to the text library, while percent-encoding, splitting and
 * lower-casing are done here character by character.
 */
#include "platform/text/helpers.h"

#include <cstdio>
#include <cstring>

#include "platform/text/text.h"

namespace platform::text {

void FormatStdStringV(std::string& out, const char* format, va_list args) {
    if (format == nullptr) {
        out.clear();
        return;
    }
    va_list measure;
    // The measuring pass uses up its argument list, so it gets a copy and args stays fresh for the
    // writing pass.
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

std::string PercentEncode(const char* text) {
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    if (text == nullptr) return out;
    for (const char* p = text; *p != '\0'; ++p) {
        // Unsigned, or a byte above 127 could turn negative and index outside kHex. A space gives
        // "%20", the bytes C3 A9 give "%c3%a9".
        const auto c = static_cast<unsigned char>(*p);
        const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                          (c != 0 && std::strchr("@./\\-_:", c) != nullptr);
        if (kept) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        }
    }
    return out;
}

std::string WideToUtf8(const wchar_t* text) {
    return text != nullptr ? EncodeUtf8(text) : std::string();
}

std::wstring Utf8ToWide(const char* text) {
    return text != nullptr ? DecodeUtf8(text) : std::wstring();
}

std::wstring AnsiToWide(const char* text) {
    return text != nullptr ? LegacyToWide(text) : std::wstring();
}

std::string WideToAnsi(const wchar_t* text) {
    return text != nullptr ? WideToLegacy(text) : std::string();
}

// With ',' the text "a,,b," gives "a", "" and "b".
std::vector<std::wstring> SplitAtChar(const wchar_t* text, wchar_t separator) {
    std::vector<std::wstring> pieces;
    if (text == nullptr) return pieces;
    std::wstring piece;
    for (const wchar_t* p = text; *p != L'\0'; ++p) {
        if (*p == separator) {
            pieces.push_back(std::move(piece));
            // A moved-from string has unspecified content, so it is emptied before reuse.
            piece.clear();
        } else {
            piece.push_back(*p);
        }
    }
    if (!piece.empty()) pieces.push_back(std::move(piece));
    return pieces;
}

std::string AsciiLower(std::string_view text) {
    std::string out(text);
    // Bytes of multi-byte UTF-8 characters lie outside A-Z and stay intact, whatever the locale.
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

}  // namespace platform::text
