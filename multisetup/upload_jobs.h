#pragma once
// The pool jobs of a firmware upgrade or a restore over HTTP: one device each,
// its file uploaded as a form, the reply judged, and for firmware the reboot
// waited out. Each reports its rows to the job's dialog.

#include "multisetup/setup_job.h"

namespace multisetup {

void FirmwareUploadJob(MultiSetupJob& job, size_t index);
void RestoreUploadJob(MultiSetupJob& job, size_t index);

}  // namespace multisetup
