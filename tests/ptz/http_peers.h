#pragma once
// tests/fakes/ptz_cgi_device.py for the HTTP PTZ client tests.

#include <sys/stat.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/ptz/bridge_peers.h"
#include "tests/support/wait_until.h"

namespace ptz_test {

class PtzDevice {
public:
    struct Options {
        std::string mode = "ok";
        const Certificate* tls = nullptr;
        int rawSplit = 0;
        bool mayGoAway = false;  // GoAway and ComeBack act
    };
    PtzDevice(const TempDir& dir, const Options& o) : record_(dir.File("ptz-device-" + o.mode)) {
        EXPECT_EQ(mkdir(record_.c_str(), 0700), 0);
        std::vector<std::string> argv = {Python(),   testsupport::SourcePath("tests/fakes/ptz_cgi_device.py"),
                                         "--record", record_,
                                         "--mode",   o.mode};
        if (o.tls) argv.insert(argv.end(), {"--tls-cert", o.tls->cert, "--tls-key", o.tls->key});
        if (o.rawSplit) argv.insert(argv.end(), {"--raw-split", std::to_string(o.rawSplit)});
        if (o.mayGoAway) argv.push_back("--may-go-away");
        child_ = ChildProcess(argv);
        port_ = WaitForListeningPort(child_);
        EXPECT_NE(port_, 0) << child_.Log();
    }
    explicit PtzDevice(const TempDir& dir, const std::string& mode = "ok")
        : PtzDevice(dir, Options{mode, nullptr, 0}) {}

    uint16_t Port() const { return port_; }
    std::string Log() const { return child_.Log(); }
    // The n-th request (from 1) byte for byte; empty when it did not come.
    std::string Request(int n) const { return WaitForFile(record_ + "/request-" + std::to_string(n), 20s); }
    // Whether the device has closed connection n (mode "close-first"), waiting for it.
    bool Closed(int n) const {
        const std::string path = record_ + "/closed-" + std::to_string(n);
        return testsupport::WaitUntil([&] { return access(path.c_str(), F_OK) == 0; });
    }
    // The device goes away (a connect is refused, what reaches a kept connection waits), returning once
    // it is gone; ComeBack answers what waited, then takes connections again.
    bool GoAway() const {
        const std::string gone = record_ + "/gone";
        testsupport::WriteFile(record_ + "/away", "");
        return testsupport::WaitUntil([&] { return access(gone.c_str(), F_OK) == 0; });
    }
    void ComeBack() const { unlink((record_ + "/away").c_str()); }
    // Whether a request reached the device while it was away (it waits there).
    bool HoldsARequest() const { return access((record_ + "/held").c_str(), F_OK) == 0; }
    // "<connection> <request line>" of every request so far.
    std::vector<std::string> Requests() const {
        const std::string path = record_ + "/requests";
        return access(path.c_str(), R_OK) == 0 ? Lines(testsupport::ReadFile(path))
                                               : std::vector<std::string>{};
    }

private:
    std::string record_;
    ChildProcess child_;
    uint16_t port_ = 0;
};

}  // namespace ptz_test
