#include "plugin/protocol/keyed_thread_pool.h"

#include <sys/resource.h>
#include <unistd.h>

#include "platform/thread/thread.h"

namespace protocol {
namespace {

// Thread priorities (-15 idle .. 15 time-critical) as nice values. Raising
// needs privileges the program normally lacks; then the thread stays normal.
void ApplyPriority(int priority) {
    if (priority == 0) return;
    long nice = -5L * priority;
    if (nice > 19) nice = 19;
    if (nice < -20) nice = -20;
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), static_cast<int>(nice));
}

}  // namespace

KeyedThreadPool::KeyedThreadPool(unsigned queueLimit) : queueLimit_(queueLimit) {}

KeyedThreadPool::~KeyedThreadPool() {
    Stop();
}

void KeyedThreadPool::WorkerProc(std::shared_ptr<Worker> worker, int priority) {
    platform::SetThreadName("KeyedPool");
    ApplyPriority(priority);
    while (worker->run.load(std::memory_order_acquire)) {
        PoolJob job;
        {
            // Post and Stop signal under the lock, so no wake-up is missed.
            std::unique_lock<std::mutex> guard(worker->lock);
            worker->wake.wait(guard, [&worker] {
                return !worker->queue.empty() || !worker->run.load(std::memory_order_acquire);
            });
            if (worker->queue.empty()) break;
            job = worker->queue.front();
            worker->queue.pop_front();
        }
        job.proc(job.argument);
    }
}

int KeyedThreadPool::Start(int workerCount, int priority) {
    std::unique_lock<std::shared_mutex> guard(workersLock_);
    if (!workers_.empty()) return 1;
    if (workerCount <= 0) {
        const unsigned processors = std::thread::hardware_concurrency();
        workerCount = 2 * static_cast<int>(processors > 0 ? processors : 1);
    }
    workers_.reserve(static_cast<size_t>(workerCount));
    for (int i = 0; i < workerCount; ++i) {
        auto worker = std::make_shared<Worker>();
        worker->thread = std::thread(WorkerProc, worker, priority);
        workers_.push_back(std::move(worker));
    }
    return 1;
}

bool KeyedThreadPool::Post(PoolJobProc proc, void* argument, unsigned key, int tag) {
    std::shared_lock<std::shared_mutex> guard(workersLock_);
    if (workers_.empty() || proc == nullptr) return false;
    Worker& worker = *workers_[key % workers_.size()];
    std::lock_guard<std::mutex> queueGuard(worker.lock);
    // A queue takes a job while it holds no more than the limit: limit + 1 at most.
    if (worker.queue.size() > queueLimit_) return false;
    worker.queue.push_back(PoolJob{proc, argument, tag});
    worker.wake.notify_one();
    return true;
}

void KeyedThreadPool::RemoveJobs(unsigned key, int tag) {
    std::shared_lock<std::shared_mutex> guard(workersLock_);
    if (workers_.empty()) return;
    Worker& worker = *workers_[key % workers_.size()];
    std::lock_guard<std::mutex> queueGuard(worker.lock);
    std::erase_if(worker.queue, [tag](const PoolJob& job) { return job.tag == tag; });
}

void KeyedThreadPool::ClearAll() {
    std::shared_lock<std::shared_mutex> guard(workersLock_);
    for (auto& worker : workers_) {
        std::lock_guard<std::mutex> queueGuard(worker->lock);
        worker->queue.clear();
    }
}

bool KeyedThreadPool::IsStarted() const {
    std::shared_lock<std::shared_mutex> guard(workersLock_);
    return !workers_.empty();
}

int KeyedThreadPool::GetWorkerCount() const {
    std::shared_lock<std::shared_mutex> guard(workersLock_);
    return static_cast<int>(workers_.size());
}

void KeyedThreadPool::Stop() {
    std::vector<std::shared_ptr<Worker>> stopping;
    {
        // The array leaves the pool first: a running job may still post (and is refused).
        std::unique_lock<std::shared_mutex> guard(workersLock_);
        stopping.swap(workers_);
    }
    for (auto& worker : stopping) {
        std::lock_guard<std::mutex> queueGuard(worker->lock);
        worker->queue.clear();
        worker->run.store(false, std::memory_order_release);
        worker->wake.notify_one();
    }
    for (auto& worker : stopping) {
        if (!worker->thread.joinable()) continue;
        // From inside a job the own worker cannot be joined; it ends after the job.
        if (worker->thread.get_id() == std::this_thread::get_id()) {
            worker->thread.detach();
        } else {
            worker->thread.join();
        }
    }
}

}  // namespace protocol
