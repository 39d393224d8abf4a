// Concurrent RTSP sessions of one pre-encoded 1080p30 H.264 clip (made once by
// ffmpeg), sent at its own rate by GStreamer's RTSP server
// (tests/fakes/rtsp_server.py --clip, every client from the clip's start, its
// pipeline prepared before the receivers connect so that no side waits for
// pipelines started one after another).
// Three receivers take turns, each in a process of its own and each taking
// the same number of frames from every stream: our sessions (this program with
// --receive), FFmpeg (rtsp_anchor_ffmpeg: one process, libavformat) and
// GStreamer (one gst-launch-1.0 with a pipeline per stream). For 16 and 64
// streams over TCP and UDP it prints CPU per received frame and per
// stream-minute of media, peak memory per stream and first-frame times.
// Exit 1 on unequal work (a side received a different number of frames or a
// session did not open) or a missed goal.
//   rtsp_bench [seconds=30] [streams=16,64] [transports=tcp,udp] [kbit/s=4000]

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_process.h"
#include "bench/bench_support.h"
#include "streaming/kestrow/io_service.h"
#include "streaming/kestrow/live5_types.h"
#include "streaming/kestrow/sdp.h"

extern "C" char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kFps = 30;
constexpr uint32_t kTicksPerFrame = 90000 / kFps;
// Goals: CPU per frame against FFmpeg's where many sessions share the process, and the slowest
// session's first frame: within a second, with margin, when many sessions set up together, and for a
// session alone little beyond the server's answers (a session alone is judged by that only: its CPU
// per frame is mostly the process's own start and workers, and is printed).
constexpr double kCpuRatioGoal = 0.5;
constexpr double kFirstFrameGoalMs = 800;
constexpr double kOneSessionFirstFrameGoalMs = 150;

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// ---- Our side, in a process of its own (rtsp_bench --receive URL STREAMS FRAMES tcp|udp) ----

// What one session received: distinct pictures (by time stamp) up to the wanted count.
struct SessionCount {
    std::mutex lock;
    int64_t frames = 0;
    int64_t lost = 0;
    uint32_t lastTimestamp = 0;
    double firstFrameMs = -1;
};

class CountingReceiver : public _IStreamReceiver5 {
public:
    CountingReceiver(int sessions, int64_t wanted, Clock::time_point start)
        : wanted_(wanted), start_(start), counts_(static_cast<size_t>(sessions)) {
        for (auto& c : counts_)
            c = std::make_unique<SessionCount>();
    }
    void OnStreamNotify(Live5NotifyInfo* info) override {
        if (info->kind == 1 && info->value == 0) opened.fetch_add(1);
        if (info->kind == 2 && !closing.load() && !Done(info->sessionIndex)) {
            errors.fetch_add(1);
            std::fprintf(stderr, "session %d: error %d\n", info->sessionIndex, info->value);
        }
    }
    void OnStreamData(Live5FrameInfo* info) override {
        if (info->recordKind != 100 || info->subKind != 1) return;
        if (info->sessionIndex < 0 || static_cast<size_t>(info->sessionIndex) >= counts_.size()) return;
        const auto* media = static_cast<const Live5MediaFrame*>(info->mediaRecord);
        if (media == nullptr || media->codec != Live5::RTSP::kCodecH264) return;
        SessionCount& c = *counts_[static_cast<size_t>(info->sessionIndex)];
        std::lock_guard<std::mutex> guard(c.lock);
        if (c.frames == wanted_) return;
        if (c.frames > 0) {
            if (media->rtpTimestamp == c.lastTimestamp) return;  // more of the same picture
            const uint32_t step = media->rtpTimestamp - c.lastTimestamp;
            const int64_t frames = (step + kTicksPerFrame / 2) / kTicksPerFrame;
            if (frames > 1 && step < 90000u * 60) c.lost += frames - 1;
        } else {
            c.firstFrameMs = MsSince(start_);
        }
        c.lastTimestamp = media->rtpTimestamp;
        ++c.frames;
    }
    // True once the session has its frames (it is then closed on purpose).
    bool Done(int index) {
        if (index < 0 || static_cast<size_t>(index) >= counts_.size()) return false;
        SessionCount& c = *counts_[static_cast<size_t>(index)];
        std::lock_guard<std::mutex> guard(c.lock);
        return c.frames == wanted_;
    }
    // "received <frames> <opened> <first-frame ms, each>", the anchor's format.
    void Print(int opened) {
        int64_t total = 0, lost = 0;
        std::string firsts;
        for (auto& c : counts_) {
            std::lock_guard<std::mutex> guard(c->lock);
            total += c->frames;
            lost += c->lost;
            firsts += " " + std::to_string(c->firstFrameMs);
        }
        std::printf("received %lld %d%s\n", static_cast<long long>(total), opened, firsts.c_str());
        std::fprintf(stderr, "%lld frames skipped by the server or lost, %d errors\n",
                     static_cast<long long>(lost), errors.load());
    }
    std::atomic<int> errors{0};
    std::atomic<int> opened{0};  // sessions whose set-up succeeded
    std::atomic<bool> closing{false};

private:
    const int64_t wanted_;
    const Clock::time_point start_;
    std::vector<std::unique_ptr<SessionCount>> counts_;
};

int ReceiveWithKestrow(const std::string& url, int streams, int64_t frames, const std::string& transport) {
    Live5::CIOService service;
    // Two workers, as Corvexa's own callers start the library. Fewer workers find
    // more sockets ready per wake-up: 64 UDP streams cost about a quarter more
    // CPU with the default of two per processor (sixteen here).
    if (service.Start(streams, 2) != 1) return 1;
    const auto start = Clock::now();
    CountingReceiver receiver(streams, frames, start);
    // Every connect call returns at once; the sessions set up side by side.
    for (int i = 0; i < streams; ++i) {
        Live5ConnectInfo info{};
        info.sessionIndex = i;
        info.url = url.c_str();
        info.protocol = transport == "udp" ? 100 : 101;
        info.receiver = &receiver;
        info.overlappedConnect = 1;
        service.OpenSession(info);
    }
    // Like the anchors, each session closes once it has its frames.
    std::vector<bool> closed(static_cast<size_t>(streams), false);
    const auto until = start + std::chrono::milliseconds(frames * 1000 / kFps + 30000);
    for (int left = streams; left > 0 && Clock::now() < until;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        for (int i = 0; i < streams; ++i) {
            if (closed[static_cast<size_t>(i)] || !receiver.Done(i)) continue;
            service.Disconnect(i);
            closed[static_cast<size_t>(i)] = true;
            --left;
        }
    }
    receiver.closing.store(true);
    for (int i = 0; i < streams; ++i)
        service.Disconnect(i);
    service.Stop();
    receiver.Print(receiver.opened.load());
    return 0;
}

// ---- The runs, side by side ----

struct Side {
    std::string name;
    int64_t frames = -1;
    int opened = 0;
    double cpu = 0;
    double peakMiB = 0;
    std::vector<double> firstFrameMs;  // empty: not measured
    bool finished = false;
};

void ParseReceived(const bench::Run& run, Side& side) {
    const size_t at = run.output.find("received ");
    if (at == std::string::npos) return;
    std::istringstream words(run.output.substr(at + 9));
    words >> side.frames >> side.opened;
    for (double ms; words >> ms;)
        side.firstFrameMs.push_back(ms);
}

Side Measure(const std::string& name, const std::vector<std::string>& args, const std::string& logFile,
             int timeoutSeconds) {
    const bench::Run run = bench::RunChild(args, logFile, timeoutSeconds);
    Side side;
    side.name = name;
    side.finished = run.finished;
    side.cpu = bench::CpuSeconds(run.usage);
    side.peakMiB = bench::PeakMiB(run.usage);
    ParseReceived(run, side);
    return side;
}

// gst-launch has no frame counter of its own: each pipeline passes exactly the
// wanted number of pictures (identity eos-after) and the run must end in EOS
// with no error; fpsdisplaysink's progress lines tell how far each got.
Side MeasureGstreamer(const std::string& url, int streams, int64_t frames, const std::string& transport,
                      const std::string& logFile, int timeoutSeconds) {
    std::vector<std::string> args = {"gst-launch-1.0", "-e", "-v"};
    for (int i = 0; i < streams; ++i) {
        for (const std::string& word : std::vector<std::string>{
                 "rtspsrc", "location=" + url, "protocols=" + transport, "!", "rtph264depay", "!",
                 std::string("video/x-h264,alignment=au"), "!", "identity",
                 "eos-after=" + std::to_string(frames), "!", "fpsdisplaysink",
                 "name=count" + std::to_string(i), "video-sink=fakesink", "text-overlay=false",
                 "fps-update-interval=1000"})
            args.push_back(word);
    }
    const bench::Run run = bench::RunChild(args, logFile, timeoutSeconds);
    Side side;
    side.name = "gst-launch (one process)";
    side.cpu = bench::CpuSeconds(run.usage);
    side.peakMiB = bench::PeakMiB(run.usage);
    const bool ended = run.output.find("Got EOS from element \"pipeline0\"") != std::string::npos &&
                       run.output.find("ERROR") == std::string::npos;
    side.finished = run.finished && ended;
    side.opened = 0;
    for (int i = 0; i < streams; ++i)
        side.opened += run.output.find(":count" + std::to_string(i) + ":") != std::string::npos ? 1 : 0;
    side.frames = side.finished ? static_cast<int64_t>(streams) * frames : 0;
    return side;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

double Worst(const std::vector<double>& values) {
    if (std::find(values.begin(), values.end(), -1.0) != values.end()) return -1;
    return values.empty() ? -1 : *std::max_element(values.begin(), values.end());
}

struct Config {
    int streams;
    std::string transport;
};

// Prints one configuration's table; false when the sides did unequal work.
bool PrintConfig(const Config& config, int64_t frames, const std::vector<Side>& sides) {
    const double totalFrames = static_cast<double>(config.streams) * static_cast<double>(frames);
    const double streamMinutes = totalFrames / kFps / 60.0;
    std::printf("\n%d streams over %s, %lld frames each (%.1f stream-minutes of media)\n", config.streams,
                config.transport == "udp" ? "RTP/UDP" : "RTSP/TCP", static_cast<long long>(frames),
                streamMinutes);
    std::printf("  %-28s %9s %8s %9s %11s %11s %10s %12s\n", "receiver", "frames", "opened", "CPU s",
                "CPU ms/frm", "CPU s/min", "MiB/strm", "first ms med/worst");
    bool equal = true;
    for (const Side& s : sides) {
        const bool full =
            s.finished && s.frames == static_cast<int64_t>(totalFrames) && s.opened == config.streams;
        equal = equal && full;
        char firsts[48] = "-";
        if (!s.firstFrameMs.empty())
            std::snprintf(firsts, sizeof firsts, "%.0f/%.0f", Median(s.firstFrameMs), Worst(s.firstFrameMs));
        std::printf("  %-28s %9lld %8d %9.2f %11.4f %11.3f %10.1f %12s%s\n", s.name.c_str(),
                    static_cast<long long>(s.frames), s.opened, s.cpu, s.cpu * 1e3 / totalFrames,
                    s.cpu / streamMinutes, s.peakMiB / config.streams, firsts, full ? "" : "  unequal work");
    }
    return equal;
}

std::string ExecutableFolder() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
}

std::vector<std::string> Split(const std::string& text) {
    std::vector<std::string> parts;
    std::istringstream in(text);
    for (std::string part; std::getline(in, part, ',');)
        if (!part.empty()) parts.push_back(part);
    return parts;
}

// A whole decimal number from 1 to 100000, else 0.
int Count(const std::string& text) {
    if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    const int value = std::atoi(text.c_str());
    return value <= 100000 ? value : 0;
}

}  // namespace

int main(int argc, char** argv) {
    signal(SIGPIPE, SIG_IGN);
    if (argc == 6 && std::strcmp(argv[1], "--receive") == 0)
        return ReceiveWithKestrow(argv[2], std::atoi(argv[3]), std::atoll(argv[4]), argv[5]);
    const int seconds = argc > 1 ? Count(argv[1]) : 30;
    const std::vector<std::string> streamCounts = Split(argc > 2 ? argv[2] : "16,64");
    const std::vector<std::string> transports = Split(argc > 3 ? argv[3] : "tcp,udp");
    const int kbits = argc > 4 ? Count(argv[4]) : 4000;
    bool usable = argc <= 5 && seconds > 0 && kbits > 0 && !streamCounts.empty() && !transports.empty();
    for (const std::string& count : streamCounts)
        usable = usable && Count(count) > 0;
    for (const std::string& transport : transports)
        usable = usable && (transport == "tcp" || transport == "udp");
    if (!usable) {
        std::fprintf(stderr,
                     "usage: rtsp_bench [seconds=30] [streams=16,64] [transports=tcp,udp] [kbit/s=4000]\n");
        return 2;
    }
    // Each line shows as it is printed, also when the output goes to a file (a run takes minutes).
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int64_t frames = static_cast<int64_t>(seconds) * kFps;
    const bench::RunFolder runFolder("rtsp_bench");
    const std::string& folder = runFolder.Path();

    // Ten seconds more than any receiver takes, so that no stream ends early.
    const std::string clip = bench::MakeClip("rtsp_bench", seconds + 10, kFps, kbits);
    if (clip.empty()) return bench::Verdict("rtsp_bench", "ffmpeg could not make the clip", false);
    int mostStreams = 0;
    for (const std::string& count : streamCounts)
        mostStreams = std::max(mostStreams, std::atoi(count.c_str()));
    const bench::ListeningPeer server({bench::Python(), bench::Fixture("tests/fakes/rtsp_server.py"),
                                       "--clip", clip, "--prepared", std::to_string(mostStreams)},
                                      folder + "/server.log");
    const int port = server.Port();
    if (port == 0) return bench::Verdict("rtsp_bench", "the RTSP server did not start", false);
    const std::string url = "rtsp://127.0.0.1:" + std::to_string(port) + "/clip";
    const int timeout = seconds + 60;

    std::printf("rtsp_bench: 1080p%d H.264 clip at %d kbit/s, sent at its rate by GStreamer's RTSP server\n",
                kFps, kbits);
    bool equal = true;
    double worstRatio = 0;
    bool firstFramesMet = true;
    std::string summary;
    for (const std::string& transport : transports) {
        for (const std::string& count : streamCounts) {
            const Config config{std::atoi(count.c_str()), transport};
            const std::string tag = transport + "-" + count;
            const std::string n = std::to_string(config.streams), f = std::to_string(frames);
            std::vector<Side> sides;
            sides.push_back(Measure("Kestrow (2 workers, one proc)",
                                    {"/proc/self/exe", "--receive", url, n, f, transport},
                                    folder + "/kestrow-" + tag + ".log", timeout));
            sides.push_back(Measure("FFmpeg (libavformat, one proc)",
                                    {ExecutableFolder() + "/rtsp_anchor_ffmpeg", url, n, f, transport},
                                    folder + "/ffmpeg-" + tag + ".log", timeout));
            sides.push_back(MeasureGstreamer(url, config.streams, frames, transport,
                                             folder + "/gst-" + tag + ".log", timeout));
            equal = PrintConfig(config, frames, sides) && equal;
            const double ratio = sides[1].cpu > 0 ? sides[0].cpu / sides[1].cpu : 99;
            const double first = Worst(sides[0].firstFrameMs);
            std::printf(
                "  ratio Kestrow / FFmpeg CPU per frame %.3f, per stream-minute %.3f; "
                "Kestrow / GStreamer %.3f\n",
                ratio, ratio, sides[2].cpu > 0 ? sides[0].cpu / sides[2].cpu : 0.0);
            const double firstGoal = config.streams == 1 ? kOneSessionFirstFrameGoalMs : kFirstFrameGoalMs;
            if (config.streams > 1) worstRatio = std::max(worstRatio, ratio);
            firstFramesMet = firstFramesMet && first >= 0 && first <= firstGoal;
            char part[128];
            std::snprintf(part, sizeof part, "%s%s x%d %.3f%s, %.0f ms (<= %.0f)",
                          summary.empty() ? "" : "; ", transport.c_str(), config.streams, ratio,
                          config.streams > 1 ? "" : " (not judged)", first, firstGoal);
            summary += part;
        }
    }

    char figures[512];
    std::snprintf(figures, sizeof figures,
                  "%sKestrow / FFmpeg CPU per frame (goal <= %.1f) and slowest first frame: %s",
                  equal ? "" : "unequal work; ", kCpuRatioGoal, summary.c_str());
    return bench::Verdict("rtsp_bench", figures, equal && worstRatio <= kCpuRatioGoal && firstFramesMet);
}
