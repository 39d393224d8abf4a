// A check of the simulated ONVIF device rather than of our client: Debian's
// onvif-util (onvif-tools), an independent client, reads and changes the
// device's settings inside network namespaces made for the test. It finds
// the device by WS-Discovery first and speaks to port 80, hence the namespaces.
//
// What its command line reaches here: reads of the profiles, of the video
// encoder configuration and its options, of the imaging settings and options,
// of the interfaces, gateway and DNS; writes of the imaging settings ("set
// brightness") and of the video encoder configuration ("set resolution").
// Its gateway and DNS writes are not reached: it sends the gateway address as
// tt:IPv4Address and SetDNS without FromDHCP, which the device refuses as the
// WSDL has them. It has no commands for audio, PTZ, users or protocols, and it
// repeats token nonces, which the device takes here (--nonce-reuse).

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/onvif/onvif_lab.h"
#include "tests/support/netns.h"
#include "tests/support/process.h"

namespace onvif_peer_test {

using namespace std::chrono_literals;
using onvifla::Contains;
using Clock = std::chrono::steady_clock;

const char kDeviceAddress[] = "10.47.1.1";

class OnvifPeer : public ::testing::Test {
protected:
    void SetUp() override {
        std::string reason = testsupport::NetnsUnavailableReason();
        if (!reason.empty()) GTEST_SKIP() << "needs network namespaces: " << reason;
        if (access("/usr/bin/onvif-util", X_OK) != 0)
            GTEST_SKIP() << "onvif-util (onvif-tools) is not installed";
        lab_ = std::make_unique<testsupport::NetnsLab>();
        ASSERT_TRUE(lab_->Ok()) << lab_->Error();
        ASSERT_TRUE(lab_->AddLink("c0", {"10.47.1.2/24"}, "d0", std::string(kDeviceAddress) + "/24"))
            << lab_->Error();
        // Its discovery probe goes to the multicast group through this link.
        ASSERT_TRUE(lab_->IpInClient({"route", "add", "224.0.0.0/4", "dev", "c0"}));
        device_ = std::make_unique<testsupport::ChildProcess>(std::vector<std::string>{
            "ip", "netns", "exec", lab_->DeviceNs(), onvifla::Python(),
            testsupport::SourcePath("tests/fakes/onvif_device.py"), "--bind", kDeviceAddress, "--port", "80",
            "--record", dir_.File("record.txt"), "--wsd", "d0", "--xaddr",
            std::string("http://") + kDeviceAddress + "/onvif/device_service", "--nonce-reuse"});
        ASSERT_TRUE(testsupport::WaitForLog(*device_, "ready")) << "device did not start: " << device_->Log();
    }
    void TearDown() override {
        device_.reset();
        lab_.reset();
    }

    // One onvif-util session with these commands; what it printed.
    std::string Session(const std::string& commands) {
        testsupport::ChildProcess util({"ip", "netns", "exec", lab_->ClientNs(), "onvif-util", "-u", "admin",
                                        "-p", "secret", kDeviceAddress});
        util.WriteStdin(commands + "quit\n");
        auto deadline = Clock::now() + testsupport::kPeerStarts;
        while (util.Running() && Clock::now() < deadline)
            std::this_thread::sleep_for(50ms);
        return util.Log();
    }

    // The part of the device's state at a dotted path, as JSON.
    std::string Dump(const std::string& path) {
        std::string file = dir_.File("dump" + std::to_string(++dumps_) + ".json");
        device_->WriteStdin("dump " + file + " " + path + "\n");
        auto deadline = Clock::now() + testsupport::kWorkEnds;
        while (device_->Log().find("dumped " + file) == std::string::npos && Clock::now() < deadline)
            std::this_thread::sleep_for(20ms);
        return testsupport::ReadFile(file);
    }

    testsupport::TempDir dir_;
    std::unique_ptr<testsupport::NetnsLab> lab_;
    std::unique_ptr<testsupport::ChildProcess> device_;
    int dumps_ = 0;
};

TEST_F(OnvifPeer, AnIndependentClientReadsAndChangesTheSameSettings) {
    const std::string commands =
        "get video\nget video options\nget imaging\nget imaging options\nget network\n"
        "set brightness 70\nset resolution 1280x720\nset default_gateway 10.47.1.254\nset dns 10.47.1.53\n"
        "get imaging\nget video\n";
    // Its discovery answer may come before the device joined the group: ask again then.
    std::string out;
    for (int attempt = 0; attempt < 3 && !Contains(out, "successfully connected"); ++attempt)
        out = Session(commands);
    ASSERT_TRUE(Contains(out, "successfully connected")) << out;

    for (const char* read :
         {"name:   Fakecam", "Profile set to prof0", "Resolution: 1920 x 1080", "Gov Length: 50",
          "Max Gov Length: 150", "1280 x 720", "Brightness: 50", "Contrast:   55", "Max Sharpness: 100",
          "Gateway:    192.168.0.1", "DNS:        192.168.0.2"})
        EXPECT_TRUE(Contains(out, read)) << read << " in\n" << out;
    for (const char* written : {"Brightness was set to 70", "Resolution was set to 1280 x 720",
                                "Brightness: 70", "Resolution: 1280 x 720"})
        EXPECT_TRUE(Contains(out, written)) << written << " in\n" << out;
    EXPECT_TRUE(Contains(out, "set DNS - er:InvalidArgVal")) << out;

    EXPECT_EQ(Dump("imaging.vs0.settings.Brightness"), "\"70\"");
    EXPECT_EQ(Dump("configurations.VideoEncoder.vec0.Resolution"),
              "{\"Height\": \"720\", \"Width\": \"1280\"}");
    EXPECT_EQ(Dump("gateway.IPv4Address"), "[\"192.168.0.1\"]");
    EXPECT_TRUE(Contains(Dump("dns.DNSManual"), "192.168.0.2"));
}

}  // namespace onvif_peer_test
