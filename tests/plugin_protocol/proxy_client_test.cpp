// The CONNECT tunnel client on sockets the test connects to a proxy itself,
// as the PTZ connection class does.

#include <sys/socket.h>
#include <sys/time.h>

#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/net/socket.h"
#include "plugin/protocol/http_proxy_client.h"
#include "tests/plugin_protocol/peers.h"

using protocol::CHTTPProxyClient;
using namespace protocol_test;
using ::testing::HasSubstr;

namespace proxy_client_test {

// A socket connected to 127.0.0.1:port, owned by the test.
platform::net::Socket ConnectTo(uint16_t port) {
    // Failures are recorded but do not end the function, so the caller gets the socket back even
    // when connecting failed.
    platform::net::Address address;
    EXPECT_EQ(platform::net::Resolve("127.0.0.1", port, address), 0);
    platform::net::Socket s;
    EXPECT_TRUE(s.Open(address));
    EXPECT_EQ(platform::net::Connect(s.Fd(), address, 3000), 0);
    return s;
}

// Returns at least want bytes unless the peer closes, an error occurs or nothing arrives for 3
// seconds; then it returns what it has. It can also return more than want, since each read takes
// up to 4,096 bytes.
std::string ReadSome(int fd, size_t want) {
    platform::net::SetTimeouts(fd, 3000, 3000);
    std::string got;
    char buffer[4096];
    while (got.size() < want) {
        const ssize_t n = platform::net::Receive(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        got.append(buffer, static_cast<size_t>(n));
    }
    return got;
}

// Holds the header lines common to the expected requests and stops before the blank line, so each
// test can append a credentials line or end the block at once.
const char kConnectHead[] =
    "User-Agent: Zelvo-HTTP Proxy/1.0\r\nProxy-Connection: Keep-Alive\r\nContent-Length: 0\r\n"
    "Pragma: no-cache\r\n";

TEST(PluginProxyClient, RequestBytesAndWhatFollowsTheReply) {
    TempDir dir;
    PeerOptions o;
    // HELLO directly follows the blank line, so a client that reads ahead in large blocks would
    // swallow it and the owner would never see it.
    o.reply = "HTTP/1.1 200 Connection established\r\nProxy-agent: test\r\n\r\nHELLO";
    o.split = 7;  // the header block arrives in many segments
    o.delayMs = 5;
    o.after = "hold";
    HttpPeer proxy(dir, o);

    CHTTPProxyClient client;
    client.Configure("cam.example", 65000, "127.0.0.1", proxy.Port(), "user", "pass");
    platform::net::Socket s = ConnectTo(proxy.Port());
    ASSERT_EQ(client.OpenTunnel(s.Fd()), 0);
    // The encoded part is the Base64 form of user:pass.
    EXPECT_EQ(proxy.Request(), std::string("CONNECT cam.example:65000 HTTP/1.0\r\n") + kConnectHead +
                                   "Proxy-Authorization: Basic dXNlcjpwYXNz\r\n\r\n");
    // Must be read before ReadSome, which sets timeouts of its own on the same socket.
    timeval wait{};
    socklen_t len = sizeof wait;
    ASSERT_EQ(getsockopt(s.Fd(), SOL_SOCKET, SO_RCVTIMEO, &wait, &len), 0);
    EXPECT_EQ(wait.tv_sec, 20);  // left for the owner, who sets its own next
    // The tunnel's first bytes are still on the socket for the owner.
    EXPECT_EQ(ReadSome(s.Fd(), 5), "HELLO");
    EXPECT_EQ(client.GetProxyHost(), "127.0.0.1");
    EXPECT_EQ(client.GetProxyPort(), proxy.Port());
}

TEST(PluginProxyClient, CredentialsTargetsAndRefusals) {
    TempDir dir;
    PeerOptions o;
    o.reply = "HTTP/1.0 407 Proxy Authentication Required\r\n\r\n";
    HttpPeer proxy(dir, o);
    // A null user or password means no Proxy-Authorization line at all, as the first and third
    // cases show. Empty but non-null texts still produce one: they join to a single colon, which
    // is Og== in Base64. An IPv6 host is put in brackets so that its colons stay apart from the
    // one before the port.
    struct Case {
        const char* host;
        const char* user;
        const char* password;
        std::string expected;
    };
    const Case cases[] = {
        {"camera-7", nullptr, nullptr,
         std::string("CONNECT camera-7:8080 HTTP/1.0\r\n") + kConnectHead + "\r\n"},
        {"camera-7", "", "",
         std::string("CONNECT camera-7:8080 HTTP/1.0\r\n") + kConnectHead +
             "Proxy-Authorization: Basic Og==\r\n\r\n"},
        {"fe80::1", "u", nullptr, std::string("CONNECT [fe80::1]:8080 HTTP/1.0\r\n") + kConnectHead + "\r\n"},
    };
    // The peer numbers its recorded requests from 1, so n has to advance once for every tunnel
    // attempt: 1 to 3 in the loop and 4 for the attempt after it.
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host);
        CHTTPProxyClient client;
        client.Configure(c.host, 8080, "127.0.0.1", proxy.Port(), c.user, c.password);
        platform::net::Socket s = ConnectTo(proxy.Port());
        EXPECT_EQ(client.OpenTunnel(s.Fd()), -1);  // 407
        EXPECT_TRUE(s.Valid());                    // the socket stays the owner's
        EXPECT_EQ(proxy.Request(++n), c.expected);
    }

    // Null texts keep what was configured before; over-long credentials keep the earlier line.
    CHTTPProxyClient client;
    client.Configure("cam", 80, "127.0.0.1", proxy.Port(), "user", "pass");
    const std::string longUser(300, 'u');
    // Only the target port changes: the null host leaves cam in place, and the 300-character user
    // leaves the line built from user:pass. The expected request therefore names cam:81 with the
    // old credentials.
    client.Configure(nullptr, 81, nullptr, proxy.Port(), longUser.c_str(), "pass");
    platform::net::Socket s = ConnectTo(proxy.Port());
    EXPECT_EQ(client.OpenTunnel(s.Fd()), -1);
    EXPECT_EQ(proxy.Request(++n), std::string("CONNECT cam:81 HTTP/1.0\r\n") + kConnectHead +
                                      "Proxy-Authorization: Basic dXNlcjpwYXNz\r\n\r\n");

    // A proxy that closes without an answer, and an invalid socket.
    TempDir closing;
    PeerOptions silent;
    silent.reply = "";
    HttpPeer mute(closing, silent);
    platform::net::Socket m = ConnectTo(mute.Port());
    // The connection itself succeeded, so this failure comes from the missing reply, whereas the
    // next call has no usable descriptor at all.
    EXPECT_EQ(client.OpenTunnel(m.Fd()), -1);
    EXPECT_EQ(client.OpenTunnel(-1), -1);
}

TEST(PluginProxyClient, TinyproxyTunnelReachesTheDevice) {
    TempDir dir;
    CgiDevice device(dir);
    Tinyproxy proxy(dir, {device.Port()}, "puser ppass");

    // Same target and same proxy as the client below, but without credentials, so the refusal can
    // be put down to their absence.
    CHTTPProxyClient refused;
    refused.Configure("127.0.0.1", device.Port(), "127.0.0.1", proxy.Port(), nullptr, nullptr);
    platform::net::Socket r = ConnectTo(proxy.Port());
    EXPECT_EQ(refused.OpenTunnel(r.Fd()), -1) << proxy.Log();

    CHTTPProxyClient client;
    client.Configure("127.0.0.1", device.Port(), "127.0.0.1", proxy.Port(), "puser", "ppass");
    // A fresh connection for the second client, since the first one has already been used for a
    // refused CONNECT.
    platform::net::Socket s = ConnectTo(proxy.Port());
    ASSERT_EQ(client.OpenTunnel(s.Fd()), 0) << proxy.Log();
    const std::string request = "GET /config.txt HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
    ASSERT_EQ(platform::net::SendAll(s.Fd(), request.data(), request.size()), 0);
    // Asks for 1,048,576 bytes, far more than this short file should need, so that reading goes on
    // until the device closes the connection or the timeout passes.
    const std::string reply = ReadSome(s.Fd(), 1 << 20);
    EXPECT_THAT(reply, ::testing::StartsWith("HTTP/1.1 200 OK\r\n"));
    // This text comes from the device, not the proxy, which shows that bytes travel through the
    // tunnel in both directions.
    EXPECT_THAT(reply, HasSubstr("model=VX-2200\r\n"));
}

}  // namespace proxy_client_test
