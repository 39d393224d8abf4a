#include "multisetup/upload_jobs.h"

#include "multisetup/device_requests.h"
#include "multisetup/multipart_request.h"
#include "multisetup/reboot_wait.h"
#include "multisetup/upload_targets.h"

#include <functional>
#include <optional>

namespace multisetup {

namespace {

// The device's own name, to give back after the reboot; nothing when the
// read failed or the reply named none (a busy device misses the short time-out).
std::optional<std::string> CurrentHostName(common::CHTTPRequest& request, const DeviceTarget& target,
                                           std::chrono::milliseconds within) {
    const std::string body = "app=get";
    if (Exchange(request, target, "/system/network.php", &body, static_cast<uint32_t>(within.count())) != 200)
        return std::nullopt;
    return ReplyField(request.Body(), "net_hostname");
}

// The file to the device's target, with the request object's own time-out
// (not the short one of the host-name request). A job without a target ends
// "Fail" at once; a failed upload "File Uploading Fail", or "Not Confirmed"
// when the whole file went and Cancel cut the wait for the answer (the device
// may have taken it).
// beforeUpload runs once the row shows "File Uploading". True when the device
// replied.
bool SendFileToDevice(MultipartRequest& request, MultiSetupJob& job, size_t index,
                      const std::optional<UploadTarget>& target, const std::wstring& file,
                      const std::function<void()>& beforeUpload) {
    if (!target) {
        job.SendResult(index, kFail);
        return false;
    }
    const SetupDeviceInfo& device = job.devices[index];
    const bool queued = request.AddFormPart(target->field, file) == 1;
    job.SendResult(index, kFileUploading);
    if (queued) {
        if (beforeUpload) beforeUpload();
        request.SetTimeout(common::CHTTPRequest::kDefaultTimeoutMs);
        if (request.PostMultipart(device.user, device.password, job.dialog, device.address, target->path,
                                  static_cast<uint16_t>(device.port), device.https ? 1 : 0) == 1)
            return true;
    }
    job.SendResult(index, queued && request.BodySent() && job.cancel ? kNotConfirmed : kUploadFail);
    return false;
}

}  // namespace

void FirmwareUploadJob(MultiSetupJob& job, size_t index) {
    MultipartRequest request;
    const DeviceTarget address = TargetOf(job.devices[index]);
    std::optional<std::string> hostName;
    if (!SendFileToDevice(request, job, index, FirmwareTarget(job.family, job.upgradeType), job.firmwareFile,
                          [&] { hostName = CurrentHostName(request, address, job.reboot.hostNameRead); }))
        return;
    const int judged =
        JudgeFirmwareReply(job.family, job.upgradeType, request.StatusCode(), ReplyText(request));
    job.SendResult(index, judged);
    if (judged != kDeviceRebooting) return;
    const int rebooted = WaitForReboot(request, job, address, hostName);
    // A cancelled wait leaves the row as it is.
    if (rebooted != kDeviceRebooting) job.SendResult(index, rebooted);
}

void RestoreUploadJob(MultiSetupJob& job, size_t index) {
    MultipartRequest request;
    if (!SendFileToDevice(request, job, index, RestoreTarget(job.family), job.restoreFile, nullptr)) return;
    job.SendResult(index, JudgeRestoreReply(job.family, request.StatusCode(), ReplyText(request)));
}

}  // namespace multisetup
