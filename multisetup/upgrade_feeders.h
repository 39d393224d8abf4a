#pragma once
// The worker threads of a firmware upgrade and a restore: each hands one job
// per device to a pool of ten threads, so that up to ten devices take their
// file at once, and returns once every started job has ended. After Cancel
// the devices not yet started are left as they are.

#include "multisetup/setup_job.h"

namespace multisetup {

constexpr size_t kUploadThreads = 10;

void FirmwareFeeder(MultiSetupJob& job);
void RestoreFeeder(MultiSetupJob& job);

}  // namespace multisetup
