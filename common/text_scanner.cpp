/*
 * Moves one cursor forward through zero-terminated text and leaves a copy of what a read passed
 * over in token. The reads stop on the delimiter without consuming it, so a caller steps over it
 * with Skip before reading on. Each read replaces token, which therefore has to be copied before
 * the next one. A null cursor is accepted throughout and behaves like text with nothing left.
 */
#include "common/text_scanner.h"

#include <climits>
#include <cstring>

namespace common {
namespace {

StopSet MakeStops(const char* members) {
    StopSet set{};
    // The terminator ends this loop and so never becomes a member, which is why ReadUntilAny tests
    // for zero itself.
    for (const char* p = members; *p != '\0'; ++p)
        set[static_cast<unsigned char>(*p)] = true;
    return set;
}

char FoldAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

const StopSet& WhitespaceStops() {
    static const StopSet set = MakeStops("\t\n\v\f\r ");
    return set;
}

const StopSet& DigitStops() {
    static const StopSet set = MakeStops("0123456789");
    return set;
}

const StopSet& LineEndStops() {
    static const StopSet set = MakeStops("\r\n");
    return set;
}

TextScanner::TextScanner(const char* text) : cursor(text) {
    token.reserve(8192);
}

void TextScanner::SetText(const char* text) {
    if (text != nullptr) cursor = text;
}

bool TextScanner::NextLine() {
    if (cursor == nullptr) return false;
    while (*cursor != '\0' && *cursor != '\r' && *cursor != '\n')
        ++cursor;
    while (*cursor == '\r' || *cursor == '\n')
        ++cursor;
    return *cursor != '\0';
}

bool TextScanner::StartsWithNoCase(size_t n, const char* prefix) const {
    if (cursor == nullptr || prefix == nullptr) return false;
    // Comparing starts only when n characters remain, so the loop below cannot run past the
    // terminator.
    if (strnlen(cursor, n) < n) return false;
    for (size_t i = 0; i < n; ++i) {
        // A prefix shorter than n ends in its zero, which no remaining character equals.
        if (prefix[i] == '\0' || FoldAscii(cursor[i]) != FoldAscii(prefix[i])) return false;
    }
    return true;
}

void TextScanner::Skip(size_t n) {
    if (cursor == nullptr) return;
    // All or nothing: with two characters left, Skip(3) does not move. At the end of the text
    // Skip(1) does nothing, so it may follow a read that found no delimiter.
    if (strnlen(cursor, n) == n) cursor += n;
}

void TextScanner::ReadUntilAny(const StopSet& stops) {
    token.clear();
    if (cursor == nullptr) return;
    const char* start = cursor;
    while (*cursor != '\0' && !stops[static_cast<unsigned char>(*cursor)])
        ++cursor;
    token.assign(start, cursor);
}

void TextScanner::ReadUntil(char stop) {
    token.clear();
    if (cursor == nullptr) return;
    const char* start = cursor;
    while (*cursor != '\0' && *cursor != stop)
        ++cursor;
    token.assign(start, cursor);
}

int TextScanner::ReadInt() {
    token.clear();
    if (cursor == nullptr) return 0;
    const char* start = cursor;
    long long value = 0;
    while (*cursor >= '0' && *cursor <= '9') {
        // Growth stops once value reaches INT_MAX, while the loop still consumes the remaining
        // digits. "99999999999" returns INT_MAX with all eleven digits in token.
        if (value < INT_MAX) value = value * 10 + (*cursor - '0');
        ++cursor;
    }
    token.assign(start, cursor);
    return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

}  // namespace common
