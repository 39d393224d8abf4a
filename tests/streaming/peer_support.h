#pragma once
// What the streaming tests with a Python peer share: waiting for a condition,
// starting a peer that announces its port, reading what a recording peer kept,
// a receiver that keeps every notification and record a session delivers,
// and tinyproxy.

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "streaming/kestrow/live5_types.h"
#include "tests/support/hex.h"
#include "tests/support/process.h"
#include "tests/support/wait_until.h"

namespace peertest {

using namespace std::chrono_literals;

// Streams end within milliseconds: looked at more often than the suites' default.
inline bool WaitUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds within = testsupport::kWorkEnds) {
    return testsupport::WaitUntil(done, within, 2ms);
}

using testsupport::Python;

using testsupport::FromHex;

// A Python peer (script: a path below the source tree) that prints "listening
// <port>" once bound, and whatever else it logs; prefix runs it inside another
// command (a network namespace).
class PythonPeer {
public:
    PythonPeer(const std::string& script, std::vector<std::string> args,
               const std::vector<std::string>& prefix = {}) {
        std::vector<std::string> argv = prefix;
        argv.push_back(Python());
        argv.push_back(testsupport::SourcePath(script));
        argv.insert(argv.end(), args.begin(), args.end());
        process_ = testsupport::ChildProcess(argv);
        port_ = testsupport::WaitForListeningPort(process_);
        if (port_ == 0) ADD_FAILURE() << script << " did not start: " << process_.Log();
    }
    uint16_t Port() const { return port_; }
    std::string Log() const { return process_.Log(); }
    // Ends the peer at once, as a crash would: its connections close unannounced.
    void Kill() const {
        if (process_.Pid() > 0) kill(-process_.Pid(), SIGKILL);
    }
    // The log lines that begin with prefix.
    std::vector<std::string> Lines(const std::string& prefix) const {
        std::vector<std::string> lines;
        std::istringstream in(Log());
        for (std::string line; std::getline(in, line);)
            if (line.rfind(prefix, 0) == 0) lines.push_back(line);
        return lines;
    }
    size_t Count(const std::string& prefix) const { return Lines(prefix).size(); }

private:
    testsupport::ChildProcess process_;
    uint16_t port_ = 0;
};

// One line of a peer's conn-<n>.msgs: "code length payload-hex", "-" for no payload.
struct PeerMessage {
    uint32_t code = 0;
    size_t length = 0;
    std::string payload;
};

// A fake that records into a folder of its own (--record), per connection n
// from 1: conn-<n>.bin (every byte received), conn-<n>.msgs (the messages) and
// conn-<n>.peer (the client's address). A non-empty script goes to it as --script.
class RecordingPeer {
public:
    RecordingPeer(const std::string& fake, std::vector<std::string> args, const std::string& script = "")
        : peer_(fake, Arguments(std::move(args), script)) {}
    uint16_t Port() const { return peer_.Port(); }
    std::string Url() const { return "127.0.0.1:" + std::to_string(Port()); }
    std::string Log() const { return peer_.Log(); }
    void Kill() const { peer_.Kill(); }
    // Bytes connection n sent so far.
    std::string Received(int n = 1) const { return Record(n, ".bin"); }
    std::string ClientAddress(int n) const { return Record(n, ".peer"); }
    // Lets a script's {"wait_for": name} go on.
    void Release(const std::string& name) const { testsupport::WriteFile(dir_.File(name), ""); }
    int Connections() const {
        int n = 0;
        while (std::filesystem::exists(dir_.File("conn-" + std::to_string(n + 1) + ".peer")))
            ++n;
        return n;
    }
    std::vector<PeerMessage> Messages(int n = 1) const {
        std::vector<PeerMessage> out;
        std::ifstream in(dir_.File("conn-" + std::to_string(n) + ".msgs"));
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            PeerMessage m;
            std::string hex;
            fields >> m.code >> m.length >> hex;
            if (hex != "-") m.payload = FromHex(hex);
            out.push_back(m);
        }
        return out;
    }

private:
    std::vector<std::string> Arguments(std::vector<std::string> args, const std::string& script) const {
        args.insert(args.begin(), {"--record", dir_.Path()});
        if (!script.empty()) {
            testsupport::WriteFile(dir_.File("script.json"), script);
            args.insert(args.end(), {"--script", dir_.File("script.json")});
        }
        return args;
    }
    std::string Record(int n, const std::string& ending) const {
        std::string path = dir_.File("conn-" + std::to_string(n) + ending);
        return std::filesystem::exists(path) ? testsupport::ReadFile(path) : std::string();
    }

    testsupport::TempDir dir_;  // before peer_: the peer writes into it until it ends
    PythonPeer peer_;
};

struct Frame {
    int kind;
    int32_t reserved;
    std::string data;
};

// Keeps every notification and record a session delivers.
class RecordingReceiver : public _IStreamReceiver5 {
public:
    void OnStreamNotify(Live5NotifyInfo* info) override {
        std::lock_guard<std::mutex> guard(lock_);
        notes_.push_back(*info);
    }
    void OnStreamData(Live5FrameInfo* info) override {
        std::lock_guard<std::mutex> guard(lock_);
        frames_.push_back(
            Frame{info->recordKind, info->reserved1,
                  std::string(reinterpret_cast<const char*>(info->data), static_cast<size_t>(info->length))});
    }
    std::vector<Frame> Frames() {
        std::lock_guard<std::mutex> guard(lock_);
        return frames_;
    }
    // The records' kinds, and their bytes, in order.
    std::vector<int> Kinds() {
        std::lock_guard<std::mutex> guard(lock_);
        std::vector<int> out;
        for (auto& frame : frames_)
            out.push_back(frame.kind);
        return out;
    }
    std::vector<std::string> Payloads() {
        std::lock_guard<std::mutex> guard(lock_);
        std::vector<std::string> out;
        for (auto& frame : frames_)
            out.push_back(frame.data);
        return out;
    }
    std::vector<Live5NotifyInfo> Notes() {
        std::lock_guard<std::mutex> guard(lock_);
        return notes_;
    }
    // Notifications of this kind and value (from this stream only, unless anyStream).
    size_t CountOf(int kind, int value, void* stream = nullptr, bool anyStream = true) {
        std::lock_guard<std::mutex> guard(lock_);
        size_t n = 0;
        for (auto& note : notes_)
            n += note.kind == kind && note.value == value && (anyStream || note.stream == stream);
        return n;
    }
    size_t CountKind(int kind) {
        std::lock_guard<std::mutex> guard(lock_);
        size_t n = 0;
        for (auto& note : notes_)
            n += note.kind == kind;
        return n;
    }

private:
    std::mutex lock_;
    std::vector<Live5NotifyInfo> notes_;
    std::vector<Frame> frames_;
};

// tinyproxy on a free loopback port.
class Tinyproxy {
public:
    explicit Tinyproxy(const std::string& extra = "") {
        port_ = testsupport::FreeTcpPort();
        testsupport::WriteFile(dir_.File("tinyproxy.conf"),
                               "Port " + std::to_string(port_) +
                                   "\nListen 127.0.0.1\nTimeout 30\nMaxClients 40\nAllow 127.0.0.1\n"
                                   "LogLevel Connect\nDisableViaHeader Yes\n" +
                                   extra);
        child_ = testsupport::ChildProcess({"tinyproxy", "-d", "-c", dir_.File("tinyproxy.conf")});
        ready_ = testsupport::WaitForTcpPort(port_);
    }
    bool Ready() const { return ready_; }
    uint16_t Port() const { return port_; }
    std::string Log() const { return child_.Log(); }
    // CONNECT requests to the given port (tinyproxy logs each request line).
    int Connects(uint16_t target) const {
        int count = 0;
        const std::string log = Log();
        const std::string line = "CONNECT 127.0.0.1:" + std::to_string(target) + " ";
        for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1))
            ++count;
        return count;
    }

private:
    testsupport::TempDir dir_;
    testsupport::ChildProcess child_;
    uint16_t port_ = 0;
    bool ready_ = false;
};

}  // namespace peertest
