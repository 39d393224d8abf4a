#pragma once
// One running multiple-device operation: what the entry point hands to the
// progress dialog and to the worker, and the two messages a worker sends the
// dialog. The record lives exactly as long as the call.

#include "multisetup/grennet_api.h"
#include "platform/net/cancel.h"
#include "platform/ui/window.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace multisetup {

class CRivoSetupAPI;

using devices::SetupDeviceInfo;

// wParam: the device's position in the job; lParam: its RowState. Result 1.
constexpr unsigned kWmDeviceResult = 1125;
// wParam: an UpgradeProgress* (valid during the call); lParam 0. Result 1.
constexpr unsigned kWmDeviceProgress = 1124;

struct UpgradeProgress {
    int32_t kind = 0;  // 0 progress, 1 upgrade not supported, 2 invalid version, 3 not enough space
    int32_t deviceIndex = 0;
    int32_t percent = 0;
};

// What a device's row shows.
enum RowState : int {
    kWait = 0,
    kSuccess = 1,
    kFileUploading = 2,
    kDeviceRebooting = 3,
    kWrongAccount = 4,
    kUploadFail = 5,
    kUnknownFail = 6,
    kWrongFirmware = 7,
    kWrongBackup = 8,
    kInvalidVersion = 9,
    kNotSupported = 10,
    kNoSpace = 11,
    kFail = 12,
    kNotConfirmed = 13,  // the whole file went, and Cancel cut the wait for the device's answer
};

// The reboot wait after a firmware upload: the longest wait, and the least
// time from the start of one poll to the next (tests shorten both); and the
// read of the host name that the device gets back after it (tests lengthen it:
// a loaded machine can outgrow a second).
struct RebootTimings {
    std::chrono::milliseconds limit{600000};
    std::chrono::milliseconds pace{1000};
    std::chrono::milliseconds hostNameRead{1000};
};

struct MultiSetupJob {
    ui::WndHandle dialog;  // set by the dialog before the worker starts
    // Cancel: no device starts after it, the waits end and the requests in flight end at once, failed; each
    // still reports what its device reached.
    std::atomic<bool> cancel{false};
    // Given up (the window closed): the requests in flight end too, and nothing more is reported.
    std::atomic<bool> givenUp{false};
    // The sockets of the job's threads (the worker, the pool's jobs, the command
    // clients): Cancel and GiveUp shut them, so a request in flight ends at once, failed.
    std::shared_ptr<platform::net::Cancellation> cancellation =
        std::make_shared<platform::net::Cancellation>();
    std::wstring commonName;
    std::wstring family;
    std::vector<SetupDeviceInfo> devices;  // the job's own copy
    std::wstring query;
    std::wstring liveSource;
    bool setTime = false;
    int timeZone = 0;
    std::wstring firmwareFile;
    UpgradeTYPE upgradeType = UpgradeSystem;
    std::wstring restoreFile;
    RebootTimings reboot;
    // The command-protocol upgrade jobs go one at a time, in device order.
    std::mutex commandLock;
    std::condition_variable commandTurnChanged;
    size_t commandTurn = 0;                                      // the device whose turn it is
    std::vector<std::unique_ptr<CRivoSetupAPI>> commandClients;  // one per device for that family

    MultiSetupJob();
    ~MultiSetupJob();

    // Nothing more starts; the requests in flight end now, and each is reported.
    void Cancel();
    // Nothing more starts, and the requests in flight end now, unreported.
    void GiveUp();

    // Reports a final or intermediate state of device index; blocks until the
    // dialog has handled it (returns at once when the dialog is gone or the job
    // was given up: a given-up request reports nothing).
    void SendResult(size_t index, int state) const;
    void SendProgress(const UpgradeProgress& progress) const;
    // runState of device index, written by the dialog and read by the command jobs.
    int RunState(size_t index) const;
    void SetRunState(size_t index, int state);
};

// The thread body that works through a job's devices.
using JobWorker = std::function<void(MultiSetupJob&)>;

}  // namespace multisetup
