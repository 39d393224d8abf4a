// The "Motion" tab of the setup window against GStreamer's RTSP server
// (tests/fakes/rtsp_server.py, reached through its RTSP-over-HTTP tunnel) and
// the simulated device (tests/fakes/cgi_device.py: the regions and the event
// stream), on the offscreen platform with the real libMarlock, in one run:
//
// (a) the longest GUI stall (the longest gap between the turns of a 5 ms timer
//     on the GUI thread, which also turns while a request waits live) from
//     ShowSetup through 5 s of the event loop to HideSetup, against a stream
//     port that accepts and stays silent: goal at most 100 ms, since no window
//     may stop painting while it waits; the same for the healthy showings.
// (b) from ShowSetup to the first picture painted, beside
//     gst-launch-1.0 rtspsrc location=rtsph://... ! decodebin ! fakesink
//     (process start to its first buffer, num-buffers=1, less gst-launch's
//     own start-up and exit measured without a network, so both clocks start
//     where the connect starts). Goal: at most 1.5 x GStreamer's median.
//     Ours also holds the page's own read of the regions, which gst-launch
//     does not make; it runs while the picture connects. ShowSetup returns
//     once both have ended (printed apart).
//   motion_page_bench [runs=10]

#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_process.h"
#include "bench/bench_support.h"
#include "plugin/framework/main_dialog.h"
#include "plugin/pages/pardeen_pages.h"
#include "plugin/pages/setup_ein_motion.h"

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double MedianOf(std::vector<double> values) {
    if (values.empty()) return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double WorstOf(const std::vector<double>& values) {
    return values.empty() ? -1 : *std::max_element(values.begin(), values.end());
}

void PumpFor(const std::function<bool()>& done, double limitMs) {
    const auto start = Clock::now();
    while (!done() && MsSince(start) < limitMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// A loopback port that accepts connections and never answers.
class SilentPort {
public:
    SilentPort() {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (bind(fd_, reinterpret_cast<sockaddr*>(&address), size) != 0 || listen(fd_, 16) != 0 ||
            getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            return;
        port_ = ntohs(address.sin_port);
        accepter_ = std::thread([this] {
            for (;;) {
                const int client = accept(fd_, nullptr, nullptr);
                if (client < 0) return;
                held_.push_back(client);
            }
        });
    }
    ~SilentPort() {
        shutdown(fd_, SHUT_RDWR);
        close(fd_);
        if (accepter_.joinable()) accepter_.join();
        for (int client : held_)
            close(client);
    }
    int Port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
    std::thread accepter_;
    std::vector<int> held_;
};

// The longest gap between the turns of a 5 ms timer on the GUI thread while it
// lives: a timer turns in every event loop, the local ones of a live wait too.
class StallProbe {
public:
    StallProbe() {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            longestMs_ = std::max(longestMs_, MsSince(last_));
            last_ = Clock::now();
        });
        timer_.start(5);
    }
    double LongestMs() const { return std::max(longestMs_, MsSince(last_)); }

private:
    QTimer timer_;
    Clock::time_point last_ = Clock::now();
    double longestMs_ = 0;
};

struct Showing {
    double firstPictureMs = -1;  // ShowSetup to the first picture painted
    double loadedMs = -1;        // ShowSetup's return: the page's reads and the picture's connect done
    double longestStallMs = -1;  // ShowSetup, the event loop afterwards and HideSetup
};

// Opens the window on the device, shows the Motion tab once on streamPort and hides it.
// Without waitForPicture the event loop runs 5 s with the tab shown.
Showing ShowMotionOnce(int devicePort, int streamPort, bool waitForPicture) {
    Showing s;
    setup::CMainDialog dialog(setup::PardeenPages());
    dialog.SetConnection(2, QStringLiteral("127.0.0.1"), devicePort, streamPort, QStringLiteral("admin"),
                         QStringLiteral("1234"), 0);
    dialog.Create();
    if (!dialog.isVisible()) return s;
    dialog.Connection().secondPort = streamPort;
    dialog.Connection().httpPort = devicePort;
    auto* page = new setup::CSetupEINMotion(23, &dialog);
    page->Create();
    {
        const StallProbe probe;
        const auto start = Clock::now();
        page->ShowSetup(QRect(0, 0, 700, 600));
        s.loadedMs = MsSince(start);
        if (waitForPicture) {
            PumpFor([&] { return page->Preview()->PicturesPainted() > 0; }, 30000);
            if (page->Preview()->PicturesPainted() > 0) s.firstPictureMs = MsSince(start);
        } else {
            PumpFor([] { return false; }, 5000);
        }
        page->HideSetup();
        s.longestStallMs = probe.LongestMs();
    }
    delete page;
    dialog.DestroySetupWindow();
    return s;
}

// From gst-launch's start to its first buffer, less its own start-up and exit.
double GstFirstBufferMs(int port, const std::string& log, double startupMs) {
    const std::string url = "rtsph://admin:1234@127.0.0.1:" + std::to_string(port) + "/1/stream1";
    const auto begin = Clock::now();
    const bench::Run run = bench::RunChild({"gst-launch-1.0", "-q", "rtspsrc", "location=" + url, "!",
                                            "decodebin", "!", "fakesink", "num-buffers=1", "sync=false"},
                                           log, 30);
    return run.finished ? std::max(0.0, MsSince(begin) - startupMs) : -1;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    signal(SIGPIPE, SIG_IGN);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const auto dir =
        std::filesystem::temp_directory_path() / ("motion_page_bench." + std::to_string(getpid()));
    std::filesystem::create_directories(dir);

    std::vector<double> stalls, pictures, loads, gst;
    double gstStartup = 0;
    Showing silent;
    {
        const bench::ListeningPeer server({bench::Python(), bench::Fixture("tests/fakes/rtsp_server.py"),
                                           "--auth", "basic", "--user", "admin", "--password", "1234"},
                                          (dir / "rtsp.log").string());
        const bench::ListeningPeer device(
            {bench::Python(), bench::Fixture("tests/fakes/cgi_device.py"), "--record",
             (dir / "record").string(), "--user", "admin", "--password", "1234"},
            (dir / "device.log").string());
        if (server.Port() == 0 || device.Port() == 0) return 1;
        gstStartup = bench::StartupMs(bench::GstStartupArgs(), (dir / "gst.log").string(), 5);
        // Alternating, so neither profits from a server that has just warmed up.
        for (int i = 0; i < runs; ++i) {
            auto ours = [&] {
                const Showing s = ShowMotionOnce(device.Port(), server.Port(), true);
                if (s.longestStallMs >= 0) stalls.push_back(s.longestStallMs);
                if (s.firstPictureMs >= 0) pictures.push_back(s.firstPictureMs);
                if (s.firstPictureMs >= 0) loads.push_back(s.loadedMs);
            };
            auto peer = [&] {
                const double g = GstFirstBufferMs(server.Port(), (dir / "gst.log").string(), gstStartup);
                if (g >= 0) gst.push_back(g);
            };
            bench::InTurn(i, ours, peer);
        }
        SilentPort quiet;
        silent = ShowMotionOnce(device.Port(), quiet.Port(), false);
    }
    std::filesystem::remove_all(dir);

    std::printf("Motion tab, %d showings against the simulated device and GStreamer's RTSP server\n", runs);
    std::printf("%-46s %8s %8s\n", "", "median", "worst");
    std::printf("%-46s %8.0f %8.0f ms\n", "(a) longest GUI stall, healthy", MedianOf(stalls),
                WorstOf(stalls));
    std::printf("%-46s %8.0f %8s ms (goal <= 100)\n", "    longest GUI stall, silent stream port",
                silent.longestStallMs, "");
    std::printf("%-46s %8.0f %8.0f ms\n", "(b) ShowSetup to the first picture", MedianOf(pictures),
                WorstOf(pictures));
    std::printf("%-46s %8.0f %8.0f ms\n", "    of which ShowSetup (reads and connect)", MedianOf(loads),
                WorstOf(loads));
    std::printf("%-46s %8.0f %8.0f ms (its start-up, %.0f ms, taken off)\n",
                "    gst-launch rtsph:// to its first buffer", MedianOf(gst), WorstOf(gst), gstStartup);
    const double ratio = MedianOf(gst) > 0 ? MedianOf(pictures) / MedianOf(gst) : -1;
    std::printf("first picture / gst-launch %.2f (goal <= 1.5)\n", ratio);
    const bool measured =
        static_cast<int>(pictures.size()) == runs && !gst.empty() && silent.longestStallMs >= 0;
    const bool met = measured && silent.longestStallMs <= 100 && ratio <= 1.5;
    char figures[200];
    std::snprintf(figures, sizeof figures,
                  "longest GUI stall with a silent stream port %.0f ms (goal <= 100), healthy %.0f ms, "
                  "first picture / gst %.2f",
                  silent.longestStallMs, WorstOf(stalls), ratio);
    return bench::Verdict("motion_page_bench", figures, met);
}
