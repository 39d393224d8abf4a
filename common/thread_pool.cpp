#include "common/thread_pool.h"

#include <system_error>

#include "platform/thread/thread.h"

namespace common {

ThreadPool::~ThreadPool() {
    Stop();
}

int ThreadPool::Start() {
    unsigned processors = std::thread::hardware_concurrency();
    if (processors == 0) processors = 1;
    return Start(2 * static_cast<size_t>(processors));
}

int ThreadPool::Start(size_t count) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (running_) return 1;
    if (count == 0) count = 1;
    running_ = true;
    sleeping_ = 0;
    wakeups_ = 0;
    // Every new worker counts as busy until its first empty look at the list.
    busy_.store(static_cast<long>(count));
    workers_.reserve(count);
    try {
        // The workers wait for the lock held here before their first look.
        for (size_t i = 0; i < count; ++i)
            workers_.emplace_back(&ThreadPool::WorkerProc, this);
    } catch (const std::system_error&) {
        // Run with the workers that could be made.
        busy_.fetch_sub(static_cast<long>(count - workers_.size()));
    }
    if (workers_.empty()) {
        running_ = false;
        return 0;
    }
    return 1;
}

int ThreadPool::AddJob(ThreadPoolJobProc function, void* argument, int key, ThreadPoolReleaseProc release) {
    if (function == nullptr) return 0;
    std::lock_guard<std::mutex> lock(mutex_);
    if (!running_) return 0;
    if (dedup_ && key != 0) {
        for (const ThreadPoolJob& job : jobs_) {
            if (job.key == key && job.function == function) return 0;
        }
    }
    ThreadPoolJob job;
    job.id = dedup_ ? nextId_++ : 0;
    job.function = function;
    job.argument = argument;
    job.key = key;
    job.release = release;
    jobs_.push_back(job);
    // The wake decision is made under the same lock as a worker's empty look,
    // so a job is never left queued while every worker sleeps.
    if (sleeping_ > 0) {
        --sleeping_;
        ++wakeups_;
        busy_.fetch_add(1);
        wake_.notify_one();
    }
    return 1;
}

void ThreadPool::Stop() {
    std::vector<std::thread> workers;
    std::vector<ThreadPoolJob> dropped;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!running_) return;
        running_ = false;
        for (const ThreadPoolJob& job : jobs_) {
            if (!job.taken) dropped.push_back(job);
        }
        jobs_.clear();
        workers.swap(workers_);
        wake_.notify_all();
    }
    ReleaseDropped(dropped);
    // Running jobs finish on their own; no worker is ever killed.
    for (std::thread& worker : workers)
        worker.join();
    std::lock_guard<std::mutex> lock(mutex_);
    busy_.store(0);
    sleeping_ = 0;
    wakeups_ = 0;
}

void ThreadPool::DropQueued() {
    std::vector<ThreadPoolJob> dropped;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto it = jobs_.begin(); it != jobs_.end();) {
            if (it->taken) {
                ++it;
                continue;
            }
            dropped.push_back(*it);
            it = jobs_.erase(it);
        }
    }
    ReleaseDropped(dropped);
}

void ThreadPool::ReleaseDropped(const std::vector<ThreadPoolJob>& dropped) {
    for (const ThreadPoolJob& job : dropped) {
        if (job.release != nullptr) job.release(job.argument);
    }
}

bool ThreadPool::TakeJobLocked(ThreadPoolJob& job) {
    for (auto it = jobs_.begin(); it != jobs_.end(); ++it) {
        if (it->taken) continue;
        it->taken = true;
        job = *it;
        // In de-duplication mode a running job stays listed so that it still blocks duplicates.
        if (it->id == 0) jobs_.erase(it);
        return true;
    }
    return false;
}

int ThreadPool::TakeJob(ThreadPoolJob& job) {
    std::lock_guard<std::mutex> lock(mutex_);
    return TakeJobLocked(job) ? 1 : 0;
}

void ThreadPool::RemoveJob(uint64_t id) {
    if (id == 0) return;  // jobs of normal mode have no identity
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = jobs_.begin(); it != jobs_.end(); ++it) {
        if (it->id == id) {
            jobs_.erase(it);
            return;
        }
    }
}

void ThreadPool::SetDeduplication(bool on) {
    std::lock_guard<std::mutex> lock(mutex_);
    dedup_ = on;
}

int ThreadPool::WorkerCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int>(workers_.size());
}

size_t ThreadPool::JobCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return jobs_.size();
}

void ThreadPool::WorkerProc() {
    platform::SetThreadName("ThreadPool");
    std::unique_lock<std::mutex> lock(mutex_);
    while (running_) {
        ThreadPoolJob job;
        if (TakeJobLocked(job)) {
            lock.unlock();
            job.function(job.argument, job.key);
            if (job.id != 0) RemoveJob(job.id);
            lock.lock();
            continue;
        }
        busy_.fetch_sub(1);
        ++sleeping_;
        wake_.wait(lock, [this] { return !running_ || wakeups_ > 0; });
        if (wakeups_ > 0) {
            --wakeups_;  // AddJob already counted this worker busy again
        } else {
            --sleeping_;
        }
    }
}

}  // namespace common
