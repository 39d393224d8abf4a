#pragma once
// Pattern searches over reply text and media bytes (Boyer-Moore-Horspool).
// Each call builds its own shift table, so any thread may search at any time.

#include <cstddef>
#include <string>

namespace Live5 {

// Position of the first occurrence of the pattern within the first length
// characters of the text, or -1 (also for an empty pattern or one longer than
// the text). The text ends early at a zero byte.
int SearchText(const char* text, int length, const char* pattern, int patternLength);
// The same, ignoring ASCII case.
int SearchTextNoCase(const char* text, int length, const char* pattern, int patternLength);
// The same over raw bytes: a zero byte is data like any other.
int SearchBytes(const void* data, int length, const void* pattern, int patternLength);
// Whether the text starts with the prefix, ignoring ASCII case.
bool BeginsNoCase(const std::string& text, const char* prefix);

}  // namespace Live5
