#pragma once
// Values for "key=value&..." forms and queries: every byte but A-Z a-z 0-9
// - _ . ~ becomes "%" and two upper-case hexadecimal digits, so an account
// can never add keys or end the value early.

#include <string>

namespace common {

std::string FormEncode(const std::string& text);

}  // namespace common
