#include "streaming/kestrow/time_util.h"

#include <sys/time.h>

#include <ctime>

namespace Live5 {

namespace {

// The zone's offset for one second, kept per thread: every picture stamps
// the time, and working out the zone costs more than the rest of the stamp.
struct ZoneOfSecond {
    time_t second = -1;
    int16_t minutesWest = 0;
    int16_t dst = 0;
};

const ZoneOfSecond& ZoneAt(time_t seconds) {
    thread_local ZoneOfSecond cached;
    if (cached.second != seconds) {
        std::tm local{};
        localtime_r(&seconds, &local);
        // Minutes west of UTC for standard time, with daylight saving flagged apart.
        const long west = -local.tm_gmtoff / 60 + (local.tm_isdst > 0 ? 60 : 0);
        cached.minutesWest = static_cast<int16_t>(west);
        cached.dst = static_cast<int16_t>(local.tm_isdst > 0 ? 1 : 0);
        cached.second = seconds;
    }
    return cached;
}

}  // namespace

void FillTimeBuffer(Live5TimeBuffer& out) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const ZoneOfSecond& zone = ZoneAt(now.tv_sec);
    out.time = static_cast<int64_t>(now.tv_sec);
    out.millitm = static_cast<uint16_t>(now.tv_nsec / 1000000);
    out.timezone = zone.minutesWest;
    out.dstflag = zone.dst;
}

}  // namespace Live5
