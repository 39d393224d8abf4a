// The server-family session and its media streams against a Python recording
// server (tests/fakes/server_family_peer.py) on loopback.

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <cstring>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "streaming/kestrow/digest.h"
#include "streaming/kestrow/io_service.h"
#include "streaming/kestrow/live5.h"
#include "streaming/kestrow/server_family_client.h"
#include "streaming/kestrow/server_family_messages.h"
#include "streaming/kestrow/server_family_stream.h"
#include "tests/streaming/kestrow_support.h"

namespace server_family_test {

using namespace kestrowtest;
using namespace peertest;
using Live5::CIOService;
using Live5::Brevant::CBVClient;

// The fake recording server, driven by a JSON script.
class ServerPeer : public peertest::RecordingPeer {
public:
    // Hands the JSON script to the recording server. The empty braces are the extra arguments, of
    // which these tests need none.
    explicit ServerPeer(const std::string& script)
        : RecordingPeer("tests/fakes/server_family_peer.py", {}, script) {}
};

// The login answer shared by most tests. Its APIVersion of 7 differs from the 3 that Info sends,
// so a 7 read back later can only have come from this reply.
const char* kLoginOk =
    R"({"xml": "<?xml version=\"1.0\"?><GetClientIDRes><NRSError>OK</NRSError><ClientID>4711</ClientID>)"
    R"(<APIVersion>7</APIVersion></GetClientIDRes>"})";

// Pastes both arguments in unescaped. The login text may therefore hold several steps joined by
// commas, and extra must be complete "key": value members without a leading comma: a login of A
// and an extra of "stream": [] give {"login": [A], "stream": []}.
std::string Script(const std::string& login, const std::string& extra = "") {
    return "{\"login\": [" + login + "]" + (extra.empty() ? "" : ", " + extra) + "}";
}

// Fills in a connect request for slot 0. The struct keeps bare pointers to the url, user and
// password text, so those strings must outlive it; this is why callers hold the URL in a named
// variable instead of passing peer.Url() directly.
Live5ConnectInfo Info(int protocol, const std::string& url, _IStreamReceiver5* receiver, const char* user,
                      const char* password, int32_t form, int overlapped = 0) {
    Live5ConnectInfo info{};
    info.sessionIndex = 0;
    info.url = url.c_str();
    info.port = 0;
    info.overlappedConnect = overlapped;
    info.protocol = protocol;
    info.receiver = receiver;
    info.user = user;
    info.password = password;
    // These numbers reappear in the login request as ver, index_ver and api_ver, while form
    // decides how the password is written there.
    info.version = Live5VersionInfo{10400, 6, 3, form};
    return info;
}

// Gives an empty pointer when the slot is free or holds another type of client, so callers check
// it before use. The returned pointer also keeps the client alive for as long as it is held.
std::shared_ptr<CBVClient> SessionOf(CIOService& service) {
    return std::dynamic_pointer_cast<CBVClient>(SlotClient(service, 0));
}

// Reads a word in the machine's own byte order, so a match with the scripted number shows that the
// record was converted. The index counts words, not bytes: word 14 covers bytes 56 to 59. Nothing
// checks the length, so assert the size first.
uint32_t Host32(const std::string& data, size_t word) {
    uint32_t v;
    std::memcpy(&v, data.data() + 4 * word, 4);
    return v;
}

// ---- login

struct LoginCase {
    const char* name;
    int protocol;
    const char* password;
    int32_t form;
    // The exact text wanted inside the pwd attribute, after any hashing.
    const char* expectedPassword;
    // Whether the request must carry setup="1", which protocol 0 leaves out and protocol 1 adds.
    bool setup;
};

TEST(ServerFamilyLogin, SendsTheLoginRequestForEachCode) {
    // The table below points into this string, so it has to stay alive for the whole loop.
    const std::string md5 = Live5::Md5HexOfText("se:cret");
    // Form 0 sends the MD5 hex of the password and the clear form sends it as typed. An empty
    // password stays empty under form 5 too; it does not turn into the hash of an empty text.
    const LoginCase cases[] = {
        {"code0-md5", 0, "se:cret", 0, md5.c_str(), false},
        {"code1-clear", 1, "se:cret", Live5::Brevant::kClearPasswordForm, "se:cret", true},
        {"code1-empty-md5", 1, "", 5, "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ServerPeer peer(Script(kLoginOk));
        RecordingReceiver receiver;
        CIOService service;
        ASSERT_EQ(service.Start(1, 2), 1);
        std::string url = peer.Url();
        ASSERT_EQ(service.OpenSession(Info(c.protocol, url, &receiver, "op", c.password, c.form)), 1);
        // A kind 1 note carries the login result, and 0 means accepted.
        ASSERT_TRUE(WaitUntil([&] { return receiver.CountOf(1, 0) == 1; }));
        auto messages = peer.Messages(1);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].code, 4u);
        // The request id differs from one request to the next, so only its 8-4-4-4-12 hex shape is
        // matched. The expected password enters the pattern unescaped, which works because neither
        // "se:cret" nor an MD5 hex text holds a character special to a regex.
        std::string expected = std::string("<\\?xml version=\"1\\.0\" encoding=\"utf-8\" \\?>") +
                               "<GetClientIDReq req_id=\"[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-"
                               "[0-9a-f]{12}\" ver=\"10400\" index_ver=\"6\" api_ver=\"3\" id=\"op\" pwd=\"" +
                               c.expectedPassword + "\"" + (c.setup ? " setup=\"1\"" : "") + " />";
        EXPECT_TRUE(std::regex_match(messages[0].payload, std::regex(expected))) << messages[0].payload;
        // The reply was handed on as it came, and its values were taken.
        auto frames = receiver.Frames();
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_EQ(frames[0].kind, 4);
        EXPECT_EQ(frames[0].reserved, 0);
        EXPECT_NE(frames[0].data.find("<ClientID>4711</ClientID>"), std::string::npos);
        auto session = SessionOf(service);
        ASSERT_TRUE(session);
        EXPECT_EQ(session->ClientId(), 4711);
        Live5VersionInfo version{};
        session->GetVersion(version);
        // Only the API version is replaced by the reply, from 3 to 7. The protocol and index
        // versions and the password form stay as they were sent.
        EXPECT_EQ(version.protocolVersion, 10400);
        EXPECT_EQ(version.indexVersion, 6);
        EXPECT_EQ(version.apiVersion, 7);
        EXPECT_EQ(version.passwordForm, c.form);
    }
}

struct RefusalCase {
    const char* name;
    std::string login;
    int value;
};

// Each way a login can fail must give exactly one kind 1 note and empty the slot. Refusals named
// by the server have values of their own, and an unknown text gives 7. Replies that are malformed,
// cut off or too long give -1: "truncated" delivers 6 of the 8 header bytes, "short-payload" 2 of
// 100 announced bytes, and "above-cap" announces one byte more than 10 MiB.
TEST(ServerFamilyLogin, RefusalsCloseTheSessionAndReportOnce) {
    const RefusalCase cases[] = {
        {"unknown-account", R"({"xml": "<R><NRSError>UnknownAccount</NRSError></R>"})", 5},
        {"other-setup", R"({"xml": "<R><NRSError>OtherSetupLogin</NRSError></R>"})", 9},
        {"fail", R"({"xml": "<R><NRSError>Fail</NRSError></R>"})", 10},
        {"timeout", R"({"xml": "<R><NRSError>Timeout</NRSError></R>"})", 8},
        {"unknown-text", R"({"xml": "<R><NRSError>Whatever</NRSError></R>"})", 7},
        {"not-xml", R"({"xml": "<R><unclosed"})", -1},
        {"truncated", R"({"raw": "000000040000"}, {"close": true})", -1},
        {"short-payload", R"({"header": [4, 100]}, {"raw": "3c52"}, {"close": true})", -1},
        // Announces 4 GiB: refused at once, nothing of that size is allocated.
        {"huge-length", R"({"header": [4, 4294967295]})", -1},
        {"above-cap", R"({"header": [4, 10485761]})", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ServerPeer peer(Script(c.login));
        RecordingReceiver receiver;
        CIOService service;
        ASSERT_EQ(service.Start(1, 2), 1);
        std::string url = peer.Url();
        // Timed from before the connect, so that a failure noticed only through some long timeout
        // breaks the 5 s limit below.
        auto began = std::chrono::steady_clock::now();
        // Overlapped, so that the service's own connect report would show too.
        ASSERT_EQ(service.OpenSession(Info(0, url, &receiver, "op", "pw", 0, 1)), 1);
        ASSERT_TRUE(WaitUntil([&] { return receiver.CountKind(1) >= 1; }));
        EXPECT_LT(std::chrono::steady_clock::now() - began, 5s);
        // The slot is emptied separately from the report, so seeing the note does not yet mean
        // that the client is gone.
        ASSERT_TRUE(WaitUntil([&] { return SlotClient(service, 0) == nullptr; }));
        // Leaves time for a second report to arrive; without the pause the exact count below could
        // pass too early.
        std::this_thread::sleep_for(50ms);
        // This counts kind 1 notes of whatever value and the next line only the expected one, so
        // together they rule out an extra report with a different value.
        EXPECT_EQ(receiver.CountKind(1), 1u);
        EXPECT_EQ(receiver.CountOf(1, c.value), 1u);
    }
}

// With overlapped left at 0, OpenSession waits for the login and returns the failure itself. The
// receiver still gets the note with the reason, here 5.
TEST(ServerFamilyLogin, BlockingLoginFailureRefusesTheConnect) {
    ServerPeer peer(Script(R"({"xml": "<R><NRSError>UnknownAccount</NRSError></R>"})"));
    RecordingReceiver receiver;
    CIOService service;
    ASSERT_EQ(service.Start(1, 2), 1);
    std::string url = peer.Url();
    EXPECT_EQ(service.OpenSession(Info(0, url, &receiver, "op", "pw", 0)), 0);
    ASSERT_TRUE(WaitUntil([&] { return receiver.CountOf(1, 5) == 1; }));
}

TEST(ServerFamilyLogin, TunnelCodesOpenTheTunnelFirst) {
    {
        ServerPeer peer(Script(kLoginOk));
        RecordingReceiver receiver;
        CIOService service;
        ASSERT_EQ(service.Start(1, 2), 1);
        std::string url = peer.Url();
        ASSERT_EQ(service.OpenSession(Info(3, url, &receiver, "op", "pw", 0)), 1);
        std::string raw = peer.Received(1);
        // Searching backwards from position 0 can match only at the start, so this is a "begins
        // with" test: the tunnel request has to precede the login bytes.
        EXPECT_EQ(raw.rfind("GET /nt_tunnel HTTP/1.0\r\n", 0), 0u) << raw;
        auto messages = peer.Messages(1);
        ASSERT_EQ(messages.size(), 1u);
        // Protocol 3 marks its login with setup="1", as protocol 1 does.
        EXPECT_NE(messages[0].payload.find(" setup=\"1\" />"), std::string::npos);
    }
    {
        // No login steps are scripted, because a refused tunnel has to end the attempt before a
        // login is sent. The empty message list below confirms that.
        ServerPeer peer("{\"tunnel_status\": 403}");
        RecordingReceiver receiver;
        CIOService service;
        ASSERT_EQ(service.Start(1, 2), 1);
        std::string url = peer.Url();
        EXPECT_EQ(service.OpenSession(Info(2, url, &receiver, "op", "pw", 0)), 0);
        EXPECT_TRUE(peer.Messages(1).empty());
    }
}

// ---- the session after the login

TEST(ServerFamilySession, DeliversMessagesUnconvertedAndWaitsPastTheHeader) {
    // A type-1 record, an empty message (waits for the next byte), then, once the
    // test has looked, a split message.
    ServerPeer peer(Script(std::string(kLoginOk) +
                           R"(, {"type": 1, "words": [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15]},)"
                           R"( {"type": 9, "hex": ""}, {"wait_for": "more"}, {"raw": "0000000a00"},)"
                           R"( {"delay_ms": 100}, {"raw": "000003616263"})"));
    RecordingReceiver receiver;
    CIOService service;
    ASSERT_EQ(service.Start(1, 2), 1);
    std::string url = peer.Url();
    ASSERT_EQ(service.OpenSession(Info(0, url, &receiver, "op", "pw", 0)), 1);
    // The first frame is the login reply, which is delivered like other messages, and the second
    // is the type-1 record.
    ASSERT_TRUE(WaitUntil([&] { return receiver.Frames().size() >= 2; }));
    std::this_thread::sleep_for(150ms);
    // The empty message is still waiting: only 8 bytes are buffered.
    EXPECT_EQ(receiver.Frames().size(), 2u);
    peer.Release("more");
    // The raw bytes 0000000a00 bring the ninth byte that the empty message waits for, and also
    // begin the next header. After the delay 000003 completes its length, giving type 10, length 3
    // and the payload "abc".
    ASSERT_TRUE(WaitUntil([&] { return receiver.Frames().size() == 4; }));
    auto frames = receiver.Frames();
    EXPECT_EQ(frames[1].kind, 1);
    // Fifteen words of 4 bytes. The session leaves them in network order, so the 1 still ends in
    // its low byte; the stream tests below expect converted words instead.
    ASSERT_EQ(frames[1].data.size(), 60u);
    EXPECT_EQ(frames[1].data.substr(0, 4), std::string("\0\0\0\1", 4));  // as received
    EXPECT_EQ(frames[2].kind, 9);
    EXPECT_EQ(frames[2].data, "");
    EXPECT_EQ(frames[3].kind, 10);
    EXPECT_EQ(frames[3].data, "abc");
    EXPECT_EQ(receiver.CountKind(2), 0u);
}

// The same oversized header that fails a login with a kind 1 note is reported as kind 2 once the
// login has succeeded, and the slot is emptied as well.
TEST(ServerFamilySession, MessageAboveTheCapEndsTheSession) {
    ServerPeer peer(Script(std::string(kLoginOk) + R"(, {"header": [4, 10485761]})"));
    RecordingReceiver receiver;
    CIOService service;
    ASSERT_EQ(service.Start(1, 2), 1);
    std::string url = peer.Url();
    ASSERT_EQ(service.OpenSession(Info(0, url, &receiver, "op", "pw", 0)), 1);
    ASSERT_TRUE(WaitUntil([&] { return receiver.CountKind(2) == 1; }));
    EXPECT_TRUE(WaitUntil([&] { return SlotClient(service, 0) == nullptr; }));
}

TEST(ServerFamilySession, KeepAliveIsSentAndItsReplyDelivered) {
    ServerPeer peer(Script(kLoginOk, R"("keepalive": [{"xml": "<K><NRSError>Fail</NRSError></K>"}])"));
    RecordingReceiver receiver;
    CIOService service;
    CIOService::Timing timing;
    // A check round comes about every 200 ms, and a keep-alive is due once nothing has been sent
    // for more than 1 s, so the test need not wait for the product's slower rhythm.
    timing.tickMs = 100;
    timing.checkEvery = 2;
    timing.keepAlive = 1;
    service.SetTiming(timing);
    ASSERT_EQ(service.Start(1, 2), 1);
    std::string url = peer.Url();
    ASSERT_EQ(service.OpenSession(Info(0, url, &receiver, "op", "pw", 0)), 1);
    ASSERT_TRUE(WaitUntil([&] { return receiver.Frames().size() >= 2; }, 8s));
    auto messages = peer.Messages(1);
    // More than one keep-alive may have gone out by now, so only a minimum is certain.
    ASSERT_GE(messages.size(), 2u);
    EXPECT_EQ(messages[1].code, 4u);
    // The declaration says UTF-8 in capitals here but utf-8 in the login request. Both spellings
    // are matched exactly, so they must not be unified.
    EXPECT_TRUE(std::regex_match(messages[1].payload,
                                 std::regex("<\\?xml version=\"1\\.0\" encoding=\"UTF-8\" \\?><KeepAliveReq "
                                            "req_id=\"[0-9a-f-]{36}\" />")))
        << messages[1].payload;
    // A refusal in a keep-alive reply changes nothing.
    EXPECT_NE(receiver.Frames()[1].data.find("Fail"), std::string::npos);
    EXPECT_EQ(receiver.CountKind(2), 0u);
    EXPECT_TRUE(service.Slot(0)->connected.load());
}

// ---- media streams

const char* kStreamRequest = "<StartStreamReq><StreamID>cam-7</StreamID></StartStreamReq>";

// Gives each test a logged-in session whose server also has a script for the stream connections.
// Tests call Open first, then start streams through client_ and watch stream_; session_ shows
// whether something leaked to the session or ended it.
class ServerFamilyStream : public ::testing::Test {
protected:
    // The stream script takes the same kind of comma-separated steps as the login one. The session
    // is opened blocking, so client_ is already logged in when this returns.
    void Open(const std::string& streamScript, const std::string& extra = "") {
        std::string script = "{\"login\": [" + std::string(kLoginOk) + "], \"stream\": [" + streamScript +
                             "]" + (extra.empty() ? "" : ", " + extra) + "}";
        peer_ = std::make_unique<ServerPeer>(script);
        // A quick sweep of retired clients.
        CIOService::Timing timing;
        timing.tickMs = 100;
        timing.checkEvery = 2;
        service_.SetTiming(timing);
        ASSERT_EQ(service_.Start(1, 2), 1);
        url_ = peer_->Url();
        ASSERT_EQ(service_.OpenSession(Info(0, url_, &session_, "op", "pw", 0)), 1);
        client_ = SessionOf(service_);
        ASSERT_TRUE(client_);
    }
    void TearDown() override {
        // Drops the fixture's own reference before the service stops, so that it does not keep the
        // client alive beyond the service.
        client_.reset();
        service_.Stop();
    }

    // Held by pointer so that a test can end the server early with reset().
    std::unique_ptr<ServerPeer> peer_;
    RecordingReceiver session_;
    RecordingReceiver stream_;
    // Declared after both receivers and so destroyed before them, which keeps the targets of its
    // reports valid until it is gone.
    CIOService service_;
    // A member rather than a local of Open, because the connect info holds only a pointer to its
    // text.
    std::string url_;
    std::shared_ptr<CBVClient> client_;
};

TEST_F(ServerFamilyStream, StartsAndConvertsBinaryRecords) {
    // The first word has four different bytes, so a wrong byte order shows at once. The last is
    // above the signed 32-bit maximum, so it must survive as unsigned.
    std::string words15 =
        "[" + std::to_string(0x01020304) + ", 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 4000000000]";
    Open(R"({"xml": "<StartStreamRes><NRSError>OK</NRSError></StartStreamRes>"},)"
         R"( {"type": 1, "words": )" +
         words15 +
         R"(, "tail": "a1b2c3"},)"
         R"( {"type": 2, "words": [7, 7, 7, 7, 7, 7, 7, 7, 7, 258]},)"
         R"( {"type": 3, "words": [1, 2, 3, 4, 5]},)"
         R"( {"type": 3, "words": [1, 2, 3, 4, 5, 65536]},)"
         R"( {"type": 12, "hex": ""},)"
         R"( {"type": 77, "hex": "00000001"})");
    intptr_t handle = client_->ConnectStream(kStreamRequest, &stream_);
    ASSERT_NE(handle, 0);
    // The server sends seven messages, and the type-3 record of five words is dropped, which
    // leaves six.
    ASSERT_TRUE(WaitUntil([&] { return stream_.Frames().size() == 6; }));
    // A kind 3 note with value 0 reports the successful start and carries the handle that
    // ConnectStream returned.
    EXPECT_TRUE(
        WaitUntil([&] { return stream_.CountOf(3, 0, reinterpret_cast<void*>(handle), false) == 1; }));
    // The start request went out on a second connection, framed as XML.
    auto sent = peer_->Messages(2);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].code, 4u);
    EXPECT_EQ(sent[0].payload, kStreamRequest);

    auto frames = stream_.Frames();
    EXPECT_EQ(frames[0].kind, 4);
    ASSERT_EQ(frames[1].kind, 1);
    // Fifteen converted words make 60 bytes, and the 3 tail bytes follow them.
    ASSERT_EQ(frames[1].data.size(), 63u);
    EXPECT_EQ(Host32(frames[1].data, 0), 0x01020304u);
    EXPECT_EQ(Host32(frames[1].data, 14), 4000000000u);
    EXPECT_EQ(frames[1].data.substr(60), "\xa1\xb2\xc3");  // the rest as received
    ASSERT_EQ(frames[2].kind, 2);
    // 258 is 00 00 01 02 on the wire; left unconverted it would read as 33619968 on a
    // little-endian machine.
    EXPECT_EQ(Host32(frames[2].data, 9), 258u);
    // The 20-byte type-3 record is too short for its six words: dropped.
    ASSERT_EQ(frames[3].kind, 3);
    EXPECT_EQ(frames[3].data.size(), 24u);
    EXPECT_EQ(Host32(frames[3].data, 5), 65536u);
    // An empty message is delivered at once on a stream; other types pass unchanged.
    EXPECT_EQ(frames[4].kind, 12);
    EXPECT_EQ(frames[5].kind, 77);
    EXPECT_EQ(frames[5].data, std::string("\0\0\0\1", 4));

    // The handle is the stream's address as an integer, so this cast is valid only while the
    // stream exists.
    auto stream = reinterpret_cast<Live5::Brevant::CBVStream*>(handle);
    // The reply names no stream, so this value was taken from the StreamID element of the request.
    EXPECT_EQ(stream->StreamId(), "cam-7");
    EXPECT_NE(stream->LastReply().find("StartStreamRes"), std::string::npos);
    EXPECT_EQ(stream->Kind(), Live5::kKindServerStream);
    // The session's own receiver saw none of it.
    EXPECT_EQ(session_.Frames().size(), 1u);
}

// A refusal in the start reply ends the stream with a kind 4 note to its own receiver, while the
// session stays connected and gets no end note.
TEST_F(ServerFamilyStream, RefusedStartEndsOnlyTheStream) {
    Open(R"({"xml": "<StartStreamRes><NRSError>UnknownRequest</NRSError></StartStreamRes>"})");
    intptr_t handle = client_->ConnectStream(kStreamRequest, &stream_);
    ASSERT_NE(handle, 0);
    ASSERT_TRUE(WaitUntil([&] { return stream_.CountKind(4) == 1; }));
    auto notes = stream_.Notes();
    EXPECT_EQ(notes.back().stream, reinterpret_cast<void*>(handle));
    // IsBusy falls to 0 once the session has let go of its last stream, which may come after the
    // note.
    ASSERT_TRUE(WaitUntil([&] { return client_->IsBusy() == 0; }));
    EXPECT_TRUE(service_.Slot(0)->connected.load());
    EXPECT_EQ(session_.CountKind(2), 0u);
}

// Streams apply a length limit too. Only the header is sent, so the stream must end on the
// announced length without waiting for a payload.
TEST_F(ServerFamilyStream, OversizedStreamEnds) {
    Open(R"({"header": [1, 10485761]})");
    intptr_t handle = client_->ConnectStream(kStreamRequest, &stream_);
    ASSERT_NE(handle, 0);
    ASSERT_TRUE(WaitUntil([&] { return stream_.CountKind(4) == 1; }));
    EXPECT_TRUE(WaitUntil([&] { return client_->IsBusy() == 0; }));
}

TEST_F(ServerFamilyStream, SendsTypedMessagesAndDisconnects) {
    Open(R"({"xml": "<StartStreamRes><NRSError>OK</NRSError></StartStreamRes>"})");
    intptr_t handle = client_->ConnectStream(kStreamRequest, &stream_);
    ASSERT_NE(handle, 0);
    ASSERT_TRUE(WaitUntil([&] { return stream_.CountOf(3, 0) == 1; }));
    EXPECT_EQ(client_->SendStreamMessage(6, handle, "xyz", 3), 1);
    // An address close to a real handle is still refused with 0, as is the negative length on the
    // next line.
    EXPECT_EQ(client_->SendStreamMessage(6, handle + 8, "xyz", 3), 0);  // not a stream of ours
    EXPECT_EQ(client_->SendDataStream(6, handle, "xyz", -1), 0);
    // The first message on this connection is the start request, so the typed one is at index 1.
    ASSERT_TRUE(WaitUntil([&] { return peer_->Messages(2).size() == 2; }));
    EXPECT_EQ(peer_->Messages(2)[1].code, 6u);
    EXPECT_EQ(peer_->Messages(2)[1].payload, "xyz");

    EXPECT_EQ(client_->IsBusy(), 1);
    client_->DisconnectStream(handle);
    ASSERT_TRUE(WaitUntil([&] { return client_->IsBusy() == 0; }));
    EXPECT_TRUE(WaitUntil([&] { return stream_.CountOf(4, 0) == 1; }));
    // An ended stream's handle is refused like an unknown one, so a caller holding it too long
    // gets 0.
    EXPECT_EQ(client_->SendStreamMessage(6, handle, "xyz", 3), 0);
    client_->DisconnectStream(handle);  // a second time: nothing
    EXPECT_TRUE(service_.Slot(0)->connected.load());
}

TEST_F(ServerFamilyStream, ClosingTheSessionClosesItsStreams) {
    Open(R"({"xml": "<StartStreamRes><NRSError>OK</NRSError></StartStreamRes>"})");
    // This receiver is destroyed when the test body ends, before TearDown stops the service, so
    // the body waits for its stream's end note.
    RecordingReceiver second;
    intptr_t a = client_->ConnectStream(kStreamRequest, &stream_);
    intptr_t b = client_->ConnectStream("<Req><StreamID>cam-8</StreamID></Req>", &second);
    ASSERT_NE(a, 0);
    ASSERT_NE(b, 0);
    ASSERT_TRUE(WaitUntil([&] { return stream_.CountOf(3, 0) == 1 && second.CountOf(3, 0) == 1; }));
    std::weak_ptr<CBVClient> weak = client_;
    // The fixture's own reference has to go first; while it is held, the weak pointer could not
    // expire however well the session closed.
    client_.reset();
    service_.Disconnect(0);
    EXPECT_TRUE(WaitUntil([&] { return stream_.CountKind(4) == 1 && second.CountKind(4) == 1; }));
    // Once both streams are over the session may go.
    EXPECT_TRUE(WaitUntil([&] { return weak.expired(); }, 20s));
}

TEST_F(ServerFamilyStream, StreamThatCannotConnectReportsWithItsOwnKind) {
    // This reply is never served: the server is stopped before a stream connects.
    Open(R"({"xml": "<R/>"})");
    // The server goes away: the stream meets a closed port.
    peer_.reset();
    intptr_t handle = client_->ConnectStream(kStreamRequest, &stream_);
    ASSERT_NE(handle, 0);  // the connect is only issued here
    ASSERT_TRUE(WaitUntil([&] { return stream_.Notes().size() == 1; }));
    auto note = stream_.Notes()[0];
    // A failed connect uses the same kind 3 note as a successful start; only the value tells them
    // apart, 0 for success and something else here.
    EXPECT_EQ(note.kind, 3);
    EXPECT_NE(note.value, 0);
    EXPECT_EQ(note.stream, reinterpret_cast<void*>(handle));
    EXPECT_TRUE(WaitUntil([&] { return client_->IsBusy() == 0; }));
}

// ---- through the exports

struct CallbackLog {
    // Guards both lists, since callbacks append to them while the test thread is polling.
    std::mutex lock;
    std::vector<Live5NotifyInfo> notes;
    std::vector<int> kinds;
};

// The user value is the address of a CallbackLog passed as an integer, so the log must outlive the
// connection. The note is copied whole, so later checks do not depend on the info pointer.
void OnFamilyNotify(void*, Live5NotifyInfo* info, intptr_t user) {
    auto* log = reinterpret_cast<CallbackLog*>(user);
    std::lock_guard<std::mutex> guard(log->lock);
    log->notes.push_back(*info);
}

void OnFamilyData(void*, Live5FrameInfo* info, intptr_t user) {
    auto* log = reinterpret_cast<CallbackLog*>(user);
    std::lock_guard<std::mutex> guard(log->lock);
    log->kinds.push_back(info->recordKind);
}

TEST(ServerFamilyExports, SessionAndStreamThroughTheExports) {
    ServerPeer peer(Script(kLoginOk, R"("stream": [{"xml": "<S><NRSError>OK</NRSError></S>"},)"
                                     R"( {"type": 2, "words": [1, 2, 3, 4, 5, 6, 7, 8, 9, 10]}])"));
    void* handle = Live5_Initialize(2, 2);
    ASSERT_NE(handle, nullptr);
    CallbackLog sessionLog, streamLog;
    std::string url = peer.Url();
    // No receiver object is given; the two callbacks set below take its place.
    Live5ConnectInfo info = Info(1, url, nullptr, "op", "pw", 0);
    info.notifyCallback = OnFamilyNotify;
    info.notifyUser = reinterpret_cast<intptr_t>(&sessionLog);
    info.dataCallback = OnFamilyData;
    info.dataUser = reinterpret_cast<intptr_t>(&sessionLog);
    ASSERT_EQ(Live5_ConnectEx(handle, &info), 1);
    Live5VersionInfo version{};
    EXPECT_EQ(Live5_GetVersion(handle, 0, &version), 1);
    EXPECT_EQ(version.apiVersion, 7);
    // This export returns 0 on success, as the message checked further down proves, whereas
    // Live5_SendDataStream returns 1.
    EXPECT_EQ(Live5_SendXML(handle, 0, "<Ping/>"), 0);
    intptr_t stream = Live5_ConnectStream2(handle, 0, kStreamRequest, OnFamilyNotify,
                                           reinterpret_cast<intptr_t>(&streamLog), OnFamilyData,
                                           reinterpret_cast<intptr_t>(&streamLog));
    ASSERT_NE(stream, 0);
    // Waits for the frames and the start note together, since one may arrive before the other. The
    // lock is taken anew for each look, so the callbacks can get in between.
    ASSERT_TRUE(WaitUntil([&] {
        std::lock_guard<std::mutex> guard(streamLog.lock);
        return streamLog.kinds.size() == 2 && !streamLog.notes.empty();
    }));
    {
        std::lock_guard<std::mutex> guard(streamLog.lock);
        EXPECT_EQ(streamLog.kinds, (std::vector<int>{4, 2}));
        ASSERT_FALSE(streamLog.notes.empty());
        EXPECT_EQ(streamLog.notes[0].kind, 3);
        EXPECT_EQ(streamLog.notes[0].stream, reinterpret_cast<void*>(stream));
    }
    // The XML went out whole, with its terminating zero, as a type-4 message.
    ASSERT_TRUE(WaitUntil([&] { return peer.Messages(1).size() == 2; }));
    // The length 8 is given explicitly because building the string from the literal alone would
    // stop at the zero and drop it.
    EXPECT_EQ(peer.Messages(1)[1].payload, std::string("<Ping/>\0", 8));
    // A typed message on the stream, its handle and data pointer passing the export whole.
    EXPECT_EQ(Live5_SendDataStream(handle, 0, 6, stream, "xyz", 3), 1);
    EXPECT_EQ(Live5_SendDataStream(handle, 0, 6, stream + 8, "xyz", 3), 0);
    ASSERT_TRUE(WaitUntil([&] { return peer.Messages(2).size() == 2; }));
    EXPECT_EQ(peer.Messages(2)[1].code, 6u);
    EXPECT_EQ(peer.Messages(2)[1].payload, "xyz");
    Live5_DisconnectStream(handle, 0, stream);
    ASSERT_TRUE(WaitUntil([&] {
        std::lock_guard<std::mutex> guard(streamLog.lock);
        return streamLog.notes.size() == 2;
    }));
    Live5_Disconnect(handle, 0);
    // The logs are locals of this test, so the library is shut down before they go out of scope.
    Live5_Destroy(handle);
    std::lock_guard<std::mutex> guard(sessionLog.lock);
    EXPECT_EQ(sessionLog.kinds, (std::vector<int>{4}));
}

// ---- the message helpers

TEST(ServerFamilyMessages, ReplyResults) {
    // A reply without an NRSError element counts as success, and a nested one is still found.
    // Matching is case-sensitive, so "ok" gives 7 like other unknown texts, and so does an empty
    // element. Text that is not complete XML gives -1.
    struct Case {
        const char* text;
        int result;
    } cases[] = {
        {"<A><NRSError>OK</NRSError></A>", 0},
        {"<A><B><NRSError>UnknownAccount</NRSError></B></A>", 5},
        {"<A><NRSError>ok</NRSError></A>", 7},
        {"<A><NRSError/></A>", 7},
        {"<A/>", 0},
        {"", -1},
        {"<A>", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Live5::Brevant::EvaluateReply(c.text, static_cast<uint32_t>(std::strlen(c.text))), c.result)
            << c.text;
    Live5::Brevant::LoginValues values;
    std::string reply = "<GetClientIDRes><NRSError>Fail</NRSError><ClientID>9</ClientID></GetClientIDRes>";
    EXPECT_EQ(Live5::Brevant::EvaluateReply(reply.c_str(), static_cast<uint32_t>(reply.size()), &values), 10);
    // The reply does contain a ClientID, but a refused login must not hand out its values.
    EXPECT_FALSE(values.present);
}

}  // namespace server_family_test
