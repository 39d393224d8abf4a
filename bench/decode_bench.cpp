// Decoding (and converting) 1080p clips with VideoDecoder beside ffmpeg's own
// decode of the same clips, one thread each, best of three runs per side.
// Also a bare send_packet/receive_frame (+ sws_scale) loop in this process,
// to tell ffmpeg's process overheads from ours, and the allocations per frame
// after the first picture (ours and the bare loop's: libavcodec makes its
// own per packet and frame). Prints its figures, then the lowest ratio;
// exits 1 when a row is under its goal.

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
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

using Clock = std::chrono::steady_clock;
constexpr int kFrames = 500;
constexpr int kRuns = 3;
// Our frames per second at least this share of the ffmpeg program's.
constexpr double kRatioGoal = 0.95;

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

// ffmpeg's frames per second, best of three: frames / the rtime it reports.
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

// Our frames per second, best of three, and the allocations after the first picture.
double OursFps(const videotest::Clip& clip, int codecId, int code, long* allocationsAfterFirst) {
    double best = 0;
    for (int run = 0; run < kRuns; ++run) {
        video::VideoDecoder decoder;
        decoder.OpenDecoder(1920, 1080, codecId);
        int pictures = 0;
        const auto start = Clock::now();
        for (const auto& record : clip.records) {
            int got = decoder.Decode(record.data(), static_cast<int>(record.size()), 0);
            while (got) {
                if (code) decoder.GetPicture(code, 0, nullptr);
                if (++pictures == 1) {
                    allocations = 0;
                    counting = true;
                }
                got = decoder.HasPendingData() ? decoder.Decode(nullptr, 0, 0) : 0;
            }
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        counting = false;
        *allocationsAfterFirst = allocations.load();
        best = std::max(best, pictures / seconds);
    }
    return best;
}

// The bare libavcodec loop on the same records.
double BareFps(const videotest::Clip& clip, int codecId, AVPixelFormat target, long* allocationsAfterFirst) {
    const AVCodecID id = codecId == video::kCodecH264    ? AV_CODEC_ID_H264
                         : codecId == video::kCodecMpeg4 ? AV_CODEC_ID_MPEG4
                                                         : AV_CODEC_ID_MJPEG;
    std::vector<std::vector<uint8_t>> padded;
    for (const auto& record : clip.records) {
        padded.emplace_back(record);
        padded.back().resize(record.size() + AV_INPUT_BUFFER_PADDING_SIZE);
    }
    std::vector<uint8_t> out(1920 * 1080 * 4);
    double best = 0;
    for (int run = 0; run < kRuns; ++run) {
        const AVCodec* codec = avcodec_find_decoder(id);
        AVCodecContext* context = avcodec_alloc_context3(codec);
        context->thread_count = 1;
        avcodec_open2(context, codec, nullptr);
        AVFrame* frame = av_frame_alloc();
        AVPacket* packet = av_packet_alloc();
        SwsContext* scaler = nullptr;
        int pictures = 0;
        const auto start = Clock::now();
        for (size_t i = 0; i < padded.size(); ++i) {
            packet->data = padded[i].data();
            packet->size = static_cast<int>(clip.records[i].size());
            avcodec_send_packet(context, packet);
            while (avcodec_receive_frame(context, frame) == 0) {
                if (++pictures == 1) {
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
        best = std::max(best, pictures / std::chrono::duration<double>(Clock::now() - start).count());
        counting = false;
        *allocationsAfterFirst = allocations.load();
        sws_freeContext(scaler);
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&context);
    }
    return best;
}

}  // namespace

int main() {
    testsupport::TempDir dir;
    double lowest = -1;
    std::string lowestRow;
    std::printf("%-16s %-10s %9s %9s %9s %7s %7s %s\n", "clip", "work", "ours fps", "ffmpeg", "bare", "ratio",
                "goal", "allocs/frame ours, bare");
    for (const ClipSpec& spec : kClips) {
        const videotest::Clip clip = videotest::MakeClip(dir.Path(), spec.name, 1920, 1080, kFrames,
                                                         spec.options, "-vf noise=alls=12:allf=t");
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
            const double ours = OursFps(clip, spec.codecId, row.code, &allocs);
            const double peer = PeerFps(clip.path, demuxer, row.peer);
            const double bare = BareFps(clip, spec.codecId, row.bare, &bareAllocs);
            const double ratio = peer > 0 ? ours / peer : 0;
            std::printf("%-16s %-10s %9.1f %9.1f %9.1f %7.3f %7s %.2f, %.2f\n", spec.name, row.work, ours,
                        peer, bare, ratio, ratio >= kRatioGoal ? "met" : "MISSED",
                        static_cast<double>(allocs) / (kFrames - 1),
                        static_cast<double>(bareAllocs) / (kFrames - 1));
            std::fflush(stdout);
            if (lowest < 0 || ratio < lowest) {
                lowest = ratio;
                lowestRow = std::string(spec.name) + " " + row.work;
            }
        }
    }
    char figures[160];
    std::snprintf(figures, sizeof figures, "lowest ratio to ffmpeg %.3f (%s; goal >= %.2f)", lowest,
                  lowestRow.c_str(), kRatioGoal);
    return bench::Verdict("decode_bench", figures, lowest >= kRatioGoal);
}
