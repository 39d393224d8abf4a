/*
 * Walks a list of devices on a worker thread and gives them consecutive addresses, or switches
 * them to DHCP. StartAssignIp hands the job to a thread set, where AssignIpThreadProc runs until
 * the devices or the address range run out or the stop flag is seen. A device first gets an HTTP
 * request about DHCP; with fixed addresses the new one then goes out through the Scoutline calls,
 * by ONVIF or by UDP. The job itself holds the running host number, so a walk uses it up.
 */
#include "app/devices/assign_ip_worker.h"

#include <chrono>
#include <thread>

#include "app/devices/device_maintenance.h"
#include "common/http_request.h"
#include "common/text.h"
#include "discovery/scoutline.h"

namespace devices {

namespace {

std::string Dotted(int a, int b, int c, int d) {
    std::string out;
    common::FormatStdString(out, "%d.%d.%d.%d", a, b, c, d);
    return out;
}

// The network request that precedes every address change; true on status 200.
bool SendNetworkRequest(const DeviceCommonInfo& device, int dhcp, uint32_t timeoutMs) {
    // Plain HTTP wins when both bits are set: flags 3 with ports 80 and 443 give port 80 and https
    // 0. With neither bit both values stay 0.
    uint16_t port = 0;
    int https = 0;
    if (device.protocolFlags & 1) {
        port = static_cast<uint16_t>(device.httpPort);
    } else if (device.protocolFlags & 2) {
        port = static_cast<uint16_t>(device.httpsPort);
        https = 1;
    }
    std::string body;
    common::FormatStdString(body, "app=set&net_dhcp=%d", dhcp);
    const std::string host = common::WideToAnsi(device.GetAddress(0));
    const std::string user = device.GetUserName(), password = device.GetPassword();
    common::CHTTPRequest request;
    int done = request.ExecuteRequest("/system/network.php", body.c_str(), host.c_str(), port,
                                      static_cast<uint32_t>(body.size()), common::CHTTPRequest::kPost,
                                      user.c_str(), password.c_str(), https, timeoutMs);
    request.Close();
    return done == 1 && request.StatusCode() == 200;
}

// Sleeps in slices of 10 ms, so a stop request is noticed after about one slice instead of after
// the whole pause. With a null stop the full time is waited.
void Pause(uint32_t ms, const std::atomic<bool>* stop) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) {
        if (stop && stop->load()) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace

int AssignIpThreadProc(std::unique_ptr<AssignIpJob> job, const std::atomic<bool>* stop,
                       std::vector<AssignIpStep>* steps) {
    if (!job) return 1;
    AssignIpJob& j = *job;
    for (const DeviceCommonInfo& device : j.devices) {
        if (stop && stop->load()) break;
        const std::string newAddress = Dotted(j.network[0], j.network[1], j.network[2], j.nextHost);
        const std::string mask =
            j.subnetMaskSet ? Dotted(j.subnetMask[0], j.subnetMask[1], j.subnetMask[2], j.subnetMask[3])
                            : std::string();
        const std::string gateway =
            j.gatewaySet ? Dotted(j.gateway[0], j.gateway[1], j.gateway[2], j.gateway[3]) : std::string();
        const std::string present = common::WideToAnsi(device.GetAddress(0));

        AssignIpStep step;
        step.mac = device.GetMacAddress();
        // For an ONVIF device the outcome is recorded but does not decide whether the address goes
        // out.
        step.accepted = SendNetworkRequest(device, j.dhcp, j.timeoutMs);
        // With DHCP there is no address to give, so the range does not advance and no pause
        // follows.
        if (j.dhcp) {
            if (steps) steps->push_back(step);
            continue;
        }
        step.newAddress = newAddress;
        const std::string mac = common::WideToAnsi(device.GetMacAddress());
        if (!device.IsVendorDevice() && device.onvif) {
            // The ONVIF request carries the device's account itself.
            const std::string service = common::WideToAnsi(device.GetOnvifServiceUrl());
            const std::string user = device.GetUserName(), password = device.GetPassword();
            Scoutline_Device_AssignIP(j.discovery, DiscoveryOnvif, service.c_str(), present.c_str(),
                                      newAddress.c_str(), user.c_str(), password.c_str());
            step.sent = true;
        } else if (step.accepted) {
            // The UDP packet carries no account: only a device that accepted ours gets it.
            Scoutline_SetAssignIP(j.discovery, DiscoveryVardex, mac.c_str(), present.c_str(),
                                  newAddress.c_str(), mask.c_str(), gateway.c_str());
            step.sent = true;
        }
        // The state learnt at the old address no longer holds, so it goes back to -1.
        if (step.sent && j.controller) j.controller->ResetCheckState(device);
        if (steps) steps->push_back(step);

        // A device that refused keeps its place in the range, so every other one
        // gets the address it would have got.
        j.nextHost += j.step;
        // lastHost itself is still given: from 20 with step 1 and lastHost 22 the walk gives 20,
        // 21 and 22, and 23 ends it. The sign of step picks the comparison; going down from 22 to
        // 20, it ends at 19.
        if ((j.step > 0 && j.nextHost > j.lastHost) || (j.step < 0 && j.nextHost < j.lastHost)) break;
        Pause(j.pauseMs, stop);
    }
    return 1;
}

bool StartAssignIp(std::unique_ptr<AssignIpJob> job, WorkerThreads& workers) {
    // Capturing the unique_ptr directly would make the lambda move-only; the shared holder keeps
    // it copyable while the job still has one owner. The call moves the job out, so a second call
    // would find null and return at once.
    auto shared = std::make_shared<std::unique_ptr<AssignIpJob>>(std::move(job));
    return workers.Start(
        [shared](const std::atomic<bool>& stop) { AssignIpThreadProc(std::move(*shared), &stop); });
}

WorkerThreads& AssignIpWorkers() {
    static WorkerThreads workers;
    return workers;
}

}  // namespace devices
