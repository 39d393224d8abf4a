/*
 * Drives the streaming client over loopback sockets against scripted peers, a listener that leaves
 * connects unanswered, and a running tinyproxy. The fixture starts a service for each test and
 * hands out clients that report to one shared probe. Time limits, proxy, local port and fallback
 * addresses are set before Connect, whose second argument picks a blocking (0) or an overlapped
 * (1) connect. With a proxy set, Connect reaches the proxy and ProxyConnect then asks it for the
 * target. Receives and overlapped connects end later, so their results are awaited with WaitUntil.
 */
#include "streaming/kestrow/client.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>

#include <chrono>
#include <memory>
#include <string>

#include "streaming/kestrow/account.h"
#include "streaming/kestrow/digest.h"
#include "streaming/kestrow/io_service.h"
#include "tests/streaming/kestrow_support.h"
#include "tests/support/wall_clock.h"

namespace client_test {

using namespace kestrowtest;

// A peer's reply comes within this on a busy machine; only a case that no
// reply ever comes waits for a short time-out.
constexpr int kReplyWithin = testsupport::kWorkEndsMs;

// The latest a wait with that time-out ends: it ends by its time-out, with
// what a busy machine adds, rather than hanging on.
std::chrono::milliseconds EndsWithin(int replyTimeoutMs) {
    return std::chrono::milliseconds(replyTimeoutMs) + testsupport::kWorkEnds;
}

const char kConnectHead[] = "Proxy-Connection: Keep-Alive\r\nContent-Length: 0\r\nPragma: no-cache\r\n";

class KestrowClient : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(service.Start(1, 2), 1); }
    // All clients of a test share the one probe, so its counts add up over them and do not tell
    // which client was called.
    std::shared_ptr<TestClient> NewClient() {
        return std::make_shared<TestClient>(0, &service, &receiver, probe);
    }
    // authLine has to bring its own line end, since the last "\r\n" here is the blank line that
    // closes the request.
    static std::string ExpectedConnect(const std::string& target, const std::string& authLine = "") {
        return "CONNECT " + target + " HTTP/1.0\r\nUser-Agent: Zelvo-Kestrow\r\n" + kConnectHead + authLine +
               "\r\n";
    }

    Receiver receiver;
    std::shared_ptr<Probe> probe = std::make_shared<Probe>();
    Live5::CIOService service;  // declared last: stops before the receiver goes
};

TEST_F(KestrowClient, BlockingConnectThenQueuedSendsArriveWholeAndInOrder) {
    Peer peer({"--mode", "sink"});
    auto client = NewClient();
    ASSERT_EQ(client->Connect(AddressOf("127.0.0.1", peer.Port()), 0), 0);
    EXPECT_FALSE(client->GetReceiveContextId().empty());
    EXPECT_EQ(client->RemoteAddressText(), "127.0.0.1:" + std::to_string(peer.Port()));

    std::string expected = "start-up\r\n";
    ASSERT_EQ(client->SendRequest(expected.data(), static_cast<uint32_t>(expected.size())), 0);
    client->EnableOverlappedSend();
    const auto sending = static_cast<int64_t>(testsupport::SecondBefore());
    // Large enough that the socket buffer fills and sends have to queue.
    for (int i = 0; i < 400; ++i) {
        // The leading number and the changing letter make a lost, doubled or swapped chunk
        // visible. The string dies after each turn, so what is queued has to be the client's own
        // copy.
        std::string chunk = std::to_string(i) + ":" + std::string(16 * 1024, static_cast<char>('a' + i % 26));
        expected += chunk;
        ASSERT_EQ(client->SendRaw(chunk.data(), static_cast<uint32_t>(chunk.size())), 0);
    }
    EXPECT_GE(client->GetLastSendTime(), sending);
    EXPECT_LE(client->GetLastSendTime(), static_cast<int64_t>(testsupport::SecondAfter()));
    ASSERT_TRUE(WaitUntil([&] { return peer.Received(1).size() >= expected.size(); }));
    // Compared with == because EXPECT_EQ would print both strings, over 6 MB each, on a mismatch.
    EXPECT_TRUE(peer.Received(1) == expected);
    EXPECT_EQ(client->QueuedSendBytes(), 0u);
}

TEST_F(KestrowClient, RefusedBlockingConnectFailsAndDropsItsContext) {
    uint16_t port = testsupport::FreeTcpPort();
    auto client = NewClient();
    EXPECT_EQ(client->Connect(AddressOf("127.0.0.1", port), 0), -1);
    // A failed connect leaves neither socket nor receive context, so later receives and sends fail
    // with -1.
    EXPECT_FALSE(client->HasSocket());
    EXPECT_EQ(client->GetReceiveContextId(), "");
    EXPECT_EQ(client->PostReceive(), -1);
    std::string text = "x";
    EXPECT_EQ(client->SendAll(text.data(), 1), -1);
}

// A listener with a full accept queue drops further handshakes, so a connect
// to it stays unanswered. Its port, with the filler connection that fills it.
struct UnansweredPort {
    explicit UnansweredPort(const std::shared_ptr<TestClient>& filler) {
        sockaddr_in in{};
        in.sin_family = AF_INET;
        in.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof in;
        // The port in the address is 0, so the system picks one and getsockname reads it back.
        // Nothing here calls accept, so with a backlog of 0 the filler's single connection is
        // enough to fill the queue on Linux. A failing step leaves port at 0, which the tests
        // check before they go on.
        if (bind(listener.Fd(), reinterpret_cast<sockaddr*>(&in), sizeof in) != 0 ||
            listen(listener.Fd(), 0) != 0 ||
            getsockname(listener.Fd(), reinterpret_cast<sockaddr*>(&in), &len) != 0)
            return;
        if (filler->Connect(AddressOf("127.0.0.1", ntohs(in.sin_port)), 0) == 0) port = ntohs(in.sin_port);
    }
    platform::net::Socket listener{socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)};
    uint16_t port = 0;  // 0 when it could not be made
};

TEST_F(KestrowClient, BlockingConnectGivesUpAtItsTimeLimit) {
    auto filler = NewClient();
    UnansweredPort silent(filler);
    ASSERT_NE(silent.port, 0);
    auto client = NewClient();
    client->SetConnectTimeout(400);
    auto began = std::chrono::steady_clock::now();
    EXPECT_EQ(client->Connect(AddressOf("127.0.0.1", silent.port), 0), -1);
    auto took = std::chrono::steady_clock::now() - began;
    EXPECT_GE(took, 350ms);
    EXPECT_LT(took, EndsWithin(400));
}

TEST_F(KestrowClient, OverlappedConnectGivesUpAtItsTimeLimitOrMovesOnToTheNextAddress) {
    // Without a bound of its own it would wait for the system's, minutes long.
    Peer peer({"--mode", "sink"});
    struct Case {
        const char* name;
        bool fallback;  // the peer as the name's next address
    };
    for (const Case& c : {Case{"one address", false}, Case{"a next address that answers", true}}) {
        SCOPED_TRACE(c.name);
        probe->connectNotifies = 0;
        // Both turns use the fixture's one probe. -100 differs from the 1 expected below, so that
        // 1 has to come from this turn.
        probe->connectValue = -100;
        auto filler = NewClient();
        UnansweredPort silent(filler);
        ASSERT_NE(silent.port, 0);
        auto client = NewClient();
        // With one address the limit is the full 1600 ms; with two, the first gets 800 ms. The
        // lower bounds below, 1550 and 750, lie 50 ms under these.
        client->SetConnectTimeout(1600);
        if (c.fallback) client->SetFallbackAddresses({AddressOf("127.0.0.1", peer.Port())});
        const int reached = peer.Connections();
        const auto began = std::chrono::steady_clock::now();
        // 0 only says that the connect was started; its end shows later, as a notification or as a
        // new connection at the peer.
        ASSERT_EQ(client->Connect(AddressOf("127.0.0.1", silent.port), 1), 0);
        ASSERT_TRUE(
            WaitUntil([&] { return probe->connectNotifies > 0 || peer.Connections() > reached; }, 60s))
            << "the connect never ended";
        const auto took = std::chrono::steady_clock::now() - began;
        // The first of two addresses has half the time; the last all that is left.
        EXPECT_GE(took, c.fallback ? 750ms : 1550ms);
        EXPECT_LT(took, 30s);
        if (c.fallback) {
            // Giving up on the first address is not reported while another one is left to try.
            EXPECT_EQ(probe->connectNotifies, 0);
            EXPECT_EQ(client->RemoteAddressText(), "127.0.0.1:" + std::to_string(peer.Port()));
        } else {
            EXPECT_EQ(probe->connectValue, 1) << "a connect that ran out of time is \"not connected\"";
        }
        client->Close();
        filler->Close();
    }
}

TEST_F(KestrowClient, LocalPortBindsTheOverlappedConnectOnly) {
    Peer peer({"--mode", "sink"});
    uint16_t local = testsupport::FreeTcpPort();
    auto overlapped = NewClient();
    overlapped->SetLocalPort(htons(local));
    ASSERT_EQ(overlapped->Connect(AddressOf("127.0.0.1", peer.Port()), 1), 0);
    ASSERT_TRUE(WaitUntil([&] { return peer.Connections() >= 1 && !peer.ClientAddress(1).empty(); }));
    EXPECT_EQ(peer.ClientAddress(1), "127.0.0.1 " + std::to_string(local) + "\n");
    overlapped->Close();

    uint16_t other = testsupport::FreeTcpPort();
    auto blocking = NewClient();
    blocking->SetLocalPort(htons(other));
    ASSERT_EQ(blocking->Connect(AddressOf("127.0.0.1", peer.Port()), 0), 0);
    ASSERT_TRUE(WaitUntil([&] { return !peer.ClientAddress(2).empty(); }));
    EXPECT_NE(peer.ClientAddress(2), "127.0.0.1 " + std::to_string(other) + "\n");
}

TEST_F(KestrowClient, CloseWithoutSocketChangesNothing) {
    Peer peer({"--mode", "close", "--send-bytes", "300", "--delay-ms", "100"});
    auto client = NewClient();
    EXPECT_EQ(client->Close(), 0);
    EXPECT_EQ(client->PostReceive(), -1);  // no receive context yet
    // The gate stayed open: a later connection still receives.
    ASSERT_EQ(client->Connect(AddressOf("127.0.0.1", peer.Port()), 0), 0);
    // A blocking connect does not start receiving by itself, so the receive is posted here.
    ASSERT_EQ(client->PostReceive(), 0);
    // The peer closes after its 300 bytes, so once the lost connection is reported all of them
    // have been counted.
    ASSERT_TRUE(WaitUntil([&] { return probe->errors == 1; }));
    EXPECT_EQ(probe->bytes, 300);
    EXPECT_EQ(probe->lastError, Live5::CClient::kConnectLostError);
}

TEST_F(KestrowClient, ClosedClientCanConnectAgain) {
    Peer peer({"--mode", "close", "--send-bytes", "100", "--delay-ms", "100"});
    auto client = NewClient();
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        // Round 1 connects blocking and round 2 overlapped, on the same client object. The probe
        // is not reset, so the expected totals grow: 100 bytes then 200, one error then two.
        ASSERT_EQ(client->Connect(AddressOf("127.0.0.1", peer.Port()), round == 1 ? 0 : 1), 0);
        if (round == 1) {
            ASSERT_EQ(client->PostReceive(), 0);  // the overlapped round posts on connect
        }
        ASSERT_TRUE(WaitUntil([&] { return probe->errors == round; }));
        EXPECT_EQ(probe->bytes, 100 * round);
        auto began = std::chrono::steady_clock::now();
        EXPECT_EQ(client->Close(), 0);
        EXPECT_LT(std::chrono::steady_clock::now() - began, 1s);
    }
    // Gives a late callback time to arrive: Close must not add an error of its own to the two lost
    // connections.
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(probe->errors, 2);
}

TEST_F(KestrowClient, CredentialsFallBackToTheDefaultAccountOnlyWhenNoneWereGiven) {
    auto client = NewClient();
    EXPECT_FALSE(client->HasCallerCredentials());
    EXPECT_EQ(client->CredentialUser(), "admin");
    EXPECT_EQ(client->CredentialPassword(), "qwilt");
    // The client exists already and still sees the new account, so the default is looked up when
    // asked for, not copied at construction. It is set outside any client and would outlast this
    // test, so it is put back below.
    Live5::SetDefaultAccount("service", "s3cret");
    EXPECT_EQ(client->CredentialUser(), "service");
    EXPECT_EQ(client->CredentialPassword(), "s3cret");
    Live5::SetDefaultAccount(nullptr, nullptr);

    // A given user with a null password means an empty password; the default one is not mixed in.
    // A null user drops the caller's account again.
    client->SetCredentials("viewer", nullptr);
    EXPECT_TRUE(client->HasCallerCredentials());
    EXPECT_EQ(client->CredentialUser(), "viewer");
    EXPECT_EQ(client->CredentialPassword(), "");
    client->SetCredentials(nullptr, nullptr);
    EXPECT_EQ(client->CredentialUser(), "admin");
}

// ---- proxy CONNECT against a scripted proxy that records the request

struct ProxyCase {
    const char* name;
    std::string user;
    std::string password;
    std::string authLine;
};

TEST_F(KestrowClient, ConnectRequestTextIsExact) {
    std::string longUser(150, 'u');
    std::string longPassword(150, 'p');
    std::string longCredentials = longUser + ":" + longPassword;
    // The line is sent only with both a user and a password; "u:p" encodes to dTpw. The long
    // account is 150 + 1 + 150 = 301 bytes, which gives 404 base64 characters that must stay on
    // one line.
    const ProxyCase cases[] = {
        {"no account", "", "", ""},
        {"user and password", "u", "p", "Proxy-Authorization: Basic dTpw\r\n"},
        {"user without password", "u", "", ""},
        {"long account on one line", longUser, longPassword,
         "Proxy-Authorization: Basic " + Live5::EncodeBase64(longCredentials.size(), longCredentials.data()) +
             "\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The doubled backslashes send the escapes as plain text in the argument, and the peer
        // turns them into line ends.
        Peer proxy({"--mode", "reply", "--reply", "HTTP/1.0 200 Connection established\\r\\n\\r\\n"});
        auto client = NewClient();
        ASSERT_EQ(client->SetProxy("127.0.0.1", proxy.Port(), c.user.c_str(), c.password.c_str()), 0);
        // Nothing has to listen on port 554: with a proxy set, the socket goes to the proxy and
        // the target is only named in the request.
        ASSERT_EQ(client->Connect(AddressOf("127.0.0.1", 554), 0), 0);
        EXPECT_EQ(client->ProxyConnect(), 0);
        EXPECT_EQ(proxy.Received(1), ExpectedConnect("127.0.0.1:554", c.authLine));
        EXPECT_EQ(proxy.Received(1).find("admin"), std::string::npos);
    }
}

TEST_F(KestrowClient, ConnectNamesAnIpv6TargetInBrackets) {
    Peer proxy({"--mode", "reply", "--reply", "HTTP/1.0 200 OK\\r\\n\\r\\n"});
    auto client = NewClient();
    ASSERT_EQ(client->SetProxy("127.0.0.1", proxy.Port(), nullptr, nullptr), 0);
    // The brackets part the address from the port, as ::1:8554 could be read as one address. The
    // proxy is reached over IPv4, so the machine needs no IPv6 for this.
    ASSERT_EQ(client->Connect(AddressOf("::1", 8554), 0), 0);  // the socket goes to the proxy
    EXPECT_EQ(client->ProxyConnect(), 0);
    EXPECT_EQ(proxy.Received(1), ExpectedConnect("[::1]:8554"));
}

TEST_F(KestrowClient, OnlyA200ReplyOpensTheTunnel) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int result;
        int replyTimeoutMs = kReplyWithin;
    };
    // The status has to be exactly 200 and the head complete. "2000" catches a prefix match, and
    // 4294967496 is 2^32 + 200, which a 32-bit number would cut down to 200. A 200 without the
    // blank line fails as well once the proxy closes.
    const Case cases[] = {
        {"200 over HTTP/1.1", {"--reply", "HTTP/1.1 200 OK\\r\\nVia: x\\r\\n\\r\\n"}, 0},
        {"reply in the same write as tunnel bytes",
         {"--reply", "HTTP/1.0 200 OK\\r\\n\\r\\n", "--then", "EXTRA"},
         0},
        {"407", {"--reply", "HTTP/1.0 407 Proxy Authentication Required\\r\\n\\r\\n"}, -1},
        {"201", {"--reply", "HTTP/1.0 201 Created\\r\\n\\r\\n"}, -1},
        {"2000", {"--reply", "HTTP/1.0 2000 Odd\\r\\n\\r\\n"}, -1},
        {"a status that would wrap round to 200", {"--reply", "HTTP/1.0 4294967496 Odd\\r\\n\\r\\n"}, -1},
        {"short garbage", {"--reply", "200\\r\\n\\r\\n"}, -1},
        {"closed before the blank line", {"--reply", "HTTP/1.0 200 OK\\r\\n", "--reply-close"}, -1},
        {"no answer", {"--reply", ""}, -1, 500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {"--mode", "reply"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        Peer proxy(args);
        auto client = NewClient();
        client->SetProxyReplyTimeout(c.replyTimeoutMs);
        ASSERT_EQ(client->SetProxy("127.0.0.1", proxy.Port(), nullptr, nullptr), 0);
        ASSERT_EQ(client->Connect(AddressOf("127.0.0.1", 80), 0), 0);
        auto began = std::chrono::steady_clock::now();
        EXPECT_EQ(client->ProxyConnect(), c.result);
        EXPECT_LT(std::chrono::steady_clock::now() - began, EndsWithin(c.replyTimeoutMs));
        // The size is checked first because some cases have just two arguments. The --reply-close
        // case has three as well, so the third one's text has to decide.
        if (c.args.size() > 2 && c.args[2] == "--then") {
            // Bytes that followed the reply belong to the tunnel and are not lost.
            char buffer[16] = {};
            int n = client->ReceiveSome(buffer, sizeof buffer, kReplyWithin);
            // A negative result must not become the length, as it would turn into a huge size_t.
            EXPECT_EQ(std::string(buffer, n > 0 ? n : 0), "EXTRA");
        }
    }
}

TEST_F(KestrowClient, NoProxyMeansNoConnect) {
    Peer peer({"--mode", "sink"});
    auto client = NewClient();
    EXPECT_EQ(client->SetProxy(nullptr, 0, "u", "p"), -1);
    ASSERT_EQ(client->Connect(AddressOf("127.0.0.1", peer.Port()), 0), 0);
    // Succeeds without sending anything: the peer then gets exactly "direct", with no CONNECT in
    // front.
    EXPECT_EQ(client->ProxyConnect(), 0);
    std::string text = "direct";
    ASSERT_EQ(client->SendAll(text.data(), 6), 0);
    ASSERT_TRUE(WaitUntil([&] { return peer.Received(1) == "direct"; }));
}

TEST_F(KestrowClient, TunnelGetTextAndReplies) {
    const std::string expected =
        "GET /nt_tunnel HTTP/1.0\r\nUser-Agent: Zelvo-Kestrow\r\nAccept: application/nt-tunnelled\r\n"
        "Pragma: no-cache\r\nCache-Control: no-cache\r\n\r\n";
    struct Case {
        const char* reply;
        int result;
        int replyTimeoutMs = kReplyWithin;
    };
    const Case cases[] = {{"HTTP/1.0 200 OK\\r\\nContent-Type: application/nt-tunnelled\\r\\n\\r\\n", 0},
                          {"HTTP/1.0 404 Not Found\\r\\n\\r\\n", -1},
                          {"", -1, 500}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        Peer server({"--mode", "reply", "--reply", c.reply});
        auto client = NewClient();
        client->SetProxyReplyTimeout(c.replyTimeoutMs);
        ASSERT_EQ(client->Connect(AddressOf("127.0.0.1", server.Port()), 0), 0);
        auto began = std::chrono::steady_clock::now();
        EXPECT_EQ(client->TunnelGet(), c.result);
        EXPECT_LT(std::chrono::steady_clock::now() - began, EndsWithin(c.replyTimeoutMs));
        EXPECT_EQ(server.Received(1), expected);
    }
}

// ---- a real proxy

class KestrowTinyproxy : public KestrowClient {
protected:
    // extra goes at the end of the config, and each line in it needs its own line end. The final
    // ASSERT_TRUE leaves just this helper, so a test goes on after a failure here.
    void StartProxy(const std::string& extra) {
        port = testsupport::FreeTcpPort();
        std::string conf = "Port " + std::to_string(port) +
                           "\nListen 127.0.0.1\nTimeout 30\nMaxClients 10\nAllow 127.0.0.1\n"
                           "LogLevel Info\nDisableViaHeader Yes\n" +
                           extra;
        testsupport::WriteFile(dir.File("tinyproxy.conf"), conf);
        proxy = testsupport::ChildProcess({"tinyproxy", "-d", "-c", dir.File("tinyproxy.conf")});
        ASSERT_TRUE(testsupport::WaitForTcpPort(port)) << proxy.Log();
    }
    // Makes a new client for each call, so an attempt does not reuse the connection of a refused
    // one. EXPECT is used because the ASSERT macros need a function that returns void.
    int Open(std::shared_ptr<TestClient>& client, uint16_t target, const char* user, const char* password) {
        client = NewClient();
        EXPECT_EQ(client->SetProxy("127.0.0.1", port, user, password), 0);
        EXPECT_EQ(client->Connect(AddressOf("127.0.0.1", target), 0), 0);
        return client->ProxyConnect();
    }

    testsupport::TempDir dir;
    // Declared after dir, so it is destroyed first, before the folder with its config.
    testsupport::ChildProcess proxy;
    uint16_t port = 0;
};

TEST_F(KestrowTinyproxy, TunnelCarriesBytesBothWays) {
    StartProxy("");
    Peer device({"--mode", "close", "--send-bytes", "1000", "--delay-ms", "300"});
    std::shared_ptr<TestClient> client;
    ASSERT_EQ(Open(client, device.Port(), nullptr, nullptr), 0) << proxy.Log();
    std::string hello = "OPTIONS rtsp://device/ RTSP/1.0\r\nCSeq: 1\r\n\r\n";
    ASSERT_EQ(client->SendAll(hello.data(), static_cast<uint32_t>(hello.size())), 0);
    ASSERT_EQ(client->PostReceive(), 0);
    // The device closes after its 1000 bytes, and the proxy passes the close on, which ends the
    // wait.
    ASSERT_TRUE(WaitUntil([&] { return probe->errors == 1; }));
    EXPECT_EQ(probe->bytes, 1000);
    EXPECT_EQ(device.Received(1), hello);
}

TEST_F(KestrowTinyproxy, BasicAuthIsRequiredAndAccepted) {
    StartProxy("BasicAuth kestrow tunnel-pass\n");
    Peer device({"--mode", "sink"});
    std::shared_ptr<TestClient> client;
    EXPECT_EQ(Open(client, device.Port(), nullptr, nullptr), -1);    // 407
    EXPECT_EQ(Open(client, device.Port(), "kestrow", "wrong"), -1);  // 407
    EXPECT_EQ(Open(client, device.Port(), "kestrow", ""), -1);       // no line sent
    ASSERT_EQ(Open(client, device.Port(), "kestrow", "tunnel-pass"), 0) << proxy.Log();
    std::string text = "through";
    ASSERT_EQ(client->SendAll(text.data(), 7), 0);
    // The three refused attempts did not reach the device, so this tunnel is its first connection.
    ASSERT_TRUE(WaitUntil([&] { return device.Received(1) == "through"; }));
}

}  // namespace client_test
