/*
 * Tests a pool whose workers each have a queue of their own, with the key given to Post choosing
 * the worker. Jobs are plain functions with a void pointer argument, so the small structs here
 * carry the state that a job and its test share. Where a test needs a queue to stay full, it first
 * posts a job that blocks its worker, waits until that job has really begun, and only then posts
 * the jobs under study. Results are awaited by polling under a deadline, because the jobs finish
 * on other threads.
 */
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "plugin/protocol/keyed_thread_pool.h"

#include "tests/support/deadlines.h"

using protocol::KeyedThreadPool;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace keyed_thread_pool_test {

// Records which thread ran each job and in which order.
struct Log {
    // Guards runs, which both workers append to and the test thread polls while they work.
    std::mutex lock;
    std::vector<std::pair<int, std::thread::id>> runs;
};

struct Job {
    Log* log;
    int id;
};

void Record(void* argument) {
    auto* job = static_cast<Job*>(argument);
    std::lock_guard<std::mutex> guard(job->log->lock);
    job->log->runs.emplace_back(job->id, std::this_thread::get_id());
}

// Holds its worker until released, so the queue behind it stays put.
struct Gate {
    std::atomic<bool> entered{false};
    std::atomic<bool> open{false};
};

void Block(void* argument) {
    auto* gate = static_cast<Gate*>(argument);
    // Set before waiting, so a test that sees it knows the job has left the queue and occupies its
    // worker.
    gate->entered = true;
    while (!gate->open)
        std::this_thread::sleep_for(1ms);
}

void Count(void* argument) {
    ++*static_cast<std::atomic<int>*>(argument);
}

// The condition is tested before the clock, so work that is already finished succeeds even with no
// time left. It may be called many times and must not have side effects.
bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds within = testsupport::kWorkEnds) {
    const auto deadline = Clock::now() + within;
    while (!done()) {
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

TEST(PluginKeyedThreadPool, KeysPickTheirWorkerAndKeepTheirOrder) {
    KeyedThreadPool pool(4096);
    ASSERT_EQ(pool.Start(2, 0), 1);
    EXPECT_EQ(pool.GetWorkerCount(), 2);
    Log log;
    // Filled completely before the first Post: the pool is handed pointers to the elements, and a
    // later push_back could move them.
    std::vector<Job> jobs;
    for (int i = 0; i < 60; ++i)
        jobs.push_back(Job{&log, i});
    for (int i = 0; i < 60; ++i)
        ASSERT_TRUE(pool.Post(Record, &jobs[i], static_cast<unsigned>(i % 5), 0));
    ASSERT_TRUE(WaitFor([&] {
        std::lock_guard<std::mutex> guard(log.lock);
        return log.runs.size() == 60;
    }));
    // Keys 0, 2, 4 on one thread, 1 and 3 on the other; each key's jobs in posting order.
    std::thread::id byKey[5];
    int lastOfKey[5] = {-1, -1, -1, -1, -1};
    for (const auto& [id, thread] : log.runs) {
        const int key = id % 5;
        // A key seen for the first time still has -1 here, so its first job fixes the thread that
        // its later jobs must match.
        if (lastOfKey[key] < 0) byKey[key] = thread;
        EXPECT_EQ(byKey[key], thread);
        EXPECT_GT(id, lastOfKey[key]);
        lastOfKey[key] = id;
    }
    EXPECT_EQ(byKey[0], byKey[2]);
    EXPECT_EQ(byKey[0], byKey[4]);
    EXPECT_EQ(byKey[1], byKey[3]);
    EXPECT_NE(byKey[0], byKey[1]);
}

TEST(PluginKeyedThreadPool, QueueTakesLimitPlusOne) {
    KeyedThreadPool pool(4096);
    pool.Start(2, 0);
    Gate gate;
    ASSERT_TRUE(pool.Post(Block, &gate, 0, 0));
    ASSERT_TRUE(WaitFor([&] { return gate.entered.load(); }));
    std::atomic<int> ran{0};
    // The blocking job has already been taken off the queue and does not count, so a limit of
    // 4,096 lets 4,097 jobs wait.
    for (int i = 0; i < 4097; ++i)
        ASSERT_TRUE(pool.Post(Count, &ran, 2, 0)) << i;  // all on worker 0, behind the gate
    EXPECT_FALSE(pool.Post(Count, &ran, 4, 0));          // the 4,098th pending job
    EXPECT_TRUE(pool.Post(Count, &ran, 1, 0));           // the other worker's queue is free
    gate.open = true;
    // The 4,097 queued jobs plus the one on the other worker; a refused job that ran after all
    // could push the count past this.
    ASSERT_TRUE(WaitFor([&] { return ran.load() == 4098; }));
}

TEST(PluginKeyedThreadPool, RemoveJobsAndClearAllDropOnlyPendingJobs) {
    KeyedThreadPool pool(100);
    pool.Start(2, 0);
    Gate gate0, gate1;
    pool.Post(Block, &gate0, 0, 0);
    pool.Post(Block, &gate1, 1, 0);
    ASSERT_TRUE(WaitFor([&] { return gate0.entered && gate1.entered; }));

    // With two workers, keys 0 and 2 share worker 0 and differ only in tag, while key 1 goes to
    // worker 1.
    std::atomic<int> tag0{0}, tag5{0}, other{0};
    for (int i = 0; i < 10; ++i) {
        pool.Post(Count, &tag0, 0, 0);
        pool.Post(Count, &tag5, 2, 5);
        pool.Post(Count, &other, 1, 0);
    }
    // Key 4 was never posted, but 4 % 2 selects worker 0, so the jobs posted under key 0 are
    // removed: the worker and the tag decide, not the exact key.
    pool.RemoveJobs(4, 0);  // worker 0's tag-0 jobs; the running gate job is not affected
    gate0.open = true;
    // Each tag-0 job was queued ahead of a tag-5 job, so once all ten tag-5 jobs have run, any
    // surviving tag-0 job would have run too.
    ASSERT_TRUE(WaitFor([&] { return tag5.load() == 10; }));
    EXPECT_EQ(tag0.load(), 0);

    pool.ClearAll();  // worker 1 still blocked: its pending jobs go
    gate1.open = true;
    // Nothing signals that a job did not run, so the test gives worker 1 a moment to run leftovers
    // before checking.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(other.load(), 0);
}

TEST(PluginKeyedThreadPool, IdleWorkerPicksUpWithinItsPoll) {
    KeyedThreadPool pool(10);
    pool.Start(1, 0);
    std::this_thread::sleep_for(30ms);  // the worker is idle, polling
    std::atomic<int> ran{0};
    const auto start = Clock::now();
    ASSERT_TRUE(pool.Post(Count, &ran, 0, 0));
    ASSERT_TRUE(WaitFor([&] { return ran.load() == 1; }));
    EXPECT_LT(Clock::now() - start, 500ms);
}

TEST(PluginKeyedThreadPool, StopIsCooperativeAndThePoolCanStartAgain) {
    KeyedThreadPool pool(10);
    EXPECT_FALSE(pool.IsStarted());
    std::atomic<int> ran{0};
    EXPECT_FALSE(pool.Post(Count, &ran, 0, 0));  // never started
    // Before the first Start these calls have no workers to act on and must simply return.
    pool.RemoveJobs(0, 0);
    pool.ClearAll();
    pool.Stop();

    pool.Start(2, 0);
    EXPECT_TRUE(pool.IsStarted());
    Gate gate;
    pool.Post(Block, &gate, 0, 0);
    ASSERT_TRUE(WaitFor([&] { return gate.entered.load(); }));
    for (int i = 0; i < 5; ++i)
        pool.Post(Count, &ran, 0, 0);
    // Stop waits for the running job (workers are never killed) and drops the pending ones.
    std::thread opener([&] {
        std::this_thread::sleep_for(200ms);
        gate.open = true;
    });
    const auto start = Clock::now();
    pool.Stop();
    // The gate opens about 200 ms after the opener thread starts, which may be slightly before the
    // clock is read; 150 ms leaves room for that.
    EXPECT_GE(Clock::now() - start, 150ms);
    opener.join();
    EXPECT_FALSE(pool.IsStarted());
    EXPECT_EQ(ran.load(), 0);
    EXPECT_FALSE(pool.Post(Count, &ran, 0, 0));

    pool.Start(0, 0);  // twice the processors
    EXPECT_EQ(pool.GetWorkerCount(), 2 * static_cast<int>(std::thread::hardware_concurrency()));
    ASSERT_TRUE(pool.Post(Count, &ran, 7, 0));
    ASSERT_TRUE(WaitFor([&] { return ran.load() == 1; }));
}

struct Chain {
    KeyedThreadPool* pool;
    std::atomic<int> depth{0};
};

void PostAgain(void* argument) {
    auto* chain = static_cast<Chain*>(argument);
    // The job posts itself from a worker thread, so Post must not wait for the running job to end.
    // The increment yields the new depth: runs 1 to 19 post again and run 20 does not.
    if (++chain->depth < 20) chain->pool->Post(PostAgain, chain, 0, 0);
}

struct SelfStop {
    KeyedThreadPool* pool;
    std::atomic<bool> done{false};
};

void StopFromInside(void* argument) {
    auto* s = static_cast<SelfStop*>(argument);
    // Called on one of the pool's own workers, so Stop has to return here without waiting for this
    // very job; done becomes true only after it has.
    s->pool->Stop();
    s->done = true;
}

TEST(PluginKeyedThreadPool, JobsMayPostAndEvenStopThePool) {
    KeyedThreadPool pool(10);
    pool.Start(2, -1);  // below normal
    Chain chain{&pool};
    pool.Post(PostAgain, &chain, 0, 0);
    ASSERT_TRUE(WaitFor([&] { return chain.depth.load() == 20; }));

    SelfStop self{&pool};
    pool.Post(StopFromInside, &self, 1, 0);
    ASSERT_TRUE(WaitFor([&] { return self.done.load(); }));
    EXPECT_FALSE(pool.IsStarted());
}

}  // namespace keyed_thread_pool_test
