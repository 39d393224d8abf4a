/*
 * Applies the job's settings to the devices one after another and reports a result for each.
 * SetUpDevice picks the request by model and family, the helpers send it through one shared
 * request object, and the reply is turned into a result code. What counts as success differs: the
 * live source request is judged by its status here, the others by DeviceTookSetting.
 */
#include "multisetup/quick_setup_worker.h"

#include "common/form_encode.h"
#include "common/text.h"
#include "multisetup/device_requests.h"
#include "multisetup/upload_targets.h"

#include <ctime>

namespace multisetup {

namespace {

constexpr uint32_t kSetupTimeoutMs = 2000;
constexpr uint32_t kTimeTimeoutMs = 7000;

// The 4-channel video server takes only its default live source.
int SetLiveSource(common::CHTTPRequest& request, const MultiSetupJob& job, const DeviceTarget& target) {
    // The values are encoded one by one, so that a "&" or "=" in a password cannot split the
    // query.
    const std::string path =
        "/admin/live_source.html?app=set&live=" + common::FormEncode(common::WideToAnsi(job.liveSource)) +
        "&user=" + common::FormEncode(target.user) + "&pwd=" + common::FormEncode(target.password);
    const int status = Exchange(request, target, path, nullptr, kSetupTimeoutMs);
    // A redirect is the sign of success here. A 200 page counts as a failure, and its "res" value
    // only tells a wrong account from other causes.
    if (status >= 300 && status < 400) return kSuccess;
    if (status == 401) return kWrongAccount;
    if (status != 200) return kFail;
    return ReplyValue(request.Body(), "res") == "e" ? kWrongAccount : kFail;
}

// The request went and the device took it, as the family's own replies tell.
bool TookSetting(common::CHTTPRequest& request, const MultiSetupJob& job, const DeviceTarget& target,
                 const std::string& path, const std::string* body, uint32_t timeoutMs) {
    const int status = Exchange(request, target, path, body, timeoutMs);
    // The reply is read from the request object, so this must follow the exchange.
    return DeviceTookSetting(job.family, status, ReplyText(request));
}

int SetWistraVideo(common::CHTTPRequest& request, const MultiSetupJob& job, const DeviceTarget& target) {
    // The query is already in key=value form and goes in as it is; just the account values are
    // encoded.
    const std::string body = common::WideToAnsi(job.query) + "&user=" + common::FormEncode(target.user) +
                             "&pass=" + common::FormEncode(target.password);
    return TookSetting(request, job, target, "/admin/mpeg4.html", &body, kSetupTimeoutMs) ? kSuccess : kFail;
}

std::string TimePath(int timeZone) {
    // Taken anew for each device, so a device late in the list gets the time of its own turn, not
    // that of the start.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::string path;
    common::FormatStdString(path,
                            "/system/time.php?app=set&tsyncmode=1&dt=%d-%02d-%02d&tm=%02d:%02d:%02d&tzone=%d",
                            local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                            local.tm_min, local.tm_sec, timeZone);
    return path;
}

// Success only when the video settings and, when asked, the time were taken.
int SetVideoAndTime(common::CHTTPRequest& request, const MultiSetupJob& job, const DeviceTarget& target) {
    const std::string body = common::WideToAnsi(job.query);
    // Sent even when the user asked for the time alone; the query then holds no stream keys.
    bool ok = TookSetting(request, job, target, "/video/video.php", &body, kSetupTimeoutMs);
    if (job.setTime)
        ok = TookSetting(request, job, target, TimePath(job.timeZone), nullptr, kTimeTimeoutMs) && ok;
    return ok ? kSuccess : kFail;
}

int SetUpDevice(common::CHTTPRequest& request, const MultiSetupJob& job, const SetupDeviceInfo& device) {
    const DeviceTarget target = TargetOf(device);
    const std::wstring& family = job.family;
    // Must come before the family test: this model is of the "Wistra" family and would otherwise
    // get the video request.
    if (job.commonName == L"eSorn4CH") return SetLiveSource(request, job, target);
    if (family == L"Wistra") return SetWistraVideo(request, job, target);
    if (family == L"Pardeen" || family == L"Ostrel" || family == L"Pardeen2" || family == L"Pardeen3")
        return SetVideoAndTime(request, job, target);
    return kFail;
}

}  // namespace

void QuickSetupWorker(MultiSetupJob& job) {
    common::CHTTPRequest request;
    // Cancelling is noticed between devices: the current one is finished and reported, and the
    // rest get no result from here.
    for (size_t index = 0; index < job.devices.size() && !job.cancel; ++index)
        job.SendResult(index, SetUpDevice(request, job, job.devices[index]));
}

}  // namespace multisetup
