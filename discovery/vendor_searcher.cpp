/*
 * Runs a periodic probe on its own thread and guards the state of a search around it.
 * VendorRun::Start clears old results and sets the collector before the loop starts, and Stop
 * joins the thread before it clears them again.
 */
#include "discovery/vendor_searcher.h"

#include <chrono>

#include "platform/thread/thread.h"

namespace scoutline {

ProbeLoop::ProbeLoop(Hooks hooks, unsigned periodMs) : hooks_(std::move(hooks)), periodMs_(periodMs) {}

bool ProbeLoop::Start() {
    // Assigning to a std::thread that is still joinable would terminate the program, so an earlier
    // run is joined first.
    Stop();
    {
        std::lock_guard stop(stopLock_);
        stopRequested_ = false;
    }
    try {
        thread_ = std::thread(&ProbeLoop::Run, this);
    } catch (...) {
        return false;
    }
    return true;
}

void ProbeLoop::Stop() {
    {
        std::lock_guard stop(stopLock_);
        stopRequested_ = true;
    }
    stopSignal_.notify_all();
    if (thread_.joinable()) thread_.join();
}

bool ProbeLoop::WaitPeriod() {
    std::unique_lock stop(stopLock_);
    // The predicate covers spurious wakeups and a stop requested before the wait began; true means
    // a full period passed.
    return !stopSignal_.wait_for(stop, std::chrono::milliseconds(periodMs_),
                                 [this] { return stopRequested_; });
}

void ProbeLoop::Run() {
    platform::SetThreadName("scoutline-probe");
    try {
        hooks_.open();
        bool healthy = hooks_.probe();
        while (WaitPeriod()) {
            // A failed send or a changed adapter list costs one period, not the search.
            if (!healthy || hooks_.stale()) {
                hooks_.close();
                hooks_.open();
            }
            healthy = hooks_.probe();
        }
    } catch (...) {
    }
    hooks_.close();
}

int VendorRun::Start(SearcherResultCallback collector, CScoutline* context,
                     const std::function<void()>& clear) {
    std::lock_guard guard(lock_);
    if (started_) return 1;
    clear();
    collector_ = collector;
    context_ = context;
    if (!loop_.Start()) {
        collector_ = nullptr;
        context_ = nullptr;
        return -1;
    }
    started_ = true;
    return 0;
}

int VendorRun::Stop(const std::function<void()>& clear) {
    {
        std::lock_guard guard(lock_);
        if (!started_) return 1;
    }
    // Never left running: the receive handler takes the lock, so it is not held here.
    loop_.Stop();
    // The probe thread has ended by now, so clearing cannot race with it.
    std::lock_guard guard(lock_);
    clear();
    started_ = false;
    collector_ = nullptr;
    context_ = nullptr;
    return 0;
}

}  // namespace scoutline
