#pragma once
// The suites' one wait for work that ends on another thread or in another
// process: looks every `every` until done holds or `within` has passed.

#include "tests/support/deadlines.h"

#include <chrono>
#include <functional>
#include <thread>

namespace testsupport {

inline bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds within = kWorkEnds,
                      std::chrono::milliseconds every = std::chrono::milliseconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + within;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(every);
    }
    return true;
}

}  // namespace testsupport
