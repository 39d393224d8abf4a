/*
 * Checks the exact text of RTSP requests and how replies are parsed, first over a scripted
 * transport and then over a real connection to a Python fake device. In the scripted tests the
 * replies must be queued before the request that reads them. The message layer keeps its CSeq
 * counter, session line, base URL and authentication scheme between calls, and a reply can change
 * what the next request says, so the order of calls inside a test matters. The device tests drive
 * the same layer with blocking reads and then compare the bytes the device recorded.
 */
#include "streaming/kestrow/rtsp_messages.h"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "streaming/kestrow/client.h"
#include "streaming/kestrow/digest.h"
#include "streaming/kestrow/io_service.h"
#include "tests/streaming/kestrow_support.h"
#include "tests/support/deadlines.h"
#include "tests/support/process.h"

namespace rtsp_messages_test {

using namespace Live5::RTSP;

// The message layer over a scripted transport: sends are kept, replies handed
// out piece by piece.
class Scripted : public CRTSPMessageLayer {
public:
    // Holds the request texts in sending order, including those whose send is made to fail through
    // sendResult.
    std::vector<std::string> sent;
    // An entry may be a whole reply or a fragment of one. An empty queue makes ReceiveControl
    // return 0, which the layer treats as a closed connection.
    std::deque<std::string> replies;
    bool overlapped = false;
    int sendResult = 0;

protected:
    int SendRequestText(const void* data, uint32_t length) override {
        // The explicit length keeps the copy exact without relying on a terminating zero.
        sent.emplace_back(static_cast<const char*>(data), length);
        return sendResult;
    }
    int ReceiveControl(void* data, uint32_t length) override {
        if (replies.empty()) return 0;
        std::string& next = replies.front();
        // One call returns bytes from the front entry only, at most length of them. What does not
        // fit stays queued for the next call, and two entries are never joined, so a test decides
        // where the reads break.
        size_t n = std::min<size_t>(length, next.size());
        std::memcpy(data, next.data(), n);
        next.erase(0, n);
        if (next.empty()) replies.pop_front();
        return static_cast<int>(n);
    }
    bool SendsOverlapped() const override { return overlapped; }
    // The layer calls this hook while it builds a request, so changing replay between two calls
    // changes the next request that carries the block. An empty string adds nothing.
    void BuildReplayHeaders() override { m_replayHeaders = replay; }

public:
    std::string replay;
};

// The CSeq stays 1 however far the requests have counted. The tests still expect success, so a
// reply's number need not match that of its request.
const char kOk[] = "RTSP/1.0 200 OK\r\nCSeq: 1\r\n\r\n";

// Sends one request of each kind and compares the full texts, so header order, spelling and line
// ends are all fixed here. Note that SETUP writes User-Agent where the other requests write
// User-agent.
TEST(KestrowRtspMessages, RequestTextsAreExact) {
    Scripted c;
    c.m_url = "rtsp://10.0.0.5/stream1";
    c.SetAuthorization("admin", "secret");
    // The token is the Base64 form of admin:secret, the user and password joined by a colon.
    const std::string auth = "Authorization: Basic YWRtaW46c2VjcmV0\r\n";
    SdpSession& sdp = c.m_sdp;
    // The base URL differs from m_url by its final slash, which shows who uses which: SETUP
    // appends the track's control value to the base, PLAY sends the base as it is, and the other
    // requests use m_url.
    sdp.baseUrl = "rtsp://10.0.0.5/stream1/";
    ParseSdp("m=video 0 RTP/AVP 96\na=control:trackID=1\nm=audio 0 RTP/AVP 0\na=control:trackID=2\n", sdp);

    // One reply per request. Index 2 answers the first SETUP and brings the session, so the
    // Session line appears from CSeq 4 onwards, without the timeout parameter.
    for (int i = 0; i < 8; ++i)
        c.replies.push_back(i == 2 ? "RTSP/1.0 200 OK\r\nSession: 66B0F3;timeout=60\r\n\r\n" : kOk);
    ASSERT_EQ(c.SendOptions(), 0);
    ASSERT_EQ(c.SendDescribe(), 0);
    ASSERT_EQ(c.SendSetup(*sdp.media[0], 8000), 0);
    // Set for the second SETUP alone and cleared before PLAY, so the block must show up in exactly
    // one of the expected texts, after the User-Agent line.
    c.replay = "Require: onvif-replay\r\n";
    // This flag turns unicast into multicast in the Transport line; the client port pair is still
    // derived from the argument, 8000 and 8000 + 1.
    sdp.media[1]->multicast = 1;
    ASSERT_EQ(c.SendSetup(*sdp.media[1], 8000), 0);
    c.replay.clear();
    ASSERT_EQ(c.SendPlay(), 0);
    ASSERT_EQ(c.SendPause(), 0);
    // Method code 8 gives SET_PARAMETER. The 13 is the body's byte count, 11 visible characters
    // plus CR LF, and comes back as Content-Length.
    ASSERT_EQ(c.SendParameterRequest("position: 1\r\n", 8, 13), 0);
    ASSERT_EQ(c.SendTeardown(), 0);

    std::vector<std::string> expected = {
        "OPTIONS rtsp://10.0.0.5/stream1 RTSP/1.0\r\nCSeq: 1\r\n" + auth + "User-agent: Kestrow\r\n\r\n",
        "DESCRIBE rtsp://10.0.0.5/stream1 RTSP/1.0\r\nCSeq: 2\r\nAccept: application/sdp\r\n" + auth +
            "User-agent: Kestrow\r\n\r\n",
        "SETUP rtsp://10.0.0.5/stream1/trackID=1 RTSP/1.0\r\nCSeq: 3\r\n"
        "Transport: RTP/AVP/UDP;unicast;client_port=8000-8001\r\n" +
            auth + "User-Agent: Kestrow\r\n\r\n",
        "SETUP rtsp://10.0.0.5/stream1/trackID=2 RTSP/1.0\r\nCSeq: 4\r\nSession: 66B0F3\r\n"
        "Transport: RTP/AVP/UDP;multicast;client_port=8000-8001\r\n" +
            auth + "User-Agent: Kestrow\r\nRequire: onvif-replay\r\n\r\n",
        "PLAY rtsp://10.0.0.5/stream1/ RTSP/1.0\r\nCSeq: 5\r\nSession: 66B0F3\r\nUser-agent: Kestrow\r\n" +
            auth + "Range: npt=0.000-\r\n\r\n",
        "PAUSE rtsp://10.0.0.5/stream1 RTSP/1.0\r\nCSeq: 6\r\nSession: 66B0F3\r\nUser-agent: Kestrow\r\n" +
            auth + "Connection: Keep-Alive\r\n\r\n",
        "SET_PARAMETER rtsp://10.0.0.5/stream1 RTSP/1.0\r\nCSeq: 7\r\nSession: 66B0F3\r\nUser-agent: "
        "Kestrow\r\n" +
            auth + "Connection: Keep-Alive\r\nContent-Length: 13\r\n\r\nposition: 1\r\n",
        "TEARDOWN rtsp://10.0.0.5/stream1 RTSP/1.0\r\nCSeq: 8\r\nSession: 66B0F3\r\nUser-agent: Kestrow\r\n" +
            auth + "\r\n",
    };
    // A fatal check, because the loop below indexes both vectors by the same counter.
    ASSERT_EQ(c.sent.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(c.sent[i], expected[i]) << i;
}

// Once the stream shares the control connection, replies arrive between media packets, so requests
// after SETUP must not block on reading one.
TEST(KestrowRtspMessages, InterleavedRequestsAfterSetupDoNotWaitForReplies) {
    Scripted c;
    c.m_url = "rtsp://h/s";
    // Selects RTP over the control connection. The channel pair follows from the position of the
    // media: index 1 gives 2 * 1 = 2 and 3.
    c.m_interleaved = 1;
    ParseSdp("m=video 0 RTP/AVP 96\na=control:a\nm=audio 0 RTP/AVP 0\na=control:b\n", c.m_sdp);
    // The single reply belongs to SETUP. If a later request tried to read one, it would find the
    // queue empty and fail.
    c.replies.push_back(kOk);
    ASSERT_EQ(c.SendSetup(*c.m_sdp.media[1], 0), 0);
    EXPECT_NE(c.sent[0].find("Transport: RTP/AVP/TCP;unicast;interleaved=2-3\r\n"), std::string::npos);
    // No reply is scripted: PLAY, GET_PARAMETER and TEARDOWN only send.
    EXPECT_EQ(c.SendPlay(), 0);
    // Method code 0 with an empty text gives GET_PARAMETER.
    EXPECT_EQ(c.SendParameterRequest("", 0, 0), 0);
    EXPECT_EQ(c.SendTeardown(), 0);
    // Searching backwards from position 0 can match at the start only, so this is a prefix test.
    // The number is 3 because SETUP and PLAY took 1 and 2.
    EXPECT_EQ(c.sent[2].rfind("GET_PARAMETER rtsp://h/s RTSP/1.0\r\nCSeq: 3\r\n", 0), 0u);
    // Streaming: the keep-alive OPTIONS goes out and its reply takes the stream path.
    c.overlapped = true;
    EXPECT_EQ(c.SendOptions(), 0);
    EXPECT_NE(c.sent.back().find("CSeq: 5\r\n"), std::string::npos);
    // The counter holds the number of the next request: five were sent, so it stands at 6.
    EXPECT_EQ(c.m_cseq, 6u);
}

TEST(KestrowRtspMessages, RequestsThatCannotBeSentSafelyAreRefused) {
    Scripted c;
    // The URL is 9 + 8200 = 8209 characters long, too much for one request.
    c.m_url = "rtsp://h/" + std::string(8200, 'a');
    EXPECT_EQ(c.SendOptions(), -1);
    // A line break inside the URL would end the request line early and start a header of its own.
    c.m_url = "rtsp://h/s\r\nX-Injected: 1";
    EXPECT_EQ(c.SendDescribe(), -1);
    // Both requests must fail before the transport is called, not after part of the text has left.
    EXPECT_TRUE(c.sent.empty());
    c.m_url = "rtsp://h/s";
    EXPECT_EQ(c.SendParameterRequest("abc", 8, 4), -1);  // longer than the text
    // A null text is refused even when the stated length is 0.
    EXPECT_EQ(c.SendParameterRequest(nullptr, 8, 0), -1);
    // From here the transport itself reports failure, and the request must pass that on instead of
    // waiting for a reply.
    c.sendResult = -1;
    EXPECT_EQ(c.SendOptions(), -1);

    // No credentials, no Authorization line; a Digest user that cannot be quoted likewise.
    Scripted plain;
    plain.m_url = "rtsp://h/s";
    plain.replies.push_back(kOk);
    plain.SetAuthorization(nullptr, nullptr);
    ASSERT_EQ(plain.SendOptions(), 0);
    EXPECT_EQ(plain.sent[0].find("Authorization"), std::string::npos);
    // The user name stands between double quotes in a Digest header, so a quote inside it would
    // end the value early.
    plain.SetAuthorization("a\"b", "x");
    // Scheme, realm and nonce normally come from a challenge. Setting them directly makes the next
    // request try Digest without a 401 first.
    plain.m_authScheme = "Digest";
    plain.m_realm = "r";
    plain.m_nonce = "n";
    plain.replies.push_back(kOk);
    ASSERT_EQ(plain.SendOptions(), 0);
    EXPECT_EQ(plain.sent[1].find("Authorization"), std::string::npos);
}

// Feeds texts straight to ParseReply, with no transport involved. The results to tell apart are 0
// for a complete message, 234 when more bytes are needed, 1244 for a challenge with a usable
// scheme, and -1 for a refusal. The parsed fields persist from one call to the next.
TEST(KestrowRtspMessages, RepliesAreParsedHeaderByHeader) {
    Scripted c;
    c.m_url = "rtsp://h/s";
    ParseSdp(
        "m=video 0 RTP/AVP 96\na=control:rtsp://h/s/track1\nm=audio 0 RTP/AVP "
        "0\na=control:rtsp://h/s/track2\n",
        c.m_sdp);
    SdpMedia& video = *c.m_sdp.media[0];
    // The second argument of ParseReply, the target for announced descriptions, stays null here. A
    // media is passed only where a Transport header has to be stored.
    auto parse = [&](const std::string& text, SdpMedia* media = nullptr, MessageInfo* info = nullptr) {
        return c.ParseReply(media, nullptr, text.c_str(), static_cast<int>(text.size()), info);
    };
    // The blank line is missing, so the header block is not complete yet.
    EXPECT_EQ(parse("RTSP/1.0 200 OK\r\nCSeq: 1\r\n"), 234);
    EXPECT_EQ(parse("RTSP/1.0 454 Session Not Found\r\nCSeq: 1\r\n\r\n"), -1);
    // The return value is -1 for different refusals; the status code is kept separately so that a
    // caller can tell them apart.
    EXPECT_EQ(c.m_lastStatus, 454);
    EXPECT_EQ(parse("RTSP/1.0 401 Unauthorized\r\nCSeq: 1\r\n\r\n"), -1);  // no scheme offered
    // An HTTP status line is accepted too, as the answer of an RTSP over HTTP tunnel.
    EXPECT_EQ(parse("HTTP/1.0 200 OK\r\nContent-Type: application/x-rtsp-tunnelled\r\n\r\n"), 0);

    // Both schemes are offered with Basic first, and the later Digest line must not replace it.
    EXPECT_EQ(parse("RTSP/1.0 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"cam\"\r\n"
                    "WWW-Authenticate: Digest realm=\"cam\", nonce=\"abc\"\r\n\r\n"),
              1244);
    EXPECT_EQ(c.m_authScheme, "Basic");
    // The realm contains a space and parentheses, so a value has to be read up to its closing
    // quote.
    EXPECT_EQ(parse("RTSP/1.0 401 Unauthorized\r\nWWW-Authenticate: Digest realm=\"IP Camera(21388)\", "
                    "nonce=\"5d7b3d8c\", stale=\"FALSE\"\r\n\r\n"),
              1244);
    EXPECT_EQ(c.m_authScheme, "Digest");
    EXPECT_EQ(c.m_realm, "IP Camera(21388)");
    EXPECT_EQ(c.m_nonce, "5d7b3d8c");
    EXPECT_EQ(c.m_digestChallenged, 1);

    // A body is complete only with all its bytes, whatever the header's case.
    std::string head = "RTSP/1.0 200 OK\r\ncontent-length: 120\r\nCSeq: 3\r\n\r\n";
    // Only 60 of the 120 announced bytes are there, so the result is again 234.
    EXPECT_EQ(parse(head + std::string(60, 'v')), 234);
    MessageInfo info;
    // The four extra bytes belong to a following message. They must stay out of the body, and
    // info.length must end before them so that a caller knows where to continue.
    EXPECT_EQ(parse(head + std::string(120, 'v') + "next", nullptr, &info), 0);
    EXPECT_EQ(c.m_body.GetLength(), 120u);
    EXPECT_EQ(info.length, static_cast<int>(head.size()) + 120);
    EXPECT_EQ(info.cseq, 3u);
    EXPECT_EQ(info.status, 200);

    // The session is stored as a complete header line, ready to be copied into requests, and is
    // cut at the semicolon.
    EXPECT_EQ(parse("RTSP/1.0 200 OK\r\nSession: 66B0F3;timeout=60\r\n\r\n"), 0);
    EXPECT_EQ(c.m_sessionLine, "Session: 66B0F3\r\n");
    // The header name is matched without regard to case but stored as the server spelled it, with
    // no space added after the colon.
    EXPECT_EQ(parse("RTSP/1.0 200 OK\r\nsession:abc\r\n\r\n"), 0);
    EXPECT_EQ(c.m_sessionLine, "session:abc\r\n");
    EXPECT_EQ(parse("RTSP/1.0 200 OK\r\nContent-Base: rtsp://h/s/\r\n\r\n"), 0);
    EXPECT_EQ(c.m_sdp.baseUrl, "rtsp://h/s/");

    // An old value is planted so that the check below proves it was replaced.
    video.ssrc = 99;
    EXPECT_EQ(
        parse("RTSP/1.0 200 OK\r\nTransport: RTP/AVP;unicast;client_port=8000-8001;server_port=6970-6971;"
              "ssrc=5F3A\r\n\r\n",
              &video),
        0);
    EXPECT_EQ(video.port, 8000);
    EXPECT_EQ(video.serverPort, 6970);
    // The ssrc parameter is read as hexadecimal.
    EXPECT_EQ(video.ssrc, 0x5F3Au);
    EXPECT_EQ(parse("RTSP/1.0 200 OK\r\nTransport: RTP/AVP/TCP;unicast;interleaved=4-5\r\n\r\n", &video), 0);
    // This reply names no ssrc, so the one from the previous SETUP must be forgotten, not kept.
    EXPECT_EQ(video.ssrc, 0u);
    EXPECT_EQ(video.interleaved[0], 4);
    EXPECT_EQ(video.interleaved[1], 5);
    EXPECT_EQ(
        parse("RTSP/1.0 200 OK\r\nTransport: RTP/AVP;multicast;destination=239.1.1.1;port=5000-5001\r\n\r\n",
              &video),
        0);
    // A multicast answer has one port pair for both sides; its first number, 5000, goes into both
    // fields.
    EXPECT_EQ(video.port, 5000);
    EXPECT_EQ(video.serverPort, 5000);

    // Entries are matched to media by their control URL, which is why the description above uses
    // absolute ones. The second entry has no rtptime, and track9 belongs to no media, so its
    // sequence number must not land anywhere.
    EXPECT_EQ(parse("RTSP/1.0 200 OK\r\nRTP-Info: url=rtsp://h/s/track1;seq=100;rtptime=5,"
                    "url=rtsp://h/s/track2;seq=7,url=rtsp://h/s/track9;seq=1\r\n\r\n"),
              0);
    EXPECT_EQ(c.m_sdp.media[0]->rtpInfoSequence, std::optional<uint16_t>(100));
    EXPECT_EQ(c.m_sdp.media[1]->rtpInfoSequence, std::optional<uint16_t>(7));
}

TEST(KestrowRtspMessages, AnnounceBodiesGoToTheTarget) {
    Scripted c;
    std::string sdp = "m=audio 0 RTP/AVP 97\r\na=rtpmap:97 PCMA/8000\r\n";
    std::string text =
        "ANNOUNCE rtsp://h/s RTSP/1.0\r\nCSeq: 9\r\nContent-Length: " + std::to_string(sdp.size()) +
        "\r\n\r\n" + sdp;
    // A separate session receives the announced description; ParseReply takes it as its second
    // argument.
    SdpSession target;
    MessageInfo info;
    EXPECT_EQ(c.ParseReply(nullptr, &target, text.c_str(), static_cast<int>(text.size()), &info), 0);
    ASSERT_EQ(target.media.size(), 1u);
    // Payload type 97 has no fixed meaning, so the codec can only come from the rtpmap line.
    EXPECT_EQ(target.media[0]->codec, kCodecPcma);
    EXPECT_EQ(info.cseq, 9u);
    EXPECT_EQ(info.length, static_cast<int>(text.size()));

    // Without a body of its own an ANNOUNCE parses nothing, not an older body.
    SdpSession untouched;
    std::string bare = "ANNOUNCE rtsp://h/s RTSP/1.0\r\nCSeq: 10\r\n\r\n";
    EXPECT_EQ(c.ParseReply(nullptr, &untouched, bare.c_str(), static_cast<int>(bare.size()), nullptr), 0);
    EXPECT_TRUE(untouched.media.empty());
}

TEST(KestrowRtspMessages, RepliesArriveInPiecesAndMustFitTheBuffer) {
    Scripted c;
    c.m_url = "rtsp://h/s";
    std::string body(300, 's');
    std::string reply = "RTSP/1.0 200 OK\r\nCSeq: 1\r\nContent-Length: 300\r\n\r\n" + body;
    // The reply has 49 header bytes and 300 body bytes, so it arrives as 50 pieces, the last one 6
    // bytes long. Header lines are split in the middle, and the layer must collect pieces until
    // the whole body is there.
    for (size_t at = 0; at < reply.size(); at += 7)
        c.replies.push_back(reply.substr(at, 7));
    ASSERT_EQ(c.SendDescribe(), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(c.m_body.GetReadPtr()), c.m_body.GetLength()), body);

    c.replies.push_back("RTSP/1.0 200 OK\r\nContent-Length: 9000\r\n\r\n" + std::string(9000, 'x'));
    EXPECT_EQ(c.SendDescribe(), -1);  // no reply longer than 8191 bytes
    // Drops whatever the refused reply left unread, which would otherwise be taken as the start of
    // the next one.
    c.replies.clear();
    c.replies.push_back("RTSP/1.0 200 OK\r\nCSeq: 1\r\n");
    EXPECT_EQ(c.SendOptions(), -1);  // closed before the blank line
}

// ---- against the device

class RtspDevice {
public:
    explicit RtspDevice(std::vector<std::string> args) {
        std::string python = testsupport::Python();
        // The device records what it receives in this directory, one file per connection.
        std::vector<std::string> argv = {python, testsupport::SourcePath("tests/fakes/rtsp_device.py"),
                                         "--record", dir_.Path()};
        argv.insert(argv.end(), args.begin(), args.end());
        process_ = testsupport::ChildProcess(argv);
        port_ = testsupport::WaitForListeningPort(process_);
        // A constructor cannot use the fatal assertions, so the failure is recorded and the port
        // stays 0.
        if (port_ == 0) ADD_FAILURE() << "device did not start: " << process_.Log();
    }
    uint16_t Port() const { return port_; }
    // Connections count from 1. A file that does not exist yet reads as empty instead of failing
    // the test.
    std::string Received(int n = 1) const {
        std::string path = dir_.File("conn-" + std::to_string(n) + ".bin");
        return std::filesystem::exists(path) ? testsupport::ReadFile(path) : std::string();
    }
    // The requests of connection n, each up to its blank line.
    std::vector<std::string> Requests(int n = 1) const {
        std::vector<std::string> out;
        std::string all = Received(n);
        size_t at = 0;
        // A request body is not cut off separately: it would lead the next entry, or be left out
        // when no blank line follows it.
        for (size_t end; (end = all.find("\r\n\r\n", at)) != std::string::npos; at = end + 4)
            out.push_back(all.substr(at, end + 4 - at));
        return out;
    }

private:
    // Members are destroyed in reverse order, so the process object goes before the directory it
    // records into.
    testsupport::TempDir dir_;
    testsupport::ChildProcess process_;
    uint16_t port_ = 0;
};

// The message layer on a real control connection, as the RTSP session uses it.
class Control : public Live5::CClient, public CRTSPMessageLayer {
public:
    explicit Control(Live5::CIOService* service) : CClient(0, service, nullptr, nullptr) {}
    // Applies to each single read, not to a whole reply, and may be changed between requests.
    int timeoutMs = testsupport::kWorkEndsMs;

protected:
    int SendRequestText(const void* data, uint32_t length) override { return SendAll(data, length); }
    int ReceiveControl(void* data, uint32_t length) override { return ReceiveSome(data, length, timeoutMs); }
    // With false, the layer reads the reply inside the call that sent the request.
    bool SendsOverlapped() const override { return false; }
};

class KestrowRtspDevice : public ::testing::Test {
protected:
    std::shared_ptr<Control> Connect(const RtspDevice& device, const char* user, const char* password) {
        auto c = std::make_shared<Control>(&service);
        c->m_url = "rtsp://127.0.0.1:" + std::to_string(device.Port()) + "/stream";
        // A starting value for tests that skip DESCRIBE; a Content-Base in a reply replaces it.
        c->m_sdp.baseUrl = c->m_url;
        c->SetAuthorization(user, password);
        EXPECT_EQ(c->Connect(kestrowtest::AddressOf("127.0.0.1", device.Port()), 0), 0);
        return c;
    }
    // As a fixture member it outlives the clients that the test bodies create with a pointer to
    // it.
    Live5::CIOService service;  // not started: blocking use only
};

// The first OPTIONS goes out with Basic, is challenged, and is repeated with Digest inside the
// same SendOptions call. Later requests use Digest at once, without a new challenge.
TEST_F(KestrowRtspDevice, DigestDeviceTakesOneRetryThenTheWholeSetUp) {
    RtspDevice device({"--auth", "digest", "--user", "admin", "--password", "s3cret"});
    auto c = Connect(device, "admin", "s3cret");
    ASSERT_EQ(c->SendOptions(), 0);
    ASSERT_EQ(c->SendDescribe(), 0);
    // SendDescribe leaves the description in m_body; turning it into media is up to the caller.
    ParseSdp(reinterpret_cast<const char*>(c->m_body.GetReadPtr()), c->m_sdp);
    ASSERT_EQ(c->m_sdp.media.size(), 2u);
    for (auto& media : c->m_sdp.media)
        ASSERT_EQ(c->SendSetup(*media, 8000), 0);
    ASSERT_EQ(c->SendPlay(), 0);
    ASSERT_EQ(c->SendParameterRequest("ping", 0, 4), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(c->m_body.GetReadPtr())), "reply to ping");

    auto requests = device.Requests();
    // Two OPTIONS, one DESCRIBE, two SETUP, one PLAY and one parameter request. The trailing ping
    // body has no blank line after it and is not counted.
    ASSERT_EQ(requests.size(), 7u);
    EXPECT_NE(requests[0].find("CSeq: 1\r\nAuthorization: Basic "), std::string::npos);
    EXPECT_EQ(requests[1].rfind("OPTIONS ", 0), 0u);
    EXPECT_NE(requests[1].find("CSeq: 2\r\nAuthorization: Digest username=\"admin\", realm=\"IP Camera\", "
                               "algorithm=\"MD5\", nonce=\"a1b2c3d4e5\", uri=\""),
              std::string::npos);
    EXPECT_NE(requests[2].find("CSeq: 3\r\nAccept: application/sdp\r\nAuthorization: Digest"),
              std::string::npos);
    // The session line of the first SETUP reply travels with every later request.
    EXPECT_EQ(requests[3].find("Session:"), std::string::npos);
    EXPECT_NE(requests[4].find("Session: 66B0F3\r\n"), std::string::npos);
    EXPECT_NE(requests[5].find("PLAY " + c->m_url + "/ RTSP/1.0"), std::string::npos);  // the Content-Base
    SdpMedia& video = *c->m_sdp.media[0];
    EXPECT_EQ(video.serverPort, 6970);
    // The device gives each SETUP its own ssrc, so the values show that the replies reached the
    // right media.
    EXPECT_EQ(video.ssrc, 0x5F3A0000u);
    EXPECT_EQ(c->m_sdp.media[1]->ssrc, 0x5F3A0001u);
    EXPECT_EQ(video.rtpInfoSequence, std::optional<uint16_t>(100));
    EXPECT_EQ(c->m_sdp.media[1]->rtpInfoSequence, std::optional<uint16_t>(7));
}

TEST_F(KestrowRtspDevice, ChallengesThatCannotBeMetFail) {
    {
        RtspDevice device({"--auth", "digest", "--password", "right"});
        auto c = Connect(device, "admin", "wrong");
        EXPECT_EQ(c->SendOptions(), 1244);
        // One request with Basic and one with Digest; a second refusal must end the attempt
        // instead of looping.
        EXPECT_EQ(device.Requests().size(), 2u);  // one retry only
    }
    {
        RtspDevice device({"--auth", "basic", "--password", "pw"});
        auto c = Connect(device, nullptr, nullptr);
        EXPECT_EQ(c->SendDescribe(), 1244);
        ASSERT_EQ(device.Requests().size(), 1u);  // Basic is never retried
        EXPECT_EQ(device.Requests()[0].find("Authorization"), std::string::npos);
        // A new connection to the same device shows that it was the missing credentials that
        // failed, not the device.
        auto good = Connect(device, "admin", "pw");
        EXPECT_EQ(good->SendDescribe(), 0);
    }
    {
        RtspDevice device({"--auth", "basic", "--bare-401"});
        auto c = Connect(device, "admin", "x");
        // The result is -1 and not 1244, as for the parsed 401 that offers no scheme.
        EXPECT_EQ(c->SendOptions(), -1);
    }
}

TEST_F(KestrowRtspDevice, SlowRefusedSilentAndClosedReplies) {
    // The reply is sent in parts with pauses between them, and the layer has to keep reading until
    // it is complete.
    RtspDevice slow({"--split-ms", "300"});
    auto c = Connect(slow, nullptr, nullptr);
    ASSERT_EQ(c->SendDescribe(), 0);
    EXPECT_NE(std::string(reinterpret_cast<const char*>(c->m_body.GetReadPtr())).find("m=audio"),
              std::string::npos);

    RtspDevice refusing({"--status", "SETUP=461"});
    c = Connect(refusing, nullptr, nullptr);
    ParseSdp("m=video 0 RTP/AVP 96\na=control:t\n", c->m_sdp);
    EXPECT_EQ(c->SendSetup(*c->m_sdp.media[0], 8000), -1);
    // The refusal reaches the caller as -1, so the device's own code has to be read here.
    EXPECT_EQ(c->m_lastStatus, 461);

    RtspDevice silent({"--silent-after", "2"});
    c = Connect(silent, nullptr, nullptr);
    EXPECT_EQ(c->SendOptions(), 0);
    // Only the reply that never comes is waited for briefly: a busy machine can
    // hold back the one that does longer than that.
    c->timeoutMs = 300;
    // The second request goes unanswered, and the read timeout turns that into a failure.
    EXPECT_EQ(c->SendOptions(), -1);

    RtspDevice closing({"--close-after", "1"});
    c = Connect(closing, nullptr, nullptr);
    EXPECT_EQ(c->SendOptions(), -1);
}

}  // namespace rtsp_messages_test
