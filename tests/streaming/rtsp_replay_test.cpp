// Replay headers, the audio back channel and the stream data path's special
// cases, against the scripted recorder peer.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "streaming/kestrow/io_service.h"
#include "streaming/kestrow/live5.h"
#include "streaming/kestrow/rtsp_session.h"
#include "streaming/kestrow/session_ops.h"
#include "tests/streaming/rtsp_support.h"

namespace rtsp_replay_test {

using namespace rtsptest;
using Live5::RTSP::CRTSPClient;

PythonPeer ReplayPeer(std::vector<std::string> args = {}) {
    return PythonPeer("tests/fakes/rtsp_replay_peer.py", std::move(args));
}

// The peer logs a request as one line with its headers joined by bars. A request that has not
// arrived yet gives an empty string, so callers can poll for it.
std::string RequestOf(const PythonPeer& peer, const std::string& method, size_t n = 0) {
    auto lines = peer.Lines("REQ " + method + " ");
    return lines.size() > n ? lines[n] : std::string();
}

// Only a start time is set. The fields left at zero matter too: no end keeps the clock range open,
// rateControl 0 becomes no, and a null frames becomes all.
Live5ReplayRequest StartOnly() {
    Live5ReplayRequest r{};
    r.command = 4;
    r.hasStart = 1;
    r.startYear = 2020;
    r.startMonth = 1;
    r.startDay = 2;
    r.startHour = 3;
    r.startMinute = 4;
    r.startSecond = 5;
    r.startMillisecond = 6;
    r.scale = 1.0f;
    return r;
}

// The lock covers the lookup only, so callers hold the slot's lock themselves while they use the
// pointer. The mutex is recursive, which allows calling this with the lock already held. An empty
// slot gives null.
Live5::IRtspOperations* Operations(Live5::CIOService& service) {
    auto* slot = service.Slot(0);
    std::lock_guard<std::recursive_mutex> guard(slot->lock);
    return dynamic_cast<Live5::IRtspOperations*>(slot->client.get());
}

class RtspReplay : public ::testing::Test {
protected:
    // Waits for three video frames so that a test acts on a session that is really streaming. In
    // these tests code 100 streams over UDP and 101 over the control connection.
    void Open(PythonPeer& peer, int code, const Live5ReplayRequest* replay = nullptr) {
        // A test that needs other timing starts the service first, and this then leaves it alone.
        if (!service.Running()) StartFast(service);
        url = Url(peer.Port(), "/stream");
        Live5ConnectInfo info = ConnectRecord(0, url, code, &recorder);
        if (replay != nullptr) {
            info.mode = 1;
            info.modeData = replay;
        }
        ASSERT_EQ(service.OpenSession(info), 1) << peer.Log();
        ASSERT_TRUE(WaitUntil([&] { return recorder.Frames(Live5::RTSP::kCodecH264) >= 3; }, 5s))
            << peer.Log();
    }

    Recorder recorder;  // outlives the service that calls it
    Live5::CIOService service;
    std::string url;
};

TEST_F(RtspReplay, ReplayHeadersRideOnSetupPlayPauseAndTeardown) {
    PythonPeer peer = ReplayPeer();
    Live5ReplayRequest replay = StartOnly();
    Open(peer, 101, &replay);
    // The clock value is built from StartOnly: 2020-01-02, 03:04:05 and 6 ms, padded to .006.
    const std::string block =
        "|Require: onvif-replay|Range: clock=20200102T030405.006Z-|Rate-Control: no|"
        "Frames: all|Scale: 1.0|";
    EXPECT_NE(RequestOf(peer, "SETUP").find(block), std::string::npos) << RequestOf(peer, "SETUP");
    std::string play = RequestOf(peer, "PLAY");
    // PLAY's own npt range comes first, then the replay block.
    EXPECT_NE(play.find("|Range: npt=0.000-" + block), std::string::npos) << play;

    // Without a start time the expected block has no Range header. The scale of 2.0 is not sent
    // either: a PAUSE carries 0.0.
    Live5ReplayRequest pause{};
    pause.command = 5;
    pause.rateControl = 1;
    pause.frames = "intra";
    pause.scale = 2.0f;
    auto* ops = Operations(service);
    ASSERT_NE(ops, nullptr);
    {
        // Held for the commands only and released before the waiting below.
        std::lock_guard<std::recursive_mutex> guard(service.Slot(0)->lock);
        EXPECT_EQ(ops->ReplayCommand(pause), 0);
        // A command code that is not known must be refused.
        pause.command = 9;
        EXPECT_EQ(ops->ReplayCommand(pause), -1);
    }
    ASSERT_TRUE(WaitUntil([&] { return !RequestOf(peer, "PAUSE").empty(); }, 3s));
    EXPECT_NE(
        RequestOf(peer, "PAUSE").find("|Require: onvif-replay|Rate-Control: yes|Frames: intra|Scale: 0.0|"),
        std::string::npos)
        << RequestOf(peer, "PAUSE");
    service.Disconnect(0);
    ASSERT_TRUE(WaitUntil([&] { return !RequestOf(peer, "TEARDOWN").empty(); }, 3s));
    EXPECT_NE(RequestOf(peer, "TEARDOWN").find("|Require: onvif-replay|"), std::string::npos);
}

TEST_F(RtspReplay, ReplayKeepsAPausedSessionAlive) {
    // Started before Open so that the short receive timeout stays in force.
    StartFast(service, 1);
    PythonPeer peer = ReplayPeer({"--after-play", "stall-video:0.5,stall-audio:0"});
    Live5ReplayRequest replay = StartOnly();
    Open(peer, 101, &replay);
    ASSERT_TRUE(WaitUntil([&] { return peer.Count("STALL AUDIO") == 1; }, 3s));
    // Nothing arrives from now on; the receive watch (1 s here) must not end it.
    std::this_thread::sleep_for(2500ms);
    // The sleep is more than twice the receive timeout, so a watch that still applied would have
    // closed the session by now.
    EXPECT_TRUE(service.Slot(0)->connected.load());
    EXPECT_EQ(peer.Count("CLOSED"), 0u);
}

// Pairs the medium that falls silent with the reason the close must report: 3 for video, 11 for
// audio.
struct StallCase {
    const char* action;
    int reason;
};

class RtspStall : public RtspReplay, public ::testing::WithParamInterface<StallCase> {};

// The counterpart of the paused replay: in a live session one silent medium is enough to close it,
// even while the other still delivers.
TEST_P(RtspStall, SilentMediaClosesWithItsReason) {
    PythonPeer peer = ReplayPeer({"--after-play", GetParam().action});
    Live5::CIOService::Timing timing;
    timing.tickMs = 100;
    timing.checkEvery = 2;
    timing.receiveTimeout = 1;
    // The timing has to be set before Start, so this test does without the helper that starts the
    // service.
    service.SetTiming(timing);
    ASSERT_EQ(service.Start(2, 2), 1);
    url = Url(peer.Port(), "/stream");
    ASSERT_EQ(service.OpenSession(ConnectRecord(0, url, 101, &recorder)), 1);
    ASSERT_TRUE(WaitUntil([&] { return recorder.Noted(2, GetParam().reason); }, 8s))
        << peer.Log() << " notes " << recorder.Notes().size();
    // Checks that the other medium's reason is absent, since that one kept sending.
    EXPECT_FALSE(recorder.Noted(2, GetParam().reason == 3 ? 11 : 3));
    // A session that closes itself still says goodbye to the server, and does so once.
    EXPECT_TRUE(WaitUntil([&] { return peer.Count("REQ TEARDOWN") == 1; }, 3s));
}

INSTANTIATE_TEST_SUITE_P(Media, RtspStall,
                         ::testing::Values(StallCase{"stall-video:1", 3}, StallCase{"stall-audio:1", 11}),
                         [](const ::testing::TestParamInfo<StallCase>& info) {
                             // The name becomes part of the test name, where GoogleTest accepts
                             // only letters, digits and underscores.
                             return info.param.reason == 3 ? std::string("video") : std::string("audio");
                         });

TEST_F(RtspReplay, BackChannelOverTcpIsInterleavedOnTheAudioChannels) {
    PythonPeer peer = ReplayPeer({"--backchannel"});
    Open(peer, 101);
    std::vector<uint8_t> block(160, 0x7F);
    {
        std::lock_guard<std::recursive_mutex> guard(service.Slot(0)->lock);
        auto* ops = Operations(service);
        ASSERT_NE(ops, nullptr);
        // Sending must fail until InitSendAudio has succeeded.
        EXPECT_EQ(ops->SendAudio(block.data(), 160), -1);  // not opened yet
        ASSERT_EQ(ops->InitSendAudio(), 1);
        EXPECT_EQ(ops->SendAudio(block.data(), 160), 0);
        EXPECT_EQ(ops->SendAudio(block.data(), 160), 0);
    }
    ASSERT_TRUE(WaitUntil([&] { return peer.Count("BACK") == 2; }, 3s)) << peer.Log();
    auto back = peer.Lines("BACK");
    // The length is the 12-byte RTP header plus 160 bytes of audio. The sequence number starts at
    // 0 and rises by one per block.
    EXPECT_EQ(back[0], "BACK tcp ch=2 len=172 pt=0 seq=0 ts=0 ssrc=00002222");
    EXPECT_EQ(back[1], "BACK tcp ch=2 len=172 pt=0 seq=1 ts=0 ssrc=00002222");
    // The back channel's media receives nothing; it must not end the session.
    std::this_thread::sleep_for(1500ms);
    EXPECT_TRUE(service.Slot(0)->connected.load());
}

TEST_F(RtspReplay, BackChannelOverUdpGoesToTheServerPort) {
    PythonPeer peer = ReplayPeer({"--backchannel"});
    Open(peer, 100);
    std::vector<uint8_t> block(80, 0x55);
    {
        std::lock_guard<std::recursive_mutex> guard(service.Slot(0)->lock);
        auto* ops = Operations(service);
        ASSERT_NE(ops, nullptr);
        ASSERT_EQ(ops->InitSendAudio(), 1);
        EXPECT_EQ(ops->SendAudio(block.data(), 80), 0);
        EXPECT_EQ(ops->SendAudio(block.data(), 80), 0);
    }
    ASSERT_TRUE(WaitUntil([&] { return peer.Count("BACK") == 2; }, 3s)) << peer.Log();
    auto back = peer.Lines("BACK");
    // Here the length is 12 + 80 = 92, and the channel is -1 because UDP has no interleaved
    // channels.
    EXPECT_EQ(back[0], "BACK udp ch=-1 len=92 pt=97 seq=0 ts=0 ssrc=00002222");
    EXPECT_EQ(back[1], "BACK udp ch=-1 len=92 pt=97 seq=1 ts=0 ssrc=00002222");
}

// With no audio media to send on, opening the back channel reports 0 and sending fails, while the
// session itself stays usable.
TEST_F(RtspReplay, VideoOnlySessionHasNoBackChannel) {
    PythonPeer server = GstServer();
    StartFast(service);
    url = Url(server.Port(), "/1/stream1");
    ASSERT_EQ(service.OpenSession(ConnectRecord(0, url, 101, &recorder)), 1) << server.Log();
    std::lock_guard<std::recursive_mutex> guard(service.Slot(0)->lock);
    auto* ops = Operations(service);
    ASSERT_NE(ops, nullptr);
    EXPECT_EQ(ops->InitSendAudio(), 0);
    uint8_t byte = 0;
    EXPECT_EQ(ops->SendAudio(&byte, 1), -1);
}

TEST_F(RtspReplay, ParameterReplyBodiesAndAnnouncementsWhileStreaming) {
    PythonPeer peer = ReplayPeer({"--after-play", "sleep:0.3,announce"});
    Open(peer, 101);
    {
        std::lock_guard<std::recursive_mutex> guard(service.Slot(0)->lock);
        auto* ops = Operations(service);
        ASSERT_NE(ops, nullptr);
        // The text is 10 bytes long, eight letters plus CR LF. The call returns before the answer,
        // which is picked out of the media stream later and handed to the recorder.
        EXPECT_EQ(ops->SendParameterRequest("position\r\n", 7, 10), 0);
    }
    ASSERT_TRUE(WaitUntil([&] { return !recorder.Bodies().empty(); }, 3s)) << peer.Log();
    EXPECT_EQ(recorder.Bodies()[0], "reply to position\r\n");
    // The ANNOUNCE is answered with its own CSeq.
    ASSERT_TRUE(WaitUntil([&] { return peer.Count("GOT RTSP/1.0 200 OK|CSeq: 100") == 1; }, 3s))
        << peer.Log();
    EXPECT_TRUE(service.Slot(0)->connected.load());
    // Replies without a body (PLAY's, the keep-alive's) deliver nothing.
    EXPECT_EQ(recorder.Bodies().size(), 1u);
}

TEST_F(RtspReplay, FiveResyncsAreForgivenTheSixthCloses) {
    PythonPeer peer = ReplayPeer({"--after-play", "garbage:5,sleep:0.5,garbage:1"});
    Open(peer, 101);
    ASSERT_TRUE(WaitUntil([&] { return peer.Count("SENT GARBAGE 5") == 1; }, 8s));
    // Gives the session time to read the garbage, yet ends within the peer's 0.5 s pause before
    // the sixth block.
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(service.Slot(0)->connected.load());
    // Reading the 6 MiB takes seconds under load: the wait only decides how
    // soon a session that never closes fails.
    ASSERT_TRUE(WaitUntil([&] { return !service.Slot(0)->connected.load(); })) << peer.Log();
    // Notifications travel on their own thread: the slot may empty first.
    EXPECT_TRUE(WaitUntil([&] { return recorder.Noted(2, 6); }));
}

// Data that piles up beyond the buffer limit ends the session with reason 6, the same one as too
// many resyncs.
TEST_F(RtspReplay, MoreThanFiveMebibytesBufferedCloses) {
    // The pause before the flood leaves Open time to see its frames.
    PythonPeer peer = ReplayPeer({"--after-play", "sleep:0.5,flood"});
    Open(peer, 101);
    ASSERT_TRUE(WaitUntil([&] { return !service.Slot(0)->connected.load(); }, 8s)) << peer.Log();
    // Notifications travel on their own thread: the slot may empty first.
    EXPECT_TRUE(WaitUntil([&] { return recorder.Noted(2, 6); }, 3s));
}

}  // namespace rtsp_replay_test
