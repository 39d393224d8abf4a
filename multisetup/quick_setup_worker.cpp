#include "multisetup/quick_setup_worker.h"

#include "common/form_encode.h"
#include "common/http_request.h"
#include "common/text.h"

#include <algorithm>
#include <ctime>

namespace multisetup {

namespace {

constexpr uint32_t kSetupTimeoutMs = 2000;
constexpr uint32_t kTimeTimeoutMs = 7000;

// One device's connection, in the request class's narrow texts.
struct Target {
    std::string host;
    uint16_t port;
    int https;
    std::string user;
    std::string password;
};

Target TargetOf(const SetupDeviceInfo& device) {
    return {common::WideToAnsi(device.address), static_cast<uint16_t>(device.port), device.https ? 1 : 0,
            common::WideToAnsi(device.user), common::WideToAnsi(device.password)};
}

// The reply's status, or 0 when none came.
int Exchange(common::CHTTPRequest& request, const Target& target, const std::string& path,
             const std::string* body, uint32_t timeoutMs) {
    const int method = body ? common::CHTTPRequest::kPost : common::CHTTPRequest::kGet;
    const int ok =
        request.ExecuteRequest(path.c_str(), body ? body->c_str() : nullptr, target.host.c_str(), target.port,
                               body ? static_cast<uint32_t>(body->size()) : 0, method, target.user.c_str(),
                               target.password.c_str(), target.https, timeoutMs);
    return ok ? request.StatusCode() : 0;
}

// The value of key in a "k=v&k=v" reply.
std::string ReplyValue(const common::ByteBuffer& body, const std::string& key) {
    const std::string text(body.Text(), body.Length());
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = std::min(text.find('&', start), text.size());
        const std::string pair = text.substr(start, end - start);
        if (pair.compare(0, key.size() + 1, key + "=") == 0) return pair.substr(key.size() + 1);
        start = end + 1;
    }
    return {};
}

// The 4-channel video server takes only its default live source.
int SetLiveSource(common::CHTTPRequest& request, const MultiSetupJob& job, const Target& target) {
    const std::string path =
        "/admin/live_source.html?app=set&live=" + common::FormEncode(common::WideToAnsi(job.liveSource)) +
        "&user=" + common::FormEncode(target.user) + "&pwd=" + common::FormEncode(target.password);
    const int status = Exchange(request, target, path, nullptr, kSetupTimeoutMs);
    if (status >= 300 && status < 400) return kSuccess;
    if (status == 401) return kWrongAccount;
    if (status != 200) return kFail;
    return ReplyValue(request.Body(), "res") == "e" ? kWrongAccount : kFail;
}

int SetWistraVideo(common::CHTTPRequest& request, const MultiSetupJob& job, const Target& target) {
    const std::string body = common::WideToAnsi(job.query) + "&user=" + common::FormEncode(target.user) +
                             "&pass=" + common::FormEncode(target.password);
    return Exchange(request, target, "/admin/mpeg4.html", &body, kSetupTimeoutMs) == 200 ? kSuccess : kFail;
}

std::string TimePath(int timeZone) {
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
int SetVideoAndTime(common::CHTTPRequest& request, const MultiSetupJob& job, const Target& target) {
    const std::string body = common::WideToAnsi(job.query);
    bool ok = Exchange(request, target, "/video/video.php", &body, kSetupTimeoutMs) == 200;
    if (job.setTime)
        ok = Exchange(request, target, TimePath(job.timeZone), nullptr, kTimeTimeoutMs) == 200 && ok;
    return ok ? kSuccess : kFail;
}

int SetUpDevice(common::CHTTPRequest& request, const MultiSetupJob& job, const SetupDeviceInfo& device) {
    const Target target = TargetOf(device);
    const std::wstring& family = job.family;
    if (job.commonName == L"eSorn4CH") return SetLiveSource(request, job, target);
    if (family == L"Wistra") return SetWistraVideo(request, job, target);
    if (family == L"Pardeen" || family == L"Ostrel" || family == L"Pardeen2" || family == L"Pardeen3")
        return SetVideoAndTime(request, job, target);
    return kFail;
}

}  // namespace

void QuickSetupWorker(MultiSetupJob& job) {
    common::CHTTPRequest request;
    for (size_t index = 0; index < job.devices.size() && !job.cancel; ++index)
        job.SendResult(index, SetUpDevice(request, job, job.devices[index]));
}

}  // namespace multisetup
