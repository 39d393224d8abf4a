#pragma once
// The peers a benchmark runs beside itself: child processes with their
// output, resource use and exit, and the text of their log files.

#include <sys/resource.h>
#include <sys/types.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace bench {

// Starts args with stdin from /dev/null, stdout to a pipe (when out is given,
// else /dev/null) and stderr to a file; -1 when it cannot start.
pid_t Spawn(const std::vector<std::string>& args, const std::string& logFile, int* out);

// One child's run: what it printed, its resource use, and whether it ended by itself (exit 0) in time.
struct Run {
    std::string output;
    rusage usage{};
    bool finished = false;
};
// Runs args to its end, killing it after timeoutSeconds.
Run RunChild(const std::vector<std::string>& args, const std::string& logFile, int timeoutSeconds);

std::string ReadText(const std::string& path);

// The median wall time in ms of a program's own start and end, run `runs`
// times with args that do no network work. A peer timed from its process
// start less this is timed from where its connect starts, as ours is.
double StartupMs(const std::vector<std::string>& args, const std::string& logFile, int runs);
// Those start-ups of ffmpeg and gst-launch-1.0 with the options the benches give them.
std::vector<std::string> FfmpegStartupArgs();
std::vector<std::string> GstStartupArgs();

// A 1080p H.264 clip of testsrc2 (baseline, a key frame every second) at fps
// and kbit/s, made once per length and rate and kept in the temporary folder
// as "<name>-clip-...mp4"; empty when ffmpeg fails.
std::string MakeClip(const std::string& name, int seconds, int fps, int kbits);

// A server that prints "listening <port>" as its first line (the simulated
// peers of tests/fakes); its later lines are read away so they never fill the pipe.
class ListeningPeer {
public:
    ListeningPeer(const std::vector<std::string>& args, const std::string& logFile);
    ~ListeningPeer();  // ends it (SIGTERM) and waits
    ListeningPeer(const ListeningPeer&) = delete;
    ListeningPeer& operator=(const ListeningPeer&) = delete;
    int Port() const { return port_; }  // 0: it did not start

private:
    pid_t pid_ = -1;
    FILE* lines_ = nullptr;
    int port_ = 0;
    std::thread drain_;
};

}  // namespace bench
