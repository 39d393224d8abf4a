#pragma once
// Fixed set of worker threads running short jobs (function, argument, key) in
// the order they were added.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <mutex>
#include <thread>
#include <vector>

namespace common {

using ThreadPoolJobProc = void (*)(void* argument, int key);
// Frees a job's argument when the job is dropped without running.
using ThreadPoolReleaseProc = void (*)(void* argument);

struct ThreadPoolJob {
    uint64_t id = 0;  // set in de-duplication mode, identifies the job for RemoveJob
    ThreadPoolJobProc function = nullptr;
    void* argument = nullptr;
    int key = 0;
    ThreadPoolReleaseProc release = nullptr;
    bool taken = false;
};

class ThreadPool {
public:
    ThreadPool() = default;
    ~ThreadPool();
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    // Starts 2 x hardware threads workers named "ThreadPool"; returns 1.
    int Start();
    // The same with exactly count workers (at least one); 0 when none could be made.
    int Start(size_t count);
    // 1 when queued; 0 when the pool is not running or, in de-duplication mode,
    // a job with the same function and non-zero key is waiting or running. On 0
    // the argument stays with the caller.
    int AddJob(ThreadPoolJobProc function, void* argument, int key, ThreadPoolReleaseProc release = nullptr);
    // Drops the queued jobs (calling their release function), lets running jobs
    // finish and joins the workers. Safe before Start and twice; never from a job.
    void Stop();
    // Drops the jobs not yet started (calling their release function) while
    // the workers keep running; a job already taken runs to its end.
    void DropQueued();

    // Used by the workers.
    int TakeJob(ThreadPoolJob& job);
    void RemoveJob(uint64_t id);

    void SetDeduplication(bool on);
    // Workers not asleep: running a job or looking for one.
    long BusyCount() const { return busy_.load(); }
    int WorkerCount() const;
    // Queued jobs, and in de-duplication mode also the running ones.
    size_t JobCount() const;

private:
    void WorkerProc();
    bool TakeJobLocked(ThreadPoolJob& job);
    static void ReleaseDropped(const std::vector<ThreadPoolJob>& dropped);

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<std::thread> workers_;
    std::list<ThreadPoolJob> jobs_;
    std::atomic<long> busy_{0};
    bool running_ = false;
    bool dedup_ = false;
    int sleeping_ = 0;  // workers waiting and not yet sent a wake-up
    int wakeups_ = 0;   // wake-ups sent and not yet taken by a worker
    uint64_t nextId_ = 1;
};

}  // namespace common
