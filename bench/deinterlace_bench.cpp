// The deinterlacer on 1080p 4:2:0 pictures beside ffmpeg's yadif
// (send_frame_nospatial, top field first) on the same pictures, one thread
// each, best of three. Prints milliseconds per picture and the ratio; exits 1
// when ours takes more than twice ffmpeg's time.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "bench/bench_support.h"
#include "tests/support/process.h"
#include "tests/video/media_clips.h"
#include "video/deinterlacer.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kPictures = 100;
constexpr int kRuns = 3;
// A 4:2:0 picture is a full-size luma plane plus two chroma planes of a quarter each: 1920 * 1080
// * 3 / 2 = 3,110,400 bytes.
constexpr size_t kPictureBytes = kWidth * kHeight * 3 / 2;

double PeerMs(const std::string& path) {
    double best = 1e9;
    for (int run = 0; run < kRuns; ++run) {
        // Raw video has no header, so the size and pixel format given here must match kWidth,
        // kHeight and the layout the clip was written in.
        const double seconds = videotest::FfmpegBenchmarkSeconds(
            "-filter_threads 1 -f rawvideo -pix_fmt yuv420p -s 1920x1080 -i '" + path +
            "' -vf yadif=mode=send_frame_nospatial:parity=tff -f null -");
        if (seconds > 0) best = std::min(best, seconds * 1000 / kPictures);
    }
    return best;
}

double OursMs(videotest::Bytes& pictures) {
    double best = 1e9;
    for (int run = 0; run < kRuns; ++run) {
        // A fresh deinterlacer for each run keeps one run's state out of the next, and creating it
        // before the clock starts leaves set-up out of the figure.
        auto deinterlacer = video::Deinterlacer::Create(kWidth, kHeight);
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kPictures; ++i) {
            uint8_t* base = pictures.data() + i * kPictureBytes;
            video::Picture source;
            source.plane[0] = base;
            // The planes lie back to back: the second starts 2,073,600 bytes in, the third 518,400
            // bytes after that.
            source.plane[1] = base + kWidth * kHeight;
            source.plane[2] = source.plane[1] + kWidth * kHeight / 4;
            source.stride[0] = kWidth;
            source.stride[1] = source.stride[2] = kWidth / 2;
            video::Picture result;
            deinterlacer->Process(source, &result, 0, kWidth, kHeight);
        }
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        // The fastest run is the one least disturbed by other work on the machine.
        best = std::min(best, ms / kPictures);
    }
    return best;
}

}  // namespace

int main() {
    testsupport::TempDir dir;
    const std::string path = dir.File("pictures.yuv");
    // The interlace filter weaves two frames into one, top field first by default, which is the
    // parity yadif is told to expect.
    if (!videotest::Run(
            "ffmpeg -v error -y -f lavfi -i testsrc2=size=1920x1080:rate=50 -vf interlace -frames:v " +
            std::to_string(kPictures) + " -pix_fmt yuv420p -f rawvideo '" + path + "'"))
        return 1;
    videotest::Bytes pictures = videotest::ReadBytes(path);
    // OursMs indexes all kPictures pictures without a bounds check, so a short clip must stop
    // here.
    if (pictures.size() != kPictureBytes * kPictures) return 1;
    const double ours = OursMs(pictures);
    const double peer = PeerMs(path);
    char figures[160];
    std::snprintf(figures, sizeof figures,
                  "ours %.2f ms/picture, ffmpeg yadif %.2f ms/picture, ratio %.2f (goal at most 2)", ours,
                  peer, ours / peer);
    return bench::Verdict("deinterlace_bench", figures, peer > 0 && ours <= 2 * peer);
}
