#pragma once
// printf-style formatting into a std::string and the null-safe conversions
// between wide text, UTF-8 and the legacy ("ANSI") encoding that the text
// helpers of common/ and plugin/protocol/ offer under their own names.

#include <cstdarg>
#include <string>
#include <string_view>
#include <vector>

namespace platform::text {

// Measured first, so the text is never cut; a null or failing format gives "".
void FormatStdString(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void FormatStdStringV(std::string& out, const char* format, va_list args);

// Null inputs give empty results; invalid input is replaced, never cut. The
// legacy encoding is the process-wide one (UTF-8 unless configured).
std::string WideToUtf8(const wchar_t* text);
std::wstring Utf8ToWide(const char* text);
std::wstring AnsiToWide(const char* text);
std::string WideToAnsi(const wchar_t* text);
inline std::string WideToUtf8(const std::wstring& text) {
    return WideToUtf8(text.c_str());
}
inline std::wstring Utf8ToWide(const std::string& text) {
    return Utf8ToWide(text.c_str());
}
inline std::wstring AnsiToWide(const std::string& text) {
    return AnsiToWide(text.c_str());
}
inline std::string WideToAnsi(const std::wstring& text) {
    return WideToAnsi(text.c_str());
}

// ASCII letters, digits and "@./\-_:" stay; every other byte becomes "%" and
// two lower-case hexadecimal digits (the device forms' URL encoding). Null
// gives an empty result.
std::string PercentEncode(const char* text);

// The pieces between separators, in order; empty pieces between separators
// are kept, a final empty piece (or the one of an empty text) is not; null gives none.
std::vector<std::wstring> SplitAtChar(const wchar_t* text, wchar_t separator);

// The text with A-Z made a-z; other bytes as they are.
std::string AsciiLower(std::string_view text);

}  // namespace platform::text
