#pragma once
// Base64 with the standard alphabet and "=" padding, as one line.

#include <cstddef>
#include <string>

namespace common {

std::string Base64Encode(const void* data, size_t length);

}  // namespace common
