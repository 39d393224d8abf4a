#pragma once
// Gives new addresses (or DHCP) to several devices, one after the other, on a
// worker thread so that the list stays usable meanwhile.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/devices/device_db.h"

class CScoutline;

namespace devices {

class WorkerThreads;

struct AssignIpJob {
    DeviceList devices;  // in selection order
    DeviceCtrler* controller = nullptr;
    CScoutline* discovery = nullptr;
    int network[3] = {0, 0, 0};  // first three fields of the new addresses
    int nextHost = 0;            // fourth field of the next address to give
    int lastHost = 0;
    int subnetMask[4] = {0, 0, 0, 0};
    int gateway[4] = {0, 0, 0, 0};
    int step = 1;  // +1 or -1
    int dhcp = 0;
    int subnetMaskSet = 0;
    int gatewaySet = 0;
    uint32_t pauseMs = 100;  // between two devices that got an address
    uint32_t timeoutMs = 3000;
};

// What the worker did to one device.
struct AssignIpStep {
    std::wstring mac;
    std::string newAddress;  // empty with DHCP
    bool accepted = false;   // the device answered the network request with 200
    bool sent = false;       // the address went out (UDP or ONVIF)
};

// Walks the job's devices; returns 1. stop (may be null) ends the walk between devices.
int AssignIpThreadProc(std::unique_ptr<AssignIpJob> job, const std::atomic<bool>* stop = nullptr,
                       std::vector<AssignIpStep>* steps = nullptr);

// Starts the worker on a thread of the given set; false when it could not start.
bool StartAssignIp(std::unique_ptr<AssignIpJob> job, WorkerThreads& workers);

// The set the program's Assign IP commands use; stopped before the table goes away.
WorkerThreads& AssignIpWorkers();

}  // namespace devices
