// The device list under load: 20,000 devices added and then 20,000 updates
// written to the device table from another thread, shown by the list on the
// offscreen platform. Prints how long the adds took, how long the rows took to
// appear after the last add and after the last update, and the longest stall
// of the GUI event loop. Goals: the 20,000 adds within 2 s, rows shown within
// 1 s of the last add, no stall over 16 ms (one frame).

#include "app/devices/device_db.h"
#include "app/devices/device_spec.h"
#include "app/shell/views/child_view.h"
#include "app/shell/views/device_list_model.h"
#include "app/shell/views/device_record.h"
#include "bench/bench_support.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <time.h>

#include <atomic>
#include <cstdio>
#include <thread>

namespace {

constexpr int kDevices = 20000;
constexpr int kUpdates = 20000;

devices::DeviceCommonInfo Device(int n) {
    devices::DeviceCommonInfo d;
    wchar_t mac[32];
    swprintf(mac, 32, L"00:1A:2B:%02X:%02X:%02X", (n >> 16) & 0xFF, (n >> 8) & 0xFF, n & 0xFF);
    d.SetMacAddress(mac);
    d.modelName = L"VX-" + std::to_wstring(1000 + n % 17);
    d.name = L"camera " + std::to_wstring(n);
    d.addresses[0] = L"10." + std::to_wstring((n >> 16) & 0xFF) + L"." + std::to_wstring((n >> 8) & 0xFF) +
                     L"." + std::to_wstring(n & 0xFF);
    d.activeAddressIndex = 0;
    d.firmwareVersion = L"2.4." + std::to_wstring(n % 50);
    return d;
}

// The calling thread's CPU time: what the adds cost whatever else the machine runs.
int64_t ThreadCpuNs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    devices::DeviceInfoDB table;
    devices::VXDeviceSpec spec;
    corvexa::CChildView view;
    if (!view.Create(nullptr, nullptr, &spec, nullptr)) {
        std::fprintf(stderr, "the list could not be created\n");
        return 1;
    }
    view.resize(1000, 700);
    view.show();
    view.SortByColumn(corvexa::CChildView::kColIp, true);  // sorted, as users usually have it
    table.Attach(&view);
    // Start-up (fonts, first paint) is not the list's load.
    QElapsedTimer warm;
    warm.start();
    while (warm.elapsed() < 300)
        QApplication::processEvents(QEventLoop::AllEvents, 50);

    using Clock = std::chrono::steady_clock;
    std::atomic<int64_t> lastAddNs{0}, lastUpdateNs{0}, addsCpuNs{0};
    std::atomic<bool> fed{false};
    const Clock::time_point start = Clock::now();
    auto since = [&](Clock::time_point t) {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(t - start).count();
    };

    std::thread feeder([&] {
        for (int i = 1; i <= kDevices; ++i)
            table.Add(Device(i));
        lastAddNs = since(Clock::now());
        addsCpuNs = ThreadCpuNs();
        for (int u = 0; u < kUpdates; ++u) {
            devices::DeviceCommonInfo d = Device(1 + u % kDevices);
            d.checkState = u % 3;
            d.checkPending = false;
            d.name += L" #" + std::to_wstring(u);
            table.Update(d);
        }
        lastUpdateNs = since(Clock::now());
        fed = true;
    });

    // A fast timer measures how long the event loop goes without turning.
    int64_t longestStallNs = 0;
    int64_t longestStallAtNs = 0;
    int64_t longestStallCpuNs = 0;  // the GUI thread's own CPU in it: the rest is waiting for a core
    int64_t lastTickCpu = ThreadCpuNs();
    int stallsOver16 = 0, stallsOver50 = 0;
    int64_t allRowsNs = -1;
    int64_t lastTick = since(Clock::now());
    QEventLoop loop;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const int64_t now = since(Clock::now());
        const int64_t cpu = ThreadCpuNs();
        stallsOver16 += now - lastTick > 16'000'000;
        stallsOver50 += now - lastTick > 50'000'000;
        if (now - lastTick > longestStallNs) {
            longestStallNs = now - lastTick;
            longestStallAtNs = now;
            longestStallCpuNs = cpu - lastTickCpu;
        }
        lastTick = now;
        lastTickCpu = cpu;
        if (allRowsNs < 0 && view.Model()->rowCount() == kDevices) allRowsNs = now;
        if (fed && !view.HasPending()) {
            // The last update written must be the one shown.
            loop.quit();
        }
    });
    ticker.start(1);
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    loop.exec();
    const int64_t doneNs = since(Clock::now());
    feeder.join();
    table.Detach(&view);

    int lastShown = 0;
    for (auto* r : view.Model()->ShownRecords())
        if (r->Device().name.find(L" #" + std::to_wstring(kUpdates - 1)) != std::wstring::npos) ++lastShown;

    const double addLag = allRowsNs < 0 ? -1 : (allRowsNs - lastAddNs.load()) / 1e6;
    std::printf("devicelist: %d adds + %d updates through the table, list sorted by IP address\n", kDevices,
                kUpdates);
    std::printf("  feeding took             %8.1f ms (adds %.1f ms)\n", lastUpdateNs.load() / 1e6,
                lastAddNs.load() / 1e6);
    std::printf("  all rows shown after     %8.1f ms from the last add (target <= 1000)\n",
                addLag < 0 ? -1.0 : std::max(0.0, addLag));
    std::printf("  all updates shown after  %8.1f ms from the last update\n",
                (doneNs - lastUpdateNs.load()) / 1e6);
    std::printf("  total                    %8.1f ms\n", doneNs / 1e6);
    std::printf("  adds took                %8.1f ms (target <= 2000), %.1f ms CPU of the feeding thread\n",
                lastAddNs.load() / 1e6, addsCpuNs.load() / 1e6);
    std::printf(
        "  longest event-loop stall %8.1f ms (target <= 16), ending at %.1f ms, %.1f ms CPU of the GUI "
        "thread\n",
        longestStallNs / 1e6, longestStallAtNs / 1e6, longestStallCpuNs / 1e6);
    std::printf("  turns slower than 16 ms: %d, slower than 50 ms: %d\n", stallsOver16, stallsOver50);
    std::printf("  rows %d, last update shown: %s\n", view.Model()->rowCount(),
                lastShown == 1 ? "yes" : "no");
    const bool ok = allRowsNs >= 0 && addLag <= 1000 && longestStallNs <= 16'000'000 &&
                    lastAddNs.load() <= 2'000'000'000 && lastShown == 1;
    char figures[200];
    std::snprintf(
        figures, sizeof figures,
        "adds %.1f ms (goal <= 2000), rows shown %.1f ms after the last add (goal <= 1000), longest "
        "stall %.1f ms (goal <= 16)",
        lastAddNs.load() / 1e6, addLag, longestStallNs / 1e6);
    return bench::Verdict("devicelist_bench", figures, ok);
}
