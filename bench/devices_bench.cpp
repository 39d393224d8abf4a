// The device table under 1,000 simulated devices in a network namespace
// (UDP discovery by tests/fakes/vardex_responder.py, HTTP by
// tests/fakes/device_http.py, every tenth device silent): the time from
// Start to 1,000 records in the table, and the time of one full check round,
// each printed beside its target. Needs root for the namespaces.

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cwchar>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/devices/device_checker.h"
#include "app/devices/device_finder.h"
#include "bench/bench_support.h"
#include "bench/device_lab.h"
#include "discovery/scoutline.h"
#include "tests/support/netns.h"
#include "tests/support/process.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
constexpr int kDevices = 1000;
constexpr int kSilentEvery = 10;
// The check round's goal, fixed so that a slow run cannot lower its own bar: on
// an 8-core machine (16 workers) the silent devices' time-outs spread evenly
// over the workers plus the one unforeseen tail come to 55-56 s. The bound
// worked out from the run itself is printed beside it.
constexpr double kRoundGoalMs = 56000;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

bool WaitFor(const std::unique_ptr<testsupport::ChildProcess>& child, std::chrono::seconds within) {
    auto deadline = Clock::now() + within;
    while (child->Log().find("ready") == std::string::npos) {
        if (!child->Running() || Clock::now() > deadline) return false;
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

}  // namespace

int main() {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::string reason = testsupport::NetnsUnavailableReason();
    if (!reason.empty()) return bench::Verdict("devices_bench", "not measured: " + reason, false);
    testsupport::NetnsLab lab;
    testsupport::TempDir dir;
    reason = bench::SetUpDeviceLab(lab, kDevices, dir.Path());
    if (!reason.empty()) return bench::Verdict("devices_bench", "not measured: " + reason, false);

    auto http = std::make_unique<testsupport::ChildProcess>(std::vector<std::string>{
        "ip", "netns", "exec", lab.DeviceNs(), bench::Python(), bench::Fixture("tests/fakes/device_http.py"),
        "--generate", std::to_string(kDevices), "--prefix", "10.77", "--silent-every",
        std::to_string(kSilentEvery)});
    auto udp = std::make_unique<testsupport::ChildProcess>(
        std::vector<std::string>{"ip", "netns", "exec", lab.DeviceNs(), bench::Python(),
                                 bench::Fixture("tests/fakes/vardex_responder.py"), "--interfaces", "d0",
                                 "--record", dir.File("udp.txt"), "--count", std::to_string(kDevices)});
    if (!WaitFor(http, 60s) || !WaitFor(udp, 20s)) {
        std::printf("devices_bench: simulated devices did not start\n%s\n%s\n", http->Log().c_str(),
                    udp->Log().c_str());
        return 1;
    }

    testsupport::NetnsLab::ClientScope scope(lab);
    if (!scope.Entered() || !testsupport::InsideTestNamespace()) return 1;
    std::string models = bench::Fixture("resources/ModelList.xml");
    std::wstring modelPath(models.begin(), models.end());
    devices::DeviceInfoDB db;
    devices::VXDeviceSpec spec;
    db.Attach(&spec);
    devices::DeviceFinder finder(&db, devices::DeviceSettings{}, modelPath);

    auto started = Clock::now();
    finder.Start(DiscoveryVardex);
    while (db.Count() < static_cast<size_t>(kDevices) && Clock::now() - started < 30s)
        std::this_thread::sleep_for(5ms);
    double tableMs = Ms(Clock::now() - started);
    std::printf(
        "devices_bench: %zu records in the table %.0f ms after Start (target: within one probe period, "
        "3000 ms)\n",
        db.Count(), tableMs);
    finder.Stop();

    // One answering device alone: the slowest request chain of a check that succeeds.
    devices::DeviceChecker checker(&db, &spec);
    devices::DeviceList list;
    db.GetDeviceList(list);
    double oneMs = 0, silentMs = 0;
    for (const devices::DeviceCommonInfo& d : list) {
        if (d.GetAddress(0) == L"10.77.0.0" || d.GetAddress(0) == L"10.77.0.9") {
            auto t = Clock::now();
            checker.RunCheck(d, db.Generation());
            (d.GetAddress(0) == L"10.77.0.0" ? oneMs : silentMs) = Ms(Clock::now() - t);
        }
    }
    devices::DeviceCommonInfo first;
    for (devices::DeviceCommonInfo d : list) {  // everything waits for its check again
        d.checkPending = true;
        d.checkState = -1;
        if (db.Find(d, first)) {
            first.checkPending = true;
            first.checkState = -1;
            db.Update(first);
        }
    }

    // Silent devices and what their check costs in time-outs; an "UnknownModel" one whose "/config.txt"
    // never comes has no family to check and stays waiting for the next round.
    auto silentDevice = [](const std::wstring& address) {
        unsigned a = 0, b = 0;
        if (std::swscanf(address.c_str(), L"10.77.%u.%u", &a, &b) != 2) return false;
        return ((a << 8) + b) % kSilentEvery == kSilentEvery - 1;
    };
    size_t unwritable = 0;
    double silentTimeoutsMs = 0;
    for (const devices::DeviceCommonInfo& d : list) {
        if (!silentDevice(d.GetAddress(0))) continue;
        if (d.modelType == L"UnknownModel") {
            ++unwritable;
            silentTimeoutsMs += 3000;
        } else {
            silentTimeoutsMs += 2 * (d.modelType == L"Ostrel" ? 10000.0 : 3000.0);
        }
    }

    checker.SetRoundPause(3600s);
    started = Clock::now();
    checker.Start();
    size_t pending = list.size();
    while (pending > unwritable && Clock::now() - started < 120s) {
        std::this_thread::sleep_for(20ms);
        db.GetDeviceList(list);
        pending = 0;
        for (const devices::DeviceCommonInfo& d : list)
            pending += d.checkPending ? 1 : 0;
    }
    double roundMs = Ms(Clock::now() - started);
    size_t connected = 0, failed = 0;
    for (const devices::DeviceCommonInfo& d : list) {
        connected += d.checkState == 0;
        failed += d.checkState == 2;
    }
    checker.Stop();
    int workers = 2 * static_cast<int>(std::thread::hardware_concurrency());
    int silent = kDevices / kSilentEvery;
    // The work spread evenly over the workers, plus the tail no order can avoid: the checker starts
    // the checks with the long time-out first, but cannot know which new device stays silent, so one
    // such check (two 3 s time-outs) may start just as the queue runs dry (the bound of list
    // scheduling: total / workers + (1 - 1 / workers) x the longest unforeseen job).
    const double unforeseenMs = 2 * 3000.0 * (1.0 - 1.0 / workers);
    double target = std::ceil(double(kDevices) / workers) * oneMs + silentTimeoutsMs / workers + unforeseenMs;
    std::printf(
        "devices_bench: check round of %d devices (%d silent) %.0f ms: %zu connected, %zu failed, %zu "
        "pending (%zu silent of unknown model); one answering check %.1f ms, one silent check %.0f ms, %d "
        "workers\n",
        kDevices, silent, roundMs, connected, failed, pending, unwritable, oneMs, silentMs, workers);
    db.Detach(&spec);
    char figures[200];
    std::printf("  the round's bound worked out from this run: %.0f ms (ratio %.2f)\n", target,
                roundMs / target);
    std::snprintf(figures, sizeof figures,
                  "table filled in %.0f ms (goal <= 3000); check round %.0f ms (goal <= %.0f)", tableMs,
                  roundMs, kRoundGoalMs);
    const bool allChecked = pending == unwritable;
    return bench::Verdict("devices_bench", figures,
                          db.Count() >= static_cast<size_t>(kDevices) && tableMs <= 3000 && allChecked &&
                              roundMs <= kRoundGoalMs);
}
