// The request client over real loopback connections: request bytes as the
// peer reads them, reply framing over reads, time-outs, the CONNECT tunnel
// (tinyproxy) and TLS (openssl s_server and a scripted TLS peer).

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/net/socket.h"
#include "platform/tls/client_engine.h"
#include "plugin/protocol/http_request.h"
#include "tests/plugin_protocol/peers.h"

using protocol::CHTTPRequest;
using protocol::DownloadChunk;
using namespace protocol_test;
using ::testing::HasSubstr;

namespace http_request_test {

// The time-out given where a reply comes: far above its time, which a busy machine stretches.
constexpr uint32_t kReplyWithinMs = 30000;

// The client sends this line with every method, GET included, as the last of its fixed headers.
const char kContentType[] = "Content-Type: application/x-www-form-urlencoded\r\n";
const char kOk5[] = "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello";

// Builds the expected head without the blank line that ends it, so that a caller can add
// Content-Length first. The auth text is either empty or a full line with its CR LF. The order of
// the lines matters, since whole requests are compared byte for byte.
std::string Head(const char* method, const std::string& path, const std::string& host,
                 const std::string& auth) {
    return std::string(method) + " " + path +
           " HTTP/1.1\r\nAccept: */*\r\nUser-Agent: Zelvo-HTTP Client\r\nHost: " + host + "\r\n" + auth +
           "Connection: Keep-Alive\r\n" + kContentType;
}

// Takes the length from the reply and not from a terminating zero, so a body with zero bytes would
// compare in full.
std::string Body(const CHTTPRequest& r) {
    return std::string(r.GetReplyData(), r.GetReplyLength());
}

// Sets only the reply text; split, delay, TLS and the other options keep their defaults until a
// test changes them.
PeerOptions Reply(std::string reply) {
    PeerOptions o;
    o.reply = std::move(reply);
    return o;
}

// Pins of self-signed test certificates stay in this test's folder.
class PluginHttpsTest : public ::testing::Test {
protected:
    // Both settings must be in place before the first TLS request: together they put the pins into
    // data_/corvexa/pinned-certificates, the path the tests below read.
    void SetUp() override {
        setenv("XDG_DATA_HOME", data_.Path().c_str(), 1);
        // The program's folder, as corvexa names it.
        platform::tls::SetProgramFolderName("corvexa");
    }
    TempDir data_;
    TempDir dir_;
    // Members are initialised in the order of their declaration, so dir_ has to stay above the
    // certificate that is made in it.
    Certificate cert_{dir_};
};

// One client sends three requests to one peer. Request(n) counts from 1 over the life of the peer,
// so the numbers depend on the order of the calls.
TEST(PluginRequestBytes, GetAndPostHeads) {
    TempDir dir;
    HttpPeer peer(dir, Reply(kOk5));
    CHTTPRequest r;
    // The Base64 text expected below is "admin:1234". The last argument is the time-out, where 0
    // keeps the one already in force.
    ASSERT_EQ(r.ExecuteRequest("127.0.0.1", "/config.txt", peer.Port(), nullptr, 0, CHTTPRequest::kGet,
                               "admin", "1234", 0, 0),
              1);
    EXPECT_EQ(peer.Request(1),
              Head("GET", "/config.txt", "127.0.0.1", "Authorization: Basic YWRtaW46MTIzNA==\r\n") + "\r\n");
    EXPECT_EQ(r.GetStatusCode(), 200);
    EXPECT_EQ(Body(r), "hello");

    // The wide front has to give the same bytes on the wire as the narrow one; the body is passed
    // as bytes in both.
    ASSERT_EQ(r.ExecuteRequestW(L"127.0.0.1", L"/video/video.php", peer.Port(), "app=get", 7,
                                CHTTPRequest::kPost, L"admin", L"1234", 0, 0),
              1);
    EXPECT_EQ(peer.Request(2),
              Head("POST", "/video/video.php", "127.0.0.1", "Authorization: Basic YWRtaW46MTIzNA==\r\n") +
                  "Content-Length: 7\r\n\r\napp=get");

    // An empty POST carries no Content-Length; the path goes out as given, query included.
    ASSERT_EQ(r.ExecuteRequest("127.0.0.1", "/cgi?app=get&x=%20", peer.Port(), "", 0, CHTTPRequest::kPost,
                               nullptr, nullptr, 0, 0),
              1);
    EXPECT_EQ(peer.Request(3), Head("POST", "/cgi?app=get&x=%20", "127.0.0.1", "") + "\r\n");
}

TEST(PluginRequestBytes, MethodsAndCredentials) {
    TempDir dir;
    HttpPeer peer(dir, Reply(kOk5));
    const std::string user193(193, 'u');  // 193 + ":" + 1 = 195 bytes: 260 Base64 characters
    // One byte more than above: 196 bytes need 264 Base64 characters. The client then leaves out
    // the Authorization line and still sends the request.
    const std::string user194(194, 'u');
    struct Case {
        int method;
        const char* name;
        const char* user;
        const char* password;
        // An empty string asks only that some Authorization line is there, without comparing its
        // text.
        const char* line;  // null: no Authorization line
    };
    // Empty and null credentials differ: two empty strings are sent as ":", which is Og== in
    // Base64, while a null password sends no line even with a user name.
    const Case cases[] = {
        {CHTTPRequest::kPut, "PUT", nullptr, nullptr, nullptr},
        {CHTTPRequest::kDelete, "DELETE", "", "", "Authorization: Basic Og==\r\n"},
        {CHTTPRequest::kGet, "GET", "admin", nullptr, nullptr},
        {CHTTPRequest::kGet, "GET", user193.c_str(), "p", ""},
        {CHTTPRequest::kGet, "GET", user194.c_str(), "p", nullptr},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new client for each case, so that credentials of one case cannot show up in the next.
        CHTTPRequest r;
        ASSERT_EQ(
            r.ExecuteRequest("127.0.0.1", "/", peer.Port(), nullptr, 0, c.method, c.user, c.password, 0, 0),
            1);
        // The peer is shared by all cases, so n runs on across the loop and into the checks after
        // it.
        const std::string got = peer.Request(++n);
        EXPECT_TRUE(got.starts_with(std::string(c.name) + " / HTTP/1.1\r\n")) << got;
        EXPECT_EQ(got.find("Authorization: Basic ") != std::string::npos, c.line != nullptr) << got;
        if (c.line != nullptr && *c.line != '\0') {
            EXPECT_THAT(got, HasSubstr(c.line));
        }
    }
    // The wide front keeps "no credentials" apart from empty ones.
    CHTTPRequest w;
    ASSERT_EQ(w.ExecuteRequestW(L"127.0.0.1", L"/", peer.Port(), nullptr, 0, 0, nullptr, nullptr, 0, 0), 1);
    EXPECT_EQ(peer.Request(++n), Head("GET", "/", "127.0.0.1", "") + "\r\n");
    // An unknown method is refused before anything is sent.
    EXPECT_EQ(w.ExecuteRequest("127.0.0.1", "/", peer.Port(), nullptr, 0, 4, nullptr, nullptr, 0, 0), 0);
    // Waits 300 ms for a request that must not come; the empty string means that none arrived.
    EXPECT_EQ(peer.Request(n + 1, 300ms), "");
}

// The brackets are needed in the Host line because the address itself holds colons; the host
// passed to the client has none.
TEST(PluginRequestBytes, Ipv6HostIsBracketedWithoutPort) {
    TempDir dir;
    PeerOptions o = Reply(kOk5);
    o.bind = "::1";
    HttpPeer peer(dir, o);
    CHTTPRequest r;
    ASSERT_EQ(r.ExecuteRequest("::1", "/index.html", peer.Port(), nullptr, 0, 0, nullptr, nullptr, 0, 0), 1);
    EXPECT_EQ(peer.Request(), Head("GET", "/index.html", "[::1]", "") + "\r\n");
}

// Whether the reply came whole is kept apart from the result: a close ends
// the read either way, but only the framing tells a cut reply from a whole one.
TEST(PluginReplyOverSockets, FramingAcrossReads) {
    // A head with neither a Content-Length nor chunked coding, so it does not say where the body
    // ends.
    const std::string neither = "HTTP/1.1 200 OK\r\nServer: cam\r\n\r\n";
    // Chunk sizes are hexadecimal: 1a is 26 bytes and 10 is 16, so the decoded body has 42 bytes.
    // A client that read them as decimal would lose its place in the stream.
    const std::string chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1a\r\n" +
                                std::string(0x1a, 'a') + "\r\n10\r\n" + std::string(0x10, 'b') +
                                "\r\n0\r\n\r\n";
    struct Case {
        const char* name;
        std::string reply;
        // Bytes per write of the peer; small values put the cuts inside the head, the size lines
        // and the data.
        int split;
        // Offset in the reply at which the peer starts a separate write.
        std::string cuts;
        const char* after;
        int timeoutMs;
        // The return value: 1 also for a reply that a close cut short, 0 when the time-out ends
        // the wait.
        int result;
        int status;
        std::string body;
        // What ReplyWhole must say. A caller that cares about missing bytes has to ask for this,
        // since the result alone is 1 in both cases.
        bool whole;
    };
    // Without framing, the first segment after the head counts as the whole body, which is why
    // "tail" ends the request though the peer holds the connection. With a length of 5, the two
    // bytes "he" are kept as the body but marked as not whole. A head that never reaches its blank
    // line leaves the status at 0, while the silent peer's complete head leaves 200 even though
    // the request fails.
    const Case cases[] = {
        // "hold": the peer keeps the connection, so only the framing can end the reply.
        {"length, byte by byte", kOk5, 1, "", "hold", kReplyWithinMs, 1, 200, "hello", true},
        {"chunked in 3-byte writes", chunked, 3, "", "hold", kReplyWithinMs, 1, 200,
         std::string(0x1a, 'a') + std::string(0x10, 'b'), true},
        {"neither: the next segment ends it", neither + "tail", 0, std::to_string(neither.size()), "hold",
         kReplyWithinMs, 1, 200, "tail", true},
        {"neither: the peer closes", neither + "all", 0, "", "close", kReplyWithinMs, 1, 200, "all", true},
        {"close-delimited", "HTTP/1.0 200 OK\r\nConnection: close\r\n\r\n0123456789", 4, "", "close",
         kReplyWithinMs, 1, 200, "0123456789", true},
        {"empty body of its length", "HTTP/1.0 500 Internal Server Error\r\nContent-Length: 0\r\n\r\n", 0, "",
         "close", kReplyWithinMs, 1, 500, "", true},
        {"length: close after fewer bytes", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhe", 0, "", "close",
         kReplyWithinMs, 1, 200, "he", false},
        {"chunked: close before the last chunk",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n", 0, "", "close", kReplyWithinMs,
         1, 200, "abc", false},
        {"head cut by the close", "HTTP/1.1 200 OK\r\nContent-Len", 0, "", "close", kReplyWithinMs, 1, 0, "",
         false},
        {"nothing, then close", "", 0, "", "close", kReplyWithinMs, 1, 0, "", false},
        {"silent after the head: receive time-out", neither, 0, "", "hold", 2000, 0, 200, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        PeerOptions o = Reply(c.reply);
        o.split = c.split;
        o.cuts = c.cuts;
        o.after = c.after;
        o.delayMs = c.cuts.empty() ? 5 : 150;  // a cut must reach the client as its own read
        // Each case has its own peer, because split, cuts and what follows the reply are fixed
        // when the peer is made.
        HttpPeer peer(dir, o);
        CHTTPRequest r;
        EXPECT_EQ(
            r.ExecuteRequest("127.0.0.1", "/", peer.Port(), nullptr, 0, 0, nullptr, nullptr, 0, c.timeoutMs),
            c.result);
        EXPECT_EQ(r.GetStatusCode(), c.status);
        EXPECT_EQ(Body(r), c.body);
        // The wide text is compared with the bytes widened one by one, which holds because the
        // bodies here are plain ASCII.
        EXPECT_EQ(std::wstring(r.GetReplyText()), std::wstring(c.body.begin(), c.body.end()));
        EXPECT_EQ(r.ReplyWhole(), c.whole);
    }
}

// A body past kMaxReplyBody fails the request instead of growing toward the
// 4 GiB size type; a download hands the same body to its callback whole.
TEST(PluginReplyOverSockets, BodiesKeptInMemoryAreBounded) {
    // One MiB above the limit, so the overrun does not hang on a few bytes at the edge.
    const size_t size = CHTTPRequest::kMaxReplyBody + 1024 * 1024;
    const std::string reply =
        "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(size) + "\r\n\r\n" + std::string(size, 'x');
    TempDir dir;
    HttpPeer peer(dir, Reply(reply));
    CHTTPRequest r;
    EXPECT_EQ(r.ExecuteRequest("127.0.0.1", "/", peer.Port(), nullptr, 0, 0, nullptr, nullptr, 0, 20000), 0);
    // Even after the failure, what was kept stays within the limit.
    EXPECT_LE(Body(r).size(), static_cast<size_t>(CHTTPRequest::kMaxReplyBody));

    CHTTPRequest download;
    // The callback is a lambda without captures, and it can reach this counter only because it is
    // static. It outlives the test body, so it is set to 0 on each run.
    static uint64_t streamed;
    streamed = 0;
    auto count = [](DownloadChunk* chunk) {
        // The field holds the running total, not the size of this piece, so the last call leaves
        // the full body size here.
        streamed = chunk->received;
        // With 0 returned for each piece, the download runs on to its end.
        return 0;
    };
    // The same peer sends the same oversized reply again; only the way the client takes it
    // differs.
    EXPECT_EQ(download.Download(nullptr, "127.0.0.1", "/", count, peer.Port(), 0, nullptr, nullptr, nullptr,
                                0, 20000),
              1);
    EXPECT_EQ(streamed, size);
}

// A byte every 50 ms never trips the time-out of one receive; the same
// time-out bounds the whole reply.
TEST(PluginReplyOverSockets, ATricklingReplyEndsAtTheTimeOut) {
    const std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: 2400\r\n\r\n" + std::string(2400, 'x');
    TempDir dir;
    PeerOptions o = Reply(reply);
    o.split = 1;
    o.delayMs = 50;  // two minutes for the whole reply
    o.after = "hold";
    HttpPeer peer(dir, o);
    CHTTPRequest r;
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(r.ExecuteRequest("127.0.0.1", "/", peer.Port(), nullptr, 0, 0, nullptr, nullptr, 0, 2000), 0);
    // Half of the two minutes the full reply would take: wide enough for a busy machine, yet out
    // of reach if the time-out started anew with each byte.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(60));
}

// The old reply is dropped only once a new connection stands. When the connect fails, status, text
// and headers all still belong to the request before, so a caller must look at the result first.
TEST(PluginReplyOverSockets, FailedConnectKeepsThePreviousReply) {
    TempDir dir;
    HttpPeer peer(dir, Reply("HTTP/1.1 200 OK\r\nContent-Length: 7\r\n\r\nres=200"));
    CHTTPRequest r;
    ASSERT_EQ(r.ExecuteRequest("127.0.0.1", "/", peer.Port(), nullptr, 0, 0, nullptr, nullptr, 0, 0), 1);
    // Nothing listens on the free port, so the connect is refused at once and does not wait for a
    // time-out.
    EXPECT_EQ(
        r.ExecuteRequest("127.0.0.1", "/", testsupport::FreeTcpPort(), nullptr, 0, 0, nullptr, nullptr, 0, 0),
        0);
    EXPECT_EQ(r.GetStatusCode(), 200);
    EXPECT_STREQ(r.GetReplyText(), L"res=200");
    EXPECT_THAT(std::wstring(r.GetReplyHeadersW()), HasSubstr(L"Content-Length: 7"));
}

// The counterpart of the failed connect: here the connection stands but brings no bytes, and
// nothing of the earlier reply may remain.
TEST(PluginReplyOverSockets, ReplyWithoutHeadersShowsNoOldHeaders) {
    TempDir dir;
    HttpPeer good(dir, Reply(kOk5));
    HttpPeer silent(dir, Reply(""));
    CHTTPRequest r;
    ASSERT_EQ(r.ExecuteRequest("127.0.0.1", "/", good.Port(), nullptr, 0, 0, nullptr, nullptr, 0, 0), 1);
    // A close without a single byte still gives 1; the status of 0 is what tells that no reply
    // came.
    ASSERT_EQ(r.ExecuteRequest("127.0.0.1", "/", silent.Port(), nullptr, 0, 0, nullptr, nullptr, 0, 0), 1);
    EXPECT_EQ(r.GetStatusCode(), 0);
    EXPECT_STREQ(r.GetReplyText(), L"");
    EXPECT_STREQ(r.GetReplyHeadersW(), L"");
}

TEST(PluginTimeouts, KeptAcrossRequestsAndSubSecondConnectsWork) {
    TempDir dir;
    PeerOptions o = Reply("");
    o.after = "hold";
    HttpPeer silent(dir, o);
    CHTTPRequest r;
    // The default in milliseconds, before a request has set another.
    EXPECT_EQ(r.GetTimeout(), 30000);
    const auto start = Clock::now();
    EXPECT_EQ(r.ExecuteRequest("127.0.0.1", "/", silent.Port(), nullptr, 0, 0, nullptr, nullptr, 0, 300), 0);
    // The 0 reuses the 300 ms of the call before, so the two waits add up to about 600 ms.
    EXPECT_EQ(r.ExecuteRequest("127.0.0.1", "/", silent.Port(), nullptr, 0, 0, nullptr, nullptr, 0, 0), 0);
    const auto waited = Clock::now() - start;
    // The lower bound leaves 20 ms for timer slack. The upper one shows that the second request
    // did not fall back to the default of 30 seconds.
    EXPECT_GE(waited, 580ms);
    EXPECT_LT(waited, 5s);
    EXPECT_EQ(r.GetTimeout(), 300);
    EXPECT_FALSE(silent.Request(2).empty());  // both connected (300 ms) and sent

    // Receive errors reach the caller of ReceiveResponse as the errno.
    ASSERT_EQ(r.Connect("127.0.0.1", silent.Port(), 0), 1);
    ASSERT_EQ(r.Write("GET / HTTP/1.1\r\n\r\n", 18), 0);
    // The 300 ms are still in force for this connection, and on Linux a receive that times out
    // reports EAGAIN.
    EXPECT_EQ(r.ReceiveResponse(), EAGAIN);
    r.Close();
}

TEST(PluginTimeouts, UnansweredConnectWaitsItsMilliseconds) {
    // A listener with a full accept queue drops SYNs like a host that does not answer.
    namespace net = platform::net;
    net::Address address;
    // Port 0 lets the system choose a free port at bind; getsockname reads the chosen one back
    // below.
    ASSERT_EQ(net::Resolve("127.0.0.1", 0, address), 0);
    net::Socket listener;
    ASSERT_TRUE(listener.Open(address));
    ASSERT_EQ(bind(listener.Fd(), address.Raw(), address.length), 0);
    // Linux still queues a connection with a backlog of 0, so the queue has to be filled before
    // connects go unanswered.
    ASSERT_EQ(listen(listener.Fd(), 0), 0);
    socklen_t len = sizeof address.storage;
    getsockname(listener.Fd(), reinterpret_cast<sockaddr*>(&address.storage), &len);
    const uint16_t port = ntohs(reinterpret_cast<sockaddr_in*>(&address.storage)->sin_port);
    std::vector<net::Socket> fillers;
    // Connects until one gets no answer within 200 ms, which shows that the queue is full. The
    // others are moved into the vector to stay open, because leaving the loop body would close
    // them.
    for (int i = 0; i < 8; ++i) {
        net::Socket s;
        ASSERT_TRUE(s.Open(address));
        if (net::Connect(s.Fd(), address, 200) != 0) break;
        fillers.push_back(std::move(s));
    }
    CHTTPRequest r;
    const auto start = Clock::now();
    EXPECT_EQ(r.ExecuteRequest("127.0.0.1", "/", port, nullptr, 0, 0, nullptr, nullptr, 0, 400), 0);
    const auto waited = Clock::now() - start;
    // The lower bound allows for timer slack and fails if the 400 ms were cut down to 0 whole
    // seconds without a wait.
    EXPECT_GE(waited, 390ms);
    EXPECT_LT(waited, 1500ms);
}

TEST(PluginProxy, ConnectRequestBytes) {
    TempDir dir;
    // A proxy that wants credentials: it records the CONNECT request and refuses.
    HttpPeer proxy(dir, Reply("HTTP/1.1 407 Proxy Authentication Required\r\nContent-Length: 0\r\n\r\n"));
    CHTTPRequest r;
    r.SetProxy("127.0.0.1", proxy.Port(), "user", "pass");
    // No server is needed on port 8080: only the proxy is contacted, and it refuses before a
    // tunnel exists.
    EXPECT_EQ(r.ExecuteRequest("127.0.0.1", "/", 8080, nullptr, 0, 0, nullptr, nullptr, 0, 3000), 0);
    // The port stands in the request line but not in the Host line. The account is "user:pass" in
    // Base64.
    EXPECT_EQ(proxy.Request(1),
              "CONNECT 127.0.0.1:8080 HTTP/1.0\r\nUser-Agent: Zelvo-HTTP Client\r\nProxy-Connection: "
              "Keep-Alive\r\nContent-Length: 0\r\nHost: 127.0.0.1\r\nPragma: no-cache\r\n"
              "Proxy-Authorization: Basic dXNlcjpwYXNz\r\n\r\n");
    // The proxy's own status stays readable after the failure, so a caller can tell a refused
    // account from a dead connection.
    EXPECT_EQ(r.GetStatusCode(), 407);

    // IPv6 target: numeric text and Host in brackets; credentials too long keep the line set before.
    const std::string longUser(300, 'u');
    // 300 + 1 + 4 bytes would need 408 Base64 characters. The expected text below therefore still
    // carries the account from the first SetProxy call.
    r.SetProxyW(L"127.0.0.1", proxy.Port(), std::wstring(longUser.begin(), longUser.end()).c_str(), L"pass");
    // TLS is asked for here, yet CONNECT goes to the proxy as plain text; a handshake would follow
    // only after the proxy had agreed.
    EXPECT_EQ(r.ExecuteRequest("::1", "/", 443, nullptr, 0, 0, nullptr, nullptr, 1, 3000), 0);
    EXPECT_EQ(
        proxy.Request(2),
        "CONNECT [::1]:443 HTTP/1.0\r\nUser-Agent: Zelvo-HTTP Client\r\nProxy-Connection: Keep-Alive\r\n"
        "Content-Length: 0\r\nHost: [::1]\r\nPragma: no-cache\r\nProxy-Authorization: Basic "
        "dXNlcjpwYXNz\r\n\r\n");

    // An empty password sends no account.
    r.SetProxy("127.0.0.1", proxy.Port(), "user", "");
    EXPECT_EQ(r.ExecuteRequest("127.0.0.1", "/", 80, nullptr, 0, 0, nullptr, nullptr, 0, 3000), 0);
    EXPECT_THAT(proxy.Request(3), ::testing::EndsWith("Pragma: no-cache\r\n\r\n"));
}

TEST(PluginProxy, TinyproxyTunnelWithBasicAuth) {
    TempDir dir;
    HttpPeer target(dir, Reply(kOk5));
    PeerOptions six = Reply(kOk5);
    six.bind = "::1";
    HttpPeer target6(dir, six);
    Tinyproxy proxy(dir, {target.Port(), target6.Port()}, "user pass");

    CHTTPRequest r;
    r.SetProxy("127.0.0.1", proxy.Port(), "user", "pass");
    // Two accounts are in play: user and pass open the tunnel at the proxy, admin and 1234 are
    // meant for the device.
    ASSERT_EQ(r.ExecuteRequest("127.0.0.1", "/config.txt", target.Port(), nullptr, 0, 0, "admin", "1234", 0,
                               kReplyWithinMs),
              1)
        << proxy.Log();
    EXPECT_EQ(Body(r), "hello");
    // The full comparison also shows that the proxy's account and its headers do not reach the
    // device.
    EXPECT_EQ(target.Request(),
              Head("GET", "/config.txt", "127.0.0.1", "Authorization: Basic YWRtaW46MTIzNA==\r\n") + "\r\n");

    // An IPv6 device behind an IPv4 proxy still gets a bracketed Host.
    ASSERT_EQ(
        r.ExecuteRequest("::1", "/", target6.Port(), nullptr, 0, 0, nullptr, nullptr, 0, kReplyWithinMs), 1)
        << proxy.Log();
    EXPECT_EQ(target6.Request(), Head("GET", "/", "[::1]", "") + "\r\n");

    // Without the account the proxy answers 407 and nothing reaches the device.
    CHTTPRequest anonymous;
    // A separate client, since the first one still holds the proxy account.
    anonymous.SetProxy("127.0.0.1", proxy.Port(), nullptr, nullptr);
    EXPECT_EQ(anonymous.ExecuteRequest("127.0.0.1", "/", target.Port(), nullptr, 0, 0, nullptr, nullptr, 0,
                                       kReplyWithinMs),
              0);
    EXPECT_EQ(anonymous.GetStatusCode(), 407);
    EXPECT_EQ(target.Request(2, 300ms), "");

    // An empty proxy host goes direct again.
    anonymous.SetProxyW(L"", 0, nullptr, nullptr);
    // The same object and the same target as in the refused request; only the proxy setting has
    // changed.
    EXPECT_EQ(anonymous.ExecuteRequest("127.0.0.1", "/", target.Port(), nullptr, 0, 0, nullptr, nullptr, 0,
                                       kReplyWithinMs),
              1);
}

TEST_F(PluginHttpsTest, OpensslServerAndTheScriptedPeer) {
    const uint16_t port = testsupport::FreeTcpPort();
    // With -www the server answers a GET with a status page in HTML, which the body check below
    // looks for.
    ChildProcess server({"openssl", "s_server", "-accept", "127.0.0.1:" + std::to_string(port), "-cert",
                         cert_.cert, "-key", cert_.key, "-www", "-quiet"});
    // The server is a process of its own, so its port must be open before the client tries it.
    ASSERT_TRUE(testsupport::WaitForTcpPort(port)) << server.Log();
    CHTTPRequest r;
    ASSERT_EQ(r.ExecuteRequest("127.0.0.1", "/", port, nullptr, 0, 0, nullptr, nullptr, 1, kReplyWithinMs), 1)
        << server.Log();
    EXPECT_EQ(r.GetStatusCode(), 200);
    EXPECT_THAT(Body(r), HasSubstr("<HTML>"));
    // The self-signed certificate was pinned on first use and is trusted again.
    ASSERT_EQ(r.ExecuteRequest("127.0.0.1", "/", port, nullptr, 0, 0, nullptr, nullptr, 1, 0), 1);
    // An entry starts with host and port, each followed by a space. The space after the port keeps
    // 443 from matching an entry for 4430.
    EXPECT_THAT(testsupport::ReadFile(data_.Path() + "/corvexa/pinned-certificates"),
                HasSubstr("127.0.0.1 " + std::to_string(port) + " "));

    // Records cut into 5-byte writes, a body above one record's size, a chunked reply.
    const std::string big(40000, 'q');
    // The chunk size 9c40 is 40000 in hexadecimal and must match the length of the text above.
    PeerOptions o =
        Reply("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n9c40\r\n" + big + "\r\n0\r\n\r\n");
    // A 9000-byte piece is larger than a raw write of 5000, so the client has to join several
    // reads before it can decrypt a record.
    o.split = 9000;
    o.rawSplit = 5000;
    o.delayMs = 2;
    // The connection stays open, so only the closing chunk of size 0 can end the reply.
    o.after = "hold";
    o.tls = &cert_;
    HttpPeer peer(dir_, o);
    // A TLS record holds at most 16384 bytes of plain text, so this upload needs at least four of
    // them, and the peer must still see one unbroken body.
    const std::string body(50000, 'b');
    ASSERT_EQ(
        r.ExecuteRequest("127.0.0.1", "/upload", peer.Port(), body.data(), static_cast<int>(body.size()),
                         CHTTPRequest::kPost, "admin", "1234", 1, kReplyWithinMs),
        1)
        << peer.Log();
    EXPECT_EQ(Body(r), big);
    EXPECT_EQ(peer.Request(),
              Head("POST", "/upload", "127.0.0.1", "Authorization: Basic YWRtaW46MTIzNA==\r\n") +
                  "Content-Length: 50000\r\n\r\n" + body);
}

TEST_F(PluginHttpsTest, ChangedCertificateAndPlainServerFail) {
    // The lambda is called on the spot because the peer takes its options when it is made, and TLS
    // has to be among them.
    HttpPeer first(dir_, [&] {
        PeerOptions o = Reply(kOk5);
        o.tls = &cert_;
        return o;
    }());
    CHTTPRequest r;
    // This first contact pins the certificate and so writes the entry that is changed below.
    ASSERT_EQ(
        r.ExecuteRequest("127.0.0.1", "/", first.Port(), nullptr, 0, 0, nullptr, nullptr, 1, kReplyWithinMs),
        1);

    // Another device key on the same host and port is refused.
    const std::string pins = data_.Path() + "/corvexa/pinned-certificates";
    std::string text = testsupport::ReadFile(pins);
    const std::string port = std::to_string(first.Port());
    Certificate other(dir_, "other");
    const uint16_t otherPort = testsupport::FreeTcpPort();
    ChildProcess server({"openssl", "s_server", "-accept", "127.0.0.1:" + std::to_string(otherPort), "-cert",
                         other.cert, "-key", other.key, "-www", "-quiet"});
    ASSERT_TRUE(testsupport::WaitForTcpPort(otherPort));
    const size_t at = text.find("127.0.0.1 " + port + " ");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 11 + port.size(), "127.0.0.1 " + std::to_string(otherPort) + " ");
    // The client has to read the changed file on its next connection. With the old content the new
    // port would have no pin, and its certificate would be accepted on first use.
    testsupport::WriteFile(pins, text);
    EXPECT_EQ(
        r.ExecuteRequest("127.0.0.1", "/", otherPort, nullptr, 0, 0, nullptr, nullptr, 1, kReplyWithinMs), 0);
    EXPECT_THAT(r.GetTlsError(), HasSubstr("has changed"));

    // A plain server fails the handshake quickly, and the object works again without TLS.
    HttpPeer plain(dir_, Reply(kOk5));
    const auto start = Clock::now();
    // The peer speaks plain HTTP, so the handshake cannot finish; the 1000 ms bound the wait, and
    // the limit below leaves room above them.
    EXPECT_EQ(r.ExecuteRequest("127.0.0.1", "/", plain.Port(), nullptr, 0, 0, nullptr, nullptr, 1, 1000), 0);
    EXPECT_LT(Clock::now() - start, 2500ms);
    // Same port, TLS off: the failed handshake must leave nothing in the object that disturbs a
    // plain request. The 0 keeps the time-out of 1000 ms.
    EXPECT_EQ(r.ExecuteRequest("127.0.0.1", "/", plain.Port(), nullptr, 0, 0, nullptr, nullptr, 0, 0), 1);
}

TEST_F(PluginHttpsTest, TunnelThroughTinyproxyPinsTheDevicePort) {
    HttpPeer target(dir_, [&] {
        PeerOptions o = Reply(kOk5);
        o.tls = &cert_;
        return o;
    }());
    TempDir proxyDir;
    Tinyproxy proxy(proxyDir, {target.Port()});
    CHTTPRequest r;
    // The proxy needs no account here, so the only subject is where the pin is filed.
    r.SetProxy("127.0.0.1", proxy.Port(), nullptr, nullptr);
    ASSERT_EQ(
        r.ExecuteRequest("127.0.0.1", "/", target.Port(), nullptr, 0, 0, nullptr, nullptr, 1, kReplyWithinMs),
        1)
        << proxy.Log() << target.Log();
    EXPECT_EQ(Body(r), "hello");
    const std::string pins = testsupport::ReadFile(data_.Path() + "/corvexa/pinned-certificates");
    EXPECT_THAT(pins, HasSubstr("127.0.0.1 " + std::to_string(target.Port()) + " "));
    // The socket is connected to the proxy, but the certificate belongs to the device. With the
    // proxy's port in the entry, devices reached under the same host name through one proxy would
    // share a pin.
    EXPECT_THAT(pins, ::testing::Not(HasSubstr("127.0.0.1 " + std::to_string(proxy.Port()) + " ")));
}

}  // namespace http_request_test
