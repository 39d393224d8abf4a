// The P2P relay session against a Python relay service (tests/fakes/p2p_peer.py)
// on loopback.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "streaming/kestrow/io_service.h"
#include "streaming/kestrow/p2p_session.h"
#include "streaming/kestrow/p2p_session_messages.h"
#include "tests/streaming/kestrow_support.h"

namespace p2p_test {

using namespace kestrowtest;
using namespace peertest;
using Live5::CIOService;

// Reads the message codes afresh from the peer's record file at each call, so a test can poll
// Codes() until the expected number has arrived.
class RelayPeer : public peertest::RecordingPeer {
public:
    explicit RelayPeer(const std::string& script) : RecordingPeer("tests/fakes/p2p_peer.py", {}, script) {}
    std::vector<int> Codes() const {
        std::vector<int> codes;
        for (const auto& m : Messages())
            codes.push_back(static_cast<int>(m.code));
        return codes;
    }
};

// Stores bare pointers to the caller's url, user, password and parameters, so these must outlive
// at least the OpenSession call. That is why the tests keep peer.Url() in a named string instead
// of passing the temporary.
Live5ConnectInfo Info(const std::string& url, _IStreamReceiver5* receiver, const Live5P2PParameters* p,
                      const char* user = "viewer", const char* password = "pa55") {
    Live5ConnectInfo info{};
    info.url = url.c_str();
    info.protocol = 106;
    info.receiver = receiver;
    info.user = user;
    info.password = password;
    info.mode = 2;
    info.modeData = p;
    return info;
}

// Goes through uint8_t first: a plain char may be signed, and a byte such as 0xff would otherwise
// spread into the higher bits. The caller makes sure that four bytes follow at.
uint32_t Le32(const std::string& s, size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(s[at])) |
           (static_cast<uint32_t>(static_cast<uint8_t>(s[at + 1])) << 8) |
           (static_cast<uint32_t>(static_cast<uint8_t>(s[at + 2])) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(s[at + 3])) << 24);
}

const char* kSession = "16909060";  // 0x01020304

TEST(P2PSession, LogsInReportsItsAddressAndServesActions) {
    // Mixes messages that must have an effect with others that must not. For the session's own
    // number each 775 is answered with 776 and each 790 with 791, but only the 775 with action 1
    // and the 790 with action 4 also become records. Messages for session 99 and the codes 774 and
    // 999 get no answer. The raw entry is 254 hex digits, 127 bytes: a message begun but not
    // finished.
    RelayPeer peer(std::string("{\"session\": ") + kSession +
                   R"(, "after_address": [)"
                   R"({"code": 775, "session": 16909060, "public": "203.0.113.9", "public_port": 40000,)"
                   R"( "action": 1, "private": "192.168.1.20", "private_port": 5000},)"
                   R"({"code": 775, "session": 16909060, "action": 5},)"
                   R"({"code": 775, "session": 99, "action": 2, "public": "198.51.100.1"},)"
                   R"({"code": 790, "session": 99, "action": 4},)"
                   R"({"code": 774, "session": 16909060},)"
                   R"({"code": 999, "session": 16909060, "action": 1},)"
                   R"({"code": 790, "session": 16909060, "action": 1},)"
                   R"({"code": 790, "session": 16909060, "public": "203.0.113.10", "public_port": 1,)"
                   R"( "action": 4, "private": "10.0.0.2", "private_port": 65535},)"
                   R"({"raw": ")" +
                   std::string(254, 'a') + R"("}]})");
    RecordingReceiver receiver;
    // Declared after the receiver and so destroyed before it: the service's threads may call the
    // receiver until the service ends.
    CIOService service;
    ASSERT_EQ(service.Start(1, 2), 1);
    // Values chosen to show the narrowing to one byte each: 0x1207 goes out as 0x07 and -1 as
    // 0xff.
    Live5P2PParameters parameters{"DEV-0001", 0x1207, -1, 3};
    std::string url = peer.Url();
    ASSERT_EQ(service.OpenSession(Info(url, &receiver, &parameters)), 1);
    ASSERT_TRUE(WaitUntil([&] { return receiver.Payloads().size() == 2 && peer.Codes().size() == 6; }));
    // The wait above ends as soon as enough has arrived; this pause gives a surplus answer or
    // record time to show up in the exact comparisons below.
    std::this_thread::sleep_for(100ms);

    // Login, address, then one answer per action of our own session only.
    auto sent = peer.Messages();
    ASSERT_EQ(peer.Codes(), (std::vector<int>{769, 773, 776, 776, 791, 791}));
    std::string login = sent[0].payload;
    // 16 bytes of device id, 16 of user, 20 of password and four single bytes make 56.
    ASSERT_EQ(sent[0].length, 56u);
    EXPECT_EQ(login.substr(0, 16), std::string("DEV-0001\0\0\0\0\0\0\0\0", 16));
    EXPECT_EQ(login.substr(16, 16), std::string("viewer\0\0\0\0\0\0\0\0\0\0", 16));
    EXPECT_EQ(login.substr(32, 20), std::string("pa55", 4) + std::string(16, '\0'));
    EXPECT_EQ(login.substr(52, 4), std::string("\x07\xff\x03\x02", 4));
    // The head of every message.
    std::string raw = peer.Received();
    ASSERT_GE(raw.size(), 128u);
    // Bytes 6 and 7 are the code, low byte first: 769 is 0x0301. Bytes 8 to 11 are left out of the
    // comparison, and the rest of the 40-byte head must be zero.
    EXPECT_EQ(raw.substr(0, 8), std::string("**\x01\x00\x00\x00\x01\x03", 8));
    EXPECT_EQ(raw.substr(12, 28), std::string(28, '\0'));

    ASSERT_EQ(sent[1].length, 12u);
    std::string address = sent[1].payload;
    // The report mixes byte orders: the session number is little-endian, while the IP address and
    // the port after it are in network order.
    EXPECT_EQ(Le32(address, 0), 0x01020304u);
    EXPECT_EQ(address.substr(4, 4), std::string("\x7f\x00\x00\x01", 4));
    // The port is chosen by the system and differs from run to run, so it is taken from the report
    // and then expected again in the record's MyConnectedInfo.
    uint16_t localPort =
        static_cast<uint16_t>((static_cast<uint8_t>(address[8]) << 8) | static_cast<uint8_t>(address[9]));
    EXPECT_NE(localPort, 0);
    EXPECT_EQ(address.substr(10, 2), std::string("\0\0", 2));
    // Each answer carries nothing but the session number.
    for (size_t i = 2; i < 6; ++i) {
        EXPECT_EQ(sent[i].length, 4u);
        EXPECT_EQ(Le32(sent[i].payload, 0), 0x01020304u);
    }

    EXPECT_EQ(receiver.Kinds(), (std::vector<int>{103, 103}));
    auto texts = receiver.Payloads();
    std::string port = std::to_string(localPort);
    EXPECT_EQ(
        texts[0],
        "<?xml version=\"1.0\" encoding=\"utf-8\" ?><P2PActionRequest session=\"16909060\" action=\"1\">"
        "<Public><IP>203.0.113.9</IP><Port>40000</Port></Public><Private><IP>192.168.1.20</IP>"
        "<Port>5000</Port></Private><MyConnectedInfo><IP>127.0.0.1</IP><Port>" +
            port + "</Port></MyConnectedInfo></P2PActionRequest>");
    EXPECT_NE(texts[1].find("action=\"4\"><Public><IP>203.0.113.10</IP><Port>1</Port>"), std::string::npos);
    EXPECT_NE(texts[1].find("<Private><IP>10.0.0.2</IP><Port>65535</Port>"), std::string::npos);

    auto notes = receiver.Notes();
    // Six messages and two records, yet a single notification: actions reach the receiver as
    // records only.
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].kind, 1);
    EXPECT_EQ(notes[0].value, 0);
    // The 127 trailing bytes wait for the rest of their message; the session stays up.
    auto client = std::dynamic_pointer_cast<Live5::VSaaS::CVXVSaaS>(SlotClient(service, 0));
    ASSERT_TRUE(client);
    EXPECT_EQ(client->Session(), 0x01020304u);
    // The action of the last 790 for this session, not the 5 or the 1 that came before it.
    EXPECT_EQ(client->Action(), 4);
    EXPECT_TRUE(service.Slot(0)->connected.load());
}

TEST(P2PSession, KeepAliveCarriesTheSession) {
    RelayPeer peer("{\"session\": 7}");
    RecordingReceiver receiver;
    CIOService service;
    // Shortens the service's timing so that a keep-alive falls due within the test; it is set
    // before Start.
    CIOService::Timing timing;
    timing.tickMs = 100;
    timing.checkEvery = 2;
    timing.keepAlive = 1;
    service.SetTiming(timing);
    ASSERT_EQ(service.Start(1, 2), 1);
    Live5P2PParameters parameters{"D", 0, 0, 0};
    std::string url = peer.Url();
    ASSERT_EQ(service.OpenSession(Info(url, &receiver, &parameters)), 1);
    ASSERT_TRUE(WaitUntil([&] { return peer.Codes().size() >= 3; }, 8s));
    auto sent = peer.Messages();
    // The first two messages are the login and the address report, so the keep-alive is the third.
    EXPECT_EQ(sent[2].code, 783u);
    EXPECT_EQ(sent[2].length, 4u);
    EXPECT_EQ(Le32(sent[2].payload, 0), 7u);
}

TEST(P2PSession, WithoutADeviceIdNothingIsSent) {
    RelayPeer peer("{}");
    RecordingReceiver receiver;
    CIOService service;
    ASSERT_EQ(service.Start(1, 2), 1);
    std::string url = peer.Url();
    // Mode parameters are given, but their device id is null. The second attempt below has no
    // parameters at all and mode 0. Both must be refused by OpenSession itself.
    Live5P2PParameters parameters{nullptr, 1, 2, 3};
    EXPECT_EQ(service.OpenSession(Info(url, &receiver, &parameters)), 0);
    Live5ConnectInfo info = Info(url, &receiver, nullptr);
    info.mode = 0;
    EXPECT_EQ(service.OpenSession(info), 0);
    std::this_thread::sleep_for(100ms);
    // Received() is also empty when no connection was made, so this holds whether or not the
    // service connected.
    EXPECT_TRUE(peer.Received().empty());
}

TEST(P2PSession, LongLoginTextsAreCutInsideTheirFields) {
    // The relay withholds its login reply, so the session stays at the login and a single message
    // is all the peer should see.
    RelayPeer peer("{\"login_reply\": false}");
    RecordingReceiver receiver;
    CIOService service;
    ASSERT_EQ(service.Start(1, 2), 1);
    std::string url = peer.Url();
    std::string id(40, 'I'), user(40, 'U'), password(40, 'P');
    Live5P2PParameters parameters{id.c_str(), 0, 0, 0};
    ASSERT_EQ(service.OpenSession(Info(url, &receiver, &parameters, user.c_str(), password.c_str())), 1);
    ASSERT_TRUE(WaitUntil([&] { return peer.Codes().size() == 1; }));
    std::string login = peer.Messages()[0].payload;
    // A field of n bytes takes at most n - 1 characters and keeps its last byte zero: 15 of the 40
    // for id and user, 19 for the password. An uncut text would run into the next field.
    EXPECT_EQ(login.substr(0, 16), std::string(15, 'I') + std::string(1, '\0'));
    EXPECT_EQ(login.substr(16, 16), std::string(15, 'U') + std::string(1, '\0'));
    EXPECT_EQ(login.substr(32, 20), std::string(19, 'P') + std::string(1, '\0'));
    EXPECT_EQ(static_cast<uint8_t>(login[55]), 2);
    // Not logged in: no address report, no notification.
    EXPECT_TRUE(receiver.Notes().empty());
}

TEST(P2PMessages, ActionParsingAndRecord) {
    // Built without a payload, yet the buffer has to reach past the 40-byte head: the 18 bytes
    // copied in below end at 58.
    Live5::VSaaS::Message m = Live5::VSaaS::BuildMessage(775, nullptr, 0);
    // In order: session, public address, public port, action, private address, private port. The
    // addresses are in network order, but the ports and the action have their low byte first, so
    // 0x34, 0x12 is 0x1234, or 4660.
    const uint8_t fields[] = {0xff, 0xff, 0xff, 0xff, 10, 1, 2, 3,    0x34,
                              0x12, 0x06, 0x00, 172,  16, 0, 1, 0xff, 0xff};
    std::memcpy(m.data() + 40, fields, sizeof fields);
    auto action = Live5::VSaaS::ParseAction(m.data());
    EXPECT_EQ(Live5::VSaaS::CodeOf(m.data()), 775);
    EXPECT_EQ(action.action, 6);
    EXPECT_EQ(action.publicPort, 0x1234);
    // The own address goes in in network order, the port in host order. A session of four 0xff
    // bytes is printed as a signed number, -1.
    std::string text = Live5::VSaaS::FormatActionRecord(action, htonl(0x7f000001), 8080);
    EXPECT_NE(text.find("session=\"-1\" action=\"6\"><Public><IP>10.1.2.3</IP><Port>4660</Port>"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("<Private><IP>172.16.0.1</IP><Port>65535</Port>"), std::string::npos);
    EXPECT_NE(text.find("<MyConnectedInfo><IP>127.0.0.1</IP><Port>8080</Port>"), std::string::npos);
}

}  // namespace p2p_test
