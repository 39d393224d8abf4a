#pragma once
// Starts the peers that tests talk to (openssl s_server, tinyproxy, the Python
// fakes) as child processes, and ends them when the test is over.

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/deadlines.h"

namespace testsupport {

class ChildProcess {
public:
    ChildProcess() = default;
    // argv[0] is looked up on PATH. stdout and stderr go to a temporary log
    // file; stdin is a pipe kept open until Stop (some peers end at EOF).
    explicit ChildProcess(std::vector<std::string> argv);
    ~ChildProcess();
    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&& other) noexcept;

    bool Running() const;
    // SIGTERM, a short wait, then SIGKILL. Returns the exit status or -1.
    int Stop();
    void WriteStdin(const std::string& text);
    std::string Log() const;  // what the child printed so far
    int Pid() const { return pid_; }

private:
    // Waits until the child has ended and gives its wait status (-1 when unknown).
    int Reap(std::chrono::milliseconds within);

    int pid_ = -1;
    int stdinFd_ = -1;
    std::string logPath_;
    // Set for a fake started by the warm launcher (tests/support/fake_launcher.h),
    // whose parent is the launcher: its wait status arrives in this file.
    std::string statusPath_;
};

// A TCP port on 127.0.0.1 that was free a moment ago, below the kernel's ephemeral range and
// not handed to another test program lately (tests/support/free_port.cpp).
uint16_t FreeTcpPort();
// True once a TCP connect to host:port succeeds within the time.
bool WaitForTcpPort(uint16_t port, std::chrono::milliseconds within = kPeerStarts,
                    const char* host = "127.0.0.1");
// True once the child has printed text; false when it ends first or the time passes.
bool WaitForLog(const ChildProcess& child, const std::string& text,
                std::chrono::milliseconds within = kPeerStarts);
// Once the child has printed a whole line holding text: the rest of that line after text.
// Empty when it ends first or the time passes.
std::string WaitForLine(const ChildProcess& child, const std::string& text,
                        std::chrono::milliseconds within = kPeerStarts);
// The port of the "listening <port>" line a fake prints once bound; 0 when it ends first or
// the time passes. A line still being written is never read as a shorter port.
uint16_t WaitForListeningPort(const ChildProcess& child, std::chrono::milliseconds within = kPeerStarts);
// Text of the source tree (CORVEXA_SOURCE_DIR) joined with a relative path.
std::string SourcePath(const std::string& relative);
// Debian's interpreter when present: a version manager's shim costs about a
// second of CPU per start, and the fakes start hundreds of times.
std::string Python();
// A fresh temporary directory, removed with its contents by the destructor.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};
// Writes text to a file (replacing it).
void WriteFile(const std::string& path, const std::string& text);
std::string ReadFile(const std::string& path);

}  // namespace testsupport
