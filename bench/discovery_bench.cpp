// Discovery under a burst: the simulated responder plays 5,000 devices in a
// network namespace, each answering one probe at once from its own address.
// For 5 probe rounds it measures the time from the probe to the callback that
// brings the 5,000th distinct device (by MAC) of libScoutline and how many
// devices were missed, against a plain UDP socket receiving the same burst
// (the named peer, counting distinct senders). Both take the receive buffer a
// normal user gets (SO_RCVBUF within net.core.rmem_max). Needs root for the
// namespaces. Exit 1 on any loss or a missed goal.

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
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_support.h"
#include "bench/device_lab.h"
#include "discovery/scoutline.h"
#include "tests/support/netns.h"
#include "tests/support/process.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kDevices = 5000;
constexpr int kRounds = 5;

// "1st", "2nd", "3rd", "11th", "5000th"...
std::string Ordinal(int n) {
    const int lastTwo = n % 100, last = n % 10;
    const char* suffix = (lastTwo >= 11 && lastTwo <= 13) ? "th"
                         : last == 1                      ? "st"
                         : last == 2                      ? "nd"
                         : last == 3                      ? "rd"
                                                          : "th";
    return std::to_string(n) + suffix;
}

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

// When a device (MAC text, or sender address for the plain socket) was reported.
struct Arrival {
    int64_t ns;
    std::string device;
};

std::mutex arrivalsLock;
std::vector<Arrival> arrivals;

void OnReport(unsigned int, char* text, long) {
    int64_t now = Ns(Clock::now());
    const char* mac = std::strstr(text, " mac=\"");
    const char* end = mac == nullptr ? nullptr : std::strchr(mac + 6, '"');
    std::lock_guard guard(arrivalsLock);
    arrivals.push_back({now, end == nullptr ? std::string() : std::string(mac + 6, end)});
}

struct Round {
    int received = 0;
    double toLastMs = -1;     // probe to the report of the last device
    double afterSentMs = -1;  // last reply sent to the report of the last device
    double sendingMs = 0;     // how long the responder took to send the burst
};

// Distinct devices reported within 2 s of the round's probe, and when the last new one came.
Round Measure(const Replied& r, std::vector<Arrival> reports) {
    Round round;
    round.sendingMs = (r.lastNs - r.probeNs) / 1e6;
    std::sort(reports.begin(), reports.end(), [](const Arrival& a, const Arrival& b) { return a.ns < b.ns; });
    std::set<std::string> seen;
    for (const Arrival& a : reports) {
        if (a.ns < r.probeNs || a.ns >= r.probeNs + 2'000'000'000 || a.device.empty()) continue;
        if (!seen.insert(a.device).second) continue;
        if (static_cast<int>(seen.size()) == kDevices) {
            round.toLastMs = (a.ns - r.probeNs) / 1e6;
            round.afterSentMs = (a.ns - r.lastNs) / 1e6;
        }
    }
    round.received = static_cast<int>(seen.size());
    return round;
}

// The named peer: one plain socket tied to the adapter, sending the same probe
// and noting each reply's sender, nothing else.
std::vector<Arrival> PlainSocketRound(int fd) {
    std::vector<Arrival> times;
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
        sockaddr_in from{};
        socklen_t length = sizeof from;
        while (recvfrom(fd, buffer, sizeof buffer, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from),
                        &length) > 0) {
            times.push_back({Ns(Clock::now()), std::to_string(from.sin_addr.s_addr)});
            length = sizeof from;
        }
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
    if (!reason.empty()) return bench::Verdict("discovery_bench", "not measured: " + reason, false);
    testsupport::NetnsLab lab;
    testsupport::TempDir dir;
    reason = bench::SetUpDeviceLab(lab, kDevices, dir.Path());
    if (!reason.empty()) return bench::Verdict("discovery_bench", "not measured: " + reason, false);
    std::string record = dir.File("record.txt");
    testsupport::ChildProcess responder({"ip", "netns", "exec", lab.DeviceNs(), bench::Python(),
                                         bench::Fixture("tests/fakes/vardex_responder.py"), "--interfaces",
                                         "d0", "--record", record, "--count", std::to_string(kDevices),
                                         "--own-addresses"});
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
        std::vector<Arrival> times;
        {
            std::lock_guard guard(arrivalsLock);
            times = arrivals;
        }
        for (size_t i = 0; i < rounds.size() && i < kRounds; ++i)
            library.push_back(Measure(rounds[i], times));

        int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        int one = 1, size = 4 << 20;  // what the library asks for, within the same limit
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &one, sizeof one);
        setsockopt(fd, SOL_SOCKET, SO_BINDTODEVICE, "c0", 2);
        setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_port = htons(20001);
        bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
        for (int i = 0; i < kRounds; ++i) {
            size_t before = RepliedLines(record).size();
            std::vector<Arrival> got = PlainSocketRound(fd);
            for (int w = 0; w < 100 && RepliedLines(record).size() <= before; ++w) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            std::vector<Replied> all = RepliedLines(record);
            if (all.size() > before) plain.push_back(Measure(all[before], got));
        }
        close(fd);
    }

    std::printf(
        "discovery burst: %d devices, each answering one probe from its own address, %d rounds "
        "(libScoutline vs plain socket)\n",
        kDevices, kRounds);
    const std::string last = Ordinal(kDevices);
    std::vector<double> libraryTimes, plainTimes, lags;
    int missed = 0;
    for (size_t i = 0; i < library.size(); ++i) {
        const Round& r = library[i];
        std::printf(
            "  round %zu: burst sent in %.1f ms; %d distinct devices; the %s %.1f ms after the probe, "
            "%.1f ms after the last reply sent\n",
            i + 1, r.sendingMs, r.received, last.c_str(), r.toLastMs, r.afterSentMs);
        missed += kDevices - std::min(r.received, kDevices);
        if (r.toLastMs >= 0) libraryTimes.push_back(r.toLastMs);
        if (r.afterSentMs >= 0) lags.push_back(r.afterSentMs);
    }
    int plainMissed = 0;
    for (const Round& r : plain) {
        if (r.toLastMs >= 0) plainTimes.push_back(r.toLastMs);
        plainMissed += kDevices - std::min(r.received, kDevices);
    }
    const double lib = Median(libraryTimes), peer = Median(plainTimes);
    const double worstLag = lags.empty() ? -1 : *std::max_element(lags.begin(), lags.end());
    std::printf("  plain socket: %zu rounds, %d senders missed, %s sender %.1f ms after the probe (median)\n",
                plain.size(), plainMissed, last.c_str(), peer);
    std::printf("  %s device after the last reply sent, worst: %.1f ms\n", last.c_str(), worstLag);
    char figures[240];
    std::snprintf(figures, sizeof figures,
                  "%d devices missed over %zu rounds (goal 0); probe to %s device %.1f ms, plain socket "
                  "%.1f ms, ratio %.2f; worst lag %.1f ms (goal <= 100)",
                  missed, library.size(), last.c_str(), lib, peer, peer > 0 ? lib / peer : 0.0, worstLag);
    const bool met = library.size() == kRounds && missed == 0 && worstLag >= 0 && worstLag <= 100;
    return bench::Verdict("discovery_bench", figures, met);
}
