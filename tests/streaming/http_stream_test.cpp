// The HTTP stream session against the multipart device endpoint and ffmpeg.

#include "streaming/kestrow/http_stream.h"

#include <gtest/gtest.h>

#include <ctime>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "streaming/kestrow/io_service.h"
#include "tests/streaming/marlock_support.h"
#include "tests/support/wall_clock.h"

namespace http_stream_test {

using namespace marlocktest;

struct Got {
    std::string type;
    std::string body;
};

class PartLog : public _IStreamReceiver5 {
public:
    void OnStreamNotify(Live5NotifyInfo* info) override {
        std::lock_guard<std::mutex> guard(lock_);
        notes_.push_back({info->kind, info->value});
    }
    void OnStreamData(Live5FrameInfo* info) override {
        std::lock_guard<std::mutex> guard(lock_);
        EXPECT_EQ(info->recordKind, 102);
        parts_.push_back({info->contentType, std::string(reinterpret_cast<const char*>(info->data),
                                                         static_cast<size_t>(info->length))});
    }
    std::vector<Got> Parts() {
        std::lock_guard<std::mutex> guard(lock_);
        return parts_;
    }
    size_t PartCount() {
        std::lock_guard<std::mutex> guard(lock_);
        return parts_.size();
    }
    bool Saw(int kind, int value) {
        std::lock_guard<std::mutex> guard(lock_);
        for (auto& [k, v] : notes_)
            if (k == kind && v == value) return true;
        return false;
    }
    std::vector<std::pair<int, int>> Notes() {
        std::lock_guard<std::mutex> guard(lock_);
        return notes_;
    }

private:
    std::mutex lock_;
    std::vector<Got> parts_;
    std::vector<std::pair<int, int>> notes_;
};

class HttpStreamTest : public ::testing::Test {
protected:
    void StartService(Live5::CIOService::Timing timing = {}) {
        service_.SetTiming(timing);
        ASSERT_EQ(service_.Start(2, 2), 1);
    }
    void TearDown() override { service_.Stop(); }

    int Open(const std::string& url, int protocol = 104, const char* user = "admin",
             const char* password = "pw", int overlapped = 0, PartLog* log = nullptr) {
        url_ = url;
        Live5ConnectInfo info{};
        info.sessionIndex = 0;
        info.url = url_.c_str();
        info.overlappedConnect = overlapped;
        info.protocol = protocol;
        info.receiver = log ? log : &log_;
        info.user = user;
        info.password = password;
        return service_.OpenSession(info);
    }
    bool SlotEmpty() {
        auto* slot = service_.Slot(0);
        std::lock_guard<std::recursive_mutex> guard(slot->lock);
        return slot->client == nullptr;
    }

    PartLog log_;
    std::deque<PartLog> layoutLogs_;
    Live5::CIOService service_;
    std::string url_;
};

// A part that declares no length: its body runs to the next boundary.
std::string UnsizedPart(const std::string& body, const std::string& boundary = "myboundary") {
    return "--" + boundary + "\r\nContent-Type: text/plain\r\n\r\n" + body + "\r\n";
}

// Byte layouts the parser must cut into whole parts, each as the server sends
// it in separate writes (a write boundary is a likely receive boundary).
struct Layout {
    const char* name;
    std::vector<std::string> writes;
    std::vector<Got> expected;
};

TEST_F(HttpStreamTest, EveryWholePartIsDeliveredOnceWhateverTheWriteBoundaries) {
    std::string a = Part("myboundary", "text/plain", "first-part");
    std::string b = Part("myboundary", "text/plain", "same-size!");  // as long as the first
    std::string small = Part("myboundary", "text/plain", "tiny");
    std::string zero = Part("myboundary", "application/octet-stream", std::string("a\0b\0c", 5));
    std::string typed = Part("myboundary", "text/xml; charset=utf-8", "<x/>");
    std::string longType = Part("myboundary", std::string(80, 't'), "L");
    const std::vector<Layout> layouts = {
        {"equal parts in one write",
         {kMultipartHead + a + b},
         {{"text/plain", "first-part"}, {"text/plain", "same-size!"}}},
        {"smaller second part",
         {kMultipartHead + a + small},
         {{"text/plain", "first-part"}, {"text/plain", "tiny"}}},
        {"zero bytes before the next boundary",
         {kMultipartHead + zero + a},
         {{"application/octet-stream", std::string("a\0b\0c", 5)}, {"text/plain", "first-part"}}},
        {"part split over three writes",
         {kMultipartHead + a.substr(0, 5), a.substr(5, 40), a.substr(45)},
         {{"text/plain", "first-part"}}},
        {"head and part split inside the blank lines",
         {kMultipartHead.substr(0, kMultipartHead.size() - 2),
          kMultipartHead.substr(kMultipartHead.size() - 2) + a},
         {{"text/plain", "first-part"}}},
        {"a part without Content-Length after a shorter one in the same write",
         {kMultipartHead + Part("myboundary", "text/plain", "short") + UnsizedPart("ten-bytes!") + a},
         {{"text/plain", "short"}, {"text/plain", "ten-bytes!"}, {"text/plain", "first-part"}}},
        {"type parameters cut at the semicolon, long types cut to fit",
         {kMultipartHead + typed + longType},
         {{"text/xml", "<x/>"}, {std::string(63, 't'), "L"}}},
    };
    StartService();
    for (const auto& layout : layouts) {
        SCOPED_TRACE(layout.name);
        std::vector<std::string> steps;
        for (const auto& w : layout.writes) {
            steps.push_back(TextStep(w));
            steps.push_back("{\"sleep_ms\": 150}");
        }
        MultipartServer server(steps);
        // Notifications may still come after the disconnect: every log lives as long as the service.
        PartLog& log = layoutLogs_.emplace_back();
        ASSERT_EQ(Open(server.Url(), 104, "admin", "pw", 0, &log), 1);
        ASSERT_TRUE(WaitUntil([&] { return log.PartCount() >= layout.expected.size(); }, 5s));
        // Nothing further arrives, so a part held back would never come out.
        std::this_thread::sleep_for(200ms);
        auto parts = log.Parts();
        ASSERT_EQ(parts.size(), layout.expected.size());
        for (size_t i = 0; i < parts.size(); ++i) {
            EXPECT_EQ(parts[i].type, layout.expected[i].type) << i;
            EXPECT_EQ(parts[i].body, layout.expected[i].body) << i;
        }
        service_.Disconnect(0);
    }
}

// The parser fed directly, one receive per piece.
std::vector<Got> PartsOf(const std::vector<std::string>& receives) {
    Live5::CIOService service;  // never started: nothing but the parser runs
    PartLog log;
    Live5::HTTP::CHTTPStream stream(0, &service, &log);
    for (const std::string& r : receives)
        EXPECT_EQ(
            stream.OnReceive(reinterpret_cast<const uint8_t*>(r.data()), static_cast<uint32_t>(r.size()), 0),
            0);
    return log.Parts();
}

TEST(HttpStreamParts, PartsWithoutContentLengthRunToTheNextBoundaryWhereverAReadEnds) {
    const std::string bytes = kMultipartHead + Part("myboundary", "text/plain", "short") +
                              UnsizedPart("ten-bytes!") + UnsizedPart(std::string("\r\nzero\0byte", 12)) +
                              UnsizedPart("") + Part("myboundary", "image/jpeg", "last-part");
    const std::vector<std::string> expected = {"short", "ten-bytes!", std::string("\r\nzero\0byte", 12), "",
                                               "last-part"};
    auto check = [&](const std::vector<std::string>& receives, const std::string& how) {
        SCOPED_TRACE(how);
        auto parts = PartsOf(receives);
        // The last unsized part ends only when the next boundary has come, so all
        // five arrive once the sized part after them is whole.
        ASSERT_EQ(parts.size(), expected.size());
        for (size_t i = 0; i < parts.size(); ++i)
            EXPECT_EQ(parts[i].body, expected[i]) << i;
        EXPECT_EQ(parts.back().type, "image/jpeg");
    };
    check({bytes}, "one read");
    for (size_t at = 1; at < bytes.size(); ++at)
        check({bytes.substr(0, at), bytes.substr(at)}, "split at " + std::to_string(at));
    std::vector<std::string> single;
    for (char c : bytes)
        single.emplace_back(1, c);
    check(single, "byte by byte");
}

TEST(HttpStreamParts, AnUnsizedPartWaitsForTheNextBoundary) {
    auto parts = PartsOf({kMultipartHead + UnsizedPart("not yet"), "--myboun"});
    EXPECT_TRUE(parts.empty());
    parts = PartsOf({kMultipartHead + UnsizedPart("not yet"), "--myboundary\r\n"});
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].body, "not yet");
}

TEST_F(HttpStreamTest, SendsTheGetWithBasicCredentialsAndTheHostOfTheAuthority) {
    StartService();
    MultipartServer server({TextStep(kMultipartHead)});
    // A colon in the path must not be taken for a port.
    std::string url = server.Url("/stream/event_stream.php?at=10:20");
    ASSERT_EQ(Open(url, 104, "admin", "pass:word"), 1);
    EXPECT_TRUE(WaitUntil([&] { return log_.Saw(1, 0); }));
    ASSERT_TRUE(WaitUntil([&] { return server.Received().find("\r\n\r\n") != std::string::npos; }));
    EXPECT_EQ(server.Received(),
              "GET " + url +
                  " HTTP/1.1\r\nAccept: */*\r\nUser-Agent: Zelvo-Kestrow\r\nHost: 127.0.0.1\r\n"
                  "Authorization: Basic YWRtaW46cGFzczp3b3Jk\r\nConnection: Keep-Alive\r\n\r\n");
}

TEST_F(HttpStreamTest, AUrlWithoutSchemeSendsItsPathAndQuery) {
    StartService();
    MultipartServer server({TextStep(kMultipartHead)});
    // The setup pages' form: host, port and path, no scheme.
    const std::string url =
        "127.0.0.1:" + std::to_string(server.Port()) + "/stream/event_stream.php?ch=1&strm=1&motion=1";
    ASSERT_EQ(Open(url, 104, "admin", "1234"), 1);
    ASSERT_TRUE(WaitUntil([&] { return server.Received().find("\r\n\r\n") != std::string::npos; }));
    EXPECT_EQ(server.Received().rfind("GET /stream/event_stream.php?ch=1&strm=1&motion=1 HTTP/1.1\r\n", 0),
              0u)
        << server.Received();
    EXPECT_NE(server.Received().find("\r\nHost: 127.0.0.1\r\n"), std::string::npos);
}

TEST_F(HttpStreamTest, EmptyCredentialsStillSendTheEncodedColon) {
    StartService();
    MultipartServer server({TextStep(kMultipartHead)});
    ASSERT_EQ(Open(server.Url(), 105, nullptr, nullptr), 1);
    ASSERT_TRUE(WaitUntil([&] { return server.Received().find("\r\n\r\n") != std::string::npos; }));
    EXPECT_NE(server.Received().find("\r\nAuthorization: Basic Og==\r\n"), std::string::npos);
}

TEST_F(HttpStreamTest, RefusesWhatItCannotSendSafely) {
    StartService();
    MultipartServer server({TextStep(kMultipartHead)});
    std::string port = std::to_string(server.Port());
    // TLS is asked for but this session speaks only clear HTTP: never connect in clear instead.
    EXPECT_EQ(Open("rtsps://127.0.0.1:" + port + "/stream"), 0);
    EXPECT_EQ(Open("https://127.0.0.1:" + port + "/stream"), 0);
    // A line break in the URL would add headers of the caller's choosing.
    EXPECT_EQ(Open("http://127.0.0.1:" + port + "/s\r\nX-Evil: 1"), 0);
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(server.Received(), "");
    EXPECT_TRUE(log_.Notes().empty());
}

TEST_F(HttpStreamTest, StatusOtherThan200ClosesTheSession) {
    StartService();
    MultipartServer server({TextStep("HTTP/1.1 401 Unauthorized\r\nContent-Type: text/plain\r\n\r\n" +
                                     Part("myboundary", "text/plain", "never"))});
    ASSERT_EQ(Open(server.Url()), 1);
    ASSERT_TRUE(WaitUntil([&] { return log_.Saw(2, 6); }));
    EXPECT_TRUE(WaitUntil([&] { return SlotEmpty(); }));
    EXPECT_EQ(log_.PartCount(), 0u);
}

TEST_F(HttpStreamTest, ContentTypeWithoutQuotesMatchesOnTheDashesAlone) {
    StartService();
    MultipartServer server({TextStep("HTTP/1.0 200 OK\r\ncontent-type: multipart/mixed;boundary=abc\r\n\r\n" +
                                     Part("abc", "text/plain", "one") + Part("abc", "text/plain", "two"))});
    ASSERT_EQ(Open(server.Url(), 105), 1);
    ASSERT_TRUE(WaitUntil([&] { return log_.PartCount() == 2; }));
    auto parts = log_.Parts();
    EXPECT_EQ(parts[0].body, "one");
    EXPECT_EQ(parts[1].body, "two");
    auto client = std::dynamic_pointer_cast<Live5::HTTP::CHTTPStream>(service_.Slot(0)->client);
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(client->Boundary(), "--");
}

TEST_F(HttpStreamTest, EventStreamSendsKeepAliveGetsAndPlainStreamDoesNot) {
    Live5::CIOService::Timing timing;
    timing.tickMs = 100;
    timing.checkEvery = 3;
    timing.keepAlive = 1;
    timing.receiveTimeout = 30;
    StartService(timing);
    std::string parts = "{\"parts\": {\"count\": 40, \"size\": 64, \"interval_ms\": 100}}";
    for (int protocol : {104, 105}) {
        SCOPED_TRACE(protocol);
        MultipartServer server({TextStep(kMultipartHead), parts});
        // The stamp is this computer's second when the keep-alive went: read the
        // clock on both sides of it rather than allow a margin that load outgrows.
        const long opened = static_cast<long>(testsupport::SecondBefore());
        ASSERT_EQ(Open(server.Url(), protocol), 1);
        auto keepAlives = [&] {
            std::string text = server.Received();
            size_t n = 0;
            for (size_t at = text.find("GET /stream/event_stream.php?keepalive="); at != std::string::npos;
                 at = text.find("GET /stream/event_stream.php?keepalive=", at + 1))
                ++n;
            return n;
        };
        if (protocol == 104) {
            ASSERT_TRUE(WaitUntil([&] { return keepAlives() >= 1; }, 6s));
            std::string text = server.Received();
            size_t at = text.find("?keepalive=");
            long stamp = std::atol(text.c_str() + at + 11);
            EXPECT_GE(stamp, opened);
            EXPECT_LE(stamp, static_cast<long>(testsupport::SecondAfter()));
            size_t line = text.find("\r\n\r\n", at);
            EXPECT_NE(text.substr(at, line - at).find("Authorization: Basic YWRtaW46cHc=\r\n"),
                      std::string::npos);
        } else {
            std::this_thread::sleep_for(3s);
            EXPECT_EQ(keepAlives(), 0u);
        }
        EXPECT_GT(log_.PartCount(), 0u);
        EXPECT_FALSE(log_.Saw(2, 3));
        service_.Disconnect(0);
    }
}

TEST_F(HttpStreamTest, SilentServerIsClosedByTheWatchdogWithReason3) {
    Live5::CIOService::Timing timing;
    timing.tickMs = 100;
    timing.checkEvery = 3;
    timing.receiveTimeout = 1;
    timing.keepAlive = 60;
    StartService(timing);
    MultipartServer server({TextStep(kMultipartHead)});
    ASSERT_EQ(Open(server.Url(), 104, "admin", "pw", 1), 1);
    ASSERT_TRUE(WaitUntil([&] { return log_.Saw(1, 0); }));
    ASSERT_TRUE(WaitUntil([&] { return log_.Saw(2, 3); }, 8s));
    EXPECT_TRUE(WaitUntil([&] { return SlotEmpty(); }));
}

TEST_F(HttpStreamTest, MoreThan50MiBWithoutACompletePartClosesTheSession) {
    StartService();
    MultipartServer server({TextStep(kMultipartHead), "{\"junk\": 53000000}"});
    ASSERT_EQ(Open(server.Url()), 1);
    // 53 MB through a Python server and the sanitizers: over 15 s on a loaded machine.
    ASSERT_TRUE(WaitUntil([&] { return log_.Saw(2, 6); }, 60s));
    EXPECT_TRUE(WaitUntil([&] { return SlotEmpty(); }));
    EXPECT_EQ(log_.PartCount(), 0u);
}

TEST_F(HttpStreamTest, ReceivesTheJpegPartsOfFfmpeg) {
    StartService();
    FfmpegMjpegServer ffmpeg(3);
    ASSERT_EQ(Open(ffmpeg.Url(), 105), 1);
    ASSERT_TRUE(WaitUntil([&] { return log_.PartCount() >= 5; }, 10s)) << ffmpeg.Log();
    for (const auto& part : log_.Parts()) {
        EXPECT_EQ(part.type, "image/jpeg");
        ASSERT_GE(part.body.size(), 4u);
        EXPECT_EQ(part.body.substr(0, 2), "\xFF\xD8");
        EXPECT_EQ(part.body.substr(part.body.size() - 2), "\xFF\xD9");
    }
}

}  // namespace http_stream_test
