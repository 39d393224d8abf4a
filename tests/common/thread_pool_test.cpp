/*
 * Exercises a pool of worker threads whose jobs consist of a function, an untyped argument and an
 * integer key. Several tests park workers inside a Gate so that the queue holds still while it is
 * examined, then open the gate and poll the pool's counters until it is idle. Jobs reach their
 * data through plain pointers or static variables, so whatever they point to has to live until the
 * last job using it has ended. Values written by the workers are atomic or guarded by a mutex.
 */
#include "common/thread_pool.h"

#include <dirent.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using common::ThreadPool;
using common::ThreadPoolJob;
using namespace std::chrono_literals;

namespace thread_pool_test {

template <typename Pred>
bool WaitUntil(Pred pred, std::chrono::milliseconds timeout = 5000ms) {
    // steady_clock keeps the deadline right when the system time is changed.
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!pred()) {
        // Checked only after pred has failed, so the condition is tried at least once whatever the
        // time-out.
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// Counts this process's threads by the name the kernel lists for them. An unreadable directory
// gives -1, so it cannot pass for "no such threads".
int ThreadsNamed(const std::string& name) {
    int count = 0;
    DIR* dir = opendir("/proc/self/task");
    if (dir == nullptr) return -1;
    while (dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        // A thread may end between the listing and this open. The read then fails, line stays
        // empty and the thread is not counted.
        std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
        std::string line;
        std::getline(comm, line);
        if (line == name) ++count;
    }
    closedir(dir);
    return count;
}

// Holds jobs inside the pool until opened.
struct Gate {
    std::mutex mutex;
    std::condition_variable cv;
    // Never set back to false, so a job that arrives after Open passes straight through.
    bool open = false;
    // Counts entries and is never lowered, as left counts exits. The jobs held at a given moment
    // are inside minus left.
    int inside = 0;
    int left = 0;

    void Open() {
        std::lock_guard<std::mutex> lock(mutex);
        open = true;
        cv.notify_all();
    }
    int Inside() {
        std::lock_guard<std::mutex> lock(mutex);
        return inside;
    }
    int Left() {
        std::lock_guard<std::mutex> lock(mutex);
        return left;
    }
};

void GateJob(void* argument, int) {
    auto* gate = static_cast<Gate*>(argument);
    std::unique_lock<std::mutex> lock(gate->mutex);
    ++gate->inside;
    // Waiting releases the mutex, so further jobs can enter and be counted. The condition is
    // checked first and after each wake-up, which covers a gate already open and a wake-up without
    // cause.
    gate->cv.wait(lock, [gate] { return gate->open; });
    ++gate->left;
}

// Behaves like GateJob but is a different function, which is what de-duplication has to tell
// apart.
void OtherGateJob(void* argument, int key) {
    GateJob(argument, key);
}

void NoJob(void*, int) {}
void OtherNoJob(void*, int) {}

// Fills every worker with a job that waits on the gate.
void OccupyAllWorkers(ThreadPool& pool, Gate& gate) {
    // Needs an idle pool and an unused gate. A held job keeps its worker, so once inside equals
    // the number of workers, none is left to take the jobs a test adds next. Key 0 keeps
    // de-duplication from refusing the repeated job.
    int workers = pool.WorkerCount();
    for (int i = 0; i < workers; ++i)
        ASSERT_EQ(pool.AddJob(GateJob, &gate, 0), 1);
    ASSERT_TRUE(WaitUntil([&] { return gate.Inside() == workers; }));
}

TEST(ThreadPoolTest, StartsTwoWorkersPerProcessorNamedThreadPool) {
    ThreadPool pool;
    EXPECT_EQ(pool.WorkerCount(), 0);
    EXPECT_EQ(pool.Start(), 1);
    // hardware_concurrency may return 0 when the number is unknown, hence the lower limit of 1.
    // Eight processors give 16 workers, an unknown number gives 2.
    int expected = 2 * static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    EXPECT_EQ(pool.WorkerCount(), expected);
    EXPECT_LE(pool.BusyCount(), expected);
    // Each worker names itself before its first look at the empty list.
    ASSERT_TRUE(WaitUntil([&] { return pool.BusyCount() == 0; }));
    EXPECT_EQ(ThreadsNamed("ThreadPool"), expected);
    pool.Stop();
    EXPECT_EQ(pool.WorkerCount(), 0);
    EXPECT_EQ(ThreadsNamed("ThreadPool"), 0);
}

TEST(ThreadPoolTest, JobsAreTakenInTheOrderAdded) {
    ThreadPool pool;
    pool.Start();
    Gate gate;
    OccupyAllWorkers(pool, gate);
    int a = 1, b = 2, c = 3;
    ASSERT_EQ(pool.AddJob(NoJob, &a, 0), 1);
    ASSERT_EQ(pool.AddJob(NoJob, &b, 5), 1);
    ASSERT_EQ(pool.AddJob(OtherNoJob, &c, 0), 1);
    // Only waiting jobs are counted in normal mode: the gate jobs are running and do not appear.
    EXPECT_EQ(pool.JobCount(), 3u);
    ThreadPoolJob job;
    for (int* expected : {&a, &b, &c}) {
        // The test takes the jobs itself, in the place of a worker; with all workers held nobody
        // competes for them.
        ASSERT_EQ(pool.TakeJob(job), 1);
        EXPECT_EQ(job.argument, expected);
    }
    EXPECT_EQ(pool.TakeJob(job), 0);
    EXPECT_EQ(pool.JobCount(), 0u);
    gate.Open();
    // gate is declared after pool and so destroyed before it. The workers must have left GateJob
    // by then.
    EXPECT_TRUE(WaitUntil([&] { return pool.BusyCount() == 0; }));
}

TEST(ThreadPoolTest, DeduplicationByFunctionAndKey) {
    struct Case {
        const char* name;
        // The mode is applied when a job is added. Switching it off lets (NoJob, 7) in again
        // although an equal job is still waiting.
        bool dedup;
        common::ThreadPoolJobProc function;
        // Key 0 is exempt from de-duplication: two equal jobs with it are both accepted.
        int key;
        int expected;
    };
    // Added in order while the workers are held, so every earlier job is still waiting.
    const Case cases[] = {
        {"first (f, 7)", true, NoJob, 7, 1},
        {"same function and key", true, NoJob, 7, 0},
        {"other function, same key", true, OtherNoJob, 7, 1},
        {"same function, other key", true, NoJob, 8, 1},
        {"key 0", true, NoJob, 0, 1},
        {"key 0 again", true, NoJob, 0, 1},
        {"normal mode: (f, 7) again", false, NoJob, 7, 1},
        {"normal mode: and again", false, NoJob, 7, 1},
    };
    ThreadPool pool;
    pool.Start();
    Gate gate;
    OccupyAllWorkers(pool, gate);
    int argument = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pool.SetDeduplication(c.dedup);
        EXPECT_EQ(pool.AddJob(c.function, &argument, c.key), c.expected);
    }
    gate.Open();
    EXPECT_TRUE(WaitUntil([&] { return pool.BusyCount() == 0 && pool.JobCount() == 0; }));
}

TEST(ThreadPoolTest, RunningJobBlocksItsDuplicateUntilItEnds) {
    ThreadPool pool;
    pool.Start();
    pool.SetDeduplication(true);
    Gate gate;
    ASSERT_EQ(pool.AddJob(GateJob, &gate, 7), 1);
    ASSERT_TRUE(WaitUntil([&] { return gate.Inside() == 1; }));
    EXPECT_EQ(pool.JobCount(), 1u);  // listed while it runs
    EXPECT_EQ(pool.AddJob(GateJob, &gate, 7), 0);
    EXPECT_EQ(pool.AddJob(OtherGateJob, &gate, 7), 1);
    gate.Open();
    // The job leaves the list only when it has ended, so an empty list means that its function and
    // key are free again for the AddJob below.
    ASSERT_TRUE(WaitUntil([&] { return pool.JobCount() == 0 && pool.BusyCount() == 0; }));
    EXPECT_EQ(gate.Left(), 2);
    EXPECT_EQ(pool.AddJob(GateJob, &gate, 7), 1);
    EXPECT_TRUE(WaitUntil([&] { return gate.Left() == 3; }));
}

TEST(ThreadPoolTest, RefusesJobsWhenNotRunningAndStopIsIdempotent) {
    ThreadPool pool;
    int argument = 0;
    EXPECT_EQ(pool.AddJob(NoJob, &argument, 0), 0);
    pool.Stop();  // never started
    pool.Stop();
    EXPECT_EQ(pool.Start(), 1);
    // A missing function is refused even though the pool is running.
    EXPECT_EQ(pool.AddJob(nullptr, &argument, 0), 0);
    pool.Stop();
    pool.Stop();
    EXPECT_EQ(pool.AddJob(NoJob, &argument, 0), 0);
    EXPECT_EQ(pool.BusyCount(), 0);

    // A stopped pool can be started again.
    EXPECT_EQ(pool.Start(), 1);
    std::atomic<int> ran{0};
    // A lambda without captures converts to the plain function pointer AddJob takes, so the
    // counter has to travel as the argument.
    ASSERT_EQ(pool.AddJob([](void* a, int) { static_cast<std::atomic<int>*>(a)->fetch_add(1); }, &ran, 0), 1);
    EXPECT_TRUE(WaitUntil([&] { return ran.load() == 1; }));
}

TEST(ThreadPoolTest, StopReleasesQueuedJobsAndLetsRunningOnesFinish) {
    struct Tracked {
        std::atomic<int> ran{0};
        std::atomic<int> released{0};
    };
    // Static, so that the lambdas below can reach it without a capture and still convert to
    // function pointers.
    static Tracked tracked;
    auto job = [](void*, int) { tracked.ran.fetch_add(1); };
    auto release = [](void* argument) {
        tracked.released.fetch_add(1);
        delete static_cast<int*>(argument);
    };

    ThreadPool pool;
    pool.Start();
    Gate gate;
    OccupyAllWorkers(pool, gate);
    // The pool takes charge of each new int: a job dropped before it runs has its argument handed
    // to release, which deletes it.
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(pool.AddJob(job, new int(i), 0, release), 1);
    ASSERT_EQ(pool.AddJob(job, nullptr, 0), 1);  // no release function: nothing to free

    // Stop blocks until the held jobs end, and this thread is the one that opens the gate. Calling
    // Stop here directly would wait for ever.
    std::thread stopper([&] { pool.Stop(); });
    // All five releases must come while the gate is shut, so Stop empties the queue before it
    // waits for the workers.
    ASSERT_TRUE(WaitUntil([&] { return tracked.released.load() == 5; }));
    EXPECT_EQ(pool.JobCount(), 0u);
    EXPECT_EQ(gate.Left(), 0);  // Stop waits for the running jobs
    gate.Open();
    stopper.join();
    EXPECT_EQ(pool.WorkerCount(), 0);
    EXPECT_EQ(gate.Left(), gate.Inside());
    EXPECT_EQ(tracked.ran.load(), 0);
    EXPECT_EQ(tracked.released.load(), 5);
}

TEST(ThreadPoolTest, JobsMayAddJobs) {
    static std::atomic<int> depth{0};
    static ThreadPool* current = nullptr;
    ThreadPool pool;
    current = &pool;
    pool.Start();
    auto chain = [](void*, int key) {
        depth.fetch_add(1);
        // Keys 0 to 49 each add one more job from inside a worker, 50 in all. A pool that held its
        // own non-recursive lock while running a job would hang here.
        if (key < 50)
            current->AddJob(
                +[](void*, int) {}, nullptr, 0);
    };
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(pool.AddJob(chain, nullptr, i), 1);
    // depth counts only the 100 outer jobs; the two pool counters cover the 50 small ones they
    // added.
    EXPECT_TRUE(
        WaitUntil([&] { return depth.load() == 100 && pool.BusyCount() == 0 && pool.JobCount() == 0; }));
    // Stopped before current is cleared, since a running job could still use the pointer.
    pool.Stop();
    current = nullptr;
}

// A worker that found the list empty must not miss a job added just then.
// Bursts keep every worker busy, so the last job of a burst often arrives
// while all of them are giving up on an empty list.
TEST(ThreadPoolTest, NoJobIsLeftQueuedWhileEveryWorkerSleeps) {
    struct Done {
        std::mutex mutex;
        std::condition_variable cv;
        int count = 0;
    };
    static Done done;
    auto job = [](void*, int) {
        std::lock_guard<std::mutex> lock(done.mutex);
        ++done.count;
        done.cv.notify_all();
    };
    ThreadPool pool;
    pool.Start();
    const int burst = pool.WorkerCount();
    // Many rounds are needed because the gap between finding the list empty and going to sleep is
    // short and hit only by chance.
    for (int round = 0; round < 2000; ++round) {
        for (int i = 0; i < burst; ++i)
            ASSERT_EQ(pool.AddJob(job, nullptr, 0), 1);
        std::unique_lock<std::mutex> lock(done.mutex);
        // count is never reset, so the target grows: with 16 workers the third round waits for 48.
        // No further job is added meanwhile, so a stranded one is not rescued by a later wake-up
        // and shows as a time-out.
        ASSERT_TRUE(done.cv.wait_for(lock, 2s, [&] { return done.count == (round + 1) * burst; }))
            << "round " << round << ": " << pool.JobCount() << " jobs stranded";
    }
    EXPECT_TRUE(WaitUntil([&] { return pool.BusyCount() == 0; }));
}

TEST(ThreadPoolTest, ManyProducersEveryJobRunsExactlyOnce) {
    constexpr int kProducers = 8;
    constexpr int kJobsEach = 20000;
    // Sized once and for all, since atomics can be neither copied nor moved. One counter for each
    // job shows lost and repeated runs separately.
    static std::vector<std::atomic<int>> runs(kProducers * kJobsEach);
    for (auto& r : runs)
        r.store(0);

    for (bool dedup : {false, true}) {
        SCOPED_TRACE(dedup ? "de-duplication mode" : "normal mode");
        for (auto& r : runs)
            r.store(0);
        ThreadPool pool;
        pool.Start();
        pool.SetDeduplication(dedup);
        // The argument is a number in the shape of a pointer. It is converted back to an index and
        // never dereferenced.
        auto job = [](void* argument, int) { runs[reinterpret_cast<uintptr_t>(argument)].fetch_add(1); };
        std::vector<std::thread> producers;
        std::atomic<int> refused{0};
        for (int p = 0; p < kProducers; ++p) {
            producers.emplace_back([&, p] {
                for (int i = 0; i < kJobsEach; ++i) {
                    // Each producer has its own range: job 5 of producer 3 is 60005, so no two
                    // jobs share a counter.
                    uintptr_t index = static_cast<uintptr_t>(p) * kJobsEach + i;
                    // Key 0 is never refused, so in both modes every job must be queued.
                    if (pool.AddJob(job, reinterpret_cast<void*>(index), 0) != 1) refused.fetch_add(1);
                }
            });
        }
        for (auto& t : producers)
            t.join();
        EXPECT_EQ(refused.load(), 0);
        ASSERT_TRUE(WaitUntil([&] { return pool.JobCount() == 0 && pool.BusyCount() == 0; }, 10000ms))
            << pool.JobCount() << " jobs left, busy " << pool.BusyCount();
        int wrong = 0;
        // A job that never ran leaves 0 and one that ran twice leaves 2. Either would be hidden in
        // a plain total if both happened.
        for (auto& r : runs)
            wrong += r.load() != 1;
        EXPECT_EQ(wrong, 0);
        pool.Stop();
    }
}

TEST(ThreadPoolSized, StartsExactlyTheWorkersAsked) {
    for (size_t count : {size_t{1}, size_t{10}}) {
        ThreadPool pool;
        EXPECT_EQ(pool.Start(count), 1);
        EXPECT_EQ(pool.WorkerCount(), static_cast<int>(count));
        ASSERT_TRUE(WaitUntil([&] { return pool.BusyCount() == 0; }));
        EXPECT_EQ(ThreadsNamed("ThreadPool"), static_cast<int>(count));
        // Reports success without adding workers: asked for 15, a pool of 10 stays at 10.
        EXPECT_EQ(pool.Start(count + 5), 1) << "a running pool stays as it is";
        EXPECT_EQ(pool.WorkerCount(), static_cast<int>(count));
    }
}

// The queued jobs go (their arguments released), the running ones finish, and
// the pool takes new jobs afterwards.
TEST(ThreadPoolSized, DropQueuedKeepsThePoolRunning) {
    struct Counts {
        std::atomic<int> ran{0};
        std::atomic<int> released{0};
    };
    static Counts counts;
    auto job = [](void* argument, int) {
        counts.ran.fetch_add(1);
        // Exactly one side frees the argument: the job when it runs, release when the job is
        // dropped.
        delete static_cast<int*>(argument);
    };
    auto release = [](void* argument) {
        counts.released.fetch_add(1);
        delete static_cast<int*>(argument);
    };
    ThreadPool pool;
    ASSERT_EQ(pool.Start(2), 1);
    Gate gate;
    OccupyAllWorkers(pool, gate);
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(pool.AddJob(job, new int(i), i + 1, release), 1);
    pool.DropQueued();
    // Checked without waiting, so DropQueued must have released every argument before it returns.
    EXPECT_EQ(counts.released.load(), 4);
    EXPECT_EQ(pool.JobCount(), 0u);
    EXPECT_EQ(pool.BusyCount(), 2) << "the held jobs still run";
    gate.Open();
    ASSERT_TRUE(WaitUntil([&] { return gate.Left() == 2 && pool.BusyCount() == 0; }));
    ASSERT_EQ(pool.AddJob(job, new int(9), 0, release), 1);
    EXPECT_TRUE(WaitUntil([&] { return counts.ran.load() == 1; }));
    // Still 4: a job that ran must not have its argument released as well, or the int would be
    // deleted twice.
    EXPECT_EQ(counts.released.load(), 4);
}

}  // namespace thread_pool_test
