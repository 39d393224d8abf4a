#pragma once
// Cursor over zero-terminated narrow text with a token that holds the text last read.

#include <array>
#include <string>

namespace common {

using StopSet = std::array<bool, 256>;

const StopSet& WhitespaceStops();  // tab, LF, VT, FF, CR, blank
const StopSet& DigitStops();       // "0" to "9"
const StopSet& LineEndStops();     // CR, LF

class TextScanner {
public:
    explicit TextScanner(const char* text = nullptr);

    void SetText(const char* text);  // null is ignored
    bool NextLine();
    bool StartsWithNoCase(size_t n, const char* prefix) const;
    void Skip(size_t n);
    void ReadUntilAny(const StopSet& stops);
    void ReadUntil(char stop);
    // Saturates at INT_MAX instead of overflowing on a long run of digits.
    int ReadInt();

    const char* cursor = nullptr;  // not owned, may be null
    std::string token;             // starts with room for 8192 bytes
};

}  // namespace common
