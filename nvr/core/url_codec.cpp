/*
 * Converts text to and from percent escapes and builds the Base64 text of a Basic credential.
 */
#include "nvr/core/url_codec.h"

#include <openssl/evp.h>

#include <vector>

#include "platform/text/helpers.h"

namespace nvr {

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string UrlEncode(const char* text) {
    return platform::text::PercentEncode(text);
}

std::string UrlDecode(const char* text) {
    std::string out;
    if (text == nullptr) return out;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p == '%') {
            const int high = HexDigitValue(p[1]);
            // The second digit is read only after a valid first one, so a "%" ending the text
            // never leads past the terminator. "%4a" gives 4 * 16 + 10 = 74, "J"; the loop's own
            // step then passes the "%".
            const int low = high >= 0 ? HexDigitValue(p[2]) : -1;
            if (low >= 0) {
                out += static_cast<char>(high * 16 + low);
                p += 2;
                continue;
            }
        }
        out += *p;
    }
    return out;
}

std::string Base64EncodeText(const std::string& text) {
    // Four characters per started group of three bytes, plus the terminator EVP_EncodeBlock
    // writes: 4 bytes need 4 * 2 + 1 = 9.
    std::vector<unsigned char> out(4 * ((text.size() + 2) / 3) + 1);
    const int n = EVP_EncodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                  static_cast<int>(text.size()));
    return std::string(reinterpret_cast<const char*>(out.data()), n > 0 ? static_cast<size_t>(n) : 0);
}

void MakeBasicCredential(const std::string& user, const std::string& password, std::string& credential) {
    if (user.empty()) return;
    credential = Base64EncodeText(user + ":" + password);
}

}  // namespace nvr
