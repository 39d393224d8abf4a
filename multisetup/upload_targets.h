#pragma once
// Where a device takes a firmware or backup file, and what its reply to the
// upload means for the device's row.

#include "multisetup/setup_job.h"

#include <optional>
#include <string>

namespace multisetup {

struct UploadTarget {
    std::wstring path;   // the CGI with its query
    std::wstring field;  // the form field of the file
};

// None for a family and type that take no firmware here.
std::optional<UploadTarget> FirmwareTarget(const std::wstring& family, int type);
std::optional<UploadTarget> RestoreTarget(const std::wstring& family);

// The row state after an upload's reply: kDeviceRebooting starts the reboot wait.
// A 4xx or 5xx status fails it whatever the body says.
int JudgeFirmwareReply(const std::wstring& family, int type, int status, const std::string& body);
int JudgeRestoreReply(const std::wstring& family, int status, const std::string& body);

// Whether a device took a setting: a 200 reply whose body is not what the
// family's upload reply calls a refusal.
bool DeviceTookSetting(const std::wstring& family, int status, const std::string& body);

// "Pardeen", "Pardeen2" or "Pardeen3".
bool IsPardeenFamily(const std::wstring& family);

}  // namespace multisetup
