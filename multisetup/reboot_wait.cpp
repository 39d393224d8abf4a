/*
 * Polls one restarting device on the caller's thread and reduces its replies to a few readings.
 * WaitForReboot takes a reading from PollRebootingDevice, keeps the latest two that differ and
 * looks for the step from unreachable to anything else. The job's cancel is checked around the
 * polls and in the short slices of PauseBeforeNextPoll.
 */
#include "multisetup/reboot_wait.h"

#include "common/form_encode.h"

#include <thread>

namespace multisetup {

namespace {

using RebootClock = std::chrono::steady_clock;

enum RebootReading { kNoReading = -1, kDeviceAnswers = 0, kAccountRefused = 1, kDeviceUnreachable = 2 };

constexpr uint32_t kPollTimeoutMs = 10000;
constexpr uint32_t kQuorrinPollTimeoutMs = 7000;
constexpr auto kCancelSlice = std::chrono::milliseconds(50);

RebootReading ReadingOfStatus(int status) {
    if (status == 200) return kDeviceAnswers;
    if (status == 401) return kAccountRefused;
    return kDeviceUnreachable;
}

// The encoders take the account in the query and refuse it in the reply.
RebootReading PollWistra(common::CHTTPRequest& request, const DeviceTarget& target) {
    const std::string path = "/admin/network.html?app=get&user=" + common::FormEncode(target.user) +
                             "&pwd=" + common::FormEncode(target.password);
    // A refusal comes with status 200 and "e" in res, so the status alone cannot show it.
    if (Exchange(request, target, path, nullptr, kPollTimeoutMs) != 200) return kDeviceUnreachable;
    return ReplyValue(request.Body(), "res") == "e" ? kAccountRefused : kDeviceAnswers;
}

RebootReading PollRebootingDevice(common::CHTTPRequest& request, const std::wstring& family,
                                  const DeviceTarget& target) {
    if (family == L"Wistra") return PollWistra(request, target);
    if (family == L"Quorrin")
        return ReadingOfStatus(
            Exchange(request, target, "/setup.php?setup_code=1040100", nullptr, kQuorrinPollTimeoutMs));
    const std::string body = "app=get";
    return ReadingOfStatus(Exchange(request, target, "/system/network.php", &body, kPollTimeoutMs));
}

// Until the time or the job's cancel; false when cancelled.
bool PauseBeforeNextPoll(const MultiSetupJob& job, RebootClock::time_point until) {
    while (!job.cancel && RebootClock::now() < until)
        std::this_thread::sleep_for(
            std::min<RebootClock::duration>(kCancelSlice, until - RebootClock::now()));
    return !job.cancel;
}

}  // namespace

int WaitForReboot(common::CHTTPRequest& request, const MultiSetupJob& job, const DeviceTarget& target,
                  const std::optional<std::string>& hostName) {
    const auto start = RebootClock::now();
    RebootReading current = kNoReading, previous = kNoReading;
    while (!job.cancel) {
        const auto pollStart = RebootClock::now();
        const RebootReading reading = PollRebootingDevice(request, job.family, target);
        // A cancel makes the request in flight fail, which would read as unreachable, so this
        // reading is dropped.
        if (job.cancel) break;
        if (reading != current) {
            previous = current;
            current = reading;
        }
        // Readings 0, 2, 2, 1 leave previous at 2 and current at 1, which ends the wait. A device
        // that has not gone down yet reads 0, 0 and keeps previous at kNoReading, so it is polled
        // again.
        if (current != kDeviceUnreachable && previous == kDeviceUnreachable) {
            if (hostName) {
                const std::string body = "app=set&net_hostname=" + *hostName;
                Exchange(request, target, "/system/network.php", &body, 0);
            }
            return kSuccess;
        }
        // Tested after the reading, so a device that comes back on the last poll still counts as
        // success.
        if (RebootClock::now() - start > job.reboot.limit) return kUnknownFail;
        // Counted from the poll's start: at a pace of 1000 ms, a poll of 300 ms is followed by a
        // pause of 700 ms, one of 7000 ms by none.
        if (!PauseBeforeNextPoll(job, pollStart + job.reboot.pace)) break;
    }
    return kDeviceRebooting;
}

}  // namespace multisetup
