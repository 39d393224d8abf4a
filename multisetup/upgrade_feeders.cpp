#include "multisetup/upgrade_feeders.h"

#include "common/thread_pool.h"
#include "multisetup/command_firmware_job.h"
#include "multisetup/upload_jobs.h"

#include <memory>
#include <thread>

namespace multisetup {

namespace {

constexpr auto kFeederPoll = std::chrono::milliseconds(100);

// What the pool runs for one device; the job it belongs to outlives the pool.
struct DeviceWorkItem {
    MultiSetupJob* job;
    size_t index;
};

using DeviceJob = void (*)(MultiSetupJob& job, size_t index);

// A job that a worker takes after Cancel counts as one not started.
template <DeviceJob Run>
void RunDeviceItem(void* argument, int) {
    const std::unique_ptr<DeviceWorkItem> item(static_cast<DeviceWorkItem*>(argument));
    // The pool's threads outlive the job: its sockets are the job's only while it runs.
    const platform::net::CancelScope scope(item->job->cancellation);
    if (!item->job->cancel) Run(*item->job, item->index);
}

void FreeDeviceItem(void* argument) {
    delete static_cast<DeviceWorkItem*>(argument);
}

// One job per device, in order, until Cancel; then the queued ones are
// dropped and the running ones waited for.
void FeedDevicesToPool(MultiSetupJob& job,
                       common::ThreadPoolJobProc (*choose)(const SetupDeviceInfo& device)) {
    common::ThreadPool pool;
    pool.Start(kUploadThreads);
    for (size_t index = 0; index < job.devices.size() && !job.cancel; ++index) {
        auto* item = new DeviceWorkItem{&job, index};
        if (pool.AddJob(choose(job.devices[index]), item, static_cast<int>(index), FreeDeviceItem) != 1)
            delete item;
    }
    while (pool.BusyCount() > 0 && !job.cancel)
        std::this_thread::sleep_for(kFeederPoll);
    pool.DropQueued();
    while (pool.BusyCount() > 0)
        std::this_thread::sleep_for(kFeederPoll);
    pool.Stop();
}

// "Quorrin2" devices take their firmware over the command socket.
common::ThreadPoolJobProc FirmwareJobFor(const SetupDeviceInfo& device) {
    return device.modelType == L"Quorrin2" ? RunDeviceItem<CommandFirmwareJob>
                                           : RunDeviceItem<FirmwareUploadJob>;
}

common::ThreadPoolJobProc RestoreJobFor(const SetupDeviceInfo&) {
    return RunDeviceItem<RestoreUploadJob>;
}

}  // namespace

void FirmwareFeeder(MultiSetupJob& job) {
    FeedDevicesToPool(job, FirmwareJobFor);
}

void RestoreFeeder(MultiSetupJob& job) {
    FeedDevicesToPool(job, RestoreJobFor);
}

}  // namespace multisetup
