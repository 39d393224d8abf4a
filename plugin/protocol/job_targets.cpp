/*
 * Counts the running jobs of each registered object under one lock. Run raises the count, calls
 * the body unlocked and lowers the count again, while Remove and WaitIdle sleep until it is zero.
 */
#include "plugin/protocol/job_targets.h"

namespace protocol {

void JobTargets::Add(const void* target) {
    std::lock_guard guard(lock_);
    running_.try_emplace(target, 0);
}

// Must not be called from the target's own job, whose count would never reach zero.
void JobTargets::Remove(const void* target) {
    std::unique_lock lock(lock_);
    idle_.wait(lock, [&] {
        const auto found = running_.find(target);
        return found == running_.end() || found->second == 0;
    });
    running_.erase(target);
}

void JobTargets::WaitIdle(const void* target) {
    std::unique_lock lock(lock_);
    idle_.wait(lock, [&] {
        const auto found = running_.find(target);
        return found == running_.end() || found->second == 0;
    });
}

bool JobTargets::Run(const void* target, const std::function<void()>& body) {
    {
        std::lock_guard guard(lock_);
        const auto found = running_.find(target);
        if (found == running_.end()) return false;
        // Raised under the same lock as the lookup, so Remove cannot slip in before the body
        // starts.
        ++found->second;
    }
    body();
    {
        std::lock_guard guard(lock_);
        --running_[target];
    }
    idle_.notify_all();
    return true;
}

}  // namespace protocol
