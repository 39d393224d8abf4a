/*
 * Lets one periodic thread visit the registered clients and ask idle ones for a keep-alive.
 * CPtzKeepAlive adds and removes a client, and Pass decides on each round who is asked and who
 * stays.
 */
#include "ptz/http/keepalive_registry.h"

#include <ctime>

namespace ptz::http {

namespace {

int64_t SystemTime() {
    return static_cast<int64_t>(std::time(nullptr));
}

}  // namespace

KeepAliveRegistry::KeepAliveRegistry(const char* threadName, std::chrono::milliseconds period,
                                     int idleSeconds)
    : threads_(threadName, period, [this](std::set<CPTZInterface*>& objects) { Pass(objects); }),
      idleSeconds_(idleSeconds),
      clock_(SystemTime) {}

int64_t KeepAliveRegistry::Now() const {
    return clock_.load()();
}

void KeepAliveRegistry::SetClock(Clock clock) {
    clock_.store(clock != nullptr ? clock : SystemTime);
}

void KeepAliveRegistry::Pass(std::set<CPTZInterface*>& objects) {
    // With the clock at 1000 and 15 idle seconds the threshold is 985: a client last active at 985
    // is left alone, one at 984 is asked.
    const int64_t threshold = Now() - idleSeconds_;
    for (auto it = objects.begin(); it != objects.end();) {
        CPTZInterface* object = *it;
        if (object->GetKeepTime() >= threshold || object->DoKeepAlive() == 0) {
            ++it;
        } else {
            it = objects.erase(it);  // for good, also after a reconnection
        }
    }
}

CPtzKeepAlive::CPtzKeepAlive(CPTZInterface* object, KeepAliveRegistry& registry)
    : object_(object), registry_(registry) {
    // Join precedes Add, and the destructor undoes the two in reverse.
    registry_.threads_.Join();
    registry_.threads_.Add(object_);
}

CPtzKeepAlive::~CPtzKeepAlive() {
    registry_.threads_.Remove(object_);
    registry_.threads_.Leave();
}

}  // namespace ptz::http
