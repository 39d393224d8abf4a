/*
 * Starts child processes and gathers what they print, how they end and what they used. Spawn is
 * the common base: RunChild polls one child until it exits or its time is up, while ListeningPeer
 * keeps a server alive for as long as the object lives. MakeClip and StartupMs run their programs
 * through RunChild and rely on its finished flag.
 */
#include "bench/bench_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

extern "C" char** environ;

namespace bench {

using Clock = std::chrono::steady_clock;

// Starts args with stdin from /dev/null, stdout to a pipe (when out is given,
// else /dev/null) and stderr to a file.
pid_t Spawn(const std::vector<std::string>& args, const std::string& logFile, int* out) {
    int fds[2] = {-1, -1};
    // O_CLOEXEC keeps both original pipe ends out of the started program. The copy that adddup2
    // makes on descriptor 1 does not inherit the flag, so the child still has its stdout.
    if (out != nullptr && pipe2(fds, O_CLOEXEC) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (out != nullptr) {
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    }
    posix_spawn_file_actions_addopen(&actions, 2, logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    // The array must end in a null pointer. Its other entries point into args, which outlives the
    // spawn call.
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (out != nullptr) {
        // The parent has to drop its write end, or reading would never reach end of file after the
        // child has gone. When the start failed, the read end is closed too and *out stays unset.
        close(fds[1]);
        if (rc != 0) {
            close(fds[0]);
        } else {
            *out = fds[0];
        }
    }
    return rc == 0 ? pid : -1;
}

Run RunChild(const std::vector<std::string>& args, const std::string& logFile, int timeoutSeconds) {
    Run run;
    int out = -1;
    const pid_t pid = Spawn(args, logFile, &out);
    if (pid <= 0) return run;
    // With a non-blocking pipe, read fails at once when nothing is waiting, so the loop can go on
    // to check for the exit and the deadline.
    fcntl(out, F_SETFL, O_NONBLOCK);
    const auto until = Clock::now() + std::chrono::seconds(timeoutSeconds);
    int status = 0;
    for (;;) {
        char buffer[4096];
        ssize_t n;
        // Emptying the pipe on every turn matters: a child that fills it would block in its write
        // and never exit.
        while ((n = read(out, buffer, sizeof buffer)) > 0)
            run.output.append(buffer, static_cast<size_t>(n));
        // WNOHANG makes wait4 return 0 while the child still runs. Once it returns the pid, the
        // child is reaped and its resource use is filled in.
        if (wait4(pid, &status, WNOHANG, &run.usage) == pid) {
            run.finished = WIFEXITED(status) && WEXITSTATUS(status) == 0;
            break;
        }
        if (Clock::now() > until) {
            kill(pid, SIGKILL);
            // This wait may block, since SIGKILL cannot be ignored. It reaps the child and still
            // collects its usage, and finished stays false.
            wait4(pid, &status, 0, &run.usage);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    char buffer[4096];
    ssize_t n;
    // The child may have printed more between the last read and its exit, so the rest is collected
    // here.
    while ((n = read(out, buffer, sizeof buffer)) > 0)
        run.output.append(buffer, static_cast<size_t>(n));
    close(out);
    return run;
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

ListeningPeer::ListeningPeer(const std::vector<std::string>& args, const std::string& logFile) {
    int out = -1;
    pid_ = Spawn(args, logFile, &out);
    // From here the stream owns the descriptor, and fclose in the destructor closes both.
    lines_ = pid_ > 0 ? fdopen(out, "r") : nullptr;
    char line[512];
    // fgets blocks until the child prints a line or closes its stdout. If the line does not match,
    // the child's log goes to stderr and the port stays 0; a child that still runs is ended by the
    // destructor.
    if (lines_ == nullptr || std::fgets(line, sizeof line, lines_) == nullptr ||
        std::sscanf(line, "listening %d", &port_) != 1) {
        port_ = 0;
        std::fprintf(stderr, "%s", ReadText(logFile).c_str());
        return;
    }
    drain_ = std::thread([this] {
        char text[512];
        while (std::fgets(text, sizeof text, lines_) != nullptr) {
        }
    });
}

// The order matters: ending the child closes its end of the pipe, which makes the drain thread's
// fgets return null. Only after that thread is joined may the stream it reads be closed.
ListeningPeer::~ListeningPeer() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    if (drain_.joinable()) drain_.join();
    if (lines_ != nullptr) std::fclose(lines_);
}

std::string MakeClip(const std::string& name, int seconds, int fps, int kbits) {
    const std::string path = (std::filesystem::temp_directory_path() /
                              (name + "-clip-" + std::to_string(seconds) + "s-" + std::to_string(fps) +
                               "fps-" + std::to_string(kbits) + "k.mp4"))
                                 .string();
    if (std::filesystem::exists(path)) return path;
    // ffmpeg writes under a name holding this process's id, and the rename gives the final name
    // only to a finished clip. An encode that fails therefore never passes for a made clip in a
    // later run.
    const std::string part = path + ".part" + std::to_string(getpid()) + ".mp4";
    const std::string rate = std::to_string(kbits) + "k";
    const Run made = RunChild({"ffmpeg",     "-nostdin",
                               "-v",         "error",
                               "-f",         "lavfi",
                               "-i",         "testsrc2=size=1920x1080:rate=" + std::to_string(fps),
                               "-t",         std::to_string(seconds),
                               "-c:v",       "libx264",
                               "-preset",    "ultrafast",
                               "-tune",      "zerolatency",
                               "-profile:v", "baseline",
                               "-g",         std::to_string(fps),
                               "-b:v",       rate,
                               "-maxrate",   rate,
                               "-bufsize",   rate,
                               "-pix_fmt",   "yuv420p",
                               "-y",         part},
                              "/dev/null", 600);
    if (!made.finished) return {};
    std::filesystem::rename(part, path);
    return path;
}

double StartupMs(const std::vector<std::string>& args, const std::string& logFile, int runs) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto begin = std::chrono::steady_clock::now();
        const Run run = RunChild(args, logFile, 30);
        if (run.finished)
            times.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count());
    }
    // Failed runs leave no time, so 0 means that none succeeded. With five times the third
    // smallest is taken, with four the upper of the middle two.
    if (times.empty()) return 0;
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

std::vector<std::string> FfmpegStartupArgs() {
    return {"ffmpeg",          "-nostdin", "-v", "error", "-threads", "1",
            "-filter_threads", "1",        "-f", "lavfi", "-i",       "nullsrc=s=16x16:d=0.04",
            "-frames:v",       "1",        "-f", "null",  "-"};
}

std::vector<std::string> GstStartupArgs() {
    return {"gst-launch-1.0", "-q", "fakesrc", "num-buffers=1", "!", "fakesink"};
}

}  // namespace bench
