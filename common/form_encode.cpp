/*
 * Escapes byte by byte, so a two-byte UTF-8 letter becomes two escapes.
 */
#include "common/form_encode.h"

#include <cctype>

namespace common {

std::string FormEncode(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // Unsigned, because isalnum takes no negative char and c >> 4 must stay within 0 to 15.
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

}  // namespace common
