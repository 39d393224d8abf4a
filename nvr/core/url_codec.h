#pragma once
// The recorder's URL codec and the Basic credential. Narrow texts are in the
// legacy encoding, as the recorder's protocol carries them.

#include <string>

namespace nvr {

// 0..15 for a hexadecimal digit of either case, -1 otherwise.
int HexDigitValue(char c);
// Letters, digits and "-", ".", "/", ":", "@", "\", "_" stay; every other byte
// becomes "%" and two lower-case hexadecimal digits. Null gives "".
std::string UrlEncode(const char* text);
inline std::string UrlEncode(const std::string& text) {
    return UrlEncode(text.c_str());
}
// "%" and two hexadecimal digits (either case) become that byte; anything
// else, a stray "%" included, is copied. Null gives "".
std::string UrlDecode(const char* text);

// Standard Base64 with "=" padding, one line.
std::string Base64EncodeText(const std::string& text);
// Base64 of "user:password" into credential; an empty user name leaves the
// credential as it was.
void MakeBasicCredential(const std::string& user, const std::string& password, std::string& credential);

}  // namespace nvr
