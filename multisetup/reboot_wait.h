#pragma once
// After a firmware upload the device restarts: it is polled until it was seen
// unreachable and then answers again (also when it refuses the account), and
// then gets back the host name it had before the upload, when that was read.

#include "multisetup/device_requests.h"

#include <optional>
#include <string>

namespace multisetup {

// kSuccess, kUnknownFail after the job's limit, or kDeviceRebooting once the
// job is cancelled. Polls are at least the job's pace apart. A host name that
// was not read is not sent: a blank one would erase the device's.
int WaitForReboot(common::CHTTPRequest& request, const MultiSetupJob& job, const DeviceTarget& target,
                  const std::optional<std::string>& hostName);

}  // namespace multisetup
