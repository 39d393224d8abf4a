// A multicast RTSP session inside network namespaces: the camera's control
// side (tests/fakes/rtsp_device.py) describes a multicast group and port, and
// GStreamer sends H.264 RTP to that group from the device namespace; the
// session joins the group on its control connection's interface.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <string>

#include "streaming/kestrow/io_service.h"
#include "streaming/kestrow/rtsp_session.h"
#include "tests/streaming/rtsp_support.h"
#include "tests/support/netns.h"

namespace rtsp_multicast_test {

using namespace rtsptest;
using testsupport::NetnsLab;

constexpr char kDevice[] = "10.47.1.1";
constexpr char kGroup[] = "239.255.42.1";
constexpr int kGroupPort = 5004;
constexpr uint32_t kSsrc = 0x5F3A0000;  // what the device's first SETUP answer names

class RtspMulticast : public ::testing::Test {
protected:
    void SetUp() override {
        std::string reason = testsupport::NetnsUnavailableReason();
        if (!reason.empty()) GTEST_SKIP() << "needs network namespaces: " << reason;
        // A counter of our own, so that parallel tests cannot move it under us.
        setenv("XDG_RUNTIME_DIR", dir_.Path().c_str(), 1);
        lab_ = std::make_unique<NetnsLab>();
        ASSERT_TRUE(lab_->Ok()) << lab_->Error();
        ASSERT_TRUE(lab_->AddLink("c0", {"10.47.1.2/24"}, "d0", std::string(kDevice) + "/24"));
        ASSERT_TRUE(lab_->IpInClient({"route", "add", "224.0.0.0/4", "dev", "c0"}));
        ASSERT_TRUE(lab_->IpInDevice({"route", "add", "224.0.0.0/4", "dev", "d0"}));
    }

    void TearDown() override {
        sender_.reset();
        device_.reset();
        lab_.reset();
    }

    std::vector<std::string> InDevice() const { return {"ip", "netns", "exec", lab_->DeviceNs()}; }

    void StartDevice(const std::string& sdp) {
        testsupport::WriteFile(dir_.File("multicast.sdp"), sdp);
        device_ = std::make_unique<PythonPeer>(
            "tests/fakes/rtsp_device.py",
            std::vector<std::string>{"--bind", kDevice, "--sdp", dir_.File("multicast.sdp"), "--record",
                                     dir_.Path()},
            InDevice());
    }

    void StartSender() {
        std::vector<std::string> argv = InDevice();
        for (const char* word :
             {"gst-launch-1.0", "-q", "videotestsrc", "is-live=1", "pattern=ball", "!",
              "video/x-raw,width=320,height=240,framerate=25/1", "!", "x264enc", "tune=zerolatency",
              "speed-preset=ultrafast", "key-int-max=25", "!", "video/x-h264,profile=baseline", "!",
              "rtph264pay", "config-interval=-1", "pt=96", "seqnum-offset=100"})
            argv.push_back(word);
        argv.push_back("ssrc=" + std::to_string(kSsrc));
        for (const std::string& word :
             {std::string("!"), std::string("udpsink"), "host=" + std::string(kGroup),
              "port=" + std::to_string(kGroupPort), std::string("multicast-iface=d0"),
              std::string("ttl-mc=1"), std::string("auto-multicast=true")})
            argv.push_back(word);
        sender_ = std::make_unique<testsupport::ChildProcess>(argv);
    }

    std::string Sdp() const {
        return std::string("v=0\r\no=- 1 1 IN IP4 ") + kDevice +
               "\r\ns=Multicast\r\nt=0 0\r\na=control:*\r\n"
               "m=video " +
               std::to_string(kGroupPort) + " RTP/AVP 96\r\nc=IN IP4 " + kGroup +
               "/16\r\na=rtpmap:96 H264/90000\r\na=fmtp:96 packetization-mode=1\r\n"
               "a=control:trackID=1\r\n";
    }

    testsupport::TempDir dir_;
    std::unique_ptr<NetnsLab> lab_;
    std::unique_ptr<PythonPeer> device_;
    std::unique_ptr<testsupport::ChildProcess> sender_;
};

TEST_F(RtspMulticast, JoinsTheGroupOfTheDescriptionAndPlays) {
    StartDevice(Sdp());
    ASSERT_NE(device_->Port(), 0);
    StartSender();
    const std::string url =
        "rtsp://" + std::string(kDevice) + ":" + std::to_string(device_->Port()) + "/live";

    Recorder first, second;  // outlive the service that calls them
    {
        NetnsLab::ClientScope scope(*lab_);
        ASSERT_TRUE(scope.Entered());
        Live5::CIOService service;
        StartFast(service);
        const uint32_t counterBefore = service.Ports().Peek();
        ASSERT_EQ(service.OpenSession(ConnectRecord(0, url, 100, &first)), 1) << device_->Log();
        // A second session of the same stream binds the same group port beside the first.
        ASSERT_EQ(service.OpenSession(ConnectRecord(1, url, 100, &second)), 1) << device_->Log();
        EXPECT_TRUE(WaitUntil([&] { return first.Frames(Live5::RTSP::kCodecH264) >= 10; }, 10s))
            << "frames " << first.Frames(Live5::RTSP::kCodecH264) << "\n"
            << sender_->Log();
        EXPECT_TRUE(WaitUntil([&] { return second.Frames(Live5::RTSP::kCodecH264) >= 10; }, 5s));
        EXPECT_TRUE(first.Noted(1, 0));
        EXPECT_EQ(service.Ports().Peek(), counterBefore);
        service.Disconnect(0);
        service.Disconnect(1);
    }

    // The SETUP asks for the group's own port pair, multicast. The device may
    // record the TEARDOWN a little after the close returned.
    std::string sent;
    EXPECT_TRUE(WaitUntil(
        [&] {
            sent = testsupport::ReadFile(dir_.File("conn-1.bin"));
            return sent.find("TEARDOWN ") != std::string::npos;
        },
        20s))
        << sent;
    EXPECT_NE(sent.find("Transport: RTP/AVP/UDP;multicast;client_port=5004-5005\r\n"), std::string::npos)
        << sent;
}

TEST_F(RtspMulticast, UnicastDescriptionTakesAPairFromTheCounter) {
    // The same device without a group: the session asks for unicast and moves the counter on.
    std::string sdp = Sdp();
    sdp.replace(sdp.find("c=IN IP4 "), std::string("c=IN IP4 239.255.42.1/16").size(), "c=IN IP4 0.0.0.0");
    StartDevice(sdp);
    ASSERT_NE(device_->Port(), 0);
    const std::string url =
        "rtsp://" + std::string(kDevice) + ":" + std::to_string(device_->Port()) + "/live";
    Recorder recorder;
    {
        NetnsLab::ClientScope scope(*lab_);
        Live5::CIOService service;
        StartFast(service);
        const uint32_t counterBefore = service.Ports().Peek();
        ASSERT_EQ(service.OpenSession(ConnectRecord(0, url, 100, &recorder)), 1) << device_->Log();
        EXPECT_NE(service.Ports().Peek(), counterBefore);
        service.Disconnect(0);
    }
    const std::string sent = testsupport::ReadFile(dir_.File("conn-1.bin"));
    EXPECT_NE(sent.find("Transport: RTP/AVP/UDP;unicast;client_port="), std::string::npos) << sent;
    EXPECT_EQ(sent.find(";multicast;"), std::string::npos) << sent;
}

}  // namespace rtsp_multicast_test
