// The HTTP PTZ client in both builds (the library's CSwivant2 and the setup
// plug-in's CSwivantIV) against the simulated PTZ CGI: the exact requests,
// every reply form, TLS with records split across sends, and CONNECT
// tunnels through tinyproxy.

#include <errno.h>

#include <cstdlib>
#include <memory>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "plugin/ptz/swivant_iv.h"
#include "ptz/http/swivant2.h"
#include "tests/ptz/http_peers.h"

using namespace ptz_test;
using ::testing::HasSubstr;
using ::testing::Not;

namespace http_client_test {

const char kPath[] = "/ptz/control.php";
const char kQuery[] = "ch=1&pspd=4&tspd=4&move=up";

template <class Client>
std::string Get(const std::string& agent, const std::string& authorization) {
    return std::string(
               "GET /ptz/control.php?ch=1&pspd=4&tspd=4&move=up HTTP/1.1\r\nAccept: */*\r\nUser-Agent: ") +
           agent + "\r\nHost: 127.0.0.1\r\n" + authorization + "Connection: Keep-Alive\r\n\r\n";
}

// admin:1234
const std::string kBasic = "Authorization: Basic YWRtaW46MTIzNA==\r\n";

template <class Client>
void ExpectExactRequests(const std::string& agent) {
    SCOPED_TRACE(agent);
    TempDir dir;
    PtzDevice device(dir);
    Client client;
    EXPECT_EQ(client.GetKeepTime(), 0);
    ASSERT_EQ(client.Connect("127.0.0.1", device.Port(), 0, nullptr, 0, nullptr, nullptr), 1) << device.Log();
    client.SetBaseUrl(kPath, "admin", "1234");
    EXPECT_EQ(client.DoPtzControl(kQuery, HTTP_GET), 0);
    EXPECT_EQ(device.Request(1), Get<Client>(agent, kBasic));
    EXPECT_NE(client.GetKeepTime(), 0);

    EXPECT_EQ(client.DoPtzControl(kQuery, HTTP_POST), 0);
    EXPECT_EQ(device.Request(2), "POST /ptz/control.php HTTP/1.1\r\nAccept: */*\r\nUser-Agent: " + agent +
                                     "\r\nHost: 127.0.0.1\r\n" + kBasic +
                                     "Content-Length: 26\r\nConnection: Keep-Alive\r\n\r\n" + kQuery);

    EXPECT_EQ(client.DoPtzControl(kQuery, static_cast<_HTTP_METHOD>(2)), 0);  // nothing sent
    client.SetBaseUrl(kPath, "admin", nullptr);                               // no password: no line
    EXPECT_EQ(client.DoPtzControl(kQuery, HTTP_GET), 0);
    EXPECT_EQ(device.Request(3), Get<Client>(agent, ""));
    client.SetBaseUrl(kPath, "", "");  // given, though empty
    EXPECT_EQ(client.DoPtzControl(kQuery, HTTP_GET), 0);
    EXPECT_EQ(device.Request(4), Get<Client>(agent, "Authorization: Basic Og==\r\n"));
    // All on one kept-alive connection.
    EXPECT_THAT(device.Requests(), ::testing::Each(::testing::StartsWith("1 ")));
    EXPECT_EQ(device.Requests().size(), 4u);

    client.Disconnect();
    EXPECT_EQ(client.IsConnected(), 0);
    EXPECT_EQ(client.CgiPath(), "");
    EXPECT_EQ(client.DoPtzControl(kQuery, HTTP_GET), -1);
}

TEST(PtzHttpClient, BothBuildsSendTheExactRequests) {
    ExpectExactRequests<CSwivant2>("Vardex PTZ2");
    ExpectExactRequests<CSwivantIV>("Ventora4 Analytics CSwivantIV");
}

TEST(PtzHttpClient, EveryReplyFormAndWhatFollowsIt) {
    struct Case {
        const char* mode;
        int first, second;  // results of two commands in a row
        bool connected;     // afterwards
    };
    const Case cases[] = {
        {"ok", 0, 0, true},          {"split-head", 0, 0, true},  // Content-Length cut across two sends
        {"body-later", 0, 0, true},                               // the body's last byte in a second piece
        {"chunked", 0, 0, true},                                  // read to the last chunk
        {"stray", 0, 0, true},                                    // the stray bytes are not the next reply
        {"no-length", 0, 0, true},                                // complete at the end of the head
        {"not-found", -1, -1, true},                              // a refused command is no success
        {"huge", -1, -1, false},                                  // beyond 64 KiB: failed and disconnected
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        TempDir dir;
        PtzDevice device(dir, c.mode);
        CSwivant2 client;
        ASSERT_EQ(client.Connect("127.0.0.1", device.Port(), 0, nullptr, 0, nullptr, nullptr), 1);
        client.SetBaseUrl(kPath, nullptr, nullptr);
        EXPECT_EQ(client.DoPtzControl(kQuery, HTTP_GET), c.first);
        EXPECT_EQ(client.DoPtzControl("ch=1&move=stop", HTTP_GET), c.second);
        EXPECT_EQ(client.IsConnected(), c.connected ? 1 : 0);
    }
}

TEST(PtzHttpClient, ASilentDeviceFailsTheCommandAtTheTimeOut) {
    TempDir dir;
    PtzDevice device(dir, "silent");
    CSwivantIV client;
    ASSERT_EQ(client.Connect("127.0.0.1", device.Port(), 0, nullptr, 0, nullptr, nullptr), 1);
    client.SetBaseUrl(kPath, nullptr, nullptr);
    EXPECT_EQ(client.DoPtzControl(kQuery, HTTP_GET), -1);
    EXPECT_EQ(device.Requests().size(), 1u);
}

TEST(PtzHttpClient, TlsWithRecordsSplitAcrossSends) {
    TempDir dir;
    setenv("XDG_DATA_HOME", dir.Path().c_str(), 1);
    Certificate certificate(dir);
    uint16_t first = 0;
    for (const char* mode : {"chunked", "body-later"}) {
        SCOPED_TRACE(mode);
        PtzDevice device(dir, PtzDevice::Options{mode, &certificate, 7});
        if (first == 0) first = device.Port();
        CSwivant2 client;
        ASSERT_EQ(client.Connect("127.0.0.1", device.Port(), 1, nullptr, 0, nullptr, nullptr), 1)
            << device.Log();
        client.SetBaseUrl(kPath, "admin", "1234");
        EXPECT_EQ(client.DoPtzControl(kQuery, HTTP_GET), 0);
        EXPECT_EQ(client.DoPtzControl(kQuery, HTTP_POST), 0);
        EXPECT_EQ(device.Request(1), Get<CSwivant2>("Vardex PTZ2", kBasic));
        client.Disconnect();
        EXPECT_EQ(client.IsConnected(), 0);
    }
    // The device's certificate was pinned on first use, for host and port.
    // The library's own TLS layer keeps its pins in the running program's folder.
    EXPECT_THAT(
        testsupport::ReadFile(dir.Path() + "/" + program_invocation_short_name + "/pinned-certificates"),
        HasSubstr("127.0.0.1 " + std::to_string(first) + " "));

    // A plain device refuses the handshake: no connection.
    PtzDevice plain(dir);
    CSwivantIV client;
    EXPECT_EQ(client.Connect("127.0.0.1", plain.Port(), 1, nullptr, 0, nullptr, nullptr), 0);
    EXPECT_EQ(client.IsConnected(), 0);
}

TEST(PtzHttpClient, ProxiesAndAnEmptyProxyHost) {
    TempDir dir;
    PtzDevice device(dir);
    Tinyproxy open(dir, {device.Port()});
    Tinyproxy guarded(dir, {device.Port()}, "puser ppass");
    CSwivant2 client;
    ASSERT_EQ(client.Connect("127.0.0.1", device.Port(), 0, "127.0.0.1", open.Port(), nullptr, nullptr), 1)
        << open.Log();
    client.SetBaseUrl(kPath, "admin", "1234");
    EXPECT_EQ(client.DoPtzControl(kQuery, HTTP_GET), 0);
    EXPECT_EQ(device.Request(1), Get<CSwivant2>("Vardex PTZ2", kBasic));

    EXPECT_EQ(client.Connect("127.0.0.1", device.Port(), 0, "127.0.0.1", guarded.Port(), nullptr, nullptr),
              0);
    ASSERT_EQ(client.Connect("127.0.0.1", device.Port(), 0, "127.0.0.1", guarded.Port(), "puser", "ppass"), 1)
        << guarded.Log();
    EXPECT_EQ(client.CgiPath(), "");  // a new connection needs its path again
    client.SetBaseUrl(kPath, nullptr, nullptr);
    EXPECT_EQ(client.DoPtzControl(kQuery, HTTP_GET), 0);
    EXPECT_EQ(device.Request(2), Get<CSwivant2>("Vardex PTZ2", ""));

    // A given but empty proxy host: the plug-in's client goes directly, the library's finds no proxy.
    CSwivantIV direct;
    ASSERT_EQ(direct.Connect("127.0.0.1", device.Port(), 0, "", 3128, nullptr, nullptr), 1);
    direct.SetBaseUrl(kPath, nullptr, nullptr);
    EXPECT_EQ(direct.DoPtzControl(kQuery, HTTP_GET), 0);
    EXPECT_EQ(device.Request(3), Get<CSwivantIV>("Ventora4 Analytics CSwivantIV", ""));
    CSwivant2 library;
    EXPECT_EQ(library.Connect("127.0.0.1", device.Port(), 0, "", 3128, nullptr, nullptr), 0);
    EXPECT_EQ(library.Connect(nullptr, device.Port(), 0, nullptr, 0, nullptr, nullptr), 0);
}

}  // namespace http_client_test
