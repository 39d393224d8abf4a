#pragma once
// Short jobs on a fixed set of workers, each with its own queue. The key picks
// the queue (key mod workers), so jobs of one key run one after another in
// posting order while other keys run in parallel. A post wakes its worker at
// once; idle workers sleep until then.

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <thread>
#include <vector>

namespace protocol {

using PoolJobProc = void (*)(void* argument);

struct PoolJob {
    PoolJobProc proc = nullptr;
    void* argument = nullptr;  // owned by the caller
    int tag = 0;               // lets the caller find its jobs again
};

class KeyedThreadPool {
public:
    explicit KeyedThreadPool(unsigned queueLimit);
    ~KeyedThreadPool();
    KeyedThreadPool(const KeyedThreadPool&) = delete;
    KeyedThreadPool& operator=(const KeyedThreadPool&) = delete;

    // 0 workers: twice the processors. priority -15 (idle) .. 15 (time-critical),
    // 0 normal, applied as the threads' nice value.
    // Returns 1; a started pool stays as it is.
    int Start(int workerCount, int priority);
    // False when not started or when that queue already holds more than the limit.
    bool Post(PoolJobProc proc, void* argument, unsigned key, int tag);
    // Drops the pending jobs of that key's queue that carry the tag.
    void RemoveJobs(unsigned key, int tag);
    void ClearAll();
    bool IsStarted() const;
    // Drops the pending jobs and ends every worker; a running job is let finish
    // (workers are never killed). The pool can be started again.
    void Stop();
    int GetWorkerCount() const;

private:
    struct Worker {
        std::mutex lock;
        std::deque<PoolJob> queue;
        std::condition_variable wake;  // signalled by Post and Stop, under `lock`
        std::atomic<bool> run{true};
        std::thread thread;
    };
    static void WorkerProc(std::shared_ptr<Worker> worker, int priority);

    const unsigned queueLimit_;
    // Guards the worker array itself; queues have their own locks.
    mutable std::shared_mutex workersLock_;
    // Shared with each worker's thread, so a Stop from inside a job cannot free it under the thread.
    std::vector<std::shared_ptr<Worker>> workers_;
};

}  // namespace protocol
