#pragma once
// The objects that pool jobs point at. A job posted with an object as its
// argument may still sit in a queue, or be running, when the object goes: the
// job runs its body only while the object is registered, and removing the
// object waits for its running job, so no job ever touches a freed object.

#include <condition_variable>
#include <functional>
#include <mutex>
#include <unordered_map>

namespace protocol {

class JobTargets {
public:
    void Add(const void* target);
    // Waits until no job of target runs, then forgets it.
    void Remove(const void* target);
    // Waits until no job of target runs.
    void WaitIdle(const void* target);
    // Runs body when target is registered; false (body not run) otherwise.
    bool Run(const void* target, const std::function<void()>& body);

private:
    std::mutex lock_;
    std::condition_variable idle_;
    std::unordered_map<const void*, int> running_;  // target -> its jobs running
};

}  // namespace protocol
