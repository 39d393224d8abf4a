/*
 * Turns bytes and wide text into percent escapes and Base64. The Base64 functions all run on
 * EncodeGroups, which checks no bounds, so each caller sizes the room first. They differ in who
 * holds the result: a malloc block, the caller's own buffer, or a std::string. The URL side works
 * on wide text and goes through UTF-8 wherever a character does not fit in seven bits.
 */
#include "plugin/protocol/codecs.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "plugin/protocol/text.h"

namespace protocol {
namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Base64 of data into out (room for 4 * ceil(n / 3) characters); returns the count.
size_t EncodeGroups(const uint8_t* data, size_t n, char* out, bool pad) {
    size_t k = 0;
    size_t i = 0;
    for (; i + 3 <= n; i += 3) {
        const uint32_t v = (uint32_t{data[i]} << 16) | (uint32_t{data[i + 1]} << 8) | data[i + 2];
        out[k++] = kAlphabet[(v >> 18) & 63];
        out[k++] = kAlphabet[(v >> 12) & 63];
        out[k++] = kAlphabet[(v >> 6) & 63];
        out[k++] = kAlphabet[v & 63];
    }
    // One leftover byte gives two characters and two give three, the missing bits being zero. The
    // byte 0x4D splits into indexes 19 and 16, so it becomes "TQ==", with the first "=" from the
    // branch and the second from the last line.
    if (i < n) {
        const bool two = n - i == 2;
        const uint32_t v = (uint32_t{data[i]} << 16) | (two ? uint32_t{data[i + 1]} << 8 : 0);
        out[k++] = kAlphabet[(v >> 18) & 63];
        out[k++] = kAlphabet[(v >> 12) & 63];
        if (two) {
            out[k++] = kAlphabet[(v >> 6) & 63];
        } else if (pad) {
            out[k++] = '=';
        }
        if (pad) out[k++] = '=';
    }
    return k;
}

}  // namespace

std::wstring PercentEncodeW(const wchar_t* text) {
    return Utf8ToWide(PercentEncode(WideToUtf8(text).c_str()));
}

std::wstring UrlCodec::EscapeChar(uint8_t ch) {
    static const wchar_t kHex[] = L"0123456789ABCDEF";
    return std::wstring{L'%', kHex[ch >> 4], kHex[ch & 15]};
}

std::wstring UrlCodec::Encode(std::wstring text, bool encodeReserved) {
    static const wchar_t kReserved[] = L"$&+,./:;=?@-_!*()'";
    static const wchar_t kUnsafe[] = L" \"<>#{}|\\^~[]`";
    // Every step's escapes hold only "%" and hexadecimal digits, which no later
    // step touches, so one pass gives what the replace-all steps in turn give.
    std::wstring out;
    out.reserve(text.size());
    for (wchar_t c : text) {
        const auto code = static_cast<uint32_t>(c);
        // A character above 127 can give several escapes: U+00E9 becomes "%C3%A9". wcschr also
        // matches a string's terminating zero, hence the tests for L'\0' below; a zero in the text
        // is still escaped as "%00", being under 32.
        if (code > 127) {
            for (char byte : WideToUtf8(std::wstring(1, c)))
                out += EscapeChar(static_cast<uint8_t>(byte));
        } else if (c == L'%' || (encodeReserved && c != L'\0' && std::wcschr(kReserved, c) != nullptr) ||
                   (c != L'\0' && std::wcschr(kUnsafe, c) != nullptr) || code < 32 || code == 127) {
            out += EscapeChar(static_cast<uint8_t>(code));
        } else {
            out.push_back(c);
        }
    }
    return out;
}

char* Base64EncodeAlloc(const void* data, int length) {
    // Null data is accepted with length 0 and gives an allocated empty string, so a null result
    // means bad arguments or no memory.
    if (length < 0 || (data == nullptr && length > 0)) return nullptr;
    const size_t n = static_cast<size_t>(length);
    auto* out = static_cast<char*>(std::malloc((n + 2) / 3 * 4 + 1));
    if (out == nullptr) return nullptr;
    const size_t k = EncodeGroups(static_cast<const uint8_t*>(data), n, out, true);
    out[k] = '\0';
    return out;
}

bool Base64Encode(const unsigned char* data, int length, char* out, int* outLength, unsigned flags) {
    if (data == nullptr || out == nullptr || outLength == nullptr || length < 0 || *outLength < 0)
        return false;
    const bool pad = (flags & kBase64NoPadding) == 0;
    const bool breaks = (flags & kBase64NoLineBreaks) == 0;
    const size_t n = static_cast<size_t>(length);
    // The text is built aside first, so a call that fails for lack of room leaves out and
    // *outLength untouched.
    std::string line((n + 2) / 3 * 4, '\0');
    line.resize(EncodeGroups(data, n, line.data(), pad));
    size_t needed = line.size();
    // Counts only breaks with text after them, matching the loop below: 57 bytes give 76
    // characters and no break, 58 give 80 characters and one break, 82 in all.
    if (breaks && !line.empty()) needed += (line.size() - 1) / 76 * 2;
    if (needed > static_cast<size_t>(*outLength)) return false;
    size_t k = 0;
    for (size_t i = 0; i < line.size(); ++i) {
        if (breaks && i > 0 && i % 76 == 0) {
            out[k++] = '\r';
            out[k++] = '\n';
        }
        out[k++] = line[i];
    }
    *outLength = static_cast<int>(k);
    return true;
}

std::string Base64Line(const void* data, size_t length) {
    std::string out((length + 2) / 3 * 4, '\0');
    out.resize(EncodeGroups(static_cast<const uint8_t*>(data), length, out.data(), true));
    return out;
}

}  // namespace protocol
