#pragma once
// Keeps idle HTTP PTZ connections open: every client registers itself while
// it lives, and one thread per registry asks each client that has sent
// nothing for the idle time to send a keep-alive request. A client whose
// keep-alive fails is dropped for good. The library's registry wakes every
// 15 s (idle 15 s), the plug-in's every 30 s (idle 30 s); each build has its
// own registry and thread.

#include <chrono>
#include <cstdint>

#include "ptz/keepalive/periodic_registry.h"
#include "ptz/ptz_types.h"

namespace ptz::http {

class KeepAliveRegistry {
public:
    using Clock = int64_t (*)();  // seconds since 1970

    KeepAliveRegistry(const char* threadName, std::chrono::milliseconds period, int idleSeconds);

    // The time of the registry's clock (the system's, unless a test set another).
    int64_t Now() const;
    std::chrono::milliseconds Period() const { return threads_.Period(); }
    int IdleSeconds() const { return idleSeconds_; }

    // Test seams: a shorter period, another clock, and the thread's counters.
    void SetPeriod(std::chrono::milliseconds period) { threads_.SetPeriod(period); }
    void SetClock(Clock clock);
    PeriodicRegistry<CPTZInterface>& Threads() { return threads_; }

private:
    friend class CPtzKeepAlive;
    void Pass(std::set<CPTZInterface*>& objects);

    PeriodicRegistry<CPTZInterface> threads_;
    const int idleSeconds_;
    std::atomic<Clock> clock_;
};

// One object's registration, from its construction to its destruction (which
// waits for a pass in progress, so the object is never called after it).
class CPtzKeepAlive {
public:
    CPtzKeepAlive(CPTZInterface* object, KeepAliveRegistry& registry);
    virtual ~CPtzKeepAlive();
    CPtzKeepAlive(const CPtzKeepAlive&) = delete;
    CPtzKeepAlive& operator=(const CPtzKeepAlive&) = delete;

private:
    CPTZInterface* object_;
    KeepAliveRegistry& registry_;
};

}  // namespace ptz::http
