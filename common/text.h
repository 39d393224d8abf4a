#pragma once
// Reply-data searches, printf-style formatting into a std::string, and the
// conversions between wide text, the legacy ("ANSI") encoding and UTF-8.

#include <cstdarg>
#include <string>
#include <vector>

namespace common {

// Index of the CR of the first CRLF whose LF lies at an index 1..length-1;
// -1 when length < 2, none, or a zero byte comes first.
int FindLineEnd(const char* text, int length);
// Index of the first "charset=" (any case) in the first length bytes; -1 when none.
int FindCharsetNoCase(const char* text, int length);

void FormatStdString(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void FormatStdStringV(std::string& out, const char* format, va_list args);

std::string WideToUtf8(const wchar_t* text);
std::wstring Utf8ToWide(const char* text);
// The legacy encoding is the process-wide one of platform/text (UTF-8 unless configured).
std::wstring AnsiToWide(const char* text);
std::string WideToAnsi(const wchar_t* text);

inline std::string WideToUtf8(const std::wstring& t) {
    return WideToUtf8(t.c_str());
}
inline std::wstring AnsiToWide(const std::string& t) {
    return AnsiToWide(t.c_str());
}
inline std::string WideToAnsi(const std::wstring& t) {
    return WideToAnsi(t.c_str());
}

std::vector<std::wstring> SplitAtBlanks(const wchar_t* text);

}  // namespace common
