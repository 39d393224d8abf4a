/*
 * Runs helper programs as children whose output goes to a temporary log, and polls that log or a
 * TCP port to learn when they are ready. A child is started through the launcher where that is
 * possible and otherwise directly with posix_spawnp. An empty statusPath_ marks the direct way,
 * and Reap, Running and Stop choose by it between asking the kernel and looking for a status file.
 * The object owns the process, the write end of its stdin and the log; a move hands all of them
 * over. Small helpers for paths, temporary directories and whole files follow.
 */
#include "tests/support/process.h"

#include "tests/support/fake_launcher.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace testsupport {

ChildProcess::ChildProcess(std::vector<std::string> argv) {
    char logTemplate[] = "/tmp/corvexa-child-XXXXXX";
    int logFd = mkstemp(logTemplate);
    if (logFd < 0) throw std::runtime_error("mkstemp failed");
    logPath_ = logTemplate;

    int pipeFds[2];
    // Close-on-exec keeps the write end out of other children. A copy held there would keep this
    // child's stdin from reaching its end when Stop closes ours.
    if (pipe2(pipeFds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");

    if (LauncherCanStart(argv)) {
        const std::string status = logPath_ + ".status";
        const int pid = LaunchFake(argv, pipeFds[0], logFd, status);
        // No pid from the launcher is not an error: the same pipe and log then serve the direct
        // start below.
        if (pid > 0) {
            close(pipeFds[0]);
            close(logFd);
            pid_ = pid;
            stdinFd_ = pipeFds[1];
            statusPath_ = status;
            return;
        }
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copies made by dup2 do not carry close-on-exec, so 0, 1 and 2 stay open in the new
    // program.
    posix_spawn_file_actions_adddup2(&actions, pipeFds[0], 0);
    posix_spawn_file_actions_adddup2(&actions, logFd, 1);
    posix_spawn_file_actions_adddup2(&actions, logFd, 2);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // Own process group, so Stop reaches anything the peer starts.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    // 0 makes the child's own pid its group id, which is why Stop can signal -pid_.
    posix_spawnattr_setpgroup(&attr, 0);

    std::vector<char*> args;
    for (auto& a : argv)
        args.push_back(a.data());
    args.push_back(nullptr);
    int rc = posix_spawnp(&pid_, args[0], &actions, &attr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    close(pipeFds[0]);
    close(logFd);
    if (rc != 0) {
        close(pipeFds[1]);
        pid_ = -1;
        throw std::runtime_error("cannot start " + argv[0]);
    }
    stdinFd_ = pipeFds[1];
}

ChildProcess::~ChildProcess() {
    Stop();
    // The log is kept until here, so Log still works after Stop.
    if (!logPath_.empty()) unlink(logPath_.c_str());
}

// INT_MIN means the child was still running at the deadline. For a direct child the value is the
// raw wait status, not the exit code: exit code 3 comes back as 768, death by SIGTERM as 15.
int ChildProcess::Reap(std::chrono::milliseconds within) {
    const auto deadline = std::chrono::steady_clock::now() + within;
    for (;;) {
        if (statusPath_.empty()) {
            int status = 0;
            // With a time of zero this blocks until the child ends, whatever the deadline says.
            if (waitpid(pid_, &status, within.count() > 0 ? WNOHANG : 0) == pid_) return status;
        } else if (access(statusPath_.c_str(), F_OK) == 0) {
            // The launcher's child is not ours to wait for, so the file's appearing is the sign
            // that it ended. It is removed once read.
            const std::string text = ReadFile(statusPath_);
            unlink(statusPath_.c_str());
            return text.empty() ? -1 : std::atoi(text.c_str());
        }
        if (std::chrono::steady_clock::now() > deadline) return INT_MIN;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// The default member values make this an empty object first, so the Stop inside the assignment
// finds nothing to end.
ChildProcess::ChildProcess(ChildProcess&& other) noexcept {
    *this = std::move(other);
}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
    if (this != &other) {
        // The child held so far must be ended before its pid is overwritten, or nobody could stop
        // or reap it.
        Stop();
        if (!logPath_.empty()) unlink(logPath_.c_str());
        pid_ = other.pid_;
        stdinFd_ = other.stdinFd_;
        logPath_ = std::move(other.logPath_);
        statusPath_ = std::move(other.statusPath_);
        // The emptied source must not stop the child or delete the log when it is destroyed.
        other.pid_ = -1;
        other.stdinFd_ = -1;
        other.logPath_.clear();
        other.statusPath_.clear();
    }
    return *this;
}

bool ChildProcess::Running() const {
    if (pid_ <= 0) return false;
    if (!statusPath_.empty()) return access(statusPath_.c_str(), F_OK) != 0;
    // WNOWAIT leaves an exited child for Stop to reap and report.
    siginfo_t info{};
    if (waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) != 0) return false;
    // With WNOHANG waitid also succeeds when nothing has ended, and then si_pid stays 0.
    return info.si_pid == 0;
}

// Stdin is closed first, so a peer that reads to the end of its input can finish by itself. A
// second call finds pid_ at -1 and returns -1.
int ChildProcess::Stop() {
    if (stdinFd_ >= 0) {
        close(stdinFd_);
        stdinFd_ = -1;
    }
    if (pid_ <= 0) return -1;
    // A launched child that ended was reaped already, and its pid may be another's now.
    if (statusPath_.empty() || Running()) kill(-pid_, SIGTERM);
    int status = Reap(std::chrono::seconds(1));
    // The child outlived the second it was given after SIGTERM. A direct child is then waited for
    // without limit, since SIGKILL cannot be ignored.
    if (status == INT_MIN) {
        if (statusPath_.empty() || Running()) kill(-pid_, SIGKILL);
        // A launched child is reaped by the launcher, which a busy machine may keep waiting.
        status = Reap(statusPath_.empty() ? std::chrono::milliseconds(0) : kPeerStarts);
    }
    // INT_MIN is a mark between Reap and Stop; callers get -1 for an unknown status.
    if (!statusPath_.empty() && status == INT_MIN) status = -1;
    statusPath_.clear();
    pid_ = -1;
    return status;
}

void ChildProcess::WriteStdin(const std::string& text) {
    if (stdinFd_ < 0) return;
    size_t done = 0;
    while (done < text.size()) {
        // A pipe may take only part of the text, so the loop goes on from what was accepted.
        ssize_t n = write(stdinFd_, text.data() + done, text.size() - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
}

std::string ChildProcess::Log() const {
    return ReadFile(logPath_);
}

// The host must be a dotted IPv4 address, as inet_pton looks up no names. The peer sees the
// successful try as a connection that closes without sending anything.
bool WaitForTcpPort(uint16_t port, std::chrono::milliseconds within, const char* host) {
    auto deadline = std::chrono::steady_clock::now() + within;
    while (std::chrono::steady_clock::now() < deadline) {
        // Each try needs a new socket, because one whose connect failed cannot be relied on for
        // another.
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        inet_pton(AF_INET, host, &addr.sin_addr);
        addr.sin_port = htons(port);
        bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
        close(fd);
        if (ok) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

bool WaitForLog(const ChildProcess& child, const std::string& text, std::chrono::milliseconds within) {
    const auto deadline = std::chrono::steady_clock::now() + within;
    for (;;) {
        if (child.Log().find(text) != std::string::npos) return true;
        // What it printed before it ended is in the log already.
        if (!child.Running()) return child.Log().find(text) != std::string::npos;
        // Checked after the log, so even a time of zero looks once.
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

std::string WaitForLine(const ChildProcess& child, const std::string& text,
                        std::chrono::milliseconds within) {
    const auto deadline = std::chrono::steady_clock::now() + within;
    for (;;) {
        // Read whether it ended before its log: what it printed before it ended is in the log.
        const bool ended = !child.Running();
        const std::string log = child.Log();
        const size_t at = log.find(text);
        if (at != std::string::npos) {
            const size_t end = log.find('\n', at);
            // With text "listening " the line "listening 40123" gives "40123". Without its line
            // end the line counts as unfinished and is read again on the next round.
            if (end != std::string::npos) return log.substr(at + text.size(), end - at - text.size());
        }
        if (ended || std::chrono::steady_clock::now() > deadline) return {};
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

uint16_t WaitForListeningPort(const ChildProcess& child, std::chrono::milliseconds within) {
    const std::string rest = WaitForLine(child, "listening ", within);
    char* end = nullptr;
    const unsigned long port = std::strtoul(rest.c_str(), &end, 10);
    // No digits, 0 and anything above 65535, such as 70000, all give 0, so a cut-down port number
    // is never returned.
    return end != rest.c_str() && port > 0 && port <= 65535 ? static_cast<uint16_t>(port) : 0;
}

std::string SourcePath(const std::string& relative) {
    const char* root = std::getenv("CORVEXA_SOURCE_DIR");
    // Without the variable, paths are taken from the current directory.
    return std::string(root ? root : ".") + "/" + relative;
}

std::string Python() {
    return access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
}

TempDir::TempDir() {
    // mkdtemp writes the chosen name over the X's, so this must be a writable array.
    char tmpl[] = "/tmp/corvexa-test-XXXXXX";
    if (!mkdtemp(tmpl)) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
}

TempDir::~TempDir() {
    // Taking the error code keeps remove_all from throwing out of a destructor when something
    // cannot be deleted.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// A file that cannot be opened reads as empty text. Reap turns that into -1, and the log waits
// just see no match yet.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace testsupport
