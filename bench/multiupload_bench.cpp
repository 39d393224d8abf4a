// Ten devices take one 64 MB firmware file at once through the library's
// firmware feeder (its pool of ten, the multipart upload streamed from disk),
// beside ten libcurl multipart uploads in this process on ten threads against
// the same ten C++ sinks in the same run; the order turns round by round, and
// every sink must take the whole file in each run.
//   multiupload_bench [megabytes] [rounds]
// Prints both wall times (the best of the rounds), the ratio and the growth
// of this process's peak resident memory during the feeder's runs. Goals:
// at most 1.2x libcurl's wall time, and less than 32 MiB of growth.

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_support.h"
#include "bench/curl_peer.h"
#include "bench/http_sink.h"
#include "multisetup/setup_job.h"
#include "multisetup/upgrade_feeders.h"

namespace {

constexpr int kDevices = 10;

double PeakSelfMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return bench::PeakMiB(usage);
}

// The analytics upgrade on "Pardeen" devices: the sinks' "res=200" ends each
// device at "Success" without a reboot wait. No window: nothing to report to.
bool RunFeeder(const std::string& file, const std::vector<std::unique_ptr<bench::HttpSink>>& sinks) {
    multisetup::MultiSetupJob job;
    job.family = L"Pardeen";
    job.commonName = L"PD-1";
    job.upgradeType = UpgradeVca;
    job.firmwareFile = std::wstring(file.begin(), file.end());
    for (const auto& sink : sinks) {
        devices::SetupDeviceInfo device;
        device.modelType = L"Pardeen";
        device.address = L"127.0.0.1";
        device.port = sink->Port();
        device.user = L"admin";
        device.password = L"1234";
        job.devices.push_back(device);
    }
    multisetup::FirmwareFeeder(job);
    return true;
}

bool RunCurls(const std::string& file, const std::vector<std::unique_ptr<bench::HttpSink>>& sinks) {
    std::vector<std::thread> threads;
    std::atomic<int> failed{0};
    for (const auto& sink : sinks) {
        const std::string url =
            "http://127.0.0.1:" + std::to_string(sink->Port()) + "/system/vca_update.php?app=set";
        threads.emplace_back([&failed, url, &file] {
            if (!bench::CurlPostFile(url, "vcafimage", file, "admin:1234")) ++failed;
        });
    }
    for (std::thread& t : threads)
        t.join();
    return failed == 0;
}

// Each sink took the whole file in this run; the counts start again for the next one.
bool EverySinkTook(const std::vector<std::unique_ptr<bench::HttpSink>>& sinks, uint64_t atLeast) {
    const bool all =
        std::all_of(sinks.begin(), sinks.end(), [&](const auto& s) { return s->LastBody() >= atLeast; });
    for (const auto& sink : sinks)
        sink->Forget();
    return all;
}

}  // namespace

int main(int argc, char** argv) {
    const size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 64;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 2;
    // A name of this run's own, so runs at the same time do not share the file.
    const std::string file =
        (std::filesystem::temp_directory_path() / ("multiupload_bench." + std::to_string(getpid()) + ".img"))
            .string();
    bench::WritePatternFile(file, megabytes);
    const uint64_t size = static_cast<uint64_t>(megabytes) << 20;

    std::vector<std::unique_ptr<bench::HttpSink>> sinks;
    for (int i = 0; i < kDevices; ++i)
        sinks.push_back(std::make_unique<bench::HttpSink>());

    double feeder = 1e9, curl = 1e9, growth = 0;
    auto feederRun = [&] {
        const double before = PeakSelfMiB();
        feeder = std::min(
            feeder, bench::TimedRun([&] { return RunFeeder(file, sinks) && EverySinkTook(sinks, size); },
                                    "the feeder's uploads"));
        growth = std::max(growth, PeakSelfMiB() - before);
    };
    auto curlRun = [&] {
        curl = std::min(curl,
                        bench::TimedRun([&] { return RunCurls(file, sinks) && EverySinkTook(sinks, size); },
                                        "the libcurl uploads"));
    };
    for (int round = 0; round < rounds; ++round)
        bench::InTurn(round, feederRun, curlRun);
    std::remove(file.c_str());

    const double ratio = feeder / curl;
    std::printf(
        "%d devices x %zu MB  feeder %.3f s  libcurl x%d %.3f s  ratio %.2f  peak memory growth %.1f MiB\n",
        kDevices, megabytes, feeder, kDevices, curl, ratio, growth);
    char figures[160];
    std::snprintf(figures, sizeof figures, "ratio %.2f (goal 1.2), memory growth %.1f MiB (goal 32)", ratio,
                  growth);
    return bench::Verdict("multiupload_bench", figures, ratio <= 1.2 && growth < 32);
}
