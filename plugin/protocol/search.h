#pragma once
// Boyer-Moore-Horspool substring search over narrow bytes. Each call builds its
// own shift table, so searches may run on several threads at once.

#include <cstddef>

namespace protocol {

// Offset of the first occurrence of pattern within the first textLength bytes
// of text, or -1. An empty pattern, a pattern longer than the text, or a zero
// byte in the text before the occurrence ends it gives -1.
ptrdiff_t SearchText(const char* text, size_t textLength, const char* pattern, size_t patternLength);
// The same with ASCII letters compared without case.
ptrdiff_t SearchTextNoCase(const char* text, size_t textLength, const char* pattern, size_t patternLength);

}  // namespace protocol
