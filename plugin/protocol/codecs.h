#pragma once
// Encoders of the plug-ins: percent-encoding of "app=set" values, the URL codec
// of the wireless password, and Base64 for authorization headers.

#include <cstdint>
#include <string>

#include "platform/text/helpers.h"

namespace protocol {

// ASCII letters, digits and "@./\-_:" stay; every other byte becomes "%" and
// two lower-case hexadecimal digits. Null gives an empty result.
using platform::text::PercentEncode;
// UTF-8 of the text, percent-encoded, back to wide text.
std::wstring PercentEncodeW(const wchar_t* text);

class UrlCodec {
public:
    // Escapes "%", then (when encodeReserved) the reserved characters
    // "$&+,./:;=?@-_!*()'", then the unsafe characters, the control characters
    // and 127, and every character above 127 as the escapes of its UTF-8 bytes.
    static std::wstring Encode(std::wstring text, bool encodeReserved);
    // "%" and the byte as two upper-case hexadecimal digits.
    static std::wstring EscapeChar(uint8_t ch);
};

// Standard Base64 ("=" padding, one line) in a zero-terminated string from
// malloc, or null when out of memory; the caller frees it with free.
char* Base64EncodeAlloc(const void* data, int length);

enum Base64Flags : unsigned {
    kBase64NoPadding = 1,    // leave out the "=" fill
    kBase64NoLineBreaks = 2  // without it, CR LF after every 76 output characters (not after the last)
};
// Writes no terminator. False when an argument is null or *outLength (the room
// given) is too small; else true with *outLength set to the characters written.
bool Base64Encode(const unsigned char* data, int length, char* out, int* outLength, unsigned flags);
// One line with padding, as authorization headers carry it.
std::string Base64Line(const void* data, size_t length);

}  // namespace protocol
