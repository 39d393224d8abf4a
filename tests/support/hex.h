#pragma once
// The bytes of a hex text as the fakes record them ("-" for none): the fakes
// write bytes that may hold spaces or line ends as hex on one line.

#include <string>

namespace testsupport {

inline std::string FromHex(const std::string& hex) {
    std::string out;
    if (hex == "-") return out;
    const auto nibble = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
    out.reserve(hex.size() / 2);
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(nibble(hex[i]) << 4 | nibble(hex[i + 1]));
    return out;
}

}  // namespace testsupport
