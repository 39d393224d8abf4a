#pragma once
// The recorder's 75 time zones; the wire value is the position.

#include <array>

namespace nvr {

extern const std::array<const wchar_t*, 75> kRecorderTimeZones;

}  // namespace nvr
