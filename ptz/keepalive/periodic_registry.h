#pragma once
// A set of objects that one thread visits at a fixed period while anybody
// uses the registry: the first user starts the thread, the last one stops it
// and waits for it. The thread is never killed: a pass in progress ends (its
// calls are bounded by their own socket time-outs), then the thread sees the
// stop and returns. One mutex guards the users, the set and the thread; a pass
// runs under it, so an object removed from the set is never visited again.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
#include <thread>
#include <utility>

#include "platform/thread/thread.h"

namespace ptz {

template <class T>
class PeriodicRegistry {
public:
    using Pass = std::function<void(std::set<T*>& entries)>;

    PeriodicRegistry(const char* threadName, std::chrono::milliseconds period, Pass pass)
        : threadName_(threadName), period_(period), pass_(std::move(pass)) {}
    ~PeriodicRegistry() {
        std::thread left;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ++generation_;
            left = std::move(thread_);
        }
        wake_.notify_all();
        if (left.joinable()) left.join();
    }
    PeriodicRegistry(const PeriodicRegistry&) = delete;
    PeriodicRegistry& operator=(const PeriodicRegistry&) = delete;

    // A user begins; the first one starts the thread.
    void Join() {
        std::lock_guard<std::mutex> lock(mutex_);
        if (users_++ > 0) return;
        const uint64_t generation = ++generation_;
        ++threadsStarted_;
        thread_ = std::thread([this, generation] { Run(generation); });
    }
    // A user ends; the last one stops the thread and waits until it returned.
    void Leave() {
        std::thread ending;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (--users_ > 0) return;
            ++generation_;
            ending = std::move(thread_);
        }
        wake_.notify_all();
        if (ending.joinable()) ending.join();
    }

    void Add(T* entry) {
        std::lock_guard<std::mutex> lock(mutex_);
        entries_.insert(entry);
    }
    void Remove(T* entry) {
        std::lock_guard<std::mutex> lock(mutex_);
        entries_.erase(entry);
    }
    bool Contains(T* entry) const {
        std::lock_guard<std::mutex> lock(mutex_);
        return entries_.count(entry) != 0;
    }

    // Test seams: another period (a waiting thread starts its wait again
    // with it, without a pass), and what the thread did.
    void SetPeriod(std::chrono::milliseconds period) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            period_ = period;
            restartWait_ = true;
        }
        wake_.notify_all();
    }
    std::chrono::milliseconds Period() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return period_;
    }
    int ThreadsStarted() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return threadsStarted_;
    }
    int ThreadsEnded() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return threadsEnded_;
    }
    uint64_t PassesDone() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return passes_;
    }

private:
    void Run(uint64_t generation) {
        platform::SetThreadName(threadName_);
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            restartWait_ = false;
            const auto due = std::chrono::steady_clock::now() + period_;
            // A later generation means this thread was asked to stop.
            const auto woken = [&] { return generation_ != generation || restartWait_; };
            if (!wake_.wait_until(lock, due, woken)) {
                pass_(entries_);
                ++passes_;
            } else if (generation_ != generation) {
                break;
            }
        }
        ++threadsEnded_;
    }

    const char* threadName_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::chrono::milliseconds period_;
    Pass pass_;
    std::set<T*> entries_;
    std::thread thread_;
    int users_ = 0;
    uint64_t generation_ = 0;
    bool restartWait_ = false;
    int threadsStarted_ = 0;
    int threadsEnded_ = 0;
    uint64_t passes_ = 0;
};

}  // namespace ptz
