#pragma once
// Reply-data searches, printf-style formatting into a std::string, and the
// conversions between wide text, the legacy ("ANSI") encoding and UTF-8.

#include <string>
#include <vector>

#include "platform/text/helpers.h"

namespace common {

// Index of the CR of the first CRLF whose LF lies at an index 1..length-1;
// -1 when length < 2, none, or a zero byte comes first.
int FindLineEnd(const char* text, int length);
// Index of the first "charset=" (any case) in the first length bytes; -1 when none.
int FindCharsetNoCase(const char* text, int length);

using platform::text::FormatStdString;
using platform::text::FormatStdStringV;
// The legacy encoding is the process-wide one of platform/text (UTF-8 unless configured).
using platform::text::AnsiToWide;
using platform::text::Utf8ToWide;
using platform::text::WideToAnsi;
using platform::text::WideToUtf8;

std::vector<std::wstring> SplitAtBlanks(const wchar_t* text);

}  // namespace common
