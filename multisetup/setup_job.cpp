/*
 * Carries a worker's reports to the dialog and passes a cancel on to the job's sockets. The run
 * states are plain integers in the device records, reached through atomic references because
 * several threads use them.
 */
#include "multisetup/setup_job.h"

#include "multisetup/rivo_setup_api.h"

namespace multisetup {

// Defined here because destroying commandClients needs the complete CRivoSetupAPI.
MultiSetupJob::MultiSetupJob() = default;
MultiSetupJob::~MultiSetupJob() = default;

int MultiSetupJob::RunState(size_t index) const {
    // Only loaded here: the record itself may be const.
    return std::atomic_ref<int32_t>(const_cast<int32_t&>(devices[index].runState)).load();
}

void MultiSetupJob::SetRunState(size_t index, int state) {
    std::atomic_ref<int32_t>(devices[index].runState).store(state);
}

void MultiSetupJob::Cancel() {
    cancel = true;
    cancellation->Cancel();
}

void MultiSetupJob::GiveUp() {
    cancel = true;
    // Set before the sockets are shut, so requests that fail through it find the flag and stay
    // unreported.
    givenUp = true;
    cancellation->Cancel();
}

void MultiSetupJob::SendResult(size_t index, int state) const {
    if (givenUp) return;
    dialog.Send(kWmDeviceResult, index, state);
}

void MultiSetupJob::SendProgress(const UpgradeProgress& progress) const {
    if (givenUp) return;
    dialog.Send(kWmDeviceProgress, reinterpret_cast<std::uintptr_t>(&progress), 0);
}

}  // namespace multisetup
