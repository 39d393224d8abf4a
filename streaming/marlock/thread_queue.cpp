// Message queues of threads: a thread that opens one receives status messages
// as a window would.

#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>

#include "streaming/marlock/marlock.h"

namespace Marlock {
namespace {

// Shared by its owning thread and by posters. The lock guards the deque, and ready wakes the owner
// when a message arrives.
struct Queue {
    std::mutex lock;
    std::condition_variable ready;
    std::deque<ThreadMessage> messages;
};

// Maps thread ids to queues. Its lock is not held together with a queue's lock, so the two need no
// fixed order.
struct Registry {
    std::mutex lock;
    std::map<uint32_t, std::shared_ptr<Queue>> queues;
};

// Never destroyed: threads may end (and unregister) after static destruction began.
Registry& Queues() {
    static auto* registry = new Registry;
    return *registry;
}

// The kernel may give an ended thread's id to a new one, so an entry must leave the registry with
// its thread.
uint32_t ThisThreadId() {
    return static_cast<uint32_t>(::syscall(SYS_gettid));
}

// Its destructor runs at thread end and removes the registry entry. A poster that already copied
// the shared pointer can still finish on the queue.
struct Holder {
    uint32_t id = 0;
    std::shared_ptr<Queue> queue;
    ~Holder() {
        if (!queue) return;
        Registry& registry = Queues();
        std::lock_guard<std::mutex> guard(registry.lock);
        registry.queues.erase(id);
    }
};

thread_local Holder t_holder;

Queue& OwnQueue() {
    // Needs no lock, since t_holder belongs to the calling thread; the registry is locked just to
    // publish the queue.
    if (!t_holder.queue) {
        t_holder.id = ThisThreadId();
        t_holder.queue = std::make_shared<Queue>();
        Registry& registry = Queues();
        std::lock_guard<std::mutex> guard(registry.lock);
        registry.queues[t_holder.id] = t_holder.queue;
    }
    return *t_holder.queue;
}

}  // namespace

uint32_t OpenThreadQueue() {
    OwnQueue();
    return t_holder.id;
}

bool GetThreadMessage(ThreadMessage& out, int timeoutMs) {
    Queue& queue = OwnQueue();
    std::unique_lock<std::mutex> guard(queue.lock);
    // The predicate covers messages queued before the wait and spurious wakeups. A zero or
    // negative timeout polls without waiting.
    if (!queue.ready.wait_for(guard, std::chrono::milliseconds(timeoutMs > 0 ? timeoutMs : 0),
                              [&] { return !queue.messages.empty(); }))
        return false;
    out = queue.messages.front();
    queue.messages.pop_front();
    return true;
}

int PostThreadMessage(uint32_t threadId, unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
    std::shared_ptr<Queue> queue;
    {
        Registry& registry = Queues();
        std::lock_guard<std::mutex> guard(registry.lock);
        auto it = registry.queues.find(threadId);
        if (it == registry.queues.end()) return kLiveTargetGone;
        queue = it->second;
    }
    {
        std::lock_guard<std::mutex> guard(queue->lock);
        // A post that finds 10000 messages waiting is refused, so a thread that stops reading
        // cannot grow its queue without bound.
        if (queue->messages.size() >= kThreadQueueLimit) return kLiveQueueFull;
        queue->messages.push_back(ThreadMessage{message, wParam, lParam});
    }
    // Notifies after the lock is released, so the woken reader does not run straight into a held
    // lock.
    queue->ready.notify_one();
    return kLivePosted;
}

}  // namespace Marlock
