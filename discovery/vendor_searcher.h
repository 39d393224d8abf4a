#pragma once
// What the other vendors' searchers share: the probe thread that repeats a
// probe every 3000 ms and stops cooperatively, the started state with the
// collector, and the device table keyed by MAC that decides the change state.

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include "discovery/device_info.h"

namespace scoutline {

constexpr unsigned kVendorProbePeriodMs = 3000;

class ProbeLoop {
public:
    struct Hooks {
        std::function<void()> open;
        std::function<bool()> probe;  // false: reopen the socket before the next probe
        std::function<bool()> stale;  // true: the adapters changed, reopen before the next probe
        std::function<void()> close;
    };

    explicit ProbeLoop(Hooks hooks, unsigned periodMs = kVendorProbePeriodMs);
    ~ProbeLoop() { Stop(); }
    ProbeLoop(const ProbeLoop&) = delete;
    ProbeLoop& operator=(const ProbeLoop&) = delete;

    // False when the thread could not be started.
    bool Start();
    // Signals the thread and joins it; the thread closes the socket before it ends.
    void Stop();

private:
    void Run();
    bool WaitPeriod();  // false once stop was signalled

    Hooks hooks_;
    const unsigned periodMs_;
    std::thread thread_;
    std::mutex stopLock_;
    std::condition_variable stopSignal_;
    bool stopRequested_ = false;
};

// The started state of one vendor searcher and its collector, under one lock
// that also guards the searcher's device table.
class VendorRun {
public:
    explicit VendorRun(ProbeLoop::Hooks hooks) : loop_(std::move(hooks)) {}
    VendorRun(const VendorRun&) = delete;
    VendorRun& operator=(const VendorRun&) = delete;

    // 1 when started already, -1 when no thread could be started, else 0.
    // clear empties the device table; it runs under the lock.
    int Start(SearcherResultCallback collector, CScoutline* context, const std::function<void()>& clear);
    // 1 when not started; else joins the probe thread (which closes the
    // socket and with it the receive thread), clears the table and returns 0.
    int Stop(const std::function<void()>& clear);

    // Runs report(collector, context) under the lock, only while started.
    template <typename Report>
    void Collect(Report&& report) {
        std::lock_guard guard(lock_);
        if (!started_ || !collector_) return;
        report(collector_, context_);
    }

private:
    std::mutex lock_;
    bool started_ = false;
    SearcherResultCallback collector_ = nullptr;
    CScoutline* context_ = nullptr;
    ProbeLoop loop_;
};

// Devices heard so far by MAC text with the record last stored for each.
template <typename Key, typename Record>
class VendorDeviceTable {
public:
    // Beyond this many devices, new MACs are still reported but no longer stored.
    static constexpr size_t kMaxDevices = 65536;

    explicit VendorDeviceTable(size_t maxDevices = kMaxDevices) : maxDevices_(maxDevices) {}

    // 1 new, 2 changed (the stored record is replaced), 3 unchanged (kept);
    // same(stored, received) compares the vendor's change fields.
    template <typename Same>
    int Update(const Key& key, const Record& record, Same same) {
        auto it = devices_.find(key);
        if (it == devices_.end()) {
            if (devices_.size() < maxDevices_) devices_.emplace(key, record);
            return kNewDevice;
        }
        if (same(it->second, record)) return kUnchangedDevice;
        it->second = record;
        return kChangedDevice;
    }
    Record* Find(const Key& key) {
        auto it = devices_.find(key);
        return it == devices_.end() ? nullptr : &it->second;
    }
    bool Insert(const Key& key, const Record& record) {
        if (devices_.size() >= maxDevices_) return false;
        devices_.emplace(key, record);
        return true;
    }
    void Clear() { devices_.clear(); }
    size_t Size() const { return devices_.size(); }

private:
    size_t maxDevices_;
    std::map<Key, Record> devices_;
};

}  // namespace scoutline
