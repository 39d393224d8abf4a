// The Wistra motion page's live view (plugin/wistra/live_view.h) on a 60-s
// 720 x 480, 30 fps MPEG-4 clip made by ffmpeg and cut at its VOP start
// codes, fed through OnStreamFrame on a thread of its own as the streaming
// library would, on the offscreen platform:
//
// (a) at the clip's real rate: frames dropped (goal 0) and the time from
//     OnStreamFrame to the image reaching the GUI thread (goal: 99th
//     percentile under one frame interval, 33 ms);
// (b) as fast as the worker takes them: this process's CPU time per frame
//     (decode, grid, YUY2, scale to 320 x 240, hand-over), beside ffmpeg doing
//     the same conversions on the same clip in the same run:
//       ffmpeg -threads 1 -filter_threads 1 -i clip -vf
//       format=yuyv422,scale=320:240:flags=bicubic,format=bgra -f null -
//     Goal: at most 1.2 x ffmpeg's CPU time per frame.
//   wistra_live_bench [seconds=60]

#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_process.h"
#include "bench/bench_support.h"
#include "plugin/wistra/live_view.h"

namespace {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<uint8_t>;

constexpr int kWidth = 720;
constexpr int kHeight = 480;
constexpr int kFps = 30;

// The clip's frames: cut before every VOP start code (00 00 01 B6); the
// headers before the first VOP go with it.
std::vector<Bytes> SplitAtVops(const Bytes& stream) {
    std::vector<size_t> starts;
    for (size_t i = 0; i + 3 < stream.size(); ++i)
        if (stream[i] == 0 && stream[i + 1] == 0 && stream[i + 2] == 1 && stream[i + 3] == 0xB6)
            starts.push_back(i);
    std::vector<Bytes> frames;
    for (size_t n = 0; n < starts.size(); ++n) {
        const size_t begin = n == 0 ? 0 : starts[n];
        const size_t end = n + 1 < starts.size() ? starts[n + 1] : stream.size();
        frames.emplace_back(stream.begin() + static_cast<ptrdiff_t>(begin),
                            stream.begin() + static_cast<ptrdiff_t>(end));
    }
    return frames;
}

std::string MakeMpeg4Clip(int seconds, const std::string& folder) {
    const std::string path = folder + "/clip-" + std::to_string(seconds) + "s.m4v";
    const bench::Run made = bench::RunChild({"ffmpeg",
                                             "-nostdin",
                                             "-v",
                                             "error",
                                             "-y",
                                             "-f",
                                             "lavfi",
                                             "-i",
                                             "testsrc2=size=" + std::to_string(kWidth) + "x" +
                                                 std::to_string(kHeight) + ":rate=" + std::to_string(kFps),
                                             "-t",
                                             std::to_string(seconds),
                                             "-c:v",
                                             "mpeg4",
                                             "-bf",
                                             "0",
                                             "-g",
                                             std::to_string(kFps),
                                             "-q:v",
                                             "4",
                                             "-f",
                                             "m4v",
                                             path},
                                            folder + "/ffmpeg.log", 600);
    return made.finished ? path : std::string();
}

Bytes ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

double ProcessCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return bench::CpuSeconds(usage);
}

double Percentile(std::vector<double> values, double fraction) {
    if (values.empty()) return -1;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1,
                           static_cast<size_t>(fraction * static_cast<double>(values.size())))];
}

LiveFrameInfo Record(const Bytes& frame) {
    LiveFrameInfo info{};
    info.codec = 0;
    info.data = frame.data();
    info.length = static_cast<int32_t>(frame.size());
    info.width = kWidth;
    info.height = kHeight;
    return info;
}

struct ViewRun {
    int shown = 0;
    int dropped = 0;
    double cpuSeconds = 0;
    std::vector<double> latencyMs;
};

// Feeds every frame through OnStreamFrame, at the real rate or whenever a
// slot is free, and keeps the GUI thread's events flowing until the last
// picture arrived (or 60 s after the last frame).
ViewRun RunView(const std::vector<Bytes>& frames, bool realRate) {
    protocol::KeyedThreadPool pool(1000);
    pool.Start(1, 0);
    auto view = std::make_unique<wistra::CLiveView>(nullptr);
    view->resize(wistra::CLiveView::kOutputWidth, wistra::CLiveView::kOutputHeight);
    view->EnableMotionGrid(true);
    view->SetMotionMask(0x0F0F0F0Fu, 0xF0F0F0F0u);
    view->SetThreadPool(&pool);

    const double cpuBefore = ProcessCpuSeconds();
    std::atomic<bool> fed{false};
    wistra::CLiveView* target = view.get();
    std::thread feeder([&] {
        const auto start = Clock::now();
        for (size_t i = 0; i < frames.size(); ++i) {
            if (realRate)
                std::this_thread::sleep_until(
                    start + std::chrono::microseconds(1000000LL * static_cast<int64_t>(i) / kFps));
            else
                while (target->FreeSlots() == 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            const LiveFrameInfo info = Record(frames[i]);
            target->OnStreamFrame(&info);
        }
        fed = true;
    });
    const int expected = static_cast<int>(frames.size());
    auto lastFed = Clock::time_point::max();
    // The GUI thread sleeps until a picture (or the timer) wakes it, as a window's loop would.
    QTimer wake;
    wake.start(100);
    while (view->PicturesShown() + view->FramesDropped() < expected) {
        if (fed && lastFed == Clock::time_point::max()) lastFed = Clock::now();
        if (fed && Clock::now() - lastFed > std::chrono::seconds(60)) break;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    feeder.join();
    ViewRun run;
    run.cpuSeconds = ProcessCpuSeconds() - cpuBefore;
    run.shown = view->PicturesShown();
    run.dropped = view->FramesDropped();
    run.latencyMs = view->ArrivalToShownMs();
    view.reset();
    pool.Stop();
    return run;
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    // This run's own folder, so runs at the same time do not share names; removed at the end.
    const std::string folder =
        (std::filesystem::temp_directory_path() / ("wistra_live_bench." + std::to_string(getpid()))).string();
    std::filesystem::create_directories(folder);
    const std::string clip = MakeMpeg4Clip(seconds, folder);
    if (clip.empty()) return bench::Verdict("wistra_live_bench", "ffmpeg could not make the clip", false);
    const std::vector<Bytes> frames = SplitAtVops(ReadAll(clip));
    const int count = static_cast<int>(frames.size());
    std::printf("clip: %d frames of %d x %d MPEG-4 at %d fps\n", count, kWidth, kHeight, kFps);

    const ViewRun real = RunView(frames, true);
    const double p50 = Percentile(real.latencyMs, 0.5);
    const double p99 = Percentile(real.latencyMs, 0.99);
    std::printf("%-44s %6d shown, %d dropped\n", "(a) real rate: frames", real.shown, real.dropped);
    std::printf("%-44s %8.1f / %.1f ms (median / 99th)\n", "    OnStreamFrame to the GUI thread", p50, p99);

    const ViewRun flat = RunView(frames, false);
    const bench::Run peer = bench::RunChild(
        {"ffmpeg", "-nostdin", "-v", "error", "-threads", "1", "-filter_threads", "1", "-i", clip, "-vf",
         "format=yuyv422,scale=320:240:flags=bicubic,format=bgra", "-f", "null", "-"},
        folder + "/peer.log", 600);
    const double oursMs = flat.shown > 0 ? flat.cpuSeconds * 1000 / flat.shown : -1;
    const double peerMs = bench::CpuSeconds(peer.usage) * 1000 / count;
    const double ratio = peerMs > 0 ? oursMs / peerMs : -1;
    std::printf("%-44s %6d shown, %d dropped\n", "(b) flat out: frames", flat.shown, flat.dropped);
    std::printf("%-44s %8.3f ms\n", "    CPU per frame, live view", oursMs);
    std::printf("%-44s %8.3f ms\n", "    CPU per frame, ffmpeg, one thread", peerMs);
    std::printf("%-44s %8.2f x ffmpeg\n", "    ratio", ratio);

    std::error_code removeError;
    std::filesystem::remove_all(folder, removeError);

    const bool sameWork = real.shown + real.dropped == count && flat.shown == count && peer.finished;
    const bool met = sameWork && real.dropped == 0 && p99 < 1000.0 / kFps && ratio > 0 && ratio <= 1.2;
    char figures[256];
    std::snprintf(figures, sizeof figures, "dropped %d, p99 %.1f ms, CPU %.2f x ffmpeg%s", real.dropped, p99,
                  ratio, sameWork ? "" : " (unequal work)");
    return bench::Verdict("wistra_live_bench", figures, met);
}
