/*
 * Checks thread naming by reading the name back from the kernel, which keeps at most 15 bytes plus
 * a terminator. Names are set on short-lived threads, so the test runner's own name is untouched.
 */
#include "platform/thread/thread.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <thread>

namespace thread_name_test {

// Reads through /proc, so the result is what the kernel stored.
std::string NameOf(pid_t tid) {
    std::ifstream comm("/proc/self/task/" + std::to_string(tid) + "/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

// The join makes it safe to return the string the thread wrote.
std::string NameSetOnNewThread(const char* name) {
    std::string seen;
    std::thread t([&] {
        platform::SetThreadName(name);
        seen = NameOf(static_cast<pid_t>(syscall(SYS_gettid)));
    });
    t.join();
    return seen;
}

TEST(ThreadNameTest, NamesTheCallingThread) {
    struct Case {
        const char* name;
        const char* expected;
    };
    // In the last case 13 letters plus a three-byte character make 16 bytes, one too many, so the
    // whole character goes.
    const Case cases[] = {
        {"ThreadPool", "ThreadPool"},
        {"exactly15chars_", "exactly15chars_"},
        {"a name longer than fifteen", "a name longer t"},
        // Cut before the three-byte character that would straddle the limit.
        {"abcdefghijklm\xED\x95\x9C", "abcdefghijklm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NameSetOnNewThread(c.name), c.expected);
    }
}

TEST(ThreadNameTest, OtherThreadsKeepTheirNames) {
    char before[16] = {};
    pthread_getname_np(pthread_self(), before, sizeof(before));
    NameSetOnNewThread("worker");
    char after[16] = {};
    pthread_getname_np(pthread_self(), after, sizeof(after));
    EXPECT_STREQ(before, after);
    platform::SetThreadName(nullptr);  // ignored
}

}  // namespace thread_name_test
