/*
 * Searches for devices with two threads: ProbeThread sends the probe once per period, and the
 * receive thread of the socket set brings replies to OnReceive. There each reply is parsed,
 * classified by devices_ and handed to the collector. deviceLock_ guards the map, the started
 * state and the collector, while stopLock_ guards only the stop flag. Stop has to join the probe
 * thread without holding deviceLock_, since OnReceive may be waiting for it.
 */
#include "discovery/vardex_device.h"

#include <sys/socket.h>

#include <chrono>

#include "platform/thread/thread.h"

namespace scoutline {

CVardexDevice::CVardexDevice() : CVardexDevice(BuiltInOemTables(), SharedDataFolder(), ProgramFolder()) {}

// Only a reference to oem is kept, so the tables must outlive the searcher.
CVardexDevice::CVardexDevice(const OemTables& oem, const std::string& sharedDataFolder,
                             const std::string& programFolder)
    : _IDeviceInfo(kVardexKind), oem_(oem) {
    LoadModelList(modelList_, sharedDataFolder, programFolder);
}

CVardexDevice::~CVardexDevice() {
    // Stop does nothing when no search is running; Close then covers a set opened without one.
    Stop();
    Close();
}

int CVardexDevice::GetDeviceInfo(const DeviceQuery& query, int flags, DeviceQueryResult* result) {
    // The configuration is read afresh by every query, so each has its own.
    return QueryVardexDevice(query, flags, *result, modelList_, *modelTables_);
}

int CVardexDevice::Start(unsigned, SearcherResultCallback collector, CScoutline* context) {
    std::lock_guard guard(deviceLock_);
    if (started_) return 1;
    devices_.Clear();
    {
        std::lock_guard stop(stopLock_);
        // A flag left over from the last Stop would end the new thread after its first probe.
        stopRequested_ = false;
    }
    collector_ = collector;
    context_ = context;
    try {
        // deviceLock_ is still held, so a very early reply waits in OnReceive until started_ is
        // set.
        probeThread_ = std::thread(&CVardexDevice::ProbeThread, this);
    } catch (...) {
        return -1;
    }
    started_ = true;
    return 0;
}

int CVardexDevice::Stop() {
    {
        std::lock_guard guard(deviceLock_);
        if (!started_) return 1;
    }
    {
        std::lock_guard stop(stopLock_);
        // Set under the lock, so that it cannot slip in between the waiter's check and its sleep.
        stopRequested_ = true;
    }
    stopSignal_.notify_all();
    // The probe thread owns the socket set and closes it (joining the receive
    // thread) before it ends; only then is the set closed from here.
    if (probeThread_.joinable()) probeThread_.join();
    Close();
    std::lock_guard guard(deviceLock_);
    devices_.Clear();
    started_ = false;
    collector_ = nullptr;
    context_ = nullptr;
    return 0;
}

int CVardexDevice::GetDeviceList(std::string& text) {
    std::lock_guard guard(deviceLock_);
    text = devices_.DeviceList();
    return 0;
}

bool CVardexDevice::WaitPeriod() {
    std::unique_lock stop(stopLock_);
    // wait_for returns the flag: false after a full 3000 ms, which becomes true here, meaning
    // probe again.
    return !stopSignal_.wait_for(stop, std::chrono::milliseconds(period_), [this] { return stopRequested_; });
}

void CVardexDevice::ProbeThread() {
    platform::SetThreadName("scoutline-probe");
    try {
        DiscoveryPacket probe{};
        SetPacketCommand(probe, kProbeCommand);
        Open(false);
        bool reopen = SendToAll(&probe, kProbeSize, MSG_DONTROUTE) != 1;
        while (WaitPeriod()) {
            // A failed send or a changed adapter list costs one period, not the search.
            if (reopen || AdaptersChanged()) Open(false);
            reopen = SendToAll(&probe, kProbeSize, MSG_DONTROUTE) != 1;
        }
    } catch (...) {
    }
    Close();
}

void CVardexDevice::OnReceive(const char* data, int length, int error) {
    if (error != 0 || length <= 0) return;
    DiscoveryPacket packet;
    if (!ParseReply(data, static_cast<size_t>(length), packet)) return;
    std::lock_guard guard(deviceLock_);
    if (!started_ || !collector_) return;
    int state = devices_.Update(packet);
    // Renamed for the report only: the map keeps what the device sent.
    ApplyOemRenaming(packet, oem_);
    // Called with deviceLock_ held: the collector must not call Start, Stop or GetDeviceList on
    // this searcher, and must copy the packet if it needs it later.
    collector_(kVardexKind, &packet, sizeof packet, state, context_);
}

int CVardexDevice::SendCommand(const DiscoveryPacket& packet) {
    // Only the second pass decides the result; the first is a spare against loss.
    SendToAll(&packet, sizeof packet, MSG_DONTROUTE);
    return SendToAll(&packet, sizeof packet, MSG_DONTROUTE) == 1 ? 0 : -1;
}

int CVardexDevice::AssignIP(const char* mac, const char* presentAddress, const char* newAddress,
                            const char* subnetMask, const char* gateway) {
    return SendCommand(BuildAssignIpPacket(mac, presentAddress, newAddress, subnetMask, gateway));
}

int SendMaintenanceCommand(CVardexDevice* searcher, int command, const char* mac,
                           const char* presentAddress) {
    return searcher->SendCommand(BuildMaintenancePacket(command, mac, presentAddress));
}

}  // namespace scoutline
