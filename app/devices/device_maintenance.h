#pragma once
// Restart, reset and factory default without windows. The maker's UDP
// commands carry no credentials, so each such device must first accept the
// user's account over HTTP; ONVIF devices get the ONVIF request, which
// carries its own.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/devices/device_db.h"

class CScoutline;

namespace devices {

// Command codes of the maker's UDP protocol.
enum MaintenanceCode : int { kRestartCode = 1006, kResetCode = 1010, kFactoryDefaultCode = 1012 };

// How the devices are reached.
enum class MaintenanceRoute {
    kByDeviceKind,  // the list: the maker's and non-ONVIF devices by MAC (wired address), others over ONVIF
    kByMac,         // a model node: every device by MAC, at its active address
    kOnvif,         // the ONVIF node: every device over ONVIF
};

constexpr uint32_t kLoginCheckTimeoutMs = 3000;

// True when the device answered an authenticated request with status 200:
// POST "/system/network.php" "app=get", or for "Quorrin2" the setup-code GET.
bool CheckDeviceLogin(const DeviceCommonInfo& device, const std::string& user, const std::string& password,
                      uint32_t timeoutMs = kLoginCheckTimeoutMs);

struct MaintenanceOutcome {
    int byMac = 0;    // UDP commands sent
    int onvif = 0;    // ONVIF requests made
    int skipped = 0;  // refused the account, unreachable, or no address to use
};

// Sends the command to each device in order and resets the check state of
// those it was sent to. ONVIF requests need a running ONVIF search in the handle.
MaintenanceOutcome SendMaintenance(CScoutline* discovery, DeviceCtrler* ctrler, const DeviceList& devices,
                                   int code, const std::string& user, const std::string& password,
                                   MaintenanceRoute route, uint32_t timeoutMs = kLoginCheckTimeoutMs);

// Worker threads that outlive the command that started them. The owner stops
// them (stop flag, then join) before the table they write goes away.
class WorkerThreads {
public:
    WorkerThreads() = default;
    ~WorkerThreads() { StopAll(); }
    WorkerThreads(const WorkerThreads&) = delete;
    WorkerThreads& operator=(const WorkerThreads&) = delete;

    // Runs work(stop) on a new thread; false when the set is stopping or no thread could be made.
    bool Start(std::function<void(const std::atomic<bool>& stop)> work);
    // Asks every worker to stop and waits for all of them; the set then takes work again.
    void StopAll();
    // Waits for the running workers without asking them to stop.
    void JoinAll();
    size_t Running();

private:
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    void ReapLocked();

    std::mutex lock_;
    std::vector<Worker> workers_;
    std::atomic<bool> stop_{false};
    bool stopping_ = false;
};

}  // namespace devices
