#pragma once
// A keep-alive registry run with a test clock and a short real period, and
// the keep-alive requests a simulated PTZ device received.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ptz/http/keepalive_registry.h"
#include "tests/ptz/http_peers.h"

#include "tests/support/deadlines.h"

namespace ptz_test {

inline constexpr int64_t kStart = 1700000000;
inline std::atomic<int64_t> g_now{kStart};
inline int64_t TestNow() {
    return g_now.load();
}

// A registry with the test clock for one test; Start gives it a 10 ms period
// (until then its thread waits the product's period, so no pass runs while a
// test sets its clients up).
class QuickRegistry {
public:
    explicit QuickRegistry(ptz::http::KeepAliveRegistry& registry) : registry_(registry) {
        g_now = kStart;
        registry_.SetClock(TestNow);
    }
    void Start() { registry_.SetPeriod(std::chrono::milliseconds(10)); }
    ~QuickRegistry() {
        registry_.SetClock(nullptr);
        registry_.SetPeriod(product_);
    }
    // Sets the clock and waits until a whole pass has run with the new time.
    void At(int64_t seconds) {
        g_now = kStart + seconds;
        const uint64_t passes = registry_.Threads().PassesDone();
        const auto deadline = Clock::now() + testsupport::kWorkEnds;
        while (registry_.Threads().PassesDone() < passes + 2 && Clock::now() < deadline)
            std::this_thread::sleep_for(1ms);
        EXPECT_GE(registry_.Threads().PassesDone(), passes + 2);
    }

private:
    ptz::http::KeepAliveRegistry& registry_;
    std::chrono::milliseconds product_ = registry_.Period();
};

// The request lines of the device that were keep-alives.
inline std::vector<std::string> KeepAlives(const PtzDevice& device) {
    std::vector<std::string> found;
    for (const auto& line : device.Requests())
        if (line.find("keepalive=") != std::string::npos) found.push_back(line);
    return found;
}

inline std::string KeepAliveAt(int64_t seconds) {
    return "GET /ptz/control.php?keepalive=" + std::to_string(kStart + seconds) + " HTTP/1.1";
}

}  // namespace ptz_test
