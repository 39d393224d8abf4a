#pragma once
// The simulated encoder's serial bridge, the serial line socat makes for it
// and the Pelco checker reading that line, for the PTZ tests.

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/plugin_protocol/peers.h"

#include "tests/support/deadlines.h"

namespace ptz_test {

using namespace protocol_test;

// The lines of a text file that grows while the test runs.
inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) break;  // a line still being written
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// Waits until the file holds at least count lines; its lines then.
inline std::vector<std::string> WaitForLines(const std::string& path, size_t count,
                                             std::chrono::milliseconds within = testsupport::kWorkEnds) {
    const auto deadline = Clock::now() + within;
    std::vector<std::string> lines;
    do {
        if (access(path.c_str(), R_OK) == 0) lines = Lines(testsupport::ReadFile(path));
        if (lines.size() >= count) break;
        std::this_thread::sleep_for(10ms);
    } while (Clock::now() < deadline);
    return lines;
}

// A pair of connected pseudo-terminals: the encoder writes to Encoder(), the
// dome (the checker) reads Dome().
class SerialLine {
public:
    explicit SerialLine(const TempDir& dir) : dome_(dir.File("dome-tty")), encoder_(dir.File("encoder-tty")) {
        socat_ = ChildProcess(
            {"socat", "PTY,link=" + dome_ + ",raw,echo=0", "PTY,link=" + encoder_ + ",raw,echo=0"});
        const auto deadline = Clock::now() + testsupport::kPeerStarts;
        while ((access(dome_.c_str(), F_OK) != 0 || access(encoder_.c_str(), F_OK) != 0) &&
               Clock::now() < deadline)
            std::this_thread::sleep_for(10ms);
        EXPECT_EQ(access(encoder_.c_str(), F_OK), 0) << socat_.Log();
    }
    const std::string& Dome() const { return dome_; }
    const std::string& Encoder() const { return encoder_; }

private:
    std::string dome_, encoder_;
    ChildProcess socat_;
};

// tests/fakes/pelco_checker.py on the dome's side of the line.
class PelcoChecker {
public:
    PelcoChecker(const TempDir& dir, const SerialLine& line) : record_(dir.File("pelco-messages")) {
        child_ = ChildProcess({Python(), testsupport::SourcePath("tests/fakes/pelco_checker.py"), "--serial",
                               line.Dome(), "--record", record_});
        EXPECT_EQ(WaitForLine(child_, "read"), "ing") << child_.Log();
    }
    std::vector<std::string> Messages(size_t count) const { return WaitForLines(record_, count); }

private:
    std::string record_;
    ChildProcess child_;
};

// tests/fakes/serial_bridge_encoder.py.
class Encoder {
public:
    struct Options {
        const SerialLine* line = nullptr;
        std::string positionRequest;  // hex
        std::string position;         // hex
        int positionSplit = 5;        // bytes of the first write; 0: one write
        bool delayAcks = false;       // acknowledges late, as a busy device does
        bool closeAfterSetup =
            false;  // closes each connection after its serial set-up, then records "closed"
    };
    Encoder(const TempDir& dir, const Options& o) : record_(dir.File("encoder")) {
        EXPECT_EQ(mkdir(record_.c_str(), 0700), 0);
        std::vector<std::string> argv = {
            Python(), testsupport::SourcePath("tests/fakes/serial_bridge_encoder.py"), "--record", record_};
        if (o.line) argv.insert(argv.end(), {"--serial", o.line->Encoder()});
        if (!o.positionRequest.empty())
            argv.insert(argv.end(), {"--position-request", o.positionRequest, "--position", o.position,
                                     "--position-split", std::to_string(o.positionSplit)});
        if (o.delayAcks) argv.push_back("--delay-acks");
        if (o.closeAfterSetup) argv.push_back("--close-after-setup");
        child_ = ChildProcess(argv);
        port_ = WaitForListeningPort(child_);
        EXPECT_NE(port_, 0) << child_.Log();
    }
    explicit Encoder(const TempDir& dir) : Encoder(dir, Options{}) {}
    uint16_t Port() const { return port_; }
    // The frames of connection n as "<code> <hex payload>", once there are at least count.
    std::vector<std::string> Frames(size_t count, int connection = 1) const {
        return WaitForLines(record_ + "/conn-" + std::to_string(connection) + ".frames", count);
    }
    std::string Log() const { return child_.Log(); }

private:
    std::string record_;
    ChildProcess child_;
    uint16_t port_ = 0;
};

// The encoder with its serial line read by the Pelco checker.
struct EncoderWithDome {
    explicit EncoderWithDome(const TempDir& dir)
        : line(dir), checker(dir, line), encoder(dir, Encoder::Options{&line, "", "", 5}) {}
    SerialLine line;
    PelcoChecker checker;
    Encoder encoder;
};

}  // namespace ptz_test
