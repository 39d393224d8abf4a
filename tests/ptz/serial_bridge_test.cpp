// The serial-bridge client against the simulated encoder: the frames and their
// order, a reply read in pieces, the CONNECT tunnel through real and silent
// proxies, and the process-wide keep-alive thread.

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ptz/bridge/serial_bridge_client.h"
#include "ptz/ptz_types.h"
#include "ptz/script/command_builder.h"
#include "ptz/script/protocol_descriptor.h"
#include "tests/ptz/bridge_peers.h"

#include "tests/support/deadlines.h"

using ptz::bridge::SerialBridgeClient;
using ptz::script::PtzProtocolDescriptor;
using namespace ptz_test;
using ::testing::ElementsAre;

namespace serial_bridge_test {

const std::string kOpen = "130 -", kKeepAlive = "132 -", kRelease = "104 -", kEnd = "131 -", kClose = "102 -";
const std::string kSetup9600 = "103 20312039363030203820302031";  // " 1 9600 8 0 1"

// The frames with each run of keep-alives folded into one.
std::vector<std::string> Folded(const std::vector<std::string>& frames) {
    std::vector<std::string> out;
    for (const auto& f : frames)
        if (out.empty() || f != kKeepAlive || out.back() != kKeepAlive) out.push_back(f);
    return out;
}

// Sets the keep-alive period for one test and restores the product's.
struct KeepAlivePeriod {
    explicit KeepAlivePeriod(std::chrono::milliseconds period) { Set(period); }
    ~KeepAlivePeriod() { Set(SerialBridgeClient::kKeepAlivePeriod); }
    static void Set(std::chrono::milliseconds period) {
        SerialBridgeClient::KeepAliveRegistry().SetPeriod(period);
    }
};

bool Contains(const std::vector<std::string>& frames, const std::string& frame) {
    return std::find(frames.begin(), frames.end(), frame) != frames.end();
}

// Waits until connection n of the encoder recorded a keep-alive.
bool WaitForKeepAlive(const Encoder& encoder, int connection = 1) {
    const auto deadline = Clock::now() + testsupport::kWorkEnds;
    while (Clock::now() < deadline) {
        const auto frames = encoder.Frames(0, connection);
        if (Contains(frames, kKeepAlive)) return true;
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

// Every frame of the first connection once its close frame came: a busy
// machine can let more than one quick keep-alive out before the test slows them.
std::vector<std::string> FramesUntilClose(const Encoder& encoder) {
    const auto deadline = Clock::now() + testsupport::kWorkEnds;
    std::vector<std::string> frames = encoder.Frames(0);
    while ((frames.empty() || frames.back() != kClose) && Clock::now() < deadline) {
        std::this_thread::sleep_for(10ms);
        frames = encoder.Frames(0);
    }
    return frames;
}

TEST(SerialBridge, FramesGoOutWholeAndInOrder) {
    TempDir dir;
    Encoder encoder(dir);
    PtzProtocolDescriptor pelcoD(PTZ_PELCO_D);
    auto& builder = pelcoD.Builder();
    ASSERT_EQ(builder.LoadScript(pelcoD), 0);
    builder.SetAddress(1);
    {
        // The product's period until the data frame is out, so no keep-alive comes before it.
        ASSERT_EQ(builder.Connect("127.0.0.1", encoder.Port()), 0) << encoder.Log();
        EXPECT_EQ(builder.Connect("127.0.0.1", encoder.Port()), 0);  // already connected: nothing new
        EXPECT_EQ(builder.SetupSerial(1, 9600, 8, 0, 1), 1);
        EXPECT_EQ(builder.DoCommand(20), 0);
        KeepAlivePeriod quick(20ms);
        ASSERT_TRUE(WaitForKeepAlive(encoder));
        KeepAlivePeriod::Set(std::chrono::hours(1));  // no keep-alive after this
        builder.Release();
        builder.Disconnect();
    }
    const auto frames = FramesUntilClose(encoder);
    EXPECT_THAT(Folded(frames),
                ElementsAre(kOpen, kSetup9600, "105 ff01000800212a", kKeepAlive, kRelease, kEnd, kClose));
    EXPECT_FALSE(builder.IsConnected());
    EXPECT_EQ(builder.DoCommand(20), 0);  // not connected: nothing sent
    EXPECT_EQ(encoder.Frames(0).size(), frames.size());
}

TEST(SerialBridge, ExactBytesOfTheFramesOnTheWire) {
    // A plain TCP peer records the raw bytes.
    TempDir dir;
    std::vector<std::string> argv = {Python(),   testsupport::SourcePath("tests/fakes/stream_peer.py"),
                                     "--mode",   "sink",
                                     "--record", dir.Path()};
    ChildProcess sink(argv);
    const uint16_t port = WaitForListeningPort(sink);
    {
        SerialBridgeClient client;
        ASSERT_EQ(client.Connect("127.0.0.1", port), 0);
        ASSERT_EQ(client.SendSetup(1, 9600, 8, 0, 1), 0);
        const uint8_t tiltUp[] = {7, 0xFF, 0x01, 0x00, 0x08, 0x00, 0x21, 0x2A};
        ASSERT_EQ(client.SendData(tiltUp), 0);
    }  // destruction: end and close
    const std::string expected =
        std::string("\x2A\xD5\0\0\x82\0\0\0\0\0\0\0", 12) +
        std::string("\x2A\xD5\0\0\x67\0\0\0\x0D\0\0\0 1 9600 8 0 1", 25) +
        std::string("\x2A\xD5\0\0\x69\0\0\0\x07\0\0\0\xFF\x01\x00\x08\x00\x21\x2A", 19) +
        std::string("\x2A\xD5\0\0\x83\0\0\0\0\0\0\0", 12) + std::string("\x2A\xD5\0\0\x66\0\0\0\0\0\0\0", 12);
    std::string got;
    const auto deadline = Clock::now() + testsupport::kWorkEnds;
    while (got.size() < expected.size() && Clock::now() < deadline) {
        if (access(dir.File("conn-1.bin").c_str(), R_OK) == 0)
            got = testsupport::ReadFile(dir.File("conn-1.bin"));
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_EQ(got, expected);
}

TEST(SerialBridge, PositionReplyInTwoPiecesAndReadFailures) {
    TempDir dir;
    Encoder::Options o;
    o.positionRequest = "ff0100530053";
    o.position = "123456789abc";
    Encoder encoder(dir, o);
    PtzProtocolDescriptor script(7, "107:GPS:006:hFF,vAD,h00,h53,h00,h53\n");
    auto& builder = script.Builder();
    ASSERT_EQ(builder.LoadScript(script), 0);
    builder.SetAddress(1);
    ASSERT_EQ(builder.Connect("127.0.0.1", encoder.Port()), 0);
    ASSERT_EQ(builder.DoCommand(107), 0);
    char buffer[1024];
    ASSERT_EQ(builder.Bridge().ReadFrame(buffer, sizeof buffer, 20000), 18);
    EXPECT_EQ(std::string(buffer, 18),
              std::string("\x2A\xD5\0\0\x69\0\0\0\x06\0\0\0\x12\x34\x56\x78\x9A\xBC", 18));
    // Nothing more comes: the wait ends; a frame larger than the buffer does not fit.
    EXPECT_EQ(builder.Bridge().ReadFrame(buffer, sizeof buffer, 100), -1);
    ASSERT_EQ(builder.DoCommand(107), 0);
    EXPECT_EQ(builder.Bridge().ReadFrame(buffer, 14, 20000), -1);
    builder.Disconnect();
    EXPECT_EQ(builder.Bridge().ReadFrame(buffer, sizeof buffer, 100), -1);  // no socket
}

TEST(SerialBridge, AFailedSendClosesTheSocketForGood) {
    SerialBridgeClient client;
    EXPECT_EQ(client.SendEnd(), -1);  // never connected
    EXPECT_EQ(client.Connect("127.0.0.1", testsupport::FreeTcpPort()), -1);
    EXPECT_EQ(client.Connect("no-such-host.invalid", 7000), -1);
    EXPECT_EQ(client.Connect(nullptr, 7000), -1);
    EXPECT_FALSE(client.IsOpen());

    // A peer that hangs up at once: a later send fails and closes the socket.
    ChildProcess closing(
        {Python(), testsupport::SourcePath("tests/fakes/stream_peer.py"), "--mode", "close"});
    const uint16_t port = WaitForListeningPort(closing);
    ASSERT_EQ(client.Connect("127.0.0.1", port), 0);
    int result = 0;
    const auto deadline = Clock::now() + testsupport::kWorkEnds;
    while (result == 0 && Clock::now() < deadline) {
        result = client.SendRelease();
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_EQ(result, -1);
    EXPECT_FALSE(client.IsOpen());
    EXPECT_EQ(client.SendRelease(), -1);
    const uint8_t bytes[] = {1, 0x00};
    EXPECT_EQ(client.SendData(bytes), -1);
}

TEST(SerialBridge, ThroughTinyproxyWithAndWithoutAnAccount) {
    TempDir dir;
    Encoder encoder(dir);
    Tinyproxy open(dir, {encoder.Port()});
    Tinyproxy guarded(dir, {encoder.Port()}, "puser ppass");
    {
        SerialBridgeClient client;
        client.SetProxy("127.0.0.1", open.Port(), nullptr, nullptr);
        ASSERT_EQ(client.Connect("127.0.0.1", encoder.Port()), 0) << open.Log();
        EXPECT_EQ(client.SendSetup(1, 9600, 8, 0, 1), 0);
        // Checked while the tunnel is up: the close resets the connection, and a
        // proxy may drop what it had not relayed yet.
        EXPECT_THAT(encoder.Frames(2, 1), ElementsAre(kOpen, kSetup9600));
    }

    SerialBridgeClient refused;
    refused.SetProxy("127.0.0.1", guarded.Port(), "puser", "");  // no account line: 407
    EXPECT_EQ(refused.Connect("127.0.0.1", encoder.Port()), -1) << guarded.Log();
    EXPECT_TRUE(refused.IsOpen());  // stays open until the next Connect or the destruction
    refused.SetProxy(nullptr, guarded.Port(), nullptr, "ppass");
    ASSERT_EQ(refused.Connect("127.0.0.1", encoder.Port()), 0) << guarded.Log();
    EXPECT_EQ(refused.SendRelease(), 0);
    EXPECT_THAT(encoder.Frames(2, 2), ElementsAre(kOpen, kRelease));
    refused.Close();
}

TEST(SerialBridge, TheConnectRequestAndASilentProxy) {
    TempDir dir;
    PeerOptions o;
    o.reply = "HTTP/1.0 200 Connection established\r\n\r\n";
    o.after = "hold";
    HttpPeer recorder(dir, o);
    SerialBridgeClient client;
    client.SetProxy("127.0.0.1", recorder.Port(), "ptz user", "secret");
    ASSERT_EQ(client.Connect("dome-encoder", 7000), 0);
    EXPECT_EQ(
        recorder.Request(),
        "CONNECT dome-encoder:7000 HTTP/1.0\r\nUser-Agent: Vardex PTZ\r\nProxy-Connection: Keep-Alive\r\n"
        "Content-Length: 0\r\nPragma: no-cache\r\nProxy-Authorization: Basic cHR6IHVzZXI6c2VjcmV0\r\n\r\n");

    // A proxy that accepts and never answers: Connect gives up after its wait.
    ChildProcess stall({Python(), testsupport::SourcePath("tests/fakes/stream_peer.py"), "--mode", "stall"});
    const uint16_t port = WaitForListeningPort(stall);
    SerialBridgeClient waiting;
    waiting.SetProxy("127.0.0.1", port, nullptr, nullptr);
    EXPECT_EQ(waiting.Connect("127.0.0.1", 7000), -1);
}

TEST(SerialBridge, ClientsShareOneKeepAliveThread) {
    auto& registry = SerialBridgeClient::KeepAliveRegistry();
    const int started = registry.ThreadsStarted(), ended = registry.ThreadsEnded();
    TempDir dir;
    Encoder encoder(dir);
    KeepAlivePeriod quick(20ms);
    auto first = std::make_unique<SerialBridgeClient>();
    auto second = std::make_unique<SerialBridgeClient>();
    EXPECT_EQ(registry.ThreadsStarted(), started + 1);
    ASSERT_EQ(first->Connect("127.0.0.1", encoder.Port()), 0);
    ASSERT_EQ(second->Connect("127.0.0.1", encoder.Port()), 0);
    EXPECT_TRUE(WaitForKeepAlive(encoder, 1));
    EXPECT_TRUE(WaitForKeepAlive(encoder, 2));

    first.reset();
    EXPECT_EQ(registry.ThreadsEnded(), ended);
    const uint64_t passes = registry.PassesDone();
    const auto deadline = Clock::now() + testsupport::kWorkEnds;
    while (registry.PassesDone() < passes + 2 && Clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    EXPECT_GE(registry.PassesDone(), passes + 2);  // still running for the second

    second.reset();
    EXPECT_EQ(registry.ThreadsEnded(), ended + 1);  // stopped and joined by the last one
    EXPECT_EQ(registry.ThreadsStarted(), started + 1);
    EXPECT_EQ(SerialBridgeClient::kKeepAlivePeriod, std::chrono::milliseconds(30000));
}

}  // namespace serial_bridge_test
