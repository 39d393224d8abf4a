// Decoding (and converting) 1080p clips with VideoDecoder beside the bare
// libavcodec send_packet/receive_frame (+ sws_scale) loop on the same records
// in this process, one thread each. Both are judged by the CPU time of the
// decoding thread summed over passes that alternate which side goes first, so
// neither profits from a warmer cache or a quieter moment of the machine. The
// ffmpeg program's best wall time is printed for reference only (it also
// demuxes and parses, and its scale filter may use more threads). Also the
// allocations per frame after the first picture (ours and the bare loop's:
// libavcodec makes its own per packet and frame). Prints its figures, then the
// lowest ratio; exits 1 when a row is under its goal.

#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libswscale/swscale.h>
}

#include "bench/bench_support.h"
#include "tests/support/process.h"
#include "tests/video/media_clips.h"
#include "video/video_decoder.h"

// Counts every allocation while counting is on.
static std::atomic<bool> counting{false};
static std::atomic<long> allocations{0};
extern "C" void* __libc_malloc(size_t);
extern "C" void* __libc_calloc(size_t, size_t);
extern "C" void* __libc_realloc(void*, size_t);
extern "C" void* __libc_memalign(size_t, size_t);
extern "C" void* malloc(size_t size) {
    if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}
extern "C" void* calloc(size_t n, size_t size) {
    if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(n, size);
}
extern "C" void* realloc(void* p, size_t size) {
    if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(p, size);
}
extern "C" int posix_memalign(void** out, size_t alignment, size_t size) {
    if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
    *out = __libc_memalign(alignment, size);
    return *out ? 0 : ENOMEM;
}

namespace {

constexpr int kFrames = 500;
constexpr int kRuns = 3;
// Passes per side, alternating which side goes first.
constexpr int kPasses = 4;
// Our frames per CPU second at least this share of the bare loop's.
constexpr double kRatioGoal = 0.95;

double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Pictures made and CPU seconds spent by one pass.
struct Pass {
    int pictures = 0;
    double cpu = 0;
};

struct ClipSpec {
    const char* name;
    int codecId;
    const char* options;
};

const ClipSpec kClips[] = {
    {"h264-4M.h264", video::kCodecH264,
     "-c:v libx264 -profile:v high -bf 0 -g 25 -b:v 4M -maxrate 4M -bufsize 8M -pix_fmt yuv420p -f h264"},
    {"h264-8M.h264", video::kCodecH264,
     "-c:v libx264 -profile:v high -bf 0 -g 25 -b:v 8M -maxrate 8M -bufsize 16M -pix_fmt yuv420p -f h264"},
    {"mpeg4.m4v", video::kCodecMpeg4, "-c:v mpeg4 -bf 0 -b:v 8M -f m4v"},
    {"mjpeg420.mjpeg", video::kCodecMotionJpeg, "-c:v mjpeg -q:v 3 -pix_fmt yuvj420p -f mjpeg"},
    {"mjpeg422.mjpeg", video::kCodecMotionJpeg, "-c:v mjpeg -q:v 3 -pix_fmt yuvj422p -f mjpeg"},
};

// The ffmpeg program's frames per second, best of three: frames / the rtime it reports (for reference).
double PeerFps(const std::string& path, const std::string& demuxer, const std::string& conversion) {
    double best = 0;
    for (int run = 0; run < kRuns; ++run) {
        const double seconds =
            videotest::FfmpegBenchmarkSeconds("-threads 1" + (demuxer.empty() ? "" : " -f " + demuxer) +
                                              " -i '" + path + "' " + conversion + " -f null -");
        if (seconds > 0) best = std::max(best, kFrames / seconds);
    }
    return best;
}

// One pass of ours, and the allocations after the first picture.
Pass OursPass(const videotest::Clip& clip, int codecId, int code, long* allocationsAfterFirst) {
    video::VideoDecoder decoder;
    decoder.OpenDecoder(1920, 1080, codecId);
    Pass pass;
    const double start = ThreadCpuSeconds();
    for (const auto& record : clip.records) {
        int got = decoder.Decode(record.data(), static_cast<int>(record.size()), 0);
        while (got) {
            if (code) decoder.GetPicture(code, 0, nullptr);
            if (++pass.pictures == 1) {
                allocations = 0;
                counting = true;
            }
            got = decoder.HasPendingData() ? decoder.Decode(nullptr, 0, 0) : 0;
        }
    }
    pass.cpu = ThreadCpuSeconds() - start;
    counting = false;
    *allocationsAfterFirst = allocations.load();
    return pass;
}

// The records with libavcodec's padding behind each, as the bare loop hands them over.
std::vector<std::vector<uint8_t>> PaddedRecords(const videotest::Clip& clip) {
    std::vector<std::vector<uint8_t>> padded;
    for (const auto& record : clip.records) {
        padded.emplace_back(record);
        padded.back().resize(record.size() + AV_INPUT_BUFFER_PADDING_SIZE);
    }
    return padded;
}

// One pass of the bare libavcodec loop on the same records.
Pass BarePass(const videotest::Clip& clip, const std::vector<std::vector<uint8_t>>& padded, int codecId,
              AVPixelFormat target, long* allocationsAfterFirst) {
    const AVCodecID id = codecId == video::kCodecH264    ? AV_CODEC_ID_H264
                         : codecId == video::kCodecMpeg4 ? AV_CODEC_ID_MPEG4
                                                         : AV_CODEC_ID_MJPEG;
    std::vector<uint8_t> out(1920 * 1080 * 4);
    const AVCodec* codec = avcodec_find_decoder(id);
    AVCodecContext* context = avcodec_alloc_context3(codec);
    context->thread_count = 1;
    avcodec_open2(context, codec, nullptr);
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    SwsContext* scaler = nullptr;
    Pass pass;
    const double start = ThreadCpuSeconds();
    for (size_t i = 0; i < padded.size(); ++i) {
        packet->data = const_cast<uint8_t*>(padded[i].data());
        packet->size = static_cast<int>(clip.records[i].size());
        avcodec_send_packet(context, packet);
        while (avcodec_receive_frame(context, frame) == 0) {
            if (++pass.pictures == 1) {
                allocations = 0;
                counting = true;
            }
            if (target == AV_PIX_FMT_NONE) continue;
            scaler = sws_getCachedContext(scaler, frame->width, frame->height,
                                          static_cast<AVPixelFormat>(frame->format), frame->width,
                                          frame->height, target, SWS_BICUBIC, nullptr, nullptr, nullptr);
            uint8_t* dst[4] = {out.data()};
            const int stride[4] = {frame->width * (target == AV_PIX_FMT_BGRA ? 4 : 2)};
            sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, dst, stride);
        }
    }
    pass.cpu = ThreadCpuSeconds() - start;
    counting = false;
    *allocationsAfterFirst = allocations.load();
    sws_freeContext(scaler);
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&context);
    return pass;
}

}  // namespace

int main() {
    testsupport::TempDir dir;
    double lowest = -1;
    std::string lowestRow;
    bool equalWork = true;
    std::printf("%-16s %-10s %12s %12s %7s %7s %12s %s\n", "clip", "work", "ours fps/CPU", "bare fps/CPU",
                "ratio", "goal", "ffmpeg fps", "allocs/frame ours, bare");
    for (const ClipSpec& spec : kClips) {
        const videotest::Clip clip = videotest::MakeClip(dir.Path(), spec.name, 1920, 1080, kFrames,
                                                         spec.options, "-vf noise=alls=12:allf=t");
        const std::vector<std::vector<uint8_t>> padded = PaddedRecords(clip);
        const std::string demuxer = spec.codecId == video::kCodecMotionJpeg ? "jpeg_pipe" : "";
        struct Row {
            const char* work;
            int code;
            const char* peer;
            AVPixelFormat bare;
        };
        const Row rows[] = {
            {"decode", 0, "", AV_PIX_FMT_NONE},
            {"+bgra", video::kBgra, "-sws_flags bicubic -pix_fmt bgra", AV_PIX_FMT_BGRA},
            {"+yuy2", video::kYuy2, "-sws_flags bicubic -pix_fmt yuyv422", AV_PIX_FMT_YUYV422}};
        for (const Row& row : rows) {
            long allocs = 0;
            long bareAllocs = 0;
            Pass ours, bare;
            for (int p = 0; p < kPasses; ++p) {
                for (int side = 0; side < 2; ++side) {
                    if ((side + p) % 2 == 0) {
                        const Pass one = OursPass(clip, spec.codecId, row.code, &allocs);
                        ours.pictures += one.pictures;
                        ours.cpu += one.cpu;
                    } else {
                        const Pass one = BarePass(clip, padded, spec.codecId, row.bare, &bareAllocs);
                        bare.pictures += one.pictures;
                        bare.cpu += one.cpu;
                    }
                }
            }
            equalWork = equalWork && ours.pictures == bare.pictures && ours.pictures > 0;
            const double oursFps = ours.cpu > 0 ? ours.pictures / ours.cpu : 0;
            const double bareFps = bare.cpu > 0 ? bare.pictures / bare.cpu : 0;
            const double ratio = bareFps > 0 ? oursFps / bareFps : 0;
            const double peer = PeerFps(clip.path, demuxer, row.peer);
            std::printf("%-16s %-10s %12.1f %12.1f %7.3f %7s %12.1f %.2f, %.2f\n", spec.name, row.work,
                        oursFps, bareFps, ratio, ratio >= kRatioGoal ? "met" : "MISSED", peer,
                        static_cast<double>(allocs) / (kFrames - 1),
                        static_cast<double>(bareAllocs) / (kFrames - 1));
            std::fflush(stdout);
            if (lowest < 0 || ratio < lowest) {
                lowest = ratio;
                lowestRow = std::string(spec.name) + " " + row.work;
            }
        }
    }
    if (!equalWork) std::printf("ours and the bare loop did not make the same pictures\n");
    char figures[160];
    std::snprintf(figures, sizeof figures,
                  "lowest CPU ratio to the bare libavcodec loop %.3f (%s; goal >= %.2f)", lowest,
                  lowestRow.c_str(), kRatioGoal);
    return bench::Verdict("decode_bench", figures, equalWork && lowest >= kRatioGoal);
}
