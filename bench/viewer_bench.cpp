// One quick viewer (offscreen) playing a 1080p30 H.264 stream at 8 Mbit/s
// over RTSP/TCP from GStreamer's RTSP server for 60 s, beside
// "ffmpeg -rtsp_transport tcp -i URL -pix_fmt bgra -f null -" taking as many
// pictures of the same stream (the same decoding and conversion to 32-bit
// pixels, no display, every decoded picture counted once). Prints the CPU
// seconds per stream-minute of both and their ratio, the pictures of each
// (they must be equal), the frames the two-second rule dropped and the delay
// from the live client's delivery to the paint (median, 99th percentile).
// Goals: at most 1.2 x FFmpeg's CPU, a median delay below 40 ms, nothing
// dropped.
//   viewer_bench [seconds=60]

#include <sys/resource.h>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_process.h"
#include "bench/bench_support.h"
#include "viewer/quick_viewer.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kFps = 30;
constexpr int kKbits = 8000;
constexpr double kCpuRatioGoal = 1.2;
constexpr double kMedianDelayGoalMs = 40;

struct Ours {
    double cpu = 0;
    uint64_t painted = 0;
    uint64_t dropped = 0;
    std::vector<double> delaysMs;
};

double Percentile(std::vector<double> values, double p) {
    if (values.empty()) return -1;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<size_t>(p * static_cast<double>(values.size())))];
}

Ours PlayInTheViewer(const std::string& url, int seconds) {
    Ours ours;
    viewer::QuickViewSettings settings;
    settings.mode = viewer::kQuickViewUriList;
    settings.givenUris = {url};
    const double before = bench::SelfCpuSeconds();
    {
        viewer::QuickViewer window(settings);
        window.resize(960, 600);
        window.Create();  // connects; pictures are painted from the event loop below
        window.View()->SetPaintObserver([&](Clock::duration delay) {
            ++ours.painted;
            ours.delaysMs.push_back(std::chrono::duration<double, std::milli>(delay).count());
        });
        // The program's own event loop, which sleeps between events: a loop of
        // processEvents calls spins a core and bills it to the viewer.
        QEventLoop loop;
        QTimer::singleShot(std::chrono::seconds(seconds), &loop, &QEventLoop::quit);
        loop.exec();
        ours.dropped = window.View()->Worker().DroppedByAge();
    }
    ours.cpu = bench::SelfCpuSeconds() - before;
    return ours;
}

// ffmpeg's frame count from its "frame=" progress.
long FfmpegFrames(const std::string& log) {
    const size_t at = log.rfind("frame=");
    return at == std::string::npos ? -1 : std::atol(log.c_str() + at + 6);
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
    const bench::RunFolder runFolder("viewer_bench");
    const std::string& folder = runFolder.Path();
    const std::string clip = bench::MakeClip("viewer_bench", seconds + 20, kFps, kKbits);
    if (clip.empty()) return bench::Verdict("viewer_bench", "ffmpeg could not make the clip", false);
    std::printf("viewer_bench: 1080p%d H.264 at %d kbit/s over RTSP/TCP from GStreamer's RTSP server, %d s\n",
                kFps, kKbits, seconds);
    const std::string ffmpegLog = folder + "/ffmpeg.log";
    Ours ours;
    bench::Run ffmpeg;
    {
        const bench::ListeningPeer server(
            {bench::Python(), bench::Fixture("tests/fakes/rtsp_server.py"), "--clip", clip},
            folder + "/server.log");
        if (server.Port() == 0) return bench::Verdict("viewer_bench", "the RTSP server did not start", false);
        const std::string url = "rtsp://127.0.0.1:" + std::to_string(server.Port()) + "/clip";
        ours = PlayInTheViewer(url, seconds);
        // As many pictures as the viewer painted, none repeated to fill a frame rate.
        ffmpeg =
            bench::RunChild({"ffmpeg", "-nostdin", "-threads", "1", "-filter_threads", "1", "-rtsp_transport",
                             "tcp", "-i", url, "-frames:v", std::to_string(ours.painted), "-fps_mode",
                             "passthrough", "-pix_fmt", "bgra", "-f", "null", "-"},
                            ffmpegLog, seconds + 60);
    }
    const double ffmpegCpu = bench::CpuSeconds(ffmpeg.usage);
    const long ffmpegFrames = FfmpegFrames(bench::ReadText(ffmpegLog));
    const double minutes = seconds / 60.0;
    const double ratio = ffmpegCpu > 0 ? ours.cpu / ffmpegCpu : 99;
    const double median = Percentile(ours.delaysMs, 0.5), p99 = Percentile(ours.delaysMs, 0.99);
    std::printf("  viewer: %.2f CPU s per stream-minute, %llu pictures painted, %llu frames dropped by age\n",
                ours.cpu / minutes, static_cast<unsigned long long>(ours.painted),
                static_cast<unsigned long long>(ours.dropped));
    std::printf("  ffmpeg: %.2f CPU s per stream-minute, %ld frames decoded%s\n", ffmpegCpu / minutes,
                ffmpegFrames, ffmpeg.finished ? "" : " (did not finish)");
    std::printf("  delay from delivery to paint: median %.1f ms, 99th percentile %.1f ms\n", median, p99);
    char figures[256];
    std::snprintf(
        figures, sizeof figures,
        "viewer / FFmpeg CPU %.3f (goal <= %.1f); median delay %.1f ms (goal < %.0f); dropped %llu (goal 0)",
        ratio, kCpuRatioGoal, median, kMedianDelayGoalMs, static_cast<unsigned long long>(ours.dropped));
    const bool equal = ffmpeg.finished && ours.painted > 0 && ffmpegFrames == static_cast<long>(ours.painted);
    const bool met =
        equal && ratio <= kCpuRatioGoal && median >= 0 && median < kMedianDelayGoalMs && ours.dropped == 0;
    return bench::Verdict("viewer_bench", (equal ? "" : std::string("unequal work; ")) + figures, met);
}
