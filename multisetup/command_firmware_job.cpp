#include "multisetup/command_firmware_job.h"

#include "multisetup/rivo_setup_api.h"

#include <thread>

namespace multisetup {

namespace {

constexpr auto kCommandJobPoll = std::chrono::milliseconds(20);

// Until the dialog has counted the device, Cancel, or the connection broke.
void WaitUntilFinished(const MultiSetupJob& job, size_t index, const CRivoSetupAPI& client) {
    while (!job.cancel && job.RunState(index) != 2 && !client.Broken())
        std::this_thread::sleep_for(kCommandJobPoll);
}

// Holds the job's lock from the device's turn until it is done, then gives
// the turn to the next device.
class CommandTurn {
public:
    CommandTurn(MultiSetupJob& job, size_t index) : job_(job), index_(index), lock_(job.commandLock) {
        while (!job_.cancel && job_.commandTurn != index_)
            job_.commandTurnChanged.wait_for(lock_, kCommandJobPoll);
    }
    ~CommandTurn() {
        job_.commandTurn = index_ + 1;
        job_.commandTurnChanged.notify_all();
    }

private:
    MultiSetupJob& job_;
    size_t index_;
    std::unique_lock<std::mutex> lock_;
};

}  // namespace

void CommandFirmwareJob(MultiSetupJob& job, size_t index) {
    const CommandTurn turn(job, index);
    if (job.cancel) return;  // waited past Cancel: not started
    CRivoSetupAPI* client = index < job.commandClients.size() ? job.commandClients[index].get() : nullptr;
    if (client == nullptr) {
        job.SendResult(index, kFail);
        return;
    }
    while (!job.dialog.IsWindow() && !job.cancel)
        std::this_thread::sleep_for(kCommandJobPoll);
    const SetupDeviceInfo& device = job.devices[index];
    if (!client->Connect(device.address, device.secondPort, device.user, device.password)) {
        client->Close();
        job.SendResult(index, client->LoginRefused() ? kWrongAccount : kFail);
        return;
    }
    if (job.cancel) {  // cancelled during the log-in: nothing was sent
        client->Close();
        return;
    }
    client->SendFirmware(job.dialog, static_cast<int>(index), job.firmwareFile);
    WaitUntilFinished(job, index, *client);
    client->Close();
    // A connection that ended before the device's final answer is a failure,
    // not a row left uploading; a transfer Cancel cut did not upload the file.
    if (job.RunState(index) != 2) job.SendResult(index, job.cancel ? kUploadFail : kFail);
}

}  // namespace multisetup
