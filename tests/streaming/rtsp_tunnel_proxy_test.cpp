// The RTSP-over-HTTP tunnel (code 102) through tinyproxy: both halves of the
// tunnel pass the proxy with CONNECT (with its Basic authorization when the
// proxy asks for one), and GStreamer's RTSP server pairs them by cookie.

#include <gtest/gtest.h>

#include <string>

#include "streaming/kestrow/io_service.h"
#include "streaming/kestrow/rtsp_session.h"
#include "tests/streaming/rtsp_support.h"

namespace rtsp_tunnel_proxy_test {

using namespace rtsptest;
using peertest::Tinyproxy;

struct TunnelProxyCase {
    const char* name;
    const char* proxyConf;  // extra configuration lines
    const char* user;       // proxy credentials the session gives
    const char* password;
    bool plays;
};

class RtspTunnelProxy : public ::testing::TestWithParam<TunnelProxyCase> {};

TEST_P(RtspTunnelProxy, BothHalvesPassTheProxy) {
    const TunnelProxyCase c = GetParam();
    PythonPeer server = GstServer();
    ASSERT_NE(server.Port(), 0);
    Tinyproxy proxy(c.proxyConf);
    ASSERT_TRUE(proxy.Ready()) << proxy.Log();

    Recorder recorder;  // outlives the service that calls it
    Live5::CIOService service;
    StartFast(service);
    const std::string url = Url(server.Port(), "/1/stream1");
    Live5ConnectInfo info = ConnectRecord(0, url, 102, &recorder);
    info.useProxy = 1;
    info.proxyHost = "127.0.0.1";
    info.proxyPort = proxy.Port();
    info.proxyUser = c.user;
    info.proxyPassword = c.password;
    ASSERT_EQ(service.OpenSession(info), c.plays ? 1 : 0) << server.Log() << proxy.Log();
    if (!c.plays) {
        // Refused at the proxy: nothing reached the server.
        EXPECT_EQ(server.Count("REQ "), 0u) << server.Log();
        return;
    }
    EXPECT_TRUE(WaitUntil([&] { return recorder.Frames(Live5::RTSP::kCodecH264) >= 10; }, 8s))
        << "frames " << recorder.Frames(Live5::RTSP::kCodecH264) << "\n"
        << server.Log();
    EXPECT_TRUE(recorder.Noted(1, 0));
    // The GET half and the POST half each made their own CONNECT.
    EXPECT_EQ(proxy.Connects(server.Port()), 2) << proxy.Log();
    auto setups = server.Lines("REQ SETUP");
    ASSERT_EQ(setups.size(), 1u) << server.Log();
    EXPECT_NE(setups[0].find("transport=RTP/AVP/TCP;unicast;interleaved=0-1 "), std::string::npos)
        << setups[0];
    // No TEARDOWN check here: it leaves on the POST half while the GET half
    // closes, and the two proxied connections may reach the server in either order.
    service.Disconnect(0);
}

INSTANTIATE_TEST_SUITE_P(Proxies, RtspTunnelProxy,
                         ::testing::Values(TunnelProxyCase{"Open", "", nullptr, nullptr, true},
                                           TunnelProxyCase{"BasicAuth", "BasicAuth viewer proxy-pass\n",
                                                           "viewer", "proxy-pass", true},
                                           TunnelProxyCase{"WrongPassword", "BasicAuth viewer proxy-pass\n",
                                                           "viewer", "wrong", false}),
                         [](const ::testing::TestParamInfo<TunnelProxyCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace rtsp_tunnel_proxy_test
