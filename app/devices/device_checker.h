#pragma once
// Keeps the reachability and log-in state of every device in the table
// current: rounds of one check job per waiting device on a de-duplicating pool.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/devices/device_db.h"
#include "app/devices/device_spec.h"

class COnvifManage;

namespace devices {

struct CheckTimeouts {
    uint32_t normalMs = 3000;  // a device that answered before
    uint32_t slowMs = 10000;   // a failed device, and every "Ostrel"
    uint32_t nvrMs = 7000;     // the NVR setup codes
};

class DeviceChecker {
public:
    DeviceChecker(DeviceInfoDB* table, VXDeviceSpec* spec);
    virtual ~DeviceChecker();
    DeviceChecker(const DeviceChecker&) = delete;
    DeviceChecker& operator=(const DeviceChecker&) = delete;

    void Start();
    // Returns once the checker thread and every running check have ended.
    bool Stop();
    bool Running() const { return thread_.joinable(); }

    void SetRoundPause(std::chrono::milliseconds pause) { roundPauseMs_.store(pause.count()); }
    void SetTimeouts(const CheckTimeouts& t) { timeouts_ = t; }
    uint32_t TimeoutFor(const DeviceCommonInfo& record) const;
    // The order a round starts its checks in: those that may take longest first
    // (the long time-out), then those not known to answer; table order within each.
    void OrderLongestFirst(std::vector<const DeviceCommonInfo*>& selection) const;
    // Number of rounds begun so far.
    int Rounds() const { return rounds_.load(); }

    // One check on the calling thread (the pool job's body).
    void RunCheck(const DeviceCommonInfo& record, int generation);

private:
    void ThreadProc();
    void CheckDeviceHttp(DeviceCommonInfo record, uint32_t timeoutMs, int generation);
    void CheckDeviceOnvif(DeviceCommonInfo record, int generation);
    // The family key that "/config.txt" names; needsLogin when it answered 401.
    std::wstring ReadConfigModelType(DeviceCommonInfo& record, uint32_t timeoutMs, bool& needsLogin);
    void AbortPendingSessions();
    template <typename Change>
    void WriteResult(const DeviceCommonInfo& record, int generation, bool evenWhenStopping, Change change);

    DeviceInfoDB* table_;
    VXDeviceSpec* spec_;
    CheckTimeouts timeouts_;
    std::mutex lock_;
    std::map<std::thread::id, COnvifManage*> sessions_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<long long> roundPauseMs_{5000};
    std::atomic<int> rounds_{0};
    std::map<std::wstring, int> keys_;
    int nextKey_ = 1;
};

}  // namespace devices
