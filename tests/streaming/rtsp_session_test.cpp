// The RTSP session against GStreamer's RTSP server: every transport, the
// codecs, authorization, keep-alive, TEARDOWN, and the receive watch.

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "streaming/kestrow/io_service.h"
#include "streaming/kestrow/rtp.h"
#include "streaming/kestrow/rtsp_session.h"
#include "streaming/kestrow/sdp.h"
#include "tests/streaming/kestrow_support.h"
#include "tests/streaming/rtp_support.h"
#include "tests/streaming/rtsp_support.h"

namespace rtsp_session_test {

using namespace rtsptest;
using Live5::RTSP::CRTSPClient;

struct PlayCase {
    const char* mount;
    int code;
    int codec;
};

class RtspPlay : public ::testing::TestWithParam<PlayCase> {};

TEST_P(RtspPlay, SetsUpPlaysAndTearsDown) {
    const PlayCase c = GetParam();
    PythonPeer server = GstServer(std::string(c.mount) == "/mpeg4" ? std::vector<std::string>{"--with-mpeg4"}
                                                                   : std::vector<std::string>{});
    Recorder recorder;  // outlives the service that calls it
    Live5::CIOService service;
    StartFast(service);
    std::string url = Url(server.Port(), c.mount);
    ASSERT_EQ(service.OpenSession(ConnectRecord(0, url, c.code, &recorder)), 1) << server.Log();
    EXPECT_TRUE(WaitUntil([&] { return recorder.Noted(1, 0); }, 5s));
    EXPECT_TRUE(WaitUntil([&] { return recorder.Frames(c.codec) >= 5; }, 8s))
        << "codec " << c.codec << " frames " << recorder.Frames(c.codec) << "\n"
        << server.Log();

    auto setups = server.Lines("REQ SETUP");
    ASSERT_FALSE(setups.empty());
    for (size_t i = 0; i < setups.size(); ++i) {
        if (c.code == 100) {
            EXPECT_NE(setups[i].find("transport=RTP/AVP/UDP;unicast;client_port="), std::string::npos)
                << setups[i];
            // Every media shares the first media's port pair.
            EXPECT_EQ(setups[i].substr(setups[i].find("client_port=")).substr(0, 24),
                      setups[0].substr(setups[0].find("client_port=")).substr(0, 24));
        } else {
            std::string expected = "transport=RTP/AVP/TCP;unicast;interleaved=" + std::to_string(2 * i) +
                                   "-" + std::to_string(2 * i + 1) + " ";
            EXPECT_NE(setups[i].find(expected), std::string::npos) << setups[i];
        }
    }
    service.Disconnect(0);
    EXPECT_TRUE(WaitUntil([&] { return server.Count("REQ TEARDOWN") == 1; }, 5s)) << server.Log();
    auto teardown = server.Lines("REQ TEARDOWN");
    if (!teardown.empty()) {
        EXPECT_EQ(teardown[0].find("session= "), std::string::npos) << teardown[0];
    }
}

INSTANTIATE_TEST_SUITE_P(Mounts, RtspPlay,
                         ::testing::Values(PlayCase{"/1/stream1", 100, Live5::RTSP::kCodecH264},
                                           PlayCase{"/1/stream1", 101, Live5::RTSP::kCodecH264},
                                           PlayCase{"/1/stream1", 102, Live5::RTSP::kCodecH264},
                                           PlayCase{"/mpeg4", 101, Live5::RTSP::kCodecMpeg4},
                                           PlayCase{"/mjpeg", 100, Live5::RTSP::kCodecJpeg},
                                           PlayCase{"/mjpeg", 102, Live5::RTSP::kCodecJpeg},
                                           PlayCase{"/audio", 101, Live5::RTSP::kCodecPcmu},
                                           PlayCase{"/av", 100, Live5::RTSP::kCodecPcmu},
                                           PlayCase{"/av", 101, Live5::RTSP::kCodecPcmu}),
                         [](const ::testing::TestParamInfo<PlayCase>& info) {
                             std::string name =
                                 std::string(info.param.mount + 1) + "_" + std::to_string(info.param.code);
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

struct AuthCase {
    const char* scheme;
    int code;
    const char* password;
    bool plays;
};

class RtspAuth : public ::testing::TestWithParam<AuthCase> {};

TEST_P(RtspAuth, AnswersTheServersScheme) {
    const AuthCase c = GetParam();
    PythonPeer server = GstServer({"--auth", c.scheme, "--user", "viewer", "--password", "s3cret"});
    Recorder recorder;  // outlives the service that calls it
    Live5::CIOService service;
    StartFast(service);
    std::string url = Url(server.Port(), "/1/stream1");
    Live5ConnectInfo info = ConnectRecord(0, url, c.code, &recorder);
    info.user = "viewer";
    info.password = c.password;
    EXPECT_EQ(service.OpenSession(info), c.plays ? 1 : 0) << server.Log();
    if (c.plays) {
        EXPECT_TRUE(WaitUntil([&] { return recorder.Frames(Live5::RTSP::kCodecH264) >= 3; }, 8s));
        auto play = server.Lines("REQ PLAY");
        ASSERT_EQ(play.size(), 1u);
        EXPECT_NE(play[0].find(std::string("auth=") + (c.scheme[0] == 'b' ? "Basic" : "Digest")),
                  std::string::npos);
    } else {
        EXPECT_EQ(server.Count("REQ SETUP"), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Schemes, RtspAuth,
    ::testing::Values(AuthCase{"basic", 101, "s3cret", true}, AuthCase{"digest", 101, "s3cret", true},
                      AuthCase{"digest", 100, "s3cret", true}, AuthCase{"digest", 102, "s3cret", true},
                      AuthCase{"basic", 101, "wrong", false}, AuthCase{"digest", 101, "wrong", false}),
    [](const ::testing::TestParamInfo<AuthCase>& info) {
        return std::string(info.param.scheme) + "_" + std::to_string(info.param.code) +
               (info.param.plays ? "" : "_refused");
    });

TEST(RtspSession, KeepAliveOptionsCarryTheSession) {
    PythonPeer server = GstServer();
    Recorder recorder;
    Live5::CIOService service;
    StartFast(service, 5, 1);
    std::string url = Url(server.Port(), "/1/stream1");
    ASSERT_EQ(service.OpenSession(ConnectRecord(0, url, 102, &recorder)), 1) << server.Log();
    // More than a second without a send: the watchdog's next round sends OPTIONS.
    ASSERT_TRUE(WaitUntil([&] { return server.Count("REQ OPTIONS") >= 3; }, 8s)) << server.Log();
    auto options = server.Lines("REQ OPTIONS");
    EXPECT_EQ(options[1].find("session= "), std::string::npos) << options[1];
    EXPECT_TRUE(recorder.Frames(Live5::RTSP::kCodecH264) > 0);
    EXPECT_TRUE(service.Slot(0)->connected.load());
}

TEST(RtspSession, ManySessionsOpenTogetherAndEveryOneStreams) {
    // Connect calls that return at once, so the set-ups run side by side, over
    // each transport; the silence watchdog runs throughout and must close none
    // before its PLAY was answered. The limits are generous: the server and the
    // machine may be slow, which is not what this checks.
    constexpr int kSessions = 24;
    PythonPeer server = GstServer({"--own-media"});
    std::vector<std::unique_ptr<Recorder>> recorders;
    for (int i = 0; i < kSessions; ++i)
        recorders.push_back(std::make_unique<Recorder>());
    Live5::CIOService service;
    Live5::CIOService::Timing timing;
    timing.tickMs = 100;
    timing.checkEvery = 2;
    timing.receiveTimeout = 10;
    timing.setUpStepMs = 60000;
    service.SetTiming(timing);
    ASSERT_EQ(service.Start(kSessions, 4), 1);
    const std::string url = Url(server.Port(), "/h264");
    // One blocking open first: the server is known to answer before the rest
    // arrive together.
    ASSERT_EQ(service.OpenSession(ConnectRecord(0, url, 101, recorders[0].get())), 1) << server.Log();
    for (int i = 1; i < kSessions; ++i) {
        Live5ConnectInfo info = ConnectRecord(i, url, 100 + i % 3, recorders[i].get());
        info.overlappedConnect = 1;
        ASSERT_EQ(service.OpenSession(info), 1) << i;
    }
    auto everyOneHas = [&](int frames) {
        for (auto& r : recorders)
            if (r->Frames(Live5::RTSP::kCodecH264) < frames) return false;
        return true;
    };
    EXPECT_TRUE(WaitUntil([&] { return everyOneHas(25); }, 120s)) << server.Log();
    for (int i = 0; i < kSessions; ++i) {
        SCOPED_TRACE(i);
        std::string notes;
        for (auto& note : recorders[i]->Notes())
            notes += " " + std::to_string(note.first) + "/" + std::to_string(note.second);
        EXPECT_TRUE(recorders[i]->Noted(1, 0))
            << "notes:" << notes << " frames " << recorders[i]->Frames(Live5::RTSP::kCodecH264);
        for (auto& note : recorders[i]->Notes()) {
            if (note.first == 1) break;  // set up: what follows is not this test's concern
            EXPECT_NE(note.first, 2) << "closed before its PLAY was answered, with " << note.second;
        }
        EXPECT_EQ(service.Slot(i)->connected.load(), 1);
    }
    EXPECT_EQ(server.Count("REQ PLAY"), static_cast<size_t>(kSessions));
    service.Stop();  // returns: no close waits on a handler that waits on it
}

TEST(RtspSession, EveryPictureFromTheFirstArrivesOverEachInterleavedTransport) {
    // A clip of 50 pictures, a key frame every 25, sent from its start to each
    // client: the first picture after PLAY is no loss, so none is waited out.
    testsupport::TempDir dir;
    const std::string clip = dir.File("clip.mp4");
    std::string output;
    ASSERT_EQ(rtptest::RunTool({"ffmpeg",    "-nostdin", "-v",   "error",
                                "-f",        "lavfi",    "-i",   "testsrc2=size=320x240:rate=25",
                                "-frames:v", "50",       "-c:v", "libx264",
                                "-g",        "25",       "-bf",  "0",
                                "-pix_fmt",  "yuv420p",  "-y",   clip},
                               output),
              0)
        << output;
    PythonPeer server = GstServer({"--clip", clip});
    for (int code : {101, 102}) {
        SCOPED_TRACE(code);
        Recorder recorder;  // outlives the service that calls it
        Live5::CIOService service;
        StartFast(service, 30);
        ASSERT_EQ(service.OpenSession(ConnectRecord(0, Url(server.Port(), "/clip"), code, &recorder)), 1)
            << server.Log();
        EXPECT_TRUE(WaitUntil([&] { return recorder.H264Pictures() >= 50; }, 30s))
            << "pictures " << recorder.H264Pictures();
        service.Stop();
        EXPECT_EQ(recorder.H264Pictures(), 50);
    }
}

// The H.264 frame types a session receives from the test device started with
// these arguments, once it has `count` of them (or 20 s passed); bytes: of all
// its media records.
std::vector<int> PlayedH264Types(const std::vector<std::string>& deviceArgs, size_t count,
                                 int64_t* bytes = nullptr) {
    peertest::RecordingPeer device("tests/fakes/rtsp_device.py", deviceArgs);
    Recorder recorder;
    Live5::CIOService service;
    StartFast(service, 30);
    EXPECT_EQ(service.OpenSession(ConnectRecord(0, Url(device.Port(), "/stream"), 101, &recorder)), 1)
        << device.Log();
    EXPECT_TRUE(WaitUntil([&] { return recorder.H264Types().size() >= count; }, 20s))
        << "H.264 records " << recorder.H264Types().size();
    service.Stop();
    if (bytes != nullptr) *bytes = recorder.Bytes();
    return recorder.H264Types();
}

TEST(RtspSession, AKeyFrameLedByAnSeiEndsALossBeforeTheFirstPicture) {
    // The answer to PLAY announces sequence 100, but the device starts this
    // client at its next key frame (103), which x264 leads with an SEI. The
    // gap suspends delivery until an entry point: that key frame is one, so
    // the first picture is not waited out to the next key frame (none here).
    const rtptest::Bytes sei = {0x06, 0x05, 0x01, 0x80};
    const rtptest::Bytes sps = {0x67, 0x42, 0xC0, 0x0D};
    const rtptest::Bytes pps = {0x68, 0xCE, 0x3C, 0x80};
    const rtptest::Bytes idr = {0x65, 0x88, 0x84, 0x00, 0x10};
    const rtptest::Bytes p = {0x41, 0x9A, 0x00, 0x10};
    testsupport::TempDir dir;
    const std::string media = dir.File("media.bin");
    rtptest::WriteBytes(media, rtptest::InterleavedUnits({{sei, sps, pps, idr}, {p}, {p}}, 103));
    EXPECT_EQ(PlayedH264Types({"--play-media", media}, 3), (std::vector<int>{12, 15, 15}));
}

TEST(RtspSession, APlayAnswerWithoutASequenceNumberCostsNoPicture) {
    // No seq= in RTP-Info: the device starts this client mid-GOP at 500, so
    // its first packet is no loss and no picture waits for a key frame.
    const rtptest::Bytes p = {0x41, 0x9A, 0x00, 0x10};
    testsupport::TempDir dir;
    const std::string media = dir.File("media.bin");
    rtptest::WriteBytes(media, rtptest::InterleavedUnits({{p}, {p}, {p}}, 500));
    EXPECT_EQ(PlayedH264Types({"--no-rtp-seq", "--play-media", media}, 3), (std::vector<int>{15, 15, 15}));
}

TEST(RtspSession, PicturesLargerThanOneReadArriveWhole) {
    // Sent in one write behind the answer to PLAY: "$" blocks of 40 kB, a
    // picture of three of them (more than one read takes), so blocks are cut
    // across reads at every place.
    rtptest::Bytes slice(40000, 0x5A);
    slice[0] = 0x41;
    slice[1] = 0x9A;
    const rtptest::Bytes p = {0x41, 0x9A, 0x00, 0x10};
    testsupport::TempDir dir;
    const std::string media = dir.File("media.bin");
    rtptest::WriteBytes(media, rtptest::InterleavedUnits({{slice}, {slice, slice, slice}, {p}}, 500));
    int64_t bytes = 0;
    EXPECT_EQ(PlayedH264Types({"--no-rtp-seq", "--play-media", media}, 3, &bytes),
              (std::vector<int>{15, 15, 15}));
    EXPECT_EQ(bytes, 4 * (4 + 40000) + 4 + 4);  // every unit behind its start code
}

TEST(RtspSession, ASetUpStepWithoutAnAnswerEndsTheSession) {
    // The device answers OPTIONS and then nothing: the session must end as a
    // failed connect, reported to an overlapped opener and returned to a blocking one.
    for (int overlapped : {0, 1}) {
        SCOPED_TRACE(overlapped ? "overlapped" : "blocking");
        peertest::RecordingPeer device("tests/fakes/rtsp_device.py", {"--silent-after", "2"});
        Recorder recorder;
        Live5::CIOService service;
        Live5::CIOService::Timing timing;
        timing.setUpStepMs = 500;
        service.SetTiming(timing);
        ASSERT_EQ(service.Start(1, 2), 1);
        const std::string url = Url(device.Port(), "/stream");
        Live5ConnectInfo info = ConnectRecord(0, url, 101, &recorder);
        info.overlappedConnect = overlapped;
        EXPECT_EQ(service.OpenSession(info), overlapped) << device.Log();
        EXPECT_TRUE(WaitUntil([&] { return kestrowtest::SlotClient(service, 0) == nullptr; }, 20s));
        EXPECT_EQ(service.Slot(0)->connecting.load(), 0);
        EXPECT_EQ(service.Slot(0)->connected.load(), 0);
        EXPECT_NE(device.Received(1).find("DESCRIBE "), std::string::npos) << device.Received(1);
        if (overlapped) {
            EXPECT_TRUE(WaitUntil([&] { return recorder.Noted(1, 1); }, 20s));
        }
        service.Stop();
        EXPECT_FALSE(recorder.Noted(1, 0));
        if (!overlapped) {
            EXPECT_TRUE(recorder.Notes().empty());
        }
    }
}

TEST(RtspSession, RtspsIsRefusedNotPlayedInClear) {
    PythonPeer server = GstServer();
    Recorder recorder;  // outlives the service that calls it
    Live5::CIOService service;
    StartFast(service);
    std::string url = "rtsps://127.0.0.1:" + std::to_string(server.Port()) + "/1/stream1";
    Live5ConnectInfo info = ConnectRecord(0, url, 101, &recorder);
    info.port = server.Port();
    EXPECT_EQ(service.OpenSession(info), 0);
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(server.Count("REQ "), 0u);
}

TEST(RtspSession, UnknownServerFailsTheSetUp) {
    Recorder recorder;  // outlives the service that calls it
    Live5::CIOService service;
    StartFast(service);
    std::string url = Url(testsupport::FreeTcpPort(), "/1/stream1");
    EXPECT_EQ(service.OpenSession(ConnectRecord(0, url, 101, &recorder)), 0);
}

struct UrlCase {
    const char* url;
    int port;
    const char* expected;
    const char* tunnelPath;
};

TEST(RtspSession, SessionUrlAndTunnelPath) {
    const UrlCase cases[] = {
        {"rtsp://10.0.0.5/stream1", 0, "rtsp://10.0.0.5/stream1", "/stream1"},
        {"rtsp://10.0.0.5:8554/a/b?x=1", 0, "rtsp://10.0.0.5:8554/a/b?x=1", "/a/b?x=1"},
        {"rtsp://[fe80::1]:554/s", 0, "rtsp://[fe80::1]/s", "/s"},
        {"rtsp://10.0.0.5:80/live/ch0/", 0, "rtsp://10.0.0.5/live/ch0/", "/live/ch0"},
        {"rtsp://10.0.0.5", 0, "rtsp://10.0.0.5", "rtsp://10.0.0.5"},
        {"10.0.0.5/1/stream1", 8080, "rtsp://10.0.0.5:8080/1/stream1", "/1/stream1"},
        // A time of day in the query is not a port.
        {"rtsp://10.0.0.5/replay?t=10:00", 0, "rtsp://10.0.0.5/replay?t=10:00", "/replay?t=10:00"},
    };
    for (const auto& c : cases) {
        CRTSPClient client(0, nullptr, nullptr);
        client.SetUrl(c.url, c.port);
        EXPECT_EQ(client.m_url, c.expected) << c.url;
        EXPECT_EQ(client.m_sdp.baseUrl, c.expected) << c.url;
        EXPECT_EQ(client.TunnelPath(), c.tunnelPath) << c.url;
    }
}

TEST(RtspSession, SessionCookiesDifferWithinOneMicrosecond) {
    std::string a = CRTSPClient::MakeSessionCookie();
    std::string b = CRTSPClient::MakeSessionCookie();
    EXPECT_EQ(a.size(), 19u);
    EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_NE(a, b);
}

}  // namespace rtsp_session_test
