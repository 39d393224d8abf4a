// Many Kestrow sessions receiving framed data over loopback TCP from the
// Python device peer (tests/fakes/stream_peer.py, stream mode): CPU time our
// process uses per session-minute, and bytes lost (must be 0).
//   kestrow_bench [sessions=64] [seconds=20] [bytes-per-second-per-session=1000000]

#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_support.h"
#include "streaming/kestrow/client.h"
#include "streaming/kestrow/io_service.h"

namespace {

// Shared by every session and read by main while data still arrives, hence atomics. Relaxed adds
// are enough because no other data is published through these counts.
struct Totals {
    std::atomic<int64_t> bytes{0};
    std::atomic<int64_t> frames{0};
    std::atomic<int64_t> gaps{0};
    std::atomic<int64_t> badFrames{0};
};

// Reassembles the peer's frames (4-byte length, 4-byte sequence, payload).
class FrameClient : public Live5::CClient {
public:
    FrameClient(int index, Live5::CIOService* service, Totals& totals)
        : CClient(index, service, nullptr, nullptr), totals_(totals) {}

    int OnConnected() override {
        EnableOverlappedSend();
        return PostReceive();
    }
    // Frames ignore call boundaries, so the parse state lives in the members between calls. A
    // frame with 5 payload bytes that arrives as 6 and then 7 bytes leaves headerHave_ at 6 after
    // the first call; the second call completes the header with 2 bytes and takes the other 5 as
    // payload. The byte total includes headers, to compare with what the peer reports as sent.
    int OnReceive(const uint8_t* data, uint32_t length, int) override {
        TouchReceiveTime();
        totals_.bytes.fetch_add(length, std::memory_order_relaxed);
        for (uint32_t i = 0; i < length;) {
            if (headerHave_ < 8) {
                header_[headerHave_++] = data[i++];
                if (headerHave_ == 8) {
                    payloadLeft_ = Be32(header_);
                    uint32_t seq = Be32(header_ + 4);
                    // An oversized length is only counted; the parser still skips that many bytes
                    // as payload.
                    if (payloadLeft_ > (1u << 20)) totals_.badFrames.fetch_add(1);
                    // The first frame of a session must carry sequence 0. After a jump the
                    // expectation follows the received number, so one jump counts once: expecting
                    // 5 and getting 7 adds one gap, and 8 is expected next.
                    if (seq != nextSeq_) totals_.gaps.fetch_add(1);
                    nextSeq_ = seq + 1;
                }
                continue;
            }
            // Never reaches past the current frame, so the rest of the data is parsed as the next
            // header.
            uint32_t take = std::min(payloadLeft_, length - i);
            i += take;
            payloadLeft_ -= take;
            if (payloadLeft_ == 0) {
                headerHave_ = 0;
                totals_.frames.fetch_add(1, std::memory_order_relaxed);
            }
        }
        // An empty payload whose header ends exactly at the end of the data leaves the loop before
        // the payload step, so the frame is finished here. With more data behind it, the loop
        // finishes it with a take of 0.
        if (headerHave_ == 8 && payloadLeft_ == 0) {
            headerHave_ = 0;
            totals_.frames.fetch_add(1, std::memory_order_relaxed);
        }
        return 0;
    }

private:
    static uint32_t Be32(const uint8_t* p) {
        // Each byte is widened before its shift, since a plain uint8_t would be promoted to signed
        // int. The bytes 00 00 1F F8 give 8184.
        return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
    }
    Totals& totals_;
    uint8_t header_[8] = {};
    uint32_t headerHave_ = 0;
    uint32_t payloadLeft_ = 0;
    uint32_t nextSeq_ = 0;
};

extern "C" char** environ;

// The peer with its stdout on a pipe.
FILE* StartPeer(const std::vector<std::string>& args, pid_t& pid) {
    int fds[2];
    if (pipe(fds) != 0) return nullptr;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<char*> argv;
    // The pointers borrow from args, which must stay unchanged until the spawn returns.
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent has to drop its write end, or reading the pipe would never reach end of file
    // after the peer exits.
    close(fds[1]);
    // posix_spawnp returns the error number itself, so any nonzero value is a failure.
    if (rc != 0) {
        close(fds[0]);
        return nullptr;
    }
    // The stream takes over the read end, and fclose on it closes the descriptor.
    return fdopen(fds[0], "r");
}

// User plus system time of all threads in this process. The peer is a separate process, so its CPU
// time stays out.
double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    int sessions = argc > 1 ? std::atoi(argv[1]) : 64;
    double seconds = argc > 2 ? std::atof(argv[2]) : 20.0;
    long rate = argc > 3 ? std::atol(argv[3]) : 1000000;  // 8 Mbit/s
    std::string script = bench::Fixture("tests/fakes/stream_peer.py");
    std::string python = bench::Python();
    pid_t peerPid = -1;
    FILE* peer = StartPeer({python, script, "--mode", "stream", "--frame", "8184", "--rate",
                            std::to_string(rate), "--seconds", std::to_string(seconds)},
                           peerPid);
    if (peer == nullptr) {
        std::fprintf(stderr, "cannot start %s\n", script.c_str());
        return 1;
    }
    char line[256];
    int port = 0;
    // Blocks until the peer announces its port, so no session is opened before it listens.
    if (std::fgets(line, sizeof line, peer) == nullptr || std::sscanf(line, "listening %d", &port) != 1) {
        std::fprintf(stderr, "peer did not start\n");
        return 1;
    }

    // Declared before the service so that it is destroyed after it; the clients hold references to
    // it.
    Totals totals;
    Live5::CIOService service;
    service.SetClientMaker([&totals](Live5::CIOService& s, const Live5ConnectInfo& info) {
        return std::make_shared<FrameClient>(info.sessionIndex, &s, totals);
    });
    if (service.Start(sessions, 0) != 1) return 1;
    std::string url = "http://127.0.0.1:" + std::to_string(port) + "/stream";
    // Taken after the service has started, so startup is left out but opening the sessions is
    // counted.
    double cpuStart = CpuSeconds();
    auto wallStart = std::chrono::steady_clock::now();
    for (int i = 0; i < sessions; ++i) {
        Live5ConnectInfo info{};
        info.sessionIndex = i;
        info.url = url.c_str();
        info.protocol = 104;
        if (service.OpenSession(info) != 1) {
            std::fprintf(stderr, "session %d did not open\n", i);
            return 1;
        }
    }
    int64_t sent = 0;
    // Waits for one "sent" line per session and adds up their byte counts. Other lines are
    // ignored, and end of file ends the wait early if the peer exits.
    for (int done = 0; done < sessions && std::fgets(line, sizeof line, peer) != nullptr;) {
        int n = 0;
        long long bytes = 0;
        if (std::sscanf(line, "sent %d %lld", &n, &bytes) == 2) {
            sent += bytes;
            ++done;
        }
    }
    // Let the last bytes in flight arrive.
    auto drainUntil = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Ends as soon as everything sent has arrived; after 5 seconds whatever is still missing
    // counts as lost.
    while (totals.bytes.load() < sent && std::chrono::steady_clock::now() < drainUntil) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // CPU, wall time and received bytes are all read before Stop, so teardown is not in the
    // figures.
    double cpu = CpuSeconds() - cpuStart;
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    int64_t received = totals.bytes.load();
    service.Stop();
    kill(peerPid, SIGTERM);
    // Reaps the terminated peer so it does not remain a zombie.
    waitpid(peerPid, nullptr, 0);
    std::fclose(peer);

    // Uses the requested duration, not the measured wall time: 64 sessions for 20 s make 21.33
    // session-minutes.
    double sessionMinutes = sessions * seconds / 60.0;
    std::printf("kestrow_bench: %d sessions x %.0f s at %.1f Mbit/s each (peer: Python stream_peer.py)\n",
                sessions, seconds, rate * 8 / 1e6);
    // With the defaults, 1,280,000,000 bytes sent in total come out as 8.00 Mbit/s per session.
    std::printf("  achieved      %.2f Mbit/s per session\n", sent * 8 / 1e6 / seconds / sessions);
    std::printf("  CPU used      %.3f s over %.1f s wall\n", cpu, wall);
    std::printf("  CPU per session-minute  %.4f s\n", cpu / sessionMinutes);
    std::printf(
        "  bytes sent %lld, received %lld, lost %lld; frames %lld, sequence gaps %lld, bad frames %lld\n",
        static_cast<long long>(sent), static_cast<long long>(received),
        static_cast<long long>(sent - received), static_cast<long long>(totals.frames.load()),
        static_cast<long long>(totals.gaps.load()), static_cast<long long>(totals.badFrames.load()));
    char figures[160];
    std::snprintf(figures, sizeof figures, "%.4f CPU s per session-minute, %lld bytes lost (goal: none lost)",
                  cpu / sessionMinutes, static_cast<long long>(sent - received));
    // The verdict rests on delivery alone; CPU time is reported but has no limit.
    return bench::Verdict("kestrow_bench", figures,
                          sent == received && totals.gaps.load() == 0 && totals.badFrames.load() == 0);
}
