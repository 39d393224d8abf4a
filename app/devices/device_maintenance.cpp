/*
 * Sends restart, reset and factory-default commands to a list of devices and runs background work
 * on threads that can be stopped together. SendMaintenance picks a path for each device: a
 * discovery command addressed by MAC, sent only after CheckDeviceLogin succeeds, or an ONVIF call
 * that carries the account itself. WorkerThreads keeps its threads in a list under lock_, removes
 * finished ones when Start or Running is called, and joins the rest in JoinAll.
 */
#include "app/devices/device_maintenance.h"

#include <algorithm>

#include "common/http_request.h"
#include "common/text.h"
#include "discovery/scoutline.h"
#include "platform/net/cancel.h"

namespace devices {

namespace {

struct Endpoint {
    uint16_t port = 0;
    int https = 0;
};

// HTTP when the device offers it, else HTTPS; nothing when it offers neither.
bool DeviceEndpoint(const DeviceCommonInfo& device, Endpoint& out) {
    // Flags of 3 offer both, and HTTP wins because its bit is tested first.
    if (device.protocolFlags & 1) {
        out = {static_cast<uint16_t>(device.httpPort), 0};
        return true;
    }
    if (device.protocolFlags & 2) {
        out = {static_cast<uint16_t>(device.httpsPort), 1};
        return true;
    }
    return false;
}

int OnvifMaintenance(CScoutline* discovery, int code, const std::string& service, const std::string& user,
                     const std::string& password) {
    switch (code) {
        case kRestartCode:
            return Scoutline_Device_Reboot(discovery, DiscoveryOnvif, service.c_str(), user.c_str(),
                                           password.c_str());
        case kResetCode:
            return Scoutline_Device_Reset(discovery, DiscoveryOnvif, service.c_str(), user.c_str(),
                                          password.c_str());
        case kFactoryDefaultCode:
            return Scoutline_Device_FactoryDefault(discovery, DiscoveryOnvif, service.c_str(), user.c_str(),
                                                   password.c_str());
        default:
            return -1;
    }
}

}  // namespace

bool CheckDeviceLogin(const DeviceCommonInfo& device, const std::string& user, const std::string& password,
                      uint32_t timeoutMs) {
    Endpoint endpoint;
    // A device without a usable protocol or address gives the same false as a refused log-in, so
    // callers cannot tell these cases apart.
    if (!DeviceEndpoint(device, endpoint)) return false;
    const std::string host = common::WideToAnsi(device.GetRequestAddress());
    if (host.empty()) return false;
    common::CHTTPRequest request;
    int done = 0;
    if (device.GetModelType() == L"Quorrin2") {
        done = request.ExecuteRequest("/setup.cgi?setup_code=1040100", nullptr, host.c_str(), endpoint.port,
                                      0, common::CHTTPRequest::kGet, user.c_str(), password.c_str(),
                                      endpoint.https, timeoutMs);
    } else {
        static const char kBody[] = "app=get";
        // The length leaves out the literal's terminating zero, so the 7 characters of the body
        // are sent.
        done = request.ExecuteRequest("/system/network.php", kBody, host.c_str(), endpoint.port,
                                      sizeof(kBody) - 1, common::CHTTPRequest::kPost, user.c_str(),
                                      password.c_str(), endpoint.https, timeoutMs);
    }
    request.Close();
    return done == 1 && request.StatusCode() == 200;
}

MaintenanceOutcome SendMaintenance(CScoutline* discovery, DeviceCtrler* ctrler, const DeviceList& devices,
                                   int code, const std::string& user, const std::string& password,
                                   MaintenanceRoute route, uint32_t timeoutMs) {
    MaintenanceOutcome outcome;
    for (const DeviceCommonInfo& device : devices) {
        // Given up by the user: nothing more is sent.
        if (platform::net::CancelRequested()) break;
        bool byMac = route == MaintenanceRoute::kByMac;
        // By kind, the maker's families and devices not found through ONVIF go by MAC; the others
        // use ONVIF. A route other than these two leaves byMac false and so also means ONVIF.
        if (route == MaintenanceRoute::kByDeviceKind) byMac = device.IsVendorDevice() || device.onvif == 0;
        if (byMac) {
            // The MAC command below takes no user or password, so this is the only place on that
            // path where the account is tested.
            if (!CheckDeviceLogin(device, user, password, timeoutMs)) {
                ++outcome.skipped;
                continue;
            }
            // The list names the wired address in the packet, the tree the one in use.
            const std::wstring present =
                route == MaintenanceRoute::kByMac ? device.GetActiveAddress() : device.GetAddress(0);
            Scoutline_SetMaintenanceCmd(discovery, DiscoveryVardex, code,
                                        common::WideToAnsi(device.GetMacAddress()).c_str(),
                                        common::WideToAnsi(present).c_str());
            ++outcome.byMac;
        } else {
            OnvifMaintenance(discovery, code, common::WideToAnsi(device.GetOnvifServiceUrl()), user,
                             password);
            ++outcome.onvif;
        }
        // Reached only when a command was handed on, since a skipped device continues the loop
        // earlier. The controller is optional.
        if (ctrler) ctrler->ResetCheckState(device);
    }
    return outcome;
}

// ---- WorkerThreads ----

bool WorkerThreads::Start(std::function<void(const std::atomic<bool>& stop)> work) {
    std::lock_guard guard(lock_);
    if (stopping_) return false;
    ReapLocked();
    // The flag is shared by the thread and its list entry, because the entry may move when the
    // vector grows or is swapped out while the thread still runs. It is set as the thread's last
    // step.
    auto done = std::make_shared<std::atomic<bool>>(false);
    try {
        std::thread thread([this, done, work = std::move(work)] {
            work(stop_);
            done->store(true);
        });
        workers_.push_back({std::move(thread), done});
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void WorkerThreads::StopAll() {
    // Tells running work to end through the flag it was given, then waits. The flag is lowered
    // only after the join, so no worker misses it and later work does not start out stopped.
    stop_.store(true);
    JoinAll();
    stop_.store(false);
}

void WorkerThreads::JoinAll() {
    std::vector<Worker> workers;
    {
        // The list is taken out under the lock but joined without it, so a worker that calls Start
        // or Running meanwhile does not deadlock; Start just returns false. A worker must not call
        // this itself, as it would be joining its own thread.
        std::lock_guard guard(lock_);
        stopping_ = true;
        workers.swap(workers_);
    }
    for (Worker& worker : workers)
        if (worker.thread.joinable()) worker.thread.join();
    std::lock_guard guard(lock_);
    stopping_ = false;
}

size_t WorkerThreads::Running() {
    std::lock_guard guard(lock_);
    ReapLocked();
    return workers_.size();
}

// The caller must hold lock_. The join is short, since a thread whose flag is up has finished its
// work.
void WorkerThreads::ReapLocked() {
    for (auto it = workers_.begin(); it != workers_.end();) {
        if (it->done->load()) {
            it->thread.join();
            it = workers_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace devices
