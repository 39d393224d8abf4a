#pragma once
// Formatting, conversions and splitting for the plug-ins. Wide text is the user
// interface's; narrow text is the device protocol's: UTF-8 for request bodies
// and most replies, the legacy ("ANSI") encoding of platform/text for hosts,
// paths and credentials.

#include <cstdarg>
#include <set>
#include <string>
#include <vector>

#include "platform/text/helpers.h"

namespace protocol {

// printf-style into a string, measured first so it is never cut.
using platform::text::FormatStdString;
using platform::text::FormatStdStringV;
// printf-style into a 260-byte buffer: cut at 259 characters; returns the characters written.
int FormatToBuffer(char (&buffer)[260], const char* format, ...) __attribute__((format(printf, 2, 3)));
// First occurrence of pattern in text, or null.
const char* FindSubstring(const char* text, const char* pattern);

// Null inputs give empty results; invalid input is replaced, never cut.
using platform::text::AnsiToWide;
using platform::text::Utf8ToWide;
using platform::text::WideToAnsi;
using platform::text::WideToUtf8;

// The pieces between separators, in order; empty pieces between separators are
// kept, a final empty piece (or the one of an empty text) is not.
std::vector<std::wstring> SplitByCharW(const wchar_t* text, wchar_t separator);
// Adds the non-empty pieces to set (not cleared first); true when the set is not empty.
bool SplitToSetW(const wchar_t* text, wchar_t separator, std::set<std::wstring>& set);

}  // namespace protocol
