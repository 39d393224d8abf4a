#pragma once
// Sends a quick setup's query to every device of the job, one after another
// with one request object, and reports one result per device. Stops before
// the next device once the job is cancelled.

#include "multisetup/setup_job.h"

namespace multisetup {

void QuickSetupWorker(MultiSetupJob& job);

}  // namespace multisetup
