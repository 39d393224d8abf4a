/*
 * Tests the allocator of even/odd UDP port pairs, whose next port is kept in a file that several
 * processes share under a lock file. The fixture points the runtime and temporary folders into a
 * folder of the test's own, and WriteCounter and ReadCounter set and read the shared value behind
 * the allocator's back. Fork and Collect run an allocation in a real child process and bring its
 * result back as text. Pipes put the processes in order where one must hold ports or a lock while
 * another tries.
 */
#include "streaming/kestrow/port_counter.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "streaming/kestrow/io_service.h"
#include "tests/support/process.h"

namespace port_counter_test {

using Live5::PortCounter;
using Live5::PortPair;

// Stores the value as the file's first four bytes in the machine's own byte order, creating the
// file if the allocator has not done so. ASSERT in a helper ends only the helper, and the test
// goes on.
void WriteCounter(const std::string& dir, uint32_t value) {
    int fd = open((dir + "/LiveRTSPMem").c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(pwrite(fd, &value, sizeof value, 0), static_cast<ssize_t>(sizeof value));
    close(fd);
}

// Gives 0 when the file is absent or holds fewer than four bytes; 0 is no port the allocator would
// have stored.
uint32_t ReadCounter(const std::string& dir) {
    uint32_t value = 0;
    int fd = open((dir + "/LiveRTSPMem").c_str(), O_RDONLY);
    if (fd < 0) return 0;
    if (pread(fd, &value, sizeof value, 0) != static_cast<ssize_t>(sizeof value)) value = 0;
    close(fd);
    return value;
}

// Port 0 lets the kernel choose. If the port is taken, the socket comes back closed instead of
// failing the test, so callers may ask for ports that others hold.
platform::net::Socket BindLoopbackUdp(uint16_t port) {
    platform::net::Socket s(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    sockaddr_in in{};
    in.sin_family = AF_INET;
    in.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    in.sin_port = htons(port);
    if (bind(s.Fd(), reinterpret_cast<sockaddr*>(&in), sizeof in) != 0) s.Close();
    return s;
}

// An even UDP port that the kernel just handed out, held bound by the caller.
uint16_t EvenEphemeralPort(platform::net::Socket& holder) {
    // The kernel may hand out odd ports, hence the repeated tries. The limit of 65000 leaves room
    // for the ten pairs after the port, up to port + 19, without reaching the wrap above 65530. A
    // result of 0 means that no try succeeded.
    for (int i = 0; i < 200; ++i) {
        platform::net::Socket s = BindLoopbackUdp(0);
        sockaddr_in in{};
        socklen_t len = sizeof in;
        getsockname(s.Fd(), reinterpret_cast<sockaddr*>(&in), &len);
        uint16_t port = ntohs(in.sin_port);
        if (port % 2 == 0 && port < 65000) {
            // Moving the socket out keeps the port busy after the return. A caller that wants the
            // port free closes the holder itself.
            holder = std::move(s);
            return port;
        }
    }
    return 0;
}

// Runs body in a child process; what it writes to the pipe comes back as text.
struct Child {
    pid_t pid = -1;
    int out = -1;
};

// With startFd, the child waits for one byte before it runs body, so that several children can be
// released together. The caller passes the result to Collect, which closes the pipe and reaps the
// child.
Child Fork(const std::function<std::string()>& body, int startFd = -1) {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    Child child;
    child.pid = fork();
    if (child.pid == 0) {
        close(fds[0]);
        if (startFd >= 0) {
            char c;
            if (read(startFd, &c, 1) != 1) _exit(3);
        }
        // What body holds locally, such as its port pairs, is released when it returns, before the
        // text is written. A body that must keep ports for a while has to wait inside itself.
        std::string text = body();
        if (write(fds[1], text.data(), text.size()) < 0) _exit(2);
        // Leaves through _exit so that the child does not run the test program's exit handlers or
        // flush output buffers copied from the parent.
        _exit(0);
    }
    // Without this the parent's own write end would keep the pipe open, and Collect would wait for
    // an end of file that cannot come.
    close(fds[1]);
    child.out = fds[0];
    return child;
}

std::string Collect(Child& child) {
    std::string text;
    char buffer[512];
    ssize_t n;
    // Reads to the end before waiting: a child blocked on a full pipe would not exit. The end
    // comes only once the child is gone, so Collect also waits for body to finish.
    while ((n = read(child.out, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<size_t>(n));
    close(child.out);
    int status = 0;
    waitpid(child.pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    return text;
}

class KestrowPortCounter : public ::testing::Test {
protected:
    void SetUp() override {
        // The environment belongs to the whole process and is inherited by forked children, so it
        // must be set before a PortCounter or a child is made.
        setenv("XDG_RUNTIME_DIR", dir.Path().c_str(), 1);
        // Where the counter goes without a runtime folder: inside this test's folder.
        if (const char* tmp = std::getenv("TMPDIR")) savedTmp_ = tmp;
        ASSERT_EQ(mkdir(temp.c_str(), 0700), 0);
        setenv("TMPDIR", temp.c_str(), 1);
    }
    void TearDown() override {
        unsetenv("XDG_RUNTIME_DIR");
        if (savedTmp_) {
            setenv("TMPDIR", savedTmp_->c_str(), 1);
        } else {
            unsetenv("TMPDIR");
        }
    }
    // Must stay first: temp is built from its path, and fallback from temp, in the order of
    // declaration.
    testsupport::TempDir dir;
    const std::string temp = dir.Path() + "/tmp";
    const std::string fallback = temp + "/corvexa-" + std::to_string(getuid());

private:
    std::optional<std::string> savedTmp_;
};

TEST_F(KestrowPortCounter, SuccessiveProcessesGetSuccessivePairs) {
    auto allocateInService = [] {
        Live5::CIOService service;
        PortPair pair;
        if (service.AllocatePortPair(AF_INET, "127.0.0.1", 0, pair) != 0) return std::string("fail");
        return std::to_string(pair.port);
    };
    // Started away from 8000, where the sessions of tests running beside this one
    // take their pairs, so that ten busy pairs in a row cannot happen here.
    const int start = 20000 + static_cast<int>(getpid() % 10000) * 2;
    WriteCounter(dir.Path(), static_cast<uint32_t>(start));
    Child first = Fork(allocateInService);
    int p1 = std::stoi(Collect(first));
    Child second = Fork(allocateInService);
    int p2 = std::stoi(Collect(second));

    EXPECT_GE(p1, start);
    // Ten tries in steps of 2 reach start + 18 at most.
    EXPECT_LT(p1, start + 20);  // the start unless something holds it
    EXPECT_EQ(p1 % 2, 0);
    // The second process goes on from the first's counter; a test running beside this one
    // may hold the next pair for a moment, which is then skipped.
    EXPECT_GT(p2, p1);
    EXPECT_LT(p2, p1 + 20);
    EXPECT_EQ(p2 % 2, 0);
    // The stored value is the next port to try, two past the pair last handed out.
    EXPECT_EQ(ReadCounter(dir.Path()), static_cast<uint32_t>(p2 + 2));
    for (const char* name : {"/LiveRTSP", "/LiveRTSPMem"}) {
        struct stat st {};
        ASSERT_EQ(stat((dir.Path() + name).c_str(), &st), 0) << name;
        EXPECT_EQ(st.st_mode & 0777, 0600u) << name;
    }
}

TEST_F(KestrowPortCounter, ConcurrentProcessesNeverShareAPort) {
    int start[2];
    ASSERT_EQ(pipe(start), 0);
    auto allocateMany = [] {
        PortCounter counter;
        std::vector<PortPair> held(15);
        std::string text;
        // Pairs stay in held while the child goes on, so a port can't become free and be taken
        // again within the same child.
        for (auto& pair : held) {
            if (counter.AllocatePortPair(AF_INET, "127.0.0.1", 0, pair) != 0) return std::string("fail");
            text += std::to_string(pair.port) + " ";
        }
        return text;
    };
    Child a = Fork(allocateMany, start[0]);
    Child b = Fork(allocateMany, start[0]);
    // One byte for each child; both are already waiting, so their allocations overlap as far as
    // possible.
    ASSERT_EQ(write(start[1], "go", 2), 2);
    close(start[0]);
    close(start[1]);
    std::set<int> ports;
    for (Child* c : {&a, &b}) {
        std::string text = Collect(*c);
        ASSERT_EQ(text.find("fail"), std::string::npos);
        size_t at = 0;
        while (at < text.size()) {
            size_t end = text.find(' ', at);
            int port = std::stoi(text.substr(at, end - at));
            EXPECT_EQ(port % 2, 0);
            // insert reports false for a port that is already in the set, whichever child it came
            // from.
            EXPECT_TRUE(ports.insert(port).second) << "port " << port << " handed out twice";
            at = end + 1;
        }
    }
    EXPECT_EQ(ports.size(), 30u);
}

TEST_F(KestrowPortCounter, WrapsToFirstPortAbove65530) {
    // 65532 lies above the last usable start, so the search goes on at 8000; the range up to 8018
    // allows for pairs that other programs hold.
    WriteCounter(dir.Path(), 65532);
    PortCounter counter;
    ASSERT_TRUE(counter.Shared());
    PortPair pair;
    ASSERT_EQ(counter.AllocatePortPair(AF_INET, "127.0.0.1", 0, pair), 0);
    EXPECT_GE(pair.port, 8000);
    EXPECT_LT(pair.port, 8020);
    EXPECT_TRUE(pair.rtp.Valid());
    EXPECT_TRUE(pair.rtcp.Valid());
    EXPECT_EQ(counter.Peek(), pair.port + 2u);
}

TEST_F(KestrowPortCounter, SkipsBusyPairsAndGivesUpAfterTenTries) {
    platform::net::Socket first;
    uint16_t base = EvenEphemeralPort(first);
    ASSERT_NE(base, 0);
    PortCounter counter;

    // The counter object exists already, so this also checks that an allocation starts from the
    // shared value as it is now and not from one read at construction.
    WriteCounter(dir.Path(), base);
    PortPair pair;
    ASSERT_EQ(counter.AllocatePortPair(AF_INET, "127.0.0.1", 0, pair), 0);
    EXPECT_GE(pair.port, base + 2);
    EXPECT_EQ(counter.Peek(), pair.port + 2u);
    // Releases the pair, whose ports lie in the range blocked below, and empties it for the check
    // after the failed call.
    pair = PortPair{};

    // Ten pairs in a row busy (their second ports, so each try fails late).
    std::vector<platform::net::Socket> held;
    // With base 40000 this takes the odd ports 40001 to 40019, one in each of the ten pairs from
    // 40000 to 40018. A port that cannot be bound here is held by someone else and is just as
    // busy.
    for (uint16_t p = base + 1; p < base + 20; p += 2)
        held.push_back(BindLoopbackUdp(p));
    WriteCounter(dir.Path(), base);
    EXPECT_EQ(counter.AllocatePortPair(AF_INET, "127.0.0.1", 0, pair), -1);
    EXPECT_FALSE(pair.rtp.Valid());
    // A failed search does not move the shared value: it stays at base rather than going on past
    // the busy pairs.
    EXPECT_EQ(counter.Peek(), base);
}

TEST_F(KestrowPortCounter, MulticastPortIsUsedAsGivenAndLeavesTheCounter) {
    platform::net::Socket probe;
    uint16_t port = EvenEphemeralPort(probe);
    ASSERT_NE(port, 0);
    // The port was held only to find a free one; it must be released before the allocator can bind
    // it.
    probe.Close();
    PortCounter counter;
    uint32_t before = counter.Peek();
    PortPair pair;
    ASSERT_EQ(counter.AllocatePortPair(AF_INET, "127.0.0.1", port, pair), 0);
    EXPECT_EQ(pair.port, port);
    EXPECT_EQ(counter.Peek(), before);
}

TEST_F(KestrowPortCounter, LockHeldByAnotherProcessDoesNotBlockForever) {
    // Made before the fork so that the lock file exists: the child opens it without O_CREAT.
    PortCounter counter;
    ASSERT_TRUE(counter.Shared());
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    std::string lockPath = dir.Path() + "/LiveRTSP";
    pid_t holder = fork();
    if (holder == 0) {
        // An flock lock belongs to the open file. The child opens its own, since a descriptor
        // inherited from the parent would share the parent's lock and not stand in its way.
        int fd = open(lockPath.c_str(), O_RDWR);
        flock(fd, LOCK_EX);
        if (write(ready[1], "x", 1) != 1) _exit(1);
        sleep(30);
        _exit(0);
    }
    char c;
    // The byte arrives after the child has taken the lock, so the time measured below starts with
    // the lock held.
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    auto began = std::chrono::steady_clock::now();
    PortPair pair;
    EXPECT_EQ(counter.AllocatePortPair(AF_INET, "127.0.0.1", 0, pair), 0);
    auto took = std::chrono::steady_clock::now() - began;
    EXPECT_LT(took, std::chrono::milliseconds(PortCounter::kLockWaitMs + 2000));
    // The lower bound shows that the call did wait for the lock, and the upper one that it gave up
    // in time. It then still hands out a pair, without the lock.
    EXPECT_GE(took, std::chrono::milliseconds(PortCounter::kLockWaitMs - 100));
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    close(ready[0]);
    close(ready[1]);
}

TEST_F(KestrowPortCounter, FolderOpenToOthersIsNotUsed) {
    // The runtime folder open to others: the counter goes to the private
    // fallback; that one open to others as well: it is kept per process.
    chmod(dir.Path().c_str(), 0755);
    {
        // The inner block ends this counter's life before its folder is removed below.
        PortCounter counter;
        EXPECT_TRUE(counter.Shared());
        EXPECT_TRUE(std::filesystem::exists(fallback + "/LiveRTSPMem"));
    }
    std::filesystem::remove_all(fallback);
    ASSERT_EQ(mkdir(fallback.c_str(), 0755), 0);
    PortCounter counter;
    EXPECT_FALSE(counter.Shared());
    PortPair a, b;
    ASSERT_EQ(counter.AllocatePortPair(AF_INET, "127.0.0.1", 0, a), 0);
    ASSERT_EQ(counter.AllocatePortPair(AF_INET, "127.0.0.1", 0, b), 0);
    // Without a shared file the counter still moves on within the process, so the second pair lies
    // above the first.
    EXPECT_GT(b.port, a.port);
    EXPECT_FALSE(std::filesystem::exists(dir.Path() + "/LiveRTSPMem"));
    EXPECT_FALSE(std::filesystem::exists(fallback + "/LiveRTSPMem"));
}

TEST_F(KestrowPortCounter, ProcessesWithoutARuntimeFolderStillShareTheCounter) {
    // A shell without a login session has no runtime folder. One process holds
    // ten pairs while a second one opens its session: the second must go on
    // from the first's counter, not try the same ten pairs and give up.
    unsetenv("XDG_RUNTIME_DIR");
    ASSERT_EQ(mkdir(fallback.c_str(), 0700), 0);
    const int start = 20000 + static_cast<int>(getpid() % 10000) * 2;  // away from other tests' pairs
    WriteCounter(fallback, static_cast<uint32_t>(start));
    int holding[2], release[2];
    ASSERT_EQ(pipe(holding), 0);
    ASSERT_EQ(pipe(release), 0);
    Child holder = Fork([&] {
        close(release[1]);  // so that the read below ends with this test
        PortCounter counter;
        std::vector<PortPair> held(10);
        std::string text;
        for (auto& pair : held) {
            if (counter.AllocatePortPair(AF_INET, nullptr, 0, pair) != 0) return std::string("fail");
            text += std::to_string(pair.port) + " ";
        }
        char c;
        if (write(holding[1], "h", 1) != 1) return std::string("fail");
        // read gives 0 once each copy of the write end is closed, the child's own included; the
        // test's close of release[1] is the signal.
        while (read(release[0], &c, 1) > 0) {
        }  // holds the pairs until the test closes its end
        return text;
    });
    // With the test's copy closed, the read below returns 0 instead of waiting if the holder ends
    // without sending its byte.
    close(holding[1]);
    close(release[0]);
    char c;
    const bool holds = read(holding[0], &c, 1) == 1;
    close(holding[0]);
    // Collect in the message below waits for the holder to exit, so the holder must first be let
    // go.
    if (!holds) close(release[1]);
    ASSERT_TRUE(holds) << Collect(holder);
    Child second = Fork([] {
        PortCounter counter;
        PortPair pair;
        return counter.AllocatePortPair(AF_INET, nullptr, 0, pair) == 0 ? std::to_string(pair.port)
                                                                        : std::string("fail");
    });
    // Must come before release[1] is closed: the second child inherited a copy of that end, and
    // the holder sees the end of the pipe only after this child has exited too.
    const std::string secondText = Collect(second);
    close(release[1]);  // the holder lets its pairs go
    const std::string held = Collect(holder);
    ASSERT_EQ(held.find("fail"), std::string::npos);
    ASSERT_NE(secondText, "fail") << "pairs held by the other process: " << held;
    // The text ends in a space, so the search starts at the last digit, size - 2, and finds the
    // space before the last number: "24706 24708 " gives 24708.
    const int last = std::stoi(held.substr(held.rfind(' ', held.size() - 2) + 1));
    EXPECT_GT(std::stoi(secondText), last);
}

}  // namespace port_counter_test
