#pragma once
// The pool job of a "Quorrin2" device's firmware upgrade over its command
// socket. The devices of one operation go one after another (the job's lock).

#include "multisetup/setup_job.h"

namespace multisetup {

void CommandFirmwareJob(MultiSetupJob& job, size_t index);

}  // namespace multisetup
