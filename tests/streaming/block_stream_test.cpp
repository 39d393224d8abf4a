// The block stream and the event-loss stream against a Python device
// (tests/fakes/block_peer.py) on loopback.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "streaming/kestrow/block_stream.h"
#include "streaming/kestrow/block_stream_event_loss.h"
#include "streaming/kestrow/io_service.h"
#include "tests/streaming/kestrow_support.h"

namespace block_stream_test {

using namespace kestrowtest;
using namespace peertest;
using Live5::CIOService;

// Splits what the peer recorded into 80-byte messages. A tail shorter than 80 bytes is left out
// until the rest has come: 200 bytes give two messages, so a test that polls does not see a cut
// one.
class DevicePeer : public peertest::RecordingPeer {
public:
    explicit DevicePeer(const std::string& script) : RecordingPeer("tests/fakes/block_peer.py", {}, script) {}
    // The 80-byte messages received so far.
    std::vector<std::string> Messages() const {
        std::string raw = Received();
        std::vector<std::string> out;
        for (size_t at = 0; at + 80 <= raw.size(); at += 80)
            out.push_back(raw.substr(at, 80));
        return out;
    }
};

Live5ConnectInfo Info(const std::string& url, int protocol, _IStreamReceiver5* receiver,
                      const Live5EventLossParameters* text = nullptr) {
    // The struct keeps bare pointers to the url and the text, so both must outlive its use; the
    // tests hold them in locals. Without a text, mode and modeData stay zero.
    Live5ConnectInfo info{};
    info.url = url.c_str();
    info.protocol = protocol;
    info.receiver = receiver;
    if (text != nullptr) {
        info.mode = 3;
        info.modeData = text;
    }
    return info;
}

// Byte n of the stream is n % 251. As 996 is no multiple of 251, the blocks differ: the first
// three start with 0, 243 and 235, so a repeated or shifted block would show.
std::string Pattern(size_t from, size_t count) {
    std::string out;
    for (size_t i = 0; i < count; ++i)
        out.push_back(static_cast<char>((from + i) % 251));
    return out;
}

// Builds the expected request: 8 + 4 + 32 + 32 + 4 = 80 bytes, with the command's highest byte
// first (1 becomes 00 00 00 01). The text must be at most 32 characters, or the padding length
// would wrap below zero.
std::string StartOrStop(uint32_t command, const std::string& text) {
    std::string m("DL\x00\x01\x48\x00\x00\x00", 8);
    for (int i = 0; i < 4; ++i)
        m.push_back(static_cast<char>(command >> (24 - 8 * i)));
    m += std::string(32, '\0');
    m += text + std::string(32 - text.size(), '\0');
    m += std::string(4, '\0');
    return m;
}

// ---- blocks

TEST(BlockStream, CutsTheStreamIntoWholeBlocks) {
    // Blocks are 996 bytes. After 1000 bytes 4 wait, the single byte makes 5, and 991 more
    // complete the second block exactly; the last 1990 hold the third and leave 994.
    DevicePeer peer(R"({"connect": [{"pattern": 1000}, {"delay_ms": 300}, {"pattern": 1}, {"delay_ms": 50},)"
                    R"( {"pattern": 991}, {"delay_ms": 50}, {"pattern": 1990}]})");
    RecordingReceiver receiver;
    CIOService service;
    ASSERT_EQ(service.Start(1, 2), 1);
    std::string url = peer.Url();
    ASSERT_EQ(service.OpenSession(Info(url, 107, &receiver)), 1);
    EXPECT_EQ(SlotClient(service, 0)->Kind(), Live5::kKindOther);
    ASSERT_TRUE(WaitUntil([&] { return receiver.Payloads().size() == 1; }));
    // The pause is shorter than the peer's 300 ms delay, so a second payload here would mean that
    // the leftover bytes were handed on too early.
    std::this_thread::sleep_for(150ms);
    // 1000 bytes: one block, four bytes waiting.
    ASSERT_EQ(receiver.Payloads().size(), 1u);
    ASSERT_TRUE(WaitUntil([&] { return receiver.Payloads().size() == 3; }));
    std::this_thread::sleep_for(100ms);
    auto records = receiver.Payloads();
    ASSERT_EQ(records.size(), 3u);  // 3982 bytes: three blocks, 994 waiting
    for (size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(records[i], Pattern(996 * i, 996)) << i;
        EXPECT_EQ(receiver.Kinds()[i], 104);
    }
    EXPECT_TRUE(WaitUntil([&] { return receiver.CountOf(1, 0) == 1; }));
    EXPECT_TRUE(peer.Received().empty());  // a block stream sends nothing
}

// ---- event loss

TEST(EventLossStream, AsksForRecordsAndConvertsThem) {
    // 258 is 0x0102 and 16909060 is 0x01020304, so a wrong byte order would read as 513 and
    // 67305985. The raw text is hex: 00ff is two bytes and 156 letters c are 78 more, which makes
    // one 80-byte record cut by a 200 ms delay.
    DevicePeer peer(R"({"start": [{"record": {"short": 258, "long": 16909060, "fill": 238}},)"
                    R"( {"raw": "00ff"}, {"delay_ms": 200},)"
                    R"( {"raw": ")" +
                    std::string(156, 'c') + R"("}]})");
    RecordingReceiver receiver;
    CIOService service;
    ASSERT_EQ(service.Start(1, 2), 1);
    std::string url = peer.Url();
    Live5EventLossParameters text{"Motion"};
    ASSERT_EQ(service.OpenSession(Info(url, 108, &receiver, &text)), 1);
    EXPECT_EQ(SlotClient(service, 0)->Kind(), Live5::kKindEventLoss);
    ASSERT_TRUE(WaitUntil([&] { return receiver.Payloads().size() == 2; }));
    auto records = receiver.Payloads();
    EXPECT_EQ(receiver.Kinds(), (std::vector<int>{105, 105}));
    ASSERT_EQ(records[0].size(), 80u);
    uint16_t shortValue;
    uint32_t longValue;
    std::memcpy(&shortValue, records[0].data() + 2, 2);
    std::memcpy(&longValue, records[0].data() + 8, 4);
    EXPECT_EQ(shortValue, 258);
    EXPECT_EQ(longValue, 16909060u);
    // Conversion touches just bytes 2 to 3 and 8 to 11; the fill value 238 (0xEE) must survive
    // around them.
    EXPECT_EQ(records[0].substr(0, 2), "\xee\xee");
    EXPECT_EQ(records[0].substr(4, 4), std::string(4, '\xee'));
    EXPECT_EQ(records[0].substr(12), std::string(68, '\xee'));
    // The second record came in two pieces.
    std::memcpy(&shortValue, records[1].data() + 2, 2);
    EXPECT_EQ(shortValue, 0xcccc);
    // The first two bytes keep their order; swapped they would be ff 00.
    EXPECT_EQ(static_cast<uint8_t>(records[1][0]), 0x00);
    EXPECT_EQ(static_cast<uint8_t>(records[1][1]), 0xff);

    auto sent = peer.Messages();
    // At least one, since the keep-alive may have repeated the start by now.
    ASSERT_GE(sent.size(), 1u);
    EXPECT_EQ(sent[0], StartOrStop(0, "Motion"));
    EXPECT_TRUE(WaitUntil([&] { return receiver.CountOf(1, 0) == 1; }));
    // Closing sends the stop request first.
    service.Disconnect(0);
    ASSERT_TRUE(WaitUntil([&] { return peer.Messages().size() >= 2; }));
    EXPECT_EQ(peer.Messages().back(), StartOrStop(1, "Motion"));
    // Value 0 goes with a close the caller asked for; the watchdog test below expects 3 instead.
    EXPECT_TRUE(WaitUntil([&] { return receiver.CountOf(2, 0) == 1; }));
}

TEST(EventLossStream, EventTextIsCutToItsField) {
    // The field has 32 bytes and the last one stays zero, so 40 digits are cut to 31.
    struct Case {
        const char* text;
        std::string expected;
    } cases[] = {
        {nullptr, ""},
        {"", ""},
        {"0123456789012345678901234567890123456789", "0123456789012345678901234567890"},
    };
    for (const auto& c : cases) {
        Live5::Vardex::EventLossMessage m = Live5::Vardex::BuildEventLossMessage(0, c.text ? c.text : "");
        std::string bytes(reinterpret_cast<const char*>(m.data()), m.size());
        EXPECT_EQ(bytes, StartOrStop(0, c.expected));
    }
    // Through a session: no text given sends 32 zero bytes.
    DevicePeer peer("{}");
    RecordingReceiver receiver;
    CIOService service;
    ASSERT_EQ(service.Start(1, 2), 1);
    std::string url = peer.Url();
    ASSERT_EQ(service.OpenSession(Info(url, 108, &receiver)), 1);
    ASSERT_TRUE(WaitUntil([&] { return peer.Messages().size() == 1; }));
    EXPECT_EQ(peer.Messages()[0], StartOrStop(0, ""));
}

TEST(EventLossStream, KeepAliveRepeatsTheStartAndSilenceEndsTheSession) {
    DevicePeer peer("{}");
    RecordingReceiver receiver;
    CIOService service;
    CIOService::Timing timing;
    timing.tickMs = 100;
    timing.checkEvery = 2;
    // The keep-alive time lies below the receive time-out, so the start request is repeated before
    // the silent peer's session is ended.
    timing.keepAliveEventLoss = 1;
    timing.receiveTimeoutEventLoss = 3;
    service.SetTiming(timing);
    ASSERT_EQ(service.Start(1, 2), 1);
    std::string url = peer.Url();
    Live5EventLossParameters text{"VL"};
    ASSERT_EQ(service.OpenSession(Info(url, 108, &receiver, &text)), 1);
    ASSERT_TRUE(WaitUntil([&] { return peer.Messages().size() >= 2; }, 6s));
    EXPECT_EQ(peer.Messages()[1], StartOrStop(0, "VL"));
    // Nothing received: the watchdog ends it with the time-out value, after a stop request.
    ASSERT_TRUE(WaitUntil([&] { return receiver.CountOf(2, 3) == 1; }, 10s));
    EXPECT_TRUE(WaitUntil([&] { return peer.Messages().back() == StartOrStop(1, "VL"); }));
    EXPECT_TRUE(WaitUntil([&] { return SlotClient(service, 0) == nullptr; }));
}

TEST(EventLossStream, ClosingBeforeItStartedSendsNothing) {
    Live5::CIOService service;
    ASSERT_EQ(service.Start(1, 2), 1);
    // Built directly and not connected, so Close has no connection on which to send a stop
    // request.
    auto stream = std::make_shared<Live5::Vardex::CVXEventLoss>(0, &service, nullptr);
    EXPECT_EQ(stream->Close(), 0);
    // Refused connect: the service gets nothing to retire and nothing is posted.
    uint16_t port = testsupport::FreeTcpPort();
    RecordingReceiver receiver;
    std::string url = "127.0.0.1:" + std::to_string(port);
    EXPECT_EQ(service.OpenSession(Info(url, 108, &receiver)), 0);
    EXPECT_EQ(receiver.CountOf(1, 0), 0u);
}

}  // namespace block_stream_test
