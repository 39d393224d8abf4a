/*
 * Walks a cursor through zero-terminated text and keeps the piece last read or skipped in token_.
 * The text is not copied, so it must outlive the scanner's use of it. The Read methods stop in
 * front of the stop character, and the caller passes it with Skip or NextLine before reading on.
 */
#include "plugin/protocol/text_scanner.h"

#include <climits>
#include <cstring>

namespace protocol {
namespace {

CharClass MakeClass(const char* members, size_t count) {
    CharClass table{};
    // Indexing by unsigned char keeps bytes above 127 from becoming negative indexes.
    for (size_t i = 0; i < count; ++i)
        table[static_cast<unsigned char>(members[i])] = true;
    return table;
}

char Fold(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

const CharClass& WhiteSpaceClass() {
    static const CharClass table = MakeClass("\t\n\v\f\r ", 6);
    return table;
}

const CharClass& DigitClass() {
    static const CharClass table = MakeClass("0123456789", 10);
    return table;
}

const CharClass& LineEndClass() {
    static const CharClass table = MakeClass("\n\r", 2);
    return table;
}

TextScanner::TextScanner() {
    token_.reserve(8192);
}

TextScanner::TextScanner(const char* text) : cursor_(text) {
    token_.reserve(text != nullptr ? std::strlen(text) + 2 : 8192);
}

void TextScanner::SetText(const char* text) {
    // A null leaves the scanner at its present place in the old text.
    if (text != nullptr) cursor_ = text;
}

int TextScanner::NextLine() {
    if (cursor_ == nullptr) return 0;
    while (*cursor_ != '\0' && *cursor_ != '\n' && *cursor_ != '\r')
        ++cursor_;
    // Takes a whole run of line ends, so blank lines are passed too: from a in "a\r\n\r\nb" the
    // cursor lands on b. The result is 0 when no text follows.
    while (*cursor_ == '\n' || *cursor_ == '\r')
        ++cursor_;
    return *cursor_ != '\0' ? 1 : 0;
}

int TextScanner::StartsWithNoCase(const char* prefix) const {
    if (cursor_ == nullptr || prefix == nullptr) return 0;
    for (size_t i = 0; prefix[i] != '\0'; ++i) {
        // The text's terminator differs from every prefix character, so a short text fails here.
        if (Fold(cursor_[i]) != Fold(prefix[i])) return 0;
    }
    return 1;
}

void TextScanner::Skip(size_t n) {
    // strnlen does not look past the terminator. With fewer than n characters left, neither the
    // cursor nor token_ changes.
    if (cursor_ == nullptr || strnlen(cursor_, n) < n) return;
    token_.assign(cursor_, n);
    cursor_ += n;
}

void TextScanner::ReadUntilAny(const CharClass& stops) {
    token_.clear();
    if (cursor_ == nullptr) return;
    const char* start = cursor_;
    while (*cursor_ != '\0' && !stops[static_cast<unsigned char>(*cursor_)])
        ++cursor_;
    token_.assign(start, cursor_);
}

int TextScanner::ReadUntil(char stop) {
    token_.clear();
    if (cursor_ == nullptr) return 0;
    const char* start = cursor_;
    while (*cursor_ != '\0' && *cursor_ != stop)
        ++cursor_;
    token_.assign(start, cursor_);
    return static_cast<int>(token_.size());
}

// Reads digits only, without a sign. Both "0" and "x" give 0, but only the latter leaves token_
// empty.
int TextScanner::ReadInt() {
    token_.clear();
    if (cursor_ == nullptr) return 0;
    const char* start = cursor_;
    long long value = 0;
    while (*cursor_ >= '0' && *cursor_ <= '9') {
        // Growth stops once the value has passed INT_MAX, so it cannot overflow however many
        // digits follow. The remaining digits are still consumed, and 99999999999 comes back as
        // INT_MAX.
        if (value <= INT_MAX) value = value * 10 + (*cursor_ - '0');
        ++cursor_;
    }
    token_.assign(start, cursor_);
    return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

}  // namespace protocol
