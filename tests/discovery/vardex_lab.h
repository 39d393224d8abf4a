/*
 * Runs a fake device process and gathers both sides of the exchange for a test. The fixture sets
 * up the namespaces, StartResponder launches the Python process in the device namespace, and that
 * process writes what it receives and answers as lines of record.txt, which the reading methods
 * parse anew on every call. Reports gathers the library's callbacks under a mutex, so a test can
 * wait while another thread delivers. StartResponder must come before reading records or reloading
 * devices.
 */
#pragma once
// A simulated network of the maker's devices for the discovery tests: the
// library runs in a client namespace, the Python responder in a device
// namespace, joined by veth pairs.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "discovery/scoutline.h"
#include "tests/support/hex.h"
#include "tests/support/netns.h"
#include "tests/support/process.h"
#include "tests/support/wait_until.h"

namespace vardexlab {

using Clock = std::chrono::steady_clock;

// One datagram the responder received.
struct Received {
    int64_t ns = 0;
    std::string interface;
    std::string source;
    std::string destination;
    size_t length = 0;
    std::string bytes;
};

// The responder's line after answering one probe.
struct Replied {
    int64_t probeNs = 0, firstNs = 0, lastNs = 0;
    int count = 0;
};

using testsupport::FromHex;

// What the callback was given, in order, with the time of arrival.
class Reports {
public:
    // Static, because the library takes a plain function pointer. The object comes back through
    // the user value, so User must be what was passed at the start, and the object must outlive
    // the last callback.
    static void Callback(unsigned int type, char* text, long user) {
        auto* self = reinterpret_cast<Reports*>(user);
        std::lock_guard guard(self->lock_);
        self->items_.push_back({type, text, Clock::now()});
        self->changed_.notify_all();
    }
    // Carries the address in a long, which works where a long is as wide as a pointer, as on
    // 64-bit Linux.
    long User() { return reinterpret_cast<long>(this); }

    struct Item {
        unsigned type;
        std::string text;
        Clock::time_point at;
    };
    std::vector<Item> Items() {
        // Returns a copy made under the lock, so a test can go through it while more reports
        // arrive.
        std::lock_guard guard(lock_);
        return items_;
    }
    size_t Count() {
        std::lock_guard guard(lock_);
        return items_.size();
    }
    // True once at least n reports arrived within the time.
    bool WaitFor(size_t n, std::chrono::milliseconds within) {
        std::unique_lock guard(lock_);
        // The condition is tested before waiting, so reports that came earlier count. The lock is
        // released during the wait, or the callback could not add anything.
        return changed_.wait_for(guard, within, [&] { return items_.size() >= n; });
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    std::vector<Item> items_;
};

using testsupport::Python;

class VardexLab : public ::testing::Test {
protected:
    void SetUp() override {
        std::string reason = testsupport::NetnsUnavailableReason();
        // The skip returns from SetUp with lab_ still null. TearDown runs all the same, and
        // resetting the empty pointers does no harm.
        if (!reason.empty()) GTEST_SKIP() << "needs network namespaces: " << reason;
        lab_ = std::make_unique<testsupport::NetnsLab>();
        ASSERT_TRUE(lab_->Ok()) << lab_->Error();
    }

    void TearDown() override {
        // The responder runs inside the device namespace, so it goes first and the namespaces
        // after it.
        responder_.reset();
        lab_.reset();
    }

    testsupport::NetnsLab& Lab() { return *lab_; }

    // devicesJson: a JSON list of devices (field name to text); count adds generated ones.
    void StartResponder(const std::string& interfaces, const std::string& devicesJson,
                        const char* reply = "unicast", int count = 0) {
        std::vector<std::string> argv = {
            "ip",           "netns",
            "exec",         lab_->DeviceNs(),
            Python(),       testsupport::SourcePath("tests/fakes/vardex_responder.py"),
            "--interfaces", interfaces,
            "--record",     dir_.File("record.txt"),
            "--reply",      reply};
        if (!devicesJson.empty()) {
            testsupport::WriteFile(dir_.File("devices.json"), devicesJson);
            argv.insert(argv.end(), {"--devices", dir_.File("devices.json")});
        }
        if (count > 0) argv.insert(argv.end(), {"--count", std::to_string(count)});
        responder_ = std::make_unique<testsupport::ChildProcess>(argv);
        // Waits for the responder's own word that it is ready, as a probe sent earlier could be
        // missed.
        ASSERT_TRUE(testsupport::WaitForLog(*responder_, "ready"))
            << "responder did not start: " << responder_->Log();
    }

    std::vector<Received> ReceivedPackets() {
        std::vector<Received> out;
        std::istringstream lines(testsupport::ReadFile(dir_.File("record.txt")));
        std::string line;
        while (std::getline(lines, line)) {
            std::istringstream words(line);
            std::string kind, hex;
            Received r;
            words >> kind;
            // The record mixes several kinds of lines, told apart by their first word. RX lines go
            // on with time, interface, source, destination, length and the bytes in hex.
            if (kind != "RX") continue;
            words >> r.ns >> r.interface >> r.source >> r.destination >> r.length >> hex;
            r.bytes = FromHex(hex);
            out.push_back(r);
        }
        return out;
    }

    std::vector<Replied> RepliedLines() {
        std::vector<Replied> out;
        std::istringstream lines(testsupport::ReadFile(dir_.File("record.txt")));
        std::string line;
        while (std::getline(lines, line)) {
            std::istringstream words(line);
            std::string kind;
            Replied r;
            words >> kind;
            if (kind != "REPLIED") continue;
            words >> r.probeNs >> r.firstNs >> r.lastNs >> r.count;
            out.push_back(r);
        }
        return out;
    }

    // Datagrams received with the given command code.
    std::vector<Received> PacketsWithCode(uint32_t code) {
        std::vector<Received> out;
        for (const Received& r : ReceivedPackets()) {
            // The code is the first four bytes, lowest first: 1006 arrives as EE 03 00 00. Each
            // char is made unsigned before shifting, since a signed EE would spread its sign over
            // the higher bytes. Shorter datagrams have no code and are left out.
            if (r.bytes.size() >= 4 &&
                (static_cast<uint8_t>(r.bytes[0]) | static_cast<uint8_t>(r.bytes[1]) << 8 |
                 static_cast<uint8_t>(r.bytes[2]) << 16 |
                 static_cast<uint32_t>(static_cast<uint8_t>(r.bytes[3])) << 24) == code) {
                out.push_back(r);
            }
        }
        return out;
    }

    bool WaitUntil(const std::function<bool()>& done,
                   std::chrono::milliseconds within = testsupport::kWorkEnds) {
        return testsupport::WaitUntil(done, within);
    }

    void ReloadDevices(const std::string& devicesJson) {
        // The file has to be complete before the command is sent. The call does not wait until the
        // responder has read it.
        testsupport::WriteFile(dir_.File("devices.json"), devicesJson);
        responder_->WriteStdin("reload\n");
    }

    std::unique_ptr<testsupport::NetnsLab> lab_;
    std::unique_ptr<testsupport::ChildProcess> responder_;
    testsupport::TempDir dir_;
};

}  // namespace vardexlab
