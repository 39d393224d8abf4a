#include "streaming/kestrow/time_util.h"

#include <sys/time.h>

#include <ctime>

namespace Live5 {

void FillTimeBuffer(Live5TimeBuffer& out) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::tm local{};
    time_t seconds = now.tv_sec;
    localtime_r(&seconds, &local);
    out.time = static_cast<int64_t>(now.tv_sec);
    out.millitm = static_cast<uint16_t>(now.tv_nsec / 1000000);
    // Minutes west of UTC for standard time, with daylight saving flagged apart.
    long west = -local.tm_gmtoff / 60 + (local.tm_isdst > 0 ? 60 : 0);
    out.timezone = static_cast<int16_t>(west);
    out.dstflag = static_cast<int16_t>(local.tm_isdst > 0 ? 1 : 0);
}

}  // namespace Live5
