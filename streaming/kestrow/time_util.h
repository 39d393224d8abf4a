#pragma once
// The delivery time stamped on every block a receiver gets.

#include <cstdint>

#include "streaming/kestrow/live5_types.h"

namespace Live5 {

// Now, with milliseconds, the local zone's minutes west of UTC and the daylight flag.
void FillTimeBuffer(Live5TimeBuffer& out);

}  // namespace Live5
