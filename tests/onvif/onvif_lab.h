#pragma once
// The simulated ONVIF device (tests/fakes/onvif_device.py) on loopback, and
// what it recorded of each request.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "onvif/onvif_manage.h"
#include "tests/support/hex.h"
#include "tests/support/process.h"
#include "tests/support/wait_until.h"

namespace onvifla {

using testsupport::FromHex;

inline bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// One request as the device saw it.
struct Seen {
    std::string path, action, answer, host, tokenUser, tokenCreated, authorization, contentType, body;
};

using testsupport::Python;

class FakeDevice {
public:
    // Serves SOAP on 127.0.0.1 at a free port; extra arguments go to the fake.
    explicit FakeDevice(std::vector<std::string> extra = {}) {
        std::vector<std::string> argv = {Python(),   testsupport::SourcePath("tests/fakes/onvif_device.py"),
                                         "--port",   "0",
                                         "--record", dir_.File("record.txt")};
        argv.insert(argv.end(), extra.begin(), extra.end());
        process_ = std::make_unique<testsupport::ChildProcess>(argv);
        port_ = std::atoi(testsupport::WaitForLine(*process_, "ready port=").c_str());
        if (port_ <= 0) error_ = "the simulated device did not start: " + process_->Log();
    }

    bool Ok() const { return error_.empty(); }
    const std::string& Error() const { return error_; }
    int Port() const { return port_; }
    // What the fake printed: "tls new" or "tls reused" for each TLS connection, among others.
    std::string Log() const { return process_->Log(); }
    std::string Url(const char* scheme = "http") const {
        return std::string(scheme) + "://127.0.0.1:" + std::to_string(port_) + "/onvif/device_service";
    }
    const testsupport::TempDir& Dir() const { return dir_; }

    // Every request recorded so far. The record only grows, so each call decodes
    // only the lines added since the last: sweeps ask after every step.
    std::vector<Seen> Requests() const {
        std::lock_guard<std::mutex> lock(recordLock_);
        std::ifstream record(dir_.File("record.txt"), std::ios::binary);
        record.seekg(static_cast<std::streamoff>(recordRead_));
        std::string line;
        // A last line without its end is still being written: it waits for the next call.
        while (std::getline(record, line) && !record.eof()) {
            recordRead_ += line.size() + 1;
            std::istringstream words(line);
            std::string kind;
            words >> kind;
            if (kind != "REQ") continue;
            std::string f[9];
            for (auto& field : f)
                words >> field;
            seen_.push_back(Seen{FromHex(f[0]), FromHex(f[1]), FromHex(f[2]), FromHex(f[3]), FromHex(f[4]),
                                 FromHex(f[5]), FromHex(f[6]), FromHex(f[7]), FromHex(f[8])});
        }
        return seen_;
    }
    // The last request of that action; an empty one when there was none.
    Seen Last(const std::string& action) const {
        Seen found;
        for (const Seen& s : Requests())
            if (s.action == action) found = s;
        return found;
    }
    std::vector<std::string> Actions() const {
        std::vector<std::string> actions;
        for (const Seen& s : Requests())
            actions.push_back(s.action);
        return actions;
    }

    // Moves the device's clock (seconds from ours) and waits until it took effect.
    void SetClock(int offset) {
        process_->WriteStdin("clock " + std::to_string(offset) + "\n");
        std::string expected = "clock " + std::to_string(offset);
        for (int i = 0; i < 250 && process_->Log().find(expected) == std::string::npos; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }

    // The device's state as JSON (keys sorted), whole or the part at a dotted
    // path ("configurations.VideoEncoder.vec0").
    std::string Dump(const std::string& path = "") {
        std::string file = dir_.File("dump" + std::to_string(++dumps_) + ".json");
        process_->WriteStdin("dump " + file + (path.empty() ? "" : " " + path) + "\n");
        std::string expected = "dumped " + file;
        const auto deadline = std::chrono::steady_clock::now() + testsupport::kWorkEnds;
        while (process_->Log().find(expected) == std::string::npos &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return testsupport::ReadFile(file);
    }

    // Replaces parts of the running device's state as --config does: changes is
    // a JSON object of "a.b.0.c": value (a number indexes a list); false when
    // the device did not take it.
    bool Replace(const std::string& changes) {
        const std::string file = dir_.File("set" + std::to_string(++dumps_) + ".json");
        testsupport::WriteFile(file, changes);
        return Order("set " + file);
    }
    // Removes the part at a dotted path, as a device that does not report it.
    bool Drop(const std::string& path) {
        ++dumps_;
        return Order("drop " + path, "dropped " + path);
    }

    // From now on the device fails every write (any action but a Get...) one
    // way of the fake's FAILURES ("401", "fault", "cut", "close", "silent", ...),
    // changing nothing, until FailWrites("none"); false when the device did not
    // take the order.
    bool FailWrites(const std::string& kind) {
        const std::string told = "fail " + kind + "\n";
        const auto times = [this, &told] {
            const std::string log = process_->Log();
            size_t count = 0;
            for (size_t at = log.find(told); at != std::string::npos; at = log.find(told, at + 1))
                ++count;
            return count;
        };
        const size_t before = times();
        process_->WriteStdin("fail " + kind + "\n");
        return testsupport::WaitUntil([&] { return times() > before; });
    }

    // The n-th read (a Get... but GetSystemDateAndTime) from now fails once, one way of the
    // fake's FAILURES or with the HTTP status kind; false when the device did not take the order.
    bool FailRead(const std::string& kind, int n) {
        return Order("failread " + kind + " " + std::to_string(n));
    }

private:
    // Writes a control line and waits until the device told it back (told; the line itself by default).
    bool Order(const std::string& line, const std::string& told = "") {
        const std::string expected = (told.empty() ? line : told) + "\n";
        const auto times = [&] {
            const std::string log = process_->Log();
            size_t count = 0;
            for (size_t at = log.find(expected); at != std::string::npos; at = log.find(expected, at + 1))
                ++count;
            return count;
        };
        const size_t before = times();
        process_->WriteStdin(line + "\n");
        return testsupport::WaitUntil([&] { return times() > before; });
    }

    testsupport::TempDir dir_;
    mutable std::mutex recordLock_;
    mutable size_t recordRead_ = 0;  // bytes of the record decoded into seen_
    mutable std::vector<Seen> seen_;
    int dumps_ = 0;
    std::unique_ptr<testsupport::ChildProcess> process_;
    int port_ = 0;
    std::string error_;
};

// A device that started, with a session opened on it for its administrator.
struct Lab {
    explicit Lab(std::vector<std::string> options = {}) : device(std::move(options)) {
        EXPECT_TRUE(device.Ok()) << device.Error();
        EXPECT_EQ(onvif.Open(device.Url().c_str(), "admin", "secret", nullptr, 0, nullptr, nullptr), 0);
    }
    FakeDevice device;
    COnvifManage onvif{10};
};

}  // namespace onvifla
