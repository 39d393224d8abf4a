#pragma once

// Bounds for a stamp of this computer's clock taken between two reads. time() gives the second as of the
// last timer tick, up to a tick behind clock_gettime(CLOCK_REALTIME), so a stamp taken with either clock
// lies within [SecondBefore(), SecondAfter()]; time() read after such a stamp can still show the second
// before it.

#include <ctime>

namespace testsupport {

inline std::time_t SecondBefore() {
    return std::time(nullptr);
}

inline std::time_t SecondAfter() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return now.tv_sec;
}

}  // namespace testsupport
