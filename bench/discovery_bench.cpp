// Discovery under a burst: the simulated responder plays 1,000 devices in a
// network namespace, all answering one probe at once. For 5 probe rounds it
// measures the time from the probe to the 1,000th callback of libScoutline and
// how many replies were lost, against a plain UDP socket receiving the same
// burst (the named peer). Needs root for the namespaces.

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "discovery/scoutline.h"
#include "tests/support/netns.h"
#include "tests/support/process.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kDevices = 1000;
constexpr int kRounds = 5;

int64_t Ns(Clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

// steady_clock and Python's time.monotonic_ns() both read CLOCK_MONOTONIC.
struct Replied {
    int64_t probeNs = 0, firstNs = 0, lastNs = 0;
    int count = 0;
};

std::vector<Replied> RepliedLines(const std::string& path) {
    std::vector<Replied> out;
    std::istringstream lines(testsupport::ReadFile(path));
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string kind;
        Replied r;
        words >> kind;
        if (kind != "REPLIED") continue;
        words >> r.probeNs >> r.firstNs >> r.lastNs >> r.count;
        out.push_back(r);
    }
    return out;
}

std::mutex arrivalsLock;
std::vector<int64_t> arrivals;

void OnReport(unsigned int, char*, long) {
    int64_t now = Ns(Clock::now());
    std::lock_guard guard(arrivalsLock);
    arrivals.push_back(now);
}

struct Round {
    int received = 0;
    double toLastMs = -1;     // probe to the 1,000th report
    double afterSentMs = -1;  // last reply sent to the 1,000th report
    double sendingMs = 0;     // how long the responder took to send the burst
};

Round Measure(const Replied& r, const std::vector<int64_t>& times) {
    Round round;
    round.sendingMs = (r.lastNs - r.probeNs) / 1e6;
    std::vector<int64_t> mine;
    for (int64_t t : times) {
        if (t >= r.probeNs && t < r.probeNs + 2'000'000'000) mine.push_back(t);
    }
    std::sort(mine.begin(), mine.end());
    round.received = static_cast<int>(mine.size());
    if (round.received >= kDevices) {
        round.toLastMs = (mine[kDevices - 1] - r.probeNs) / 1e6;
        round.afterSentMs = (mine[kDevices - 1] - r.lastNs) / 1e6;
    }
    return round;
}

// The named peer: one plain socket tied to the adapter, sending the same probe
// and counting replies, nothing else.
std::vector<int64_t> PlainSocketRound(int fd) {
    std::vector<int64_t> times;
    char probe[480] = {};
    probe[0] = static_cast<char>(1000 & 0xFF);
    probe[1] = static_cast<char>(1000 >> 8);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(20000);
    to.sin_addr.s_addr = htonl(INADDR_BROADCAST);
    sendto(fd, probe, sizeof probe, MSG_DONTROUTE, reinterpret_cast<sockaddr*>(&to), sizeof to);
    char buffer[8192];
    auto deadline = Clock::now() + std::chrono::seconds(2);
    while (static_cast<int>(times.size()) < kDevices && Clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        while (recv(fd, buffer, sizeof buffer, MSG_DONTWAIT) > 0)
            times.push_back(Ns(Clock::now()));
    }
    return times;
}

double Median(std::vector<double> values) {
    if (values.empty()) return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main() {
    std::string reason = testsupport::NetnsUnavailableReason();
    if (!reason.empty()) {
        std::printf("discovery bench skipped: %s\n", reason.c_str());
        return 0;
    }
    testsupport::NetnsLab lab;
    if (!lab.Ok() || !lab.AddLink("c0", {"10.31.1.2/24"}, "d0", "10.31.1.1/24")) {
        std::fprintf(stderr, "cannot make the namespaces: %s\n", lab.Error().c_str());
        return 1;
    }
    testsupport::TempDir dir;
    std::string record = dir.File("record.txt");
    std::string python = access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
    testsupport::ChildProcess responder({"ip", "netns", "exec", lab.DeviceNs(), python,
                                         testsupport::SourcePath("tests/fakes/vardex_responder.py"),
                                         "--interfaces", "d0", "--record", record, "--count",
                                         std::to_string(kDevices)});
    for (int i = 0; i < 500 && responder.Log().find("ready") == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (responder.Log().find("ready") == std::string::npos) {
        std::fprintf(stderr, "responder did not start: %s\n", responder.Log().c_str());
        return 1;
    }
    arrivals.reserve(kDevices * (kRounds + 2));

    std::vector<Round> library, plain;
    {
        testsupport::NetnsLab::ClientScope scope(lab);
        if (!scope.Entered() || !testsupport::InsideTestNamespace()) return 1;  // never probe outside
        CScoutline* handle = Scoutline_Initialize();
        Scoutline_Start(handle, DiscoveryVardex, OnReport, 10000, 0);
        auto deadline = Clock::now() + std::chrono::seconds(20);
        while (RepliedLines(record).size() < kRounds && Clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        Scoutline_Stop(handle);
        Scoutline_Destroy(handle);
        std::vector<Replied> rounds = RepliedLines(record);
        std::vector<int64_t> times;
        {
            std::lock_guard guard(arrivalsLock);
            times = arrivals;
        }
        for (size_t i = 0; i < rounds.size() && i < kRounds; ++i)
            library.push_back(Measure(rounds[i], times));

        int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        int one = 1, size = 4 << 20;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &one, sizeof one);
        setsockopt(fd, SOL_SOCKET, SO_BINDTODEVICE, "c0", 2);
        setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &size, sizeof size);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_port = htons(20001);
        bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
        for (int i = 0; i < kRounds; ++i) {
            size_t before = RepliedLines(record).size();
            std::vector<int64_t> got = PlainSocketRound(fd);
            for (int w = 0; w < 100 && RepliedLines(record).size() <= before; ++w) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            std::vector<Replied> all = RepliedLines(record);
            if (all.size() > before) plain.push_back(Measure(all[before], got));
        }
        close(fd);
    }

    std::printf("discovery burst: %d devices answering one probe, %d rounds (libScoutline vs plain socket)\n",
                kDevices, kRounds);
    std::vector<double> libraryTimes, plainTimes, lags;
    int lost = 0;
    for (size_t i = 0; i < library.size(); ++i) {
        const Round& r = library[i];
        std::printf(
            "  round %zu: burst sent in %.1f ms; 1000th callback %.1f ms after the probe, %.1f ms after the "
            "last "
            "reply sent; lost %d\n",
            i + 1, r.sendingMs, r.toLastMs, r.afterSentMs, kDevices - std::min(r.received, kDevices));
        lost += kDevices - std::min(r.received, kDevices);
        if (r.toLastMs >= 0) libraryTimes.push_back(r.toLastMs);
        if (r.afterSentMs >= 0) lags.push_back(r.afterSentMs);
    }
    for (const Round& r : plain) {
        if (r.toLastMs >= 0) plainTimes.push_back(r.toLastMs);
    }
    double lib = Median(libraryTimes), peer = Median(plainTimes);
    std::printf("  replies lost over %zu rounds: %d\n", library.size(), lost);
    std::printf("  probe to 1000th callback, median: %.1f ms (plain socket: %.1f ms, ratio %.2f)\n", lib,
                peer, peer > 0 ? lib / peer : 0.0);
    double worstLag = lags.empty() ? -1 : *std::max_element(lags.begin(), lags.end());
    std::printf("  1000th callback after the last reply sent, worst: %.1f ms\n", worstLag);
    bool met = library.size() == kRounds && lost == 0 && worstLag >= 0 && worstLag <= 100;
    std::printf("  target (no reply lost, within 100 ms of the last reply): %s\n", met ? "met" : "MISSED");
    return 0;
}
