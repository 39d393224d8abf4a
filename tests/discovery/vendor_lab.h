#pragma once
// Simulated networks for the other vendors' searchers and the direct queries:
// the library runs in a client namespace; the vendor responder, the device's
// web pages, tinyproxy and avahi-daemon run in a device namespace (avahi also
// in the client namespace, where it shares port 5353 with the library).

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/discovery/vardex_lab.h"
#include "tests/support/netns.h"
#include "tests/support/process.h"

namespace vendorlab {

using Clock = std::chrono::steady_clock;
using vardexlab::Received;
using vardexlab::Reports;

// Waits until the child printed the text; false when it ended or the time ran out.
inline bool AvahiInstalled() {
    return access("/usr/sbin/avahi-daemon", X_OK) == 0;
}

class VendorLab : public ::testing::Test {
protected:
    void SetUp() override {
        std::string reason = testsupport::NetnsUnavailableReason();
        if (!reason.empty()) GTEST_SKIP() << "needs network namespaces: " << reason;
        lab_ = std::make_unique<testsupport::NetnsLab>();
        ASSERT_TRUE(lab_->Ok()) << lab_->Error();
    }

    void TearDown() override {
        children_.clear();
        lab_.reset();
    }

    testsupport::NetnsLab& Lab() { return *lab_; }
    const testsupport::TempDir& Dir() const { return dir_; }

    // One client adapter c0 (10.31.1.2/24) facing the devices' d0 (10.31.1.1/24).
    void OneAdapter() {
        ASSERT_TRUE(Lab().AddLink("c0", {"10.31.1.2/24"}, "d0", "10.31.1.1/24")) << Lab().Error();
    }

    testsupport::ChildProcess& Start(std::vector<std::string> argv) {
        children_.push_back(std::make_unique<testsupport::ChildProcess>(std::move(argv)));
        return *children_.back();
    }

    // The vendor responder in the device namespace; devicesJson as the fake reads it.
    testsupport::ChildProcess& StartResponder(const std::string& protocol, const std::string& interfaces,
                                              const std::string& devicesJson) {
        testsupport::WriteFile(dir_.File(protocol + ".json"), devicesJson);
        auto& child = Start({"ip", "netns", "exec", lab_->DeviceNs(), vardexlab::Python(),
                             testsupport::SourcePath("tests/fakes/vendor_responder.py"), "--protocol",
                             protocol, "--interfaces", interfaces, "--record", dir_.File(protocol + ".txt"),
                             "--devices", dir_.File(protocol + ".json")});
        EXPECT_TRUE(testsupport::WaitForLog(child, "ready")) << child.Log();
        return child;
    }

    void ReloadResponder(testsupport::ChildProcess& child, const std::string& protocol,
                         const std::string& devicesJson) {
        testsupport::WriteFile(dir_.File(protocol + ".json"), devicesJson);
        child.WriteStdin("reload\n");
        EXPECT_TRUE(testsupport::WaitForLog(child, "reloaded", testsupport::kWorkEnds)) << child.Log();
    }

    // What the responder of this protocol received.
    std::vector<Received> ReceivedBy(const std::string& protocol) {
        std::vector<Received> out;
        std::istringstream lines(testsupport::ReadFile(dir_.File(protocol + ".txt")));
        std::string line;
        while (std::getline(lines, line)) {
            std::istringstream words(line);
            std::string kind, hex;
            Received r;
            words >> kind;
            if (kind != "RX") continue;
            words >> r.ns >> r.interface >> r.source >> r.destination >> r.length >> hex;
            r.bytes = vardexlab::FromHex(hex);
            out.push_back(r);
        }
        return out;
    }

    // The device's web pages in a namespace; returns the port. pagesJson as the fake reads it.
    uint16_t StartPages(const std::string& ns, const std::string& bind, const std::string& pagesJson,
                        const std::string& name = "pages") {
        testsupport::WriteFile(dir_.File(name + ".json"), pagesJson);
        auto& child = Start({"ip", "netns", "exec", ns, vardexlab::Python(),
                             testsupport::SourcePath("tests/fakes/vendor_http.py"), "--bind", bind, "--pages",
                             dir_.File(name + ".json"), "--record", dir_.File(name + "-requests.jsonl")});
        const uint16_t port = testsupport::WaitForListeningPort(child);
        EXPECT_NE(port, 0) << child.Log();
        return port;
    }

    std::string RequestsTo(const std::string& name = "pages") {
        return testsupport::ReadFile(dir_.File(name + "-requests.jsonl"));
    }

    // avahi-daemon in a namespace with its own configuration, without D-Bus, its
    // service files and run-time folder replaced in a private mount namespace.
    // serviceXml empty: no service. Returns once it is up (and its service established).
    void StartAvahi(const std::string& ns, const std::string& interface, const std::string& hostName,
                    const std::string& serviceXml) {
        std::string base = dir_.File("avahi-" + ns.substr(ns.size() - 1));
        std::string services = base + "-services";
        ASSERT_EQ(testsupport::RunProgram({"mkdir", "-p", services}), 0);
        testsupport::WriteFile(base + ".conf",
                               "[server]\nhost-name=" + hostName +
                                   "\nuse-ipv4=yes\nuse-ipv6=no\nallow-interfaces=" + interface +
                                   "\nenable-dbus=no\n[wide-area]\nenable-wide-area=no\n"
                                   "[publish]\npublish-hinfo=no\npublish-workstation=no\n"
                                   "publish-addresses=yes\npublish-aaaa-on-ipv4=no\npublish-a-on-ipv6=no\n");
        if (!serviceXml.empty()) testsupport::WriteFile(services + "/camera.service", serviceXml);
        auto& child =
            Start({"ip", "netns", "exec", ns, "unshare", "--mount", "--propagation", "private", "sh", "-c",
                   "mount -t tmpfs tmpfs /run && mount --bind \"$1\" /etc/avahi/services && "
                   "exec avahi-daemon -f \"$2\" --no-drop-root --no-chroot --no-rlimits "
                   "--no-proc-title",
                   "sh", services, base + ".conf"});
        const char* ready = serviceXml.empty() ? "Server startup complete" : "successfully established";
        ASSERT_TRUE(testsupport::WaitForLog(child, ready)) << child.Log();
    }

private:
    std::unique_ptr<testsupport::NetnsLab> lab_;
    testsupport::TempDir dir_;
    std::vector<std::unique_ptr<testsupport::ChildProcess>> children_;
};

}  // namespace vendorlab
