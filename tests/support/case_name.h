#pragma once
// Names for the tests of a parameterized suite, one per page, tab or language.

#include <cctype>
#include <cstddef>
#include <string>
#include <string_view>

namespace testsupport {

// The case's index, then its words with every character but letters and
// digits made an underscore (GoogleTest takes no other): "3_M1C_D_AE___AWB".
inline std::string CaseName(size_t index, std::string_view words) {
    std::string name = std::to_string(index) + "_";
    for (const char c : words)
        name += std::isalnum(static_cast<unsigned char>(c)) != 0 ? c : '_';
    return name;
}

}  // namespace testsupport
