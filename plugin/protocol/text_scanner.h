#pragma once
// A cursor over zero-terminated narrow text with a token that receives what
// the reading operations pass over. Parses reply header blocks, motion-event
// lines and PTZ replies. The text is not owned and must outlive the scanner.

#include <array>
#include <cstddef>
#include <string>

namespace protocol {

// 256 flags indexed by the unsigned byte value.
using CharClass = std::array<bool, 256>;

const CharClass& WhiteSpaceClass();  // 9, 10, 11, 12, 13, 32
const CharClass& DigitClass();       // "0" to "9"
const CharClass& LineEndClass();     // LF, CR

class TextScanner {
public:
    TextScanner();  // no text yet
    explicit TextScanner(const char* text);

    void SetText(const char* text);  // null leaves the cursor where it is
    // Past the rest of the line and every line end after it; 1 when text remains.
    int NextLine();
    // 1 when the text at the cursor begins with prefix (A-Z folded to a-z); the cursor stays.
    int StartsWithNoCase(const char* prefix) const;
    // Copies the next n characters into the token and moves over them; nothing when fewer remain.
    void Skip(size_t n);
    // Copies into the token up to the end or the first character of the class.
    void ReadUntilAny(const CharClass& stops);
    // The same with one stop character; returns the number of characters copied.
    int ReadUntil(char stop);
    // The run of digits at the cursor; 0 when none. Saturates at INT_MAX.
    int ReadInt();

    const char* GetToken() const { return token_.c_str(); }
    const char* GetCursor() const { return cursor_; }

private:
    const char* cursor_ = nullptr;
    std::string token_;
};

}  // namespace protocol
