/*
 * Runs the HTTP client against real local peers and compares what goes over the wire, what comes
 * back and how long it takes. A test describes a reply with chained options, starts a scripted
 * server process from them, sends a request, and then compares the server's recorded bytes with an
 * expected head. Tables of cases cover how a reply ends, both plain and over TLS, while other
 * tests cover time-outs, proxies and pinned certificates. Order matters within a test: a time-out
 * or proxy given to a client object stays in force for its later requests, and a peer numbers the
 * requests it records from 1.
 */
#include "common/http_request.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/http/request_text.h"
#include "platform/net/socket.h"
#include "platform/tls/client_engine.h"
#include "tests/support/process.h"
#include "tests/support/tinyproxy.h"

using common::CHTTPRequest;
using testsupport::ChildProcess;
using testsupport::TempDir;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace http_request_test {

// The time-out given where a reply comes: far above its time, which a busy machine stretches.
constexpr uint32_t kReplyWithinMs = 30000;

// Last fixed line of the expected request head. What follows it is either the blank line or a
// Content-Length line, so tests can check with ends_with that no length was sent.
const char kContentType[] = "Content-Type: application/x-www-form-urlencoded\r\n";

using testsupport::Python;

using testsupport::WaitForListeningPort;

// A self-signed certificate made for this test run.
struct Certificate {
    std::string cert, key;
    // Writes the key and certificate into the given folder, so that folder must outlive each use
    // of the two paths. Needs the openssl command on the path.
    explicit Certificate(const TempDir& dir) : cert(dir.File("cert.pem")), key(dir.File("key.pem")) {
        std::string command =
            "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -subj /CN=device "
            "-days 2 -keyout " +
            key + " -out " + cert + " >/dev/null 2>&1";
        // A non-fatal check, because gtest's ASSERT macros return a value expression and do not
        // compile in a constructor. The object is therefore built even when openssl fails.
        EXPECT_EQ(std::system(command.c_str()), 0);
    }
};

// How a scripted peer should answer; Peer turns the fields into command-line arguments. The
// setters return a reference so they can be chained on the temporary from Reply(). Keep a chain's
// result by value, as RunFramingCases does, because the temporary dies at the end of the
// statement.
struct PeerOptions {
    std::string reply;
    int split = 0;
    std::string cuts;
    int delayMs = 20;
    std::string after = "close";
    std::string bind = "127.0.0.1";
    // Borrowed and read only while Peer's constructor runs. Null means the TLS arguments are left
    // out and the peer speaks plain HTTP.
    const Certificate* tls = nullptr;
    int rawSplit = 0;
    int tlsTail = 0;

    PeerOptions& Split(int v) {
        split = v;
        return *this;
    }
    PeerOptions& Cuts(std::string v) {
        cuts = std::move(v);
        return *this;
    }
    PeerOptions& Delay(int v) {
        delayMs = v;
        return *this;
    }
    PeerOptions& After(std::string v) {
        after = std::move(v);
        return *this;
    }
    PeerOptions& Bind(std::string v) {
        bind = std::move(v);
        return *this;
    }
    PeerOptions& Tls(const Certificate* v) {
        tls = v;
        return *this;
    }
    PeerOptions& RawSplit(int v) {
        rawSplit = v;
        return *this;
    }
    PeerOptions& TlsTail(int v) {
        tlsTail = v;
        return *this;
    }
};

PeerOptions Reply(std::string reply) {
    PeerOptions o;
    o.reply = std::move(reply);
    return o;
}

// The scripted HTTP peer of tests/fakes, recording each request it reads.
class Peer {
public:
    // Starts the peer process and returns once its port is known, so a test may connect at once.
    // The counter gives each peer its own reply and record names, which lets several share a
    // folder: the second peer of a run uses reply-2 and records to request-2-1, request-2-2 and so
    // on.
    Peer(const TempDir& dir, const PeerOptions& o) : record_(dir.File("request")) {
        static int serial = 0;
        std::string replyFile = dir.File("reply-" + std::to_string(++serial));
        testsupport::WriteFile(replyFile, o.reply);
        record_ += "-" + std::to_string(serial);
        std::vector<std::string> argv = {Python(),      testsupport::SourcePath("tests/fakes/http_peer.py"),
                                         "--bind",      o.bind,
                                         "--reply",     replyFile,
                                         "--record",    record_,
                                         "--delay-ms",  std::to_string(o.delayMs),
                                         "--after",     o.after,
                                         "--split",     std::to_string(o.split),
                                         "--raw-split", std::to_string(o.rawSplit),
                                         "--tls-tail",  std::to_string(o.tlsTail)};
        // Passed only when set, so a reply without cuts does not hand the script an empty list to
        // parse.
        if (!o.cuts.empty()) argv.insert(argv.end(), {"--cuts", o.cuts});
        if (o.tls) argv.insert(argv.end(), {"--tls-cert", o.tls->cert, "--tls-key", o.tls->key});
        child_ = ChildProcess(argv);
        port_ = WaitForListeningPort(child_);
        // Port 0 means no listening port was found; the child's log is printed to show why.
        EXPECT_NE(port_, 0) << child_.Log();
    }
    uint16_t Port() const { return port_; }
    // The n-th request the peer read (from 1); empty when none came.
    std::string Request(int n = 1, std::chrono::milliseconds within = testsupport::kWorkEnds) const {
        // Must match the name built in the constructor: peer number first, then request number.
        std::string path = record_ + "-" + std::to_string(n);
        auto deadline = Clock::now() + within;
        // The file is looked for before the clock is checked, so even a zero wait makes one
        // attempt. The default wait suits requests that are expected; tests that expect none pass
        // 300 ms, since they always sit out the whole time.
        do {
            if (access(path.c_str(), R_OK) == 0) return testsupport::ReadFile(path);
            std::this_thread::sleep_for(10ms);
        } while (Clock::now() < deadline);
        return {};
    }
    std::string Log() const { return child_.Log(); }

private:
    ChildProcess child_;
    std::string record_;
    uint16_t port_ = 0;
};

// Builds the expected head up to and including the content type, without the closing blank line,
// so the caller adds either "\r\n" or a Content-Length line, a blank line and the body. The auth
// argument is empty or a complete line with its own "\r\n". Host carries no port, although the
// peers listen on arbitrary ones.
std::string Head(const char* method, const char* path, const std::string& host, const std::string& auth) {
    return std::string(method) + " " + path +
           " HTTP/1.1\r\nAccept: */*\r\nUser-Agent: Zelvo-HTTP Client\r\nHost: " + host + "\r\n" + auth +
           "Connection: Keep-Alive\r\n" + kContentType;
}

std::string BodyText(const CHTTPRequest& r) {
    // Built from pointer and length, so a zero byte in a body would be kept and compared rather
    // than ending the text.
    return std::string(r.Body().Text(), r.Body().Length());
}

const char kOk5[] = "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello";
const std::string kChunk1a(0x1a, 'a');
const std::string kChunk10(0x10, 'b');
// Chunk sizes are hexadecimal: 1a announces the 26 letters a and 10 the 16 letters b, 42 body
// bytes in all. The size 0 chunk and the blank line end the reply without a close.
const std::string kChunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1a\r\n" + kChunk1a +
                             "\r\n10\r\n" + kChunk10 + "\r\n0\r\n\r\n";

// Pins of self-signed test certificates stay in a folder of this test.
class HttpsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Has to happen before a test's first TLS request, so that pins land in this fixture's
        // folder and not in the user's own. The variable is process-wide and is not restored
        // afterwards; each later fixture overwrites it.
        setenv("XDG_DATA_HOME", data_.Path().c_str(), 1);
        // The program's folder, as corvexa names it.
        platform::tls::SetProgramFolderName("corvexa");
    }
    TempDir data_;
    TempDir dir_;
    // Must stay declared after dir_, because members are initialised in declaration order and the
    // certificate files are written into that folder.
    Certificate cert_{dir_};
};

// ---- request heads, byte for byte ----

TEST(RequestHead, GetWithCredentialsHasTheFixedHeaderOrderAndNoLength) {
    TempDir dir;
    Peer peer(dir, Reply(kOk5));
    CHTTPRequest r;
    // The arguments are path, body, host, port, body length, method, user, password, TLS flag and
    // time-out in milliseconds. A time-out of 0 keeps the one the object already has. The result
    // is 1 for success and 0 for failure.
    ASSERT_EQ(r.ExecuteRequest("/config.txt", nullptr, "127.0.0.1", peer.Port(), 0, CHTTPRequest::kGet,
                               "admin", "1234", 0, 0),
              1);
    EXPECT_EQ(peer.Request(),
              Head("GET", "/config.txt", "127.0.0.1", "Authorization: Basic YWRtaW46MTIzNA==\r\n") + "\r\n");
    EXPECT_EQ(r.StatusCode(), 200);
    EXPECT_EQ(BodyText(r), "hello");
}

TEST(RequestHead, PostAddsLengthAfterTheContentTypeThenTheBody) {
    TempDir dir;
    Peer peer(dir, Reply(kOk5));
    const std::string body = "app=set&brightness=50&x=1";
    // Ties the literal 25, used both as the length argument and in the expected head, to the text;
    // changing the body without the number stops here.
    ASSERT_EQ(body.size(), 25u);
    CHTTPRequest r;
    ASSERT_EQ(r.ExecuteRequest("/cgi-bin/admin/set", body.c_str(), "127.0.0.1", peer.Port(), 25,
                               CHTTPRequest::kPost, nullptr, nullptr, 0, 0),
              1);
    EXPECT_EQ(peer.Request(),
              Head("POST", "/cgi-bin/admin/set", "127.0.0.1", "") + "Content-Length: 25\r\n\r\n" + body);
}

TEST(RequestHead, MethodsAndCredentialLimits) {
    TempDir dir;
    Peer peer(dir, Reply(kOk5));
    const std::string user195(193, 'u');  // 193 + ":" + 1 = 195 bytes: 260 Base64 characters
    // One byte more than the longest accepted pair: 194 + 1 + 1 = 196 bytes need 66 groups of
    // three, which is 264 Base64 characters. The request is still sent then, only without its
    // Authorization line.
    const std::string user196(194, 'u');
    struct Case {
        int method;
        const char* name;
        const char* user;
        const char* password;
        bool authorized;
    };
    const Case cases[] = {
        {CHTTPRequest::kPut, "PUT", nullptr, nullptr, false},
        {CHTTPRequest::kDelete, "DELETE", "", "", true},  // present but empty still gives a line
        {CHTTPRequest::kGet, "GET", user195.c_str(), "p", true},
        {CHTTPRequest::kGet, "GET", user196.c_str(), "p", false},
        {CHTTPRequest::kPost, "POST", "admin", nullptr, false},
    };
    // One peer serves all the cases in order, so the running count is also the number of the
    // record to read.
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CHTTPRequest r;
        ASSERT_EQ(r.ExecuteRequest("/", "", "127.0.0.1", peer.Port(), 0, c.method, c.user, c.password, 0, 0),
                  1);
        std::string got = peer.Request(++n);
        EXPECT_TRUE(got.starts_with(std::string(c.name) + " / HTTP/1.1\r\n")) << got;
        EXPECT_EQ(got.find("Authorization: Basic ") != std::string::npos, c.authorized) << got;
        EXPECT_TRUE(got.ends_with(std::string(kContentType) + "\r\n")) << got;  // empty body: no length
    }
    // Request 2 is the DELETE with an empty user and password. Only the colon between them is
    // encoded, and that single byte gives "Og==".
    EXPECT_THAT(peer.Request(2), ::testing::HasSubstr("Authorization: Basic Og==\r\n"));
    // An unknown method is refused before anything is sent.
    CHTTPRequest r;
    EXPECT_EQ(r.ExecuteRequest("/", nullptr, "127.0.0.1", peer.Port(), 0, 4, nullptr, nullptr, 0, 0), 0);
    // After the loop n is 5, so this looks for a sixth request. The wait is short because nothing
    // should come.
    EXPECT_EQ(peer.Request(n + 1, 300ms), "");
}

TEST(RequestHead, Ipv6LiteralIsBracketedInHostWithoutPort) {
    TempDir dir;
    Peer peer(dir, Reply(kOk5).Bind("::1"));
    CHTTPRequest r;
    // The method is given as plain 0 here and in many calls below; the expected head shows that it
    // means GET.
    ASSERT_EQ(r.ExecuteRequest("/index.html", nullptr, "::1", peer.Port(), 0, 0, nullptr, nullptr, 0, 0), 1);
    EXPECT_EQ(peer.Request(), Head("GET", "/index.html", "[::1]", "") + "\r\n");
    EXPECT_EQ(BodyText(r), "hello");
}

TEST(RequestHead, LongHostAndPathAreSentWhole) {
    TempDir dir;
    Peer peer(dir, Reply(kOk5));
    // 310 characters that still name 127.0.0.1 (leading zeros of an octal part).
    const std::string host = std::string(300, '0') + "177.0.0.1";
    const std::string path = "/" + std::string(10000, 'p');
    CHTTPRequest r;
    // Octal 177 is 64 + 56 + 7 = 127, so the name still reaches the local peer. The Host line must
    // repeat it with all its zeros, which shows that neither host nor path is cut to a fixed size.
    ASSERT_EQ(
        r.ExecuteRequest(path.c_str(), nullptr, host.c_str(), peer.Port(), 0, 0, nullptr, nullptr, 0, 0), 1);
    EXPECT_EQ(peer.Request(), Head("GET", path.c_str(), host, "") + "\r\n");
}

// ---- reply framing over real connections ----

struct FramingCase {
    const char* name;
    std::string reply;
    int split;
    // Byte offsets into the reply, as decimal text, at which the peer starts a new write; empty
    // for none.
    std::string cuts;
    const char* after;
    uint32_t timeoutMs;
    int result;
    int status;
    std::string body;
};

const std::string kNeitherHead = "HTTP/1.1 200 OK\r\nServer: cam\r\n\r\n";
const std::string kHead5 = "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n";
const std::string kChunkedHead = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";

// Runs each case with a new folder, peer and client, so nothing carries over. The checks are
// non-fatal, so one failing case does not hide the others.
void RunFramingCases(const std::vector<FramingCase>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        // The short delay keeps finely split replies quick: the 43 bytes of kOk5 sent one at a
        // time need only about 43 pauses of 5 ms.
        PeerOptions o = Reply(c.reply).Split(c.split).Cuts(c.cuts).Delay(5).After(c.after);
        // A cut case wants each part in a read of its own.
        if (!c.cuts.empty()) o.delayMs = 100;
        Peer peer(dir, o);
        CHTTPRequest r;
        EXPECT_EQ(
            r.ExecuteRequest("/", nullptr, "127.0.0.1", peer.Port(), 0, 0, nullptr, nullptr, 0, c.timeoutMs),
            c.result);
        EXPECT_EQ(r.StatusCode(), c.status);
        EXPECT_EQ(BodyText(r), c.body);
    }
}

// "hold": the peer keeps the connection, so only the framing can end the reply.
TEST(ReplyFraming, LengthAndChunkedAlsoSplitAcrossManyReads) {
    const std::string body42 = kChunk1a + kChunk10;
    // The chunk's size line "1a\r\n" takes 4 bytes, and 10 more reach into its data. The first
    // write thus ends with 10 of the 26 letters and the second starts with the other 16.
    const std::string cutInChunk = std::to_string(kChunkedHead.size() + 4 + 10);  // inside the 0x1a chunk
    RunFramingCases({
        {"length in one write", kOk5, 0, "", "hold", kReplyWithinMs, 1, 200, "hello"},
        {"length byte by byte", kOk5, 1, "", "hold", kReplyWithinMs, 1, 200, "hello"},
        {"length, body after the head", kOk5, 0, std::to_string(kHead5.size()), "hold", kReplyWithinMs, 1,
         200, "hello"},
        {"chunked in one write", kChunked, 0, "", "hold", kReplyWithinMs, 1, 200, body42},
        {"chunked in 3-byte writes", kChunked, 3, "", "hold", kReplyWithinMs, 1, 200, body42},
        {"chunked, data split", kChunked, 0, cutInChunk, "hold", kReplyWithinMs, 1, 200, body42},
    });
}

TEST(ReplyFraming, CloseAndNeitherLengthNorClose) {
    // With neither a length nor a close announced, body bytes that arrive in a read after the head
    // complete the reply, even on a connection held open. Bytes that came together with the head
    // do not: the client waits for more, so it succeeds when the peer closes and fails at 2000 ms
    // when it holds, keeping "all" in both cases.
    RunFramingCases({
        {"close-delimited", "HTTP/1.0 200 OK\r\nConnection: close\r\n\r\n0123456789", 4, "", "close",
         kReplyWithinMs, 1, 200, "0123456789"},
        {"neither: body in the next read", kNeitherHead + "tail", 0, std::to_string(kNeitherHead.size()),
         "hold", kReplyWithinMs, 1, 200, "tail"},
        {"neither: peer closes", kNeitherHead + "all", 0, "", "close", kReplyWithinMs, 1, 200, "all"},
        {"neither: receive time-out", kNeitherHead + "all", 0, "", "hold", 2000, 0, 200, "all"},
    });
}

TEST(ReplyFraming, PeerCloseEndsIncompleteAndMalformedReplies) {
    // A close by the peer counts as the end of the reply, so the result is 1 even for a short
    // body, or for no complete head, where the status stays 0. The huge length is the exception:
    // it fails, yet the status 200 from the same head remains.
    RunFramingCases({
        {"length: close after fewer bytes", kHead5 + "he", 0, "", "close", kReplyWithinMs, 1, 200, "he"},
        {"nothing, then close", "", 0, "", "close", kReplyWithinMs, 1, 0, ""},
        {"half a head, then close", "HTTP/1.1 200 OK\r\nConte", 0, "", "close", kReplyWithinMs, 1, 0, ""},
        // A length past the body limit is refused with the head, whatever follows.
        {"huge length, then close", "HTTP/1.1 200 OK\r\nContent-Length: 99999999999999\r\n\r\nabc", 0, "",
         "close", kReplyWithinMs, 0, 200, ""},
        {"16-digit chunk size, then close", kChunkedHead + "ffffffffffffffff\r\nabc\r\n0\r\n\r\n", 0, "",
         "close", kReplyWithinMs, 1, 200, ""},
    });
}

TEST(ReplyFraming, BodyCallbackReceivesTheBodyInsteadOfTheBuffer) {
    // Each chunk is handed on alone, and a body longer than one read needs two reads however the
    // bytes arrive, so neither case depends on the peer's pauses.
    const std::string longBody(2 * platform::http::kReadSize + 1, 'c');
    const struct {
        std::string reply, body;
    } cases[] = {
        {kChunked, kChunk1a + kChunk10},
        {"HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(longBody.size()) + "\r\n\r\n" + longBody,
         longBody},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply.substr(0, 40));
        TempDir dir;
        Peer peer(dir, Reply(c.reply).After("hold"));
        CHTTPRequest r;
        std::string got;
        int calls = 0;
        // The bytes are copied during the call, by length. The parameter c hides the loop's c
        // inside the lambda only; the comparison below uses the case again.
        r.SetBodyCallback([&](const CHTTPRequest::BodyChunk& c) {
            got.append(reinterpret_cast<const char*>(c.data), c.length);
            ++calls;
        });
        ASSERT_EQ(r.ExecuteRequest("/", nullptr, "127.0.0.1", peer.Port(), 0, 0, nullptr, nullptr, 0,
                                   kReplyWithinMs),
                  1);
        EXPECT_EQ(got, c.body);
        EXPECT_GE(calls, 2);
        // With a callback set, the body must not be collected in the object as well.
        EXPECT_EQ(r.Body().Length(), 0u);
    }
}

// ---- connection and time-outs ----

TEST(Timeouts, GivenOnceStaysForLaterRequests) {
    TempDir dir;
    Peer peer(dir, Reply(kOk5));
    CHTTPRequest r;
    EXPECT_EQ(r.Timeout(), 30000u);
    ASSERT_EQ(r.ExecuteRequest("/", nullptr, "127.0.0.1", peer.Port(), 0, 0, nullptr, nullptr, 0, 45000), 1);
    EXPECT_EQ(r.Timeout(), 45000u);
    ASSERT_EQ(r.ExecuteRequest("/", nullptr, "127.0.0.1", peer.Port(), 0, 0, nullptr, nullptr, 0, 0), 1);
    EXPECT_EQ(r.Timeout(), 45000u);
    // Failed requests keep it as well.
    EXPECT_EQ(r.ExecuteRequest("/", nullptr, nullptr, peer.Port(), 0, 0, nullptr, nullptr, 0, 0), 0);
    EXPECT_EQ(r.Timeout(), 45000u);
}

TEST(Timeouts, SilentPeerFailsAtTheKeptReceiveTimeout) {
    TempDir dir;
    // An empty reply with "hold" gives a peer that accepts and reads but sends nothing, so only
    // the client's time-out can end the wait.
    Peer peer(dir, Reply("").After("hold"));
    CHTTPRequest r;
    // A sub-second time-out still connects; given once, it bounds the next request's wait too.
    auto start = Clock::now();
    EXPECT_EQ(r.ExecuteRequest("/", nullptr, "127.0.0.1", peer.Port(), 0, 0, nullptr, nullptr, 0, 300), 0);
    EXPECT_EQ(r.ExecuteRequest("/", nullptr, "127.0.0.1", peer.Port(), 0, 0, nullptr, nullptr, 0, 0), 0);
    auto waited = Clock::now() - start;
    // Two waits of 300 ms make 600 ms; the bound allows 20 ms for timer rounding. A second request
    // that fell back to the 30 s default would break the upper bound.
    EXPECT_GE(waited, 580ms);
    EXPECT_LT(waited, 5s);
    EXPECT_FALSE(peer.Request(2).empty());  // both requests went out
}

TEST(Timeouts, ReceiveErrorIsReturnedByReceiveResponse) {
    TempDir dir;
    Peer peer(dir, Reply("").After("hold"));
    CHTTPRequest r;
    // The result is ignored: the peer is silent, so this call merely times out after 200 ms and
    // leaves that time-out in the object for the manual steps below.
    r.ExecuteRequest("/", nullptr, "127.0.0.1", peer.Port(), 0, 0, nullptr, nullptr, 0,
                     200);  // sets the time-out
    ASSERT_EQ(r.Connect("127.0.0.1", peer.Port(), 0), 1);
    const char request[] = "GET / HTTP/1.1\r\n\r\n";
    // The steps report success differently: Connect returns 1, while Send returns 0. The length
    // leaves out the literal's closing zero byte, which must not go on the wire.
    ASSERT_EQ(r.Send(request, sizeof request - 1), 0);
    // ReceiveResponse hands back the errno value itself; EAGAIN is what a socket read gives when
    // its receive time-out runs out.
    EXPECT_EQ(r.ReceiveResponse(), EAGAIN);
    r.Close();
}

TEST(Connecting, ClosedPortFailsQuickly) {
    uint16_t port = testsupport::FreeTcpPort();
    CHTTPRequest r;
    auto start = Clock::now();
    EXPECT_EQ(r.ExecuteRequest("/", nullptr, "127.0.0.1", port, 0, 0, "a", "b", 0, kReplyWithinMs), 0);
    EXPECT_EQ(r.StatusCode(), 0);
    // Far below the 30 s time-out given, so a refused connection must be reported at once and not
    // waited out.
    EXPECT_LT(Clock::now() - start, 2s);
}

TEST(Connecting, UnansweredConnectWaitsTheMillisecondsNotWholeSeconds) {
    // A listener whose accept queue is full drops SYNs like a host that does not answer.
    namespace net = platform::net;
    net::Address address;
    // Port 0 lets the system choose a free port at bind. The getsockname call below writes the
    // chosen port back into the same address, which the filler connections then use.
    ASSERT_EQ(net::Resolve("127.0.0.1", 0, address), 0);
    net::Socket listener;
    ASSERT_TRUE(listener.Open(address));
    ASSERT_EQ(bind(listener.Fd(), address.Raw(), address.length), 0);
    ASSERT_EQ(listen(listener.Fd(), 0), 0);
    socklen_t len = sizeof address.storage;
    getsockname(listener.Fd(), reinterpret_cast<sockaddr*>(&address.storage), &len);
    const uint16_t port = ntohs(reinterpret_cast<sockaddr_in*>(&address.storage)->sin_port);
    // Keeps the connected sockets open until the test ends; closing them early could free room in
    // the queue that has to stay full.
    std::vector<net::Socket> fillers;
    for (int i = 0; i < 8; ++i) {
        net::Socket s;
        ASSERT_TRUE(s.Open(address));
        // The first connect that goes unanswered for 200 ms shows the queue is full, so filling
        // stops there. Eight tries is only an upper limit.
        if (net::Connect(s.Fd(), address, 200) != 0) break;
        fillers.push_back(std::move(s));
    }

    CHTTPRequest r;
    // Sets the 400 ms time-out (a closed port fails at once).
    EXPECT_EQ(r.ExecuteRequest("/", nullptr, "127.0.0.1", testsupport::FreeTcpPort(), 0, 0, nullptr, nullptr,
                               0, 400),
              0);
    auto start = Clock::now();
    EXPECT_EQ(r.Connect("127.0.0.1", port, 0), 0);
    auto waited = Clock::now() - start;
    // The lower bound allows 10 ms of timer slack under the 400 ms; the upper one leaves about a
    // second for a busy machine.
    EXPECT_GE(waited, 390ms);
    EXPECT_LT(waited, 1500ms);
}

// ---- the reply parser on its own runs for both clients in tests/http/ ----

TEST(ReplyParser, MultipartBoundaryCarriesTheLocalTime) {
    CHTTPRequest r;
    const std::string& b = r.MultipartBoundary();
    // 24 dashes, 14 characters of time and a closing letter a, 39 in all.
    ASSERT_EQ(b.size(), 24u + 14u + 1u);
    EXPECT_EQ(b.substr(0, 24), std::string(24, '-'));
    EXPECT_EQ(b.back(), 'a');
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char year[16];
    std::snprintf(year, sizeof year, "%04d", local.tm_year + 1900);
    // Only the year is compared, because the clock may move on between building the boundary and
    // reading the time here.
    EXPECT_EQ(b.substr(24, 4), year);
}

// ---- CONNECT through a proxy ----

using testsupport::Tinyproxy;

TEST(Proxy, ConnectHeadIsSentByteForByte) {
    TempDir dir;
    // The peer plays a proxy that wants credentials: it records the CONNECT request.
    Peer proxy(dir, Reply("HTTP/1.1 407 Proxy Authentication Required\r\nContent-Length: 0\r\n\r\n"));
    CHTTPRequest r;
    r.SetProxy("127.0.0.1", proxy.Port(), "user", "pass");
    // The proxy's 407 fails the request, and its status is what the caller sees. No server is
    // needed on port 8080, since the client only ever talks to the proxy.
    EXPECT_EQ(r.ExecuteRequest("/", nullptr, "127.0.0.1", 8080, 0, 0, nullptr, nullptr, 0, 3000), 0);
    EXPECT_EQ(proxy.Request(1),
              "CONNECT 127.0.0.1:8080 HTTP/1.0\r\nUser-Agent: Zelvo-HTTP Client\r\nProxy-Connection: "
              "Keep-Alive\r\nContent-Length: 0\r\nHost: 127.0.0.1\r\nPragma: "
              "no-cache\r\nProxy-Authorization: Basic "
              "dXNlcjpwYXNz\r\n\r\n");
    EXPECT_EQ(r.StatusCode(), 407);

    // IPv6 target: numeric text and Host in brackets. Too long credentials keep the line set before.
    const std::string longUser(300, 'u');
    // 300 + 1 + 4 = 305 bytes are over the limit, so the call leaves the earlier login line in
    // place and request 2 must show the same Base64 text as request 1.
    r.SetProxy("127.0.0.1", proxy.Port(), longUser.c_str(), "pass");
    EXPECT_EQ(r.ExecuteRequest("/", nullptr, "::1", 443, 0, 0, nullptr, nullptr, 1, 3000), 0);
    EXPECT_EQ(
        proxy.Request(2),
        "CONNECT [::1]:443 HTTP/1.0\r\nUser-Agent: Zelvo-HTTP Client\r\nProxy-Connection: "
        "Keep-Alive\r\nContent-Length: 0\r\nHost: [::1]\r\nPragma: no-cache\r\nProxy-Authorization: Basic "
        "dXNlcjpwYXNz\r\n\r\n");

    // An empty password clears the line.
    r.SetProxy("127.0.0.1", proxy.Port(), "user", "");
    EXPECT_EQ(r.ExecuteRequest("/", nullptr, "127.0.0.1", 80, 0, 0, nullptr, nullptr, 0, 3000), 0);
    EXPECT_THAT(proxy.Request(3), ::testing::EndsWith("Pragma: no-cache\r\n\r\n"));
}

TEST(Proxy, TinyproxyTunnelCarriesTheRequest) {
    TempDir dir;
    Peer target(dir, Reply(kOk5));
    // The list names the ports the proxy lets CONNECT reach; here it is only the target's, which
    // makes the refusal below possible.
    Tinyproxy proxy(dir, {target.Port()});
    CHTTPRequest r;
    r.SetProxyW(L"127.0.0.1", proxy.Port(), L"", L"");
    ASSERT_EQ(r.ExecuteRequest("/config.txt", nullptr, "127.0.0.1", target.Port(), 0, 0, "admin", "1234", 0,
                               kReplyWithinMs),
              1)
        << proxy.Log();
    EXPECT_EQ(r.StatusCode(), 200);
    EXPECT_EQ(BodyText(r), "hello");
    // Identical to the head of a direct request: the proxy's own header lines stay in the CONNECT
    // exchange and do not reach the target.
    EXPECT_EQ(target.Request(),
              Head("GET", "/config.txt", "127.0.0.1", "Authorization: Basic YWRtaW46MTIzNA==\r\n") + "\r\n");
    // A port the proxy does not allow is refused.
    EXPECT_EQ(r.ExecuteRequest("/", nullptr, "127.0.0.1", static_cast<uint16_t>(target.Port() + 1), 0, 0,
                               nullptr, nullptr, 0, kReplyWithinMs),
              0);
    // The same object succeeded just before, so this also shows that the old 200 is not left
    // standing. The exact refusal code is the proxy's choice.
    EXPECT_NE(r.StatusCode(), 200);
}

TEST(Proxy, TinyproxyWithBasicAuth) {
    TempDir dir;
    Peer target(dir, Reply(kOk5));
    Tinyproxy proxy(dir, {target.Port()}, "user pass");
    {
        CHTTPRequest r;
        r.SetProxy("127.0.0.1", proxy.Port(), "user", "pass");
        ASSERT_EQ(r.ExecuteRequest("/", nullptr, "127.0.0.1", target.Port(), 0, 0, nullptr, nullptr, 0,
                                   kReplyWithinMs),
                  1)
            << proxy.Log();
        EXPECT_EQ(BodyText(r), "hello");
    }
    {
        CHTTPRequest r;
        r.SetProxy("127.0.0.1", proxy.Port(), nullptr, nullptr);
        EXPECT_EQ(r.ExecuteRequest("/", nullptr, "127.0.0.1", target.Port(), 0, 0, nullptr, nullptr, 0,
                                   kReplyWithinMs),
                  0);
        EXPECT_EQ(r.StatusCode(), 407);
    }
    EXPECT_EQ(target.Request(2, 300ms), "");  // the refused tunnel never reached the target
    // Without a proxy host the same object goes direct again.
    CHTTPRequest r;
    r.SetProxy("127.0.0.1", proxy.Port(), "user", "wrong");
    // The login set one line earlier is wrong, so the request below can only succeed if the empty
    // host really switches the proxy off.
    r.SetProxy("", 0, nullptr, nullptr);
    EXPECT_EQ(
        r.ExecuteRequest("/", nullptr, "127.0.0.1", target.Port(), 0, 0, nullptr, nullptr, 0, kReplyWithinMs),
        1);
}

// ---- HTTPS through the TLS channel ----

struct TlsCase {
    const char* name;
    std::string reply;
    int split;
    int rawSplit;
    const char* after;
    std::string body;
};

// Unlike RunFramingCases, the fatal check leaves this helper at the first failed request, and the
// remaining cases do not run. All cases share one certificate, so a port that comes round again
// still matches its pin.
void RunTlsCases(const Certificate& cert, const std::vector<TlsCase>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        Peer peer(dir, Reply(c.reply).Split(c.split).Delay(2).After(c.after).Tls(&cert).RawSplit(c.rawSplit));
        CHTTPRequest r;
        ASSERT_EQ(r.ExecuteRequest("/config.txt", nullptr, "127.0.0.1", peer.Port(), 0, 0, "admin", "1234", 1,
                                   kReplyWithinMs),
                  1)
            << peer.Log();
        EXPECT_EQ(r.StatusCode(), 200);
        EXPECT_EQ(BodyText(r), c.body);
        EXPECT_EQ(
            peer.Request(),
            Head("GET", "/config.txt", "127.0.0.1", "Authorization: Basic YWRtaW46MTIzNA==\r\n") + "\r\n");
    }
}

TEST_F(HttpsTest, RequestAndRepliesCutInsideRecords) {
    const std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: 42\r\n\r\n" + kChunk1a + kChunk10;
    // A TLS record header alone is 5 bytes, so no 5-byte write can bring a whole record; the
    // client has to gather several reads before it can decrypt anything.
    RunTlsCases(cert_, {
                           {"one record", reply, 0, 0, "hold", kChunk1a + kChunk10},
                           {"records cut into 5-byte writes", reply, 9, 5, "hold", kChunk1a + kChunk10},
                           {"chunked, records cut", kChunked, 11, 7, "hold", kChunk1a + kChunk10},
                       });
}

TEST_F(HttpsTest, PeerCloseEndsACloseDelimitedReply) {
    const std::string reply = "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nbye";
    // The first case ends with TLS's closing alert, the second drops the connection without it.
    // Both must count as the normal end of a reply that has no length.
    RunTlsCases(cert_, {
                           {"close_notify", reply, 0, 0, "close", "bye"},
                           {"plain close", reply, 0, 0, "abort", "bye"},
                       });
}

TEST_F(HttpsTest, LargeBodyGoesOutInSeveralRecords) {
    Peer peer(dir_, Reply(kOk5).Tls(&cert_));
    // A TLS record holds at most 16384 plain bytes, so 50000 need at least four. The 26-letter
    // pattern does not divide that size evenly (remainder 4), so records sent in the wrong order
    // would show in the comparison.
    std::string body(50000, 0);
    for (size_t i = 0; i < body.size(); ++i)
        body[i] = static_cast<char>('a' + i % 26);
    CHTTPRequest r;
    ASSERT_EQ(r.ExecuteRequest("/upload", body.data(), "127.0.0.1", peer.Port(), body.size(),
                               CHTTPRequest::kPost, nullptr, nullptr, 1, kReplyWithinMs),
              1)
        << peer.Log();
    EXPECT_EQ(peer.Request(),
              Head("POST", "/upload", "127.0.0.1", "") + "Content-Length: 50000\r\n\r\n" + body);
}

TEST_F(HttpsTest, PlainBytesBeforeAnUnfinishedRecordAreKeptWhenThePeerCloses) {
    // The whole reply and half of one more record arrive together, then the connection ends.
    Peer peer(dir_, Reply("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nlast words").Tls(&cert_).TlsTail(10));
    CHTTPRequest r;
    ASSERT_EQ(
        r.ExecuteRequest("/", nullptr, "127.0.0.1", peer.Port(), 0, 0, nullptr, nullptr, 1, kReplyWithinMs),
        1)
        << peer.Log();
    EXPECT_EQ(r.StatusCode(), 200);
    // The leftover bytes never become a full record, and that must not discard the text already
    // decrypted or turn the close into a failure.
    EXPECT_EQ(BodyText(r), "last words");
}

TEST_F(HttpsTest, OpensslServerAnswersThroughTheChannel) {
    uint16_t port = testsupport::FreeTcpPort();
    // The -www option makes the server answer a GET with an HTML status page. Its port has to be
    // picked beforehand and probed, as it is given on the command line.
    ChildProcess server({"openssl", "s_server", "-accept", "127.0.0.1:" + std::to_string(port), "-cert",
                         cert_.cert, "-key", cert_.key, "-www", "-quiet"});
    ASSERT_TRUE(testsupport::WaitForTcpPort(port)) << server.Log();
    CHTTPRequest r;
    ASSERT_EQ(r.ExecuteRequest("/", nullptr, "127.0.0.1", port, 0, 0, nullptr, nullptr, 1, kReplyWithinMs), 1)
        << server.Log();
    EXPECT_EQ(r.StatusCode(), 200);
    EXPECT_THAT(BodyText(r), ::testing::HasSubstr("<HTML>"));
    // A second request on the same object connects and handshakes anew.
    ASSERT_EQ(r.ExecuteRequest("/", nullptr, "127.0.0.1", port, 0, 0, nullptr, nullptr, 1, 0), 1);
    EXPECT_EQ(r.StatusCode(), 200);
}

TEST_F(HttpsTest, PlainServerFailsTheHandshake) {
    Peer peer(dir_, Reply(kOk5));
    CHTTPRequest r;
    auto start = Clock::now();
    // The client starts a handshake while the peer waits for an HTTP head, so neither gets further
    // until the 1000 ms time-out. The status stays 0 because no reply was parsed.
    EXPECT_EQ(r.ExecuteRequest("/", nullptr, "127.0.0.1", peer.Port(), 0, 0, nullptr, nullptr, 1, 1000), 0);
    EXPECT_EQ(r.StatusCode(), 0);
    EXPECT_LT(Clock::now() - start, 10s);  // the receive time-out ends the handshake
    // The object is usable again without TLS.
    EXPECT_EQ(r.ExecuteRequest("/", nullptr, "127.0.0.1", peer.Port(), 0, 0, nullptr, nullptr, 0, 0), 1);
}

TEST_F(HttpsTest, TunnelThroughTinyproxyPinsTheTargetPort) {
    // Only the target has the certificate. The client speaks plain HTTP to the proxy for CONNECT
    // and then does its handshake with the target through the tunnel.
    Peer target(dir_, Reply(kOk5).Tls(&cert_));
    TempDir proxyDir;
    Tinyproxy proxy(proxyDir, {target.Port()});
    CHTTPRequest r;
    r.SetProxy("127.0.0.1", proxy.Port(), nullptr, nullptr);
    ASSERT_EQ(
        r.ExecuteRequest("/", nullptr, "127.0.0.1", target.Port(), 0, 0, nullptr, nullptr, 1, kReplyWithinMs),
        1)
        << proxy.Log() << target.Log();
    EXPECT_EQ(BodyText(r), "hello");
    // The certificate was pinned for the target's port, not the proxy's.
    std::string pins = testsupport::ReadFile(data_.Path() + "/corvexa/pinned-certificates");
    // An entry starts with host and port, separated by a space. The space after the port keeps a
    // port such as 4433 from matching an entry for 44331.
    EXPECT_THAT(pins, ::testing::HasSubstr("127.0.0.1 " + std::to_string(target.Port()) + " "));
    EXPECT_THAT(pins,
                ::testing::Not(::testing::HasSubstr("127.0.0.1 " + std::to_string(proxy.Port()) + " ")));
}

}  // namespace http_request_test
