// The FFmpeg anchor of rtsp_bench: what a multi-camera client built on
// libavformat does, in one process. One thread per stream opens the RTSP URL
// (no stream probing: the SDP names the codec), reads packets until it has the
// given number of distinct video frames, and closes.
//   rtsp_anchor_ffmpeg URL STREAMS FRAMES tcp|udp
// Prints one line "received <frames> <streams that opened> <first-frame ms, each>".

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct StreamResult {
    int64_t frames = 0;
    bool opened = false;
    double firstFrameMs = -1;
};

void Receive(const std::string& url, const char* transport, int64_t wanted, Clock::time_point start,
             StreamResult& result) {
    AVFormatContext* context = nullptr;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "rtsp_transport", transport, 0);
    av_dict_set(&options, "timeout", "10000000", 0);  // microseconds without data before giving up
    const int opened = avformat_open_input(&context, url.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (opened != 0) return;
    result.opened = true;
    const int video = av_find_best_stream(context, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    AVPacket* packet = av_packet_alloc();
    int64_t lastPts = AV_NOPTS_VALUE;
    // Parameter sets and slices of one picture share its time stamp.
    while (result.frames < wanted && av_read_frame(context, packet) >= 0) {
        if (packet->stream_index == video && packet->pts != lastPts) {
            lastPts = packet->pts;
            if (result.frames++ == 0)
                result.firstFrameMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        }
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&context);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s URL STREAMS FRAMES tcp|udp\n", argv[0]);
        return 2;
    }
    const std::string url = argv[1];
    const int streams = std::atoi(argv[2]);
    const int64_t frames = std::atoll(argv[3]);
    av_log_set_level(AV_LOG_ERROR);
    avformat_network_init();
    std::vector<StreamResult> results(static_cast<size_t>(streams));
    std::vector<std::thread> threads;
    const auto start = Clock::now();
    for (auto& result : results)
        threads.emplace_back(Receive, url, argv[4], frames, start, std::ref(result));
    for (auto& thread : threads)
        thread.join();
    int64_t total = 0;
    int opened = 0;
    for (const auto& result : results) {
        total += result.frames;
        opened += result.opened ? 1 : 0;
    }
    std::printf("received %lld %d", static_cast<long long>(total), opened);
    for (const auto& result : results)
        std::printf(" %.1f", result.firstFrameMs);
    std::printf("\n");
    avformat_network_deinit();
    return 0;
}
