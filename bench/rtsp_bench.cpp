// Concurrent RTSP/TCP sessions of one 1080p30 H.264 stream from GStreamer's
// RTSP server (tests/fakes/rtsp_server.py, one shared encoder for every
// client), received side by side in the same run by our sessions, by FFmpeg
// (one `ffmpeg -rtsp_transport tcp -i URL -c copy -f null -` per stream) and by
// GStreamer (one `gst-launch-1.0 rtspsrc location=URL protocols=tcp ! fakesink`
// per stream). Prints CPU seconds per stream-minute, frames received and lost.
//   rtsp_bench [streams=16] [seconds=30] [kbit/s=8000]

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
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

#include "streaming/kestrow/io_service.h"
#include "streaming/kestrow/live5_types.h"
#include "streaming/kestrow/sdp.h"

extern "C" char** environ;

namespace {

constexpr int kFps = 30;
constexpr uint32_t kTicksPerFrame = 90000 / kFps;

double Seconds(const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

double CpuOf(const rusage& usage) {
    return Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
}

double SelfCpu() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return CpuOf(usage);
}

// Starts argv with stdout and stderr to the given files (or a pipe for stdout
// when pipeOut is given).
pid_t Spawn(const std::vector<std::string>& args, const std::string& logFile, int* pipeOut = nullptr) {
    int fds[2] = {-1, -1};
    if (pipeOut != nullptr && pipe(fds) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (pipeOut != nullptr) {
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    }
    posix_spawn_file_actions_addopen(&actions, 2, logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (pipeOut != nullptr) {
        close(fds[1]);
        if (rc != 0) {
            close(fds[0]);
        } else {
            *pipeOut = fds[0];
        }
    }
    return rc == 0 ? pid : -1;
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// What one of our sessions received: distinct frames and the time stamp span.
struct SessionCount {
    std::mutex lock;
    int64_t frames = 0;
    int64_t lost = 0;
    uint32_t firstTimestamp = 0;
    uint32_t lastTimestamp = 0;
    bool started = false;
};

class CountingReceiver : public _IStreamReceiver5 {
public:
    explicit CountingReceiver(int sessions) : counts_(static_cast<size_t>(sessions)) {
        for (auto& c : counts_)
            c = std::make_unique<SessionCount>();
    }
    void OnStreamNotify(Live5NotifyInfo* info) override {
        if (info->kind == 1) started.fetch_add(1);
        if (info->kind == 2 && !closing.load()) {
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
        if (c.started && media->rtpTimestamp == c.lastTimestamp) return;  // more of the same picture
        if (c.started) {
            const uint32_t step = media->rtpTimestamp - c.lastTimestamp;
            const int64_t frames = (step + kTicksPerFrame / 2) / kTicksPerFrame;
            if (frames > 1 && step < 90000u * 60) c.lost += frames - 1;
        }
        if (!c.started) c.firstTimestamp = media->rtpTimestamp;
        c.started = true;
        c.lastTimestamp = media->rtpTimestamp;
        ++c.frames;
    }
    int64_t Frames() {
        int64_t total = 0;
        for (auto& c : counts_) {
            std::lock_guard<std::mutex> guard(c->lock);
            total += c->frames;
        }
        return total;
    }
    // True once every session has received the given span of media.
    bool AllSpanned(uint32_t ticks) {
        for (auto& c : counts_) {
            std::lock_guard<std::mutex> guard(c->lock);
            if (!c->started || c->lastTimestamp - c->firstTimestamp < ticks) return false;
        }
        return true;
    }
    int64_t Lost() {
        int64_t total = 0;
        for (auto& c : counts_) {
            std::lock_guard<std::mutex> guard(c->lock);
            total += c->lost;
        }
        return total;
    }
    std::atomic<int> started{0};
    std::atomic<int> errors{0};
    std::atomic<bool> closing{false};

private:
    std::vector<std::unique_ptr<SessionCount>> counts_;
};

struct Child {
    pid_t pid = -1;
    std::string log;
    rusage usage{};
    bool done = false;
};

void Reap(Child& child) {
    if (child.pid <= 0 || child.done) return;
    int status = 0;
    wait4(child.pid, &status, 0, &child.usage);
    child.done = true;
}

// The last "frame=" count FFmpeg printed, and the RTP packets it said it missed.
void FfmpegCounts(const std::string& log, int64_t& frames, int64_t& missedPackets) {
    size_t at = log.rfind("frame=");
    if (at != std::string::npos) frames += std::strtoll(log.c_str() + at + 6, nullptr, 10);
    for (size_t m = log.find("missed "); m != std::string::npos; m = log.find("missed ", m + 1))
        missedPackets += std::atoll(log.c_str() + m + 7);
}

void PrintRow(const char* who, double cpu, double streamMinutes, const std::string& frames,
              const std::string& lost) {
    std::printf("  %-34s %10.3f %12.4f %12s %s\n", who, cpu, cpu / streamMinutes, frames.c_str(),
                lost.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    signal(SIGPIPE, SIG_IGN);
    const int streams = argc > 1 ? std::atoi(argv[1]) : 16;
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 30;
    const int kbits = argc > 3 ? std::atoi(argv[3]) : 8000;
    char folderTemplate[] = "/tmp/rtsp_bench.XXXXXX";
    if (mkdtemp(folderTemplate) == nullptr) return 1;
    const std::string folder = folderTemplate;

    // The server: "snow" keeps the encoder at its bit rate (a plain test picture
    // compresses to a few hundred kbit/s).
    const std::string python = std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
    int serverOut = -1;
    pid_t server = Spawn({python, std::string(CORVEXA_SOURCE_DIR) + "/tests/fakes/rtsp_server.py", "--width",
                          "1920", "--height", "1080", "--fps", std::to_string(kFps), "--bitrate",
                          std::to_string(kbits), "--pattern", "snow"},
                         folder + "/server.log", &serverOut);
    if (server <= 0) {
        std::fprintf(stderr, "cannot start the RTSP server\n");
        return 1;
    }
    FILE* serverLines = fdopen(serverOut, "r");
    char line[512];
    int port = 0;
    if (std::fgets(line, sizeof line, serverLines) == nullptr ||
        std::sscanf(line, "listening %d", &port) != 1) {
        std::fprintf(stderr, "the RTSP server did not start: %s\n", ReadText(folder + "/server.log").c_str());
        return 1;
    }
    // Its request lines must not fill the pipe.
    std::thread drain([serverLines] {
        char text[512];
        while (std::fgets(text, sizeof text, serverLines) != nullptr) {
        }
    });
    const std::string url = "rtsp://127.0.0.1:" + std::to_string(port) + "/h264";

    // Warm the shared encoder up so that nobody measures its start.
    {
        Child warm;
        warm.log = folder + "/warm.log";
        warm.pid = Spawn({"gst-launch-1.0", "-q", "rtspsrc", "location=" + url, "protocols=tcp",
                          "num-buffers=30", "!", "fakesink"},
                         warm.log);
        std::this_thread::sleep_for(std::chrono::seconds(3));
        kill(warm.pid, SIGINT);
        Reap(warm);
    }

    std::vector<Child> ffmpeg(static_cast<size_t>(streams)), gst(static_cast<size_t>(streams));
    for (int i = 0; i < streams; ++i) {
        Child& f = ffmpeg[static_cast<size_t>(i)];
        f.log = folder + "/ffmpeg-" + std::to_string(i) + ".log";
        f.pid = Spawn({"ffmpeg", "-nostdin", "-hide_banner", "-rtsp_transport", "tcp", "-i", url, "-t",
                       std::to_string(seconds), "-c", "copy", "-f", "null", "-"},
                      f.log);
        Child& g = gst[static_cast<size_t>(i)];
        g.log = folder + "/gst-" + std::to_string(i) + ".log";
        g.pid =
            Spawn({"gst-launch-1.0", "rtspsrc", "location=" + url, "protocols=tcp", "!", "fakesink"}, g.log);
    }

    CountingReceiver receiver(streams);
    Live5::CIOService service;
    if (service.Start(streams, 0) != 1) return 1;
    const double cpuStart = SelfCpu();
    for (int i = 0; i < streams; ++i) {
        Live5ConnectInfo info{};
        info.sessionIndex = i;
        info.url = url.c_str();
        info.protocol = 101;
        info.receiver = &receiver;
        if (service.OpenSession(info) != 1) std::fprintf(stderr, "session %d did not open\n", i);
    }
    // Like FFmpeg's -t, every session receives the whole span of media.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds + 15);
    while (!receiver.AllSpanned(static_cast<uint32_t>(seconds) * 90000u - kTicksPerFrame) &&
           std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    receiver.closing.store(true);
    for (int i = 0; i < streams; ++i)
        service.Disconnect(i);
    const double ours = SelfCpu() - cpuStart;
    const int64_t ourFrames = receiver.Frames();
    const int64_t ourLost = receiver.Lost();
    const int ourErrors = receiver.errors.load();
    service.Stop();

    for (auto& g : gst)
        kill(g.pid, SIGINT);
    double gstCpu = 0;
    for (auto& g : gst) {
        Reap(g);
        gstCpu += CpuOf(g.usage);
    }
    // FFmpeg stops by itself after its duration; a stuck one is ended.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    double ffmpegCpu = 0;
    int64_t ffmpegFrames = 0, ffmpegMissed = 0;
    for (auto& f : ffmpeg) {
        int status = 0;
        while (!f.done && std::chrono::steady_clock::now() < deadline) {
            if (wait4(f.pid, &status, WNOHANG, &f.usage) == f.pid) f.done = true;
            if (!f.done) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (!f.done) {
            kill(f.pid, SIGINT);
            Reap(f);
        }
        ffmpegCpu += CpuOf(f.usage);
        FfmpegCounts(ReadText(f.log), ffmpegFrames, ffmpegMissed);
    }
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
    drain.join();
    std::fclose(serverLines);

    const double streamMinutes = streams * seconds / 60.0;
    const int64_t expected = static_cast<int64_t>(streams) * seconds * kFps;
    std::printf("rtsp_bench: %d streams x %d s of 1080p%d H.264 at %d kbit/s over RTSP/TCP\n", streams,
                seconds, kFps, kbits);
    std::printf(
        "  peer: GStreamer RTSP server (tests/fakes/rtsp_server.py), one shared encoder; about %lld frames "
        "expected per client kind\n",
        static_cast<long long>(expected));
    std::printf("  %-34s %10s %12s %12s %s\n", "client", "CPU s", "CPU s/min", "frames", "lost");
    PrintRow("Kestrow (this process)", ours, streamMinutes, std::to_string(ourFrames),
             std::to_string(ourLost) + " frames (time stamp gaps), " + std::to_string(ourErrors) + " errors");
    PrintRow(("ffmpeg -c copy, " + std::to_string(streams) + " processes").c_str(), ffmpegCpu, streamMinutes,
             std::to_string(ffmpegFrames) + "*",
             std::to_string(ffmpegMissed) + " RTP packets reported missed");
    PrintRow("gst-launch rtspsrc ! fakesink", gstCpu, streamMinutes, "-", "- (fakesink counts nothing)");
    std::printf("  * FFmpeg's own frame= count (packets written; it repeats some time stamps)\n");
    std::printf("  ratio Kestrow / FFmpeg CPU: %.3f (target <= 0.5)\n",
                ffmpegCpu > 0 ? ours / ffmpegCpu : 0.0);
    std::printf("  ratio Kestrow / GStreamer CPU: %.3f\n", gstCpu > 0 ? ours / gstCpu : 0.0);
    std::printf("  logs in %s\n", folder.c_str());
    return ourLost == 0 ? 0 : 2;
}
