// The setup pages' live preview beside ffmpeg and GStreamer on one stream of
// GStreamer's RTSP server (tests/fakes/rtsp_server.py: 1920 x 1080, 30 fps,
// 8 Mbit/s, SMPTE bars, a key frame every second), reached through the
// RTSP-over-HTTP tunnel (stream type 3), on the offscreen platform with a
// 704 x 480 view. The preview is connected with the record the pages' Show
// makes (Live_ConnectEx2, option 0) on a session of libMarlock.
//
// First frame: `runs` times from the connect to the first picture painted in
// the window; ffmpeg (-frames:v 1, one thread) and gst-launch (rtsph://,
// fakesink num-buffers=1) timed from process start to exit less each
// program's own start-up and exit (the median of runs that touch no network),
// so all clocks start where the connect starts. Goal: median at most the faster peer's
// median + 100 ms, worst at most the faster peer's worst + one key-frame
// interval.
// Steady state: one and then two previews for `seconds` each, beside ffmpeg
// receiving, decoding and converting to BGRA on one thread. Goals: CPU per stream at most
// 1.25 x ffmpeg's, every frame of one preview decoded, no GUI-thread stall
// over 16 ms.
//   preview_bench [seconds=30] [runs=20]

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_process.h"
#include "bench/bench_support.h"
#include "plugin/protocol/keyed_thread_pool.h"
#include "plugin/video/stream_mgr.h"
#include "streaming/marlock/marlock.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kFps = 30;
constexpr double kKeyFrameIntervalMs = 1000.0;  // the server's key-int-max is its frame rate
constexpr int kViewWidth = 704;
constexpr int kViewHeight = 480;

// The stream as the peers are given it, with the server's account.
std::string PeerUrl(int port) {
    return "rtsp://admin:1234@127.0.0.1:" + std::to_string(port) + "/1/stream1";
}

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double Median(std::vector<double> values) {
    if (values.empty()) return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double Worst(const std::vector<double>& values) {
    return values.empty() ? -1 : *std::max_element(values.begin(), values.end());
}

// Runs the event loop until done or the time is up; returns the longest single turn in ms.
double PumpUntil(const std::function<bool()>& done, double limitMs) {
    const auto start = Clock::now();
    double longest = 0;
    while (!done() && MsSince(start) < limitMs) {
        const auto turn = Clock::now();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        longest = std::max(longest, MsSince(turn));
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return longest;
}

// One preview as a page has it: manager, window, key, connection.
class Preview {
public:
    Preview(QWidget& page, protocol::KeyedThreadPool& pool, void* session, int channel, int port)
        : session_(session), channel_(channel) {
        manager_ = std::make_unique<preview::CStreamMgr>(nullptr, &pool);
        manager_->Create(1, preview::kWsChild | preview::kWsVisible, 0, channel * kViewHeight / 4, kViewWidth,
                         channel * kViewHeight / 4 + kViewHeight, nullptr, &page);
        manager_->Dispatcher().SetLayout(0);
        std::memset(key_, '0', 6);
        key_[6] = 1;
        key_[7] = 1;
        manager_->Dispatcher().BindStreamKey(0, 0, key_);
        LiveConnectInfo info{};
        info.channel = channel;
        info.url = "127.0.0.1/1/stream1";
        info.port = port;
        info.streamType = 3;
        info.receiver = manager_.get();
        info.user = "admin";
        info.password = "1234";
        std::memcpy(info.streamKey, key_, 8);
        manager_->Dispatcher().SetSlotOptions(0, 1, 1);
        for (int attempt = 0; attempt < 5 && !connected_; ++attempt)
            connected_ = Live_ConnectEx2(session_, &info) == 1;
    }
    ~Preview() {
        Live_Disconnect(session_, channel_);
        manager_->ResetStream();
        delete manager_->Window();
    }
    preview::CStreamMgr& Manager() { return *manager_; }
    bool Connected() const { return connected_; }

private:
    void* session_;
    int channel_;
    uint8_t key_[8];
    bool connected_ = false;
    std::unique_ptr<preview::CStreamMgr> manager_;
};

struct Figures {
    std::vector<double> ours, ffmpeg, gst;
};

Figures FirstFrames(QWidget& page, protocol::KeyedThreadPool& pool, void* session, int port, int runs,
                    const std::string& folder) {
    Figures f;
    const std::string url = PeerUrl(port);
    const double ffmpegStartup = bench::StartupMs(bench::FfmpegStartupArgs(), folder + "/peer.log", 5);
    const double gstStartup = bench::StartupMs(bench::GstStartupArgs(), folder + "/peer.log", 5);
    std::printf("  start-up and exit taken off the peers: ffmpeg %.0f ms, gst-launch %.0f ms\n",
                ffmpegStartup, gstStartup);
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        Preview p(page, pool, session, 0, port);
        PumpUntil([&] { return p.Manager().PicturesPainted() > 0; }, 15000);
        if (p.Manager().PicturesPainted() > 0) f.ours.push_back(MsSince(start));

        auto timed = [&](const std::vector<std::string>& args, std::vector<double>& into, double startup) {
            const auto begin = Clock::now();
            const bench::Run run = bench::RunChild(args, folder + "/peer.log", 30);
            if (run.finished) into.push_back(std::max(0.0, MsSince(begin) - startup));
        };
        timed({"ffmpeg", "-nostdin", "-v", "error", "-threads", "1", "-filter_threads", "1",
               "-rtsp_transport", "http", "-i", url, "-frames:v", "1", "-f", "null", "-"},
              f.ffmpeg, ffmpegStartup);
        // rtsph:// is rtspsrc's RTSP-over-HTTP tunnel ("protocols=http" alone finds no protocol).
        timed({"gst-launch-1.0", "-q", "rtspsrc", "location=rtsph" + url.substr(4), "!", "decodebin", "!",
               "fakesink", "num-buffers=1", "sync=false"},
              f.gst, gstStartup);
    }
    return f;
}

struct Steady {
    int streams = 0;
    double cpuPerStreamMinute = 0;
    int received = 0, decoded = 0, painted = 0;
    double deliveryToPaintMs = 0;
    double longestStallMs = 0;
};

Steady SteadyState(QWidget& page, protocol::KeyedThreadPool& pool, void* session, int port, int streams,
                   int seconds) {
    Steady s;
    s.streams = streams;
    std::vector<std::unique_ptr<Preview>> previews;
    for (int i = 0; i < streams; ++i)
        previews.push_back(std::make_unique<Preview>(page, pool, session, i, port));
    PumpUntil(
        [&] {
            for (auto& p : previews)
                if (p->Manager().PicturesPainted() == 0) return false;
            return true;
        },
        15000);
    std::vector<int> received0, decoded0, painted0;
    std::vector<size_t> latency0;
    for (auto& p : previews) {
        received0.push_back(p->Manager().FramesReceived());
        decoded0.push_back(p->Manager().FrameCount());
        painted0.push_back(p->Manager().PicturesPainted());
        latency0.push_back(p->Manager().DeliveryToPaintMs().size());
    }
    const double cpu0 = bench::SelfCpuSeconds();
    s.longestStallMs = PumpUntil([] { return false; }, seconds * 1000.0);
    const double cpu = bench::SelfCpuSeconds() - cpu0;
    std::vector<int> receivedAtEnd;
    for (auto& p : previews)
        receivedAtEnd.push_back(p->Manager().FramesReceived());
    // The frames received by the end get their decode (a few are still on their way).
    PumpUntil(
        [&] {
            for (size_t i = 0; i < previews.size(); ++i)
                if (previews[i]->Manager().FrameCount() - decoded0[i] < receivedAtEnd[i] - received0[i])
                    return false;
            return true;
        },
        2000);
    std::vector<double> latencies;
    for (size_t i = 0; i < previews.size(); ++i) {
        preview::CStreamMgr& m = previews[i]->Manager();
        s.received += receivedAtEnd[i] - received0[i];
        s.decoded += std::min(m.FrameCount() - decoded0[i], receivedAtEnd[i] - received0[i]);
        s.painted += m.PicturesPainted() - painted0[i];
        const auto& all = m.DeliveryToPaintMs();
        latencies.insert(latencies.end(), all.begin() + static_cast<ptrdiff_t>(latency0[i]), all.end());
    }
    s.deliveryToPaintMs = Median(latencies);
    s.cpuPerStreamMinute = cpu / streams / seconds * 60.0;
    return s;
}

double PeerSteadyCpuPerMinute(int port, int seconds, const std::string& folder) {
    const std::string url = PeerUrl(port);
    const bench::Run run = bench::RunChild(
        {"ffmpeg", "-nostdin", "-v", "error", "-threads", "1", "-filter_threads", "1", "-rtsp_transport",
         "http", "-i", url, "-t", std::to_string(seconds), "-pix_fmt", "bgra", "-f", "null", "-"},
        folder + "/ffmpeg-steady.log", seconds + 60);
    if (!run.finished) return -1;
    return bench::CpuSeconds(run.usage) / seconds * 60.0;
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 30;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 20;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    const bench::RunFolder runFolder("preview_bench");
    const std::string& folder = runFolder.Path();
    const bench::ListeningPeer server(
        {bench::Python(), bench::Fixture("tests/fakes/rtsp_server.py"), "--auth", "basic", "--user", "admin",
         "--password", "1234", "--width", "1920", "--height", "1080", "--fps", std::to_string(kFps),
         "--bitrate", "8000", "--pattern", "smpte"},
        folder + "/server.log");
    const int port = server.Port();
    if (port == 0) return bench::Verdict("preview_bench", "the RTSP server did not start", false);

    void* session = Live_Initialize(8, 2);
    protocol::KeyedThreadPool pool(4096);
    pool.Start(2, 0);
    QWidget page;
    page.resize(kViewWidth, kViewHeight * 2);
    page.show();

    std::printf(
        "preview_bench: 1920x1080 H.264 at 30 fps, 8 Mbit/s, RTSP over HTTP; key-frame interval %.0f ms\n",
        kKeyFrameIntervalMs);
    const Figures first = FirstFrames(page, pool, session, port, runs, folder);
    std::printf("first frame (ms)        median   worst   runs\n");
    std::printf("  preview             %8.0f %7.0f %6zu\n", Median(first.ours), Worst(first.ours),
                first.ours.size());
    std::printf("  ffmpeg              %8.0f %7.0f %6zu\n", Median(first.ffmpeg), Worst(first.ffmpeg),
                first.ffmpeg.size());
    std::printf("  gst-launch          %8.0f %7.0f %6zu\n", Median(first.gst), Worst(first.gst),
                first.gst.size());
    std::printf("  ffplay: not measured (its log does not tell when it shows its first frame)\n");

    const double peerCpu = PeerSteadyCpuPerMinute(port, seconds, folder);
    std::printf("steady state, %d s each: CPU s per stream-minute (ffmpeg -pix_fmt bgra: %.2f)\n", seconds,
                peerCpu);
    std::printf(
        "  previews  cpu/stream-min  ratio  received  decoded  painted  delivery->paint ms  longest stall "
        "ms\n");
    std::vector<Steady> steady;
    for (int streams : {1, 2}) {
        const Steady s = SteadyState(page, pool, session, port, streams, seconds);
        steady.push_back(s);
        std::printf("  %8d  %14.2f  %5.2f  %8d  %7d  %7d  %18.1f  %16.1f\n", s.streams, s.cpuPerStreamMinute,
                    peerCpu > 0 ? s.cpuPerStreamMinute / peerCpu : -1.0, s.received, s.decoded, s.painted,
                    s.deliveryToPaintMs, s.longestStallMs);
    }

    pool.Stop();
    Live_Destroy(session);

    const bool measured = !first.ours.empty() && !first.ffmpeg.empty() && !first.gst.empty() && peerCpu > 0;
    const double fasterMedian = std::min(Median(first.ffmpeg), Median(first.gst));
    const double fasterWorst =
        Median(first.ffmpeg) <= Median(first.gst) ? Worst(first.ffmpeg) : Worst(first.gst);
    bool met = measured && Median(first.ours) <= fasterMedian + 100 &&
               Worst(first.ours) <= fasterWorst + kKeyFrameIntervalMs;
    for (const Steady& s : steady) {
        met = met && s.cpuPerStreamMinute <= 1.25 * peerCpu && s.longestStallMs <= 16;
        if (s.streams == 1) met = met && s.decoded == s.received;
    }
    char figures[256];
    std::snprintf(
        figures, sizeof figures,
        "first frame median %.0f ms (faster peer %.0f), CPU ratio %.2f / %.2f, longest stall %.1f ms",
        Median(first.ours), fasterMedian, peerCpu > 0 ? steady[0].cpuPerStreamMinute / peerCpu : -1.0,
        peerCpu > 0 ? steady[1].cpuPerStreamMinute / peerCpu : -1.0,
        std::max(steady[0].longestStallMs, steady[1].longestStallMs));
    return bench::Verdict("preview_bench", figures, met);
}
