#include "multisetup/setup_job.h"

namespace multisetup {

void MultiSetupJob::SendResult(size_t index, int state) const {
    dialog.Send(kWmDeviceResult, index, state);
}

void MultiSetupJob::SendProgress(const UpgradeProgress& progress) const {
    dialog.Send(kWmDeviceProgress, reinterpret_cast<std::uintptr_t>(&progress), 0);
}

}  // namespace multisetup
