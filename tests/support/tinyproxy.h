#pragma once
// tinyproxy on a free loopback port that allows CONNECT to the given target
// ports. A tunnel idle for the work bound is dropped, not sooner: a busy
// machine's slow peer is not cut off.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/deadlines.h"
#include "tests/support/process.h"

namespace testsupport {

class Tinyproxy {
public:
    Tinyproxy(const TempDir& dir, const std::vector<uint16_t>& connectPorts, const char* basicAuth = nullptr)
        : port_(FreeTcpPort()) {
        std::string conf = "Port " + std::to_string(port_) + "\nListen 127.0.0.1\nTimeout " +
                           std::to_string(kWorkEnds.count()) +
                           "\nMaxClients 10\nAllow 127.0.0.1\nLogLevel Info\n";
        for (uint16_t p : connectPorts)
            conf += "ConnectPort " + std::to_string(p) + "\n";
        if (basicAuth) conf += std::string("BasicAuth ") + basicAuth + "\n";
        const std::string path = dir.File("tinyproxy-" + std::to_string(port_) + ".conf");
        WriteFile(path, conf);
        child_ = ChildProcess({"tinyproxy", "-d", "-c", path});
        EXPECT_TRUE(WaitForTcpPort(port_)) << child_.Log();
    }
    uint16_t Port() const { return port_; }
    std::string Log() const { return child_.Log(); }

private:
    uint16_t port_;
    ChildProcess child_;
};

}  // namespace testsupport
