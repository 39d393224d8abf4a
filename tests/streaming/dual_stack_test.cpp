// Sessions opened by a name that resolves to ::1 first and then 127.0.0.1
// reach servers that listen on IPv4 only: every address of the name is tried,
// directly and through a proxy (whose own name resolves the same way). Each
// case runs in a child that sees its own hosts file; the servers run here.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "streaming/kestrow/io_service.h"
#include "streaming/kestrow/rtsp_session.h"
#include "tests/streaming/kestrow_support.h"
#include "tests/streaming/rtsp_support.h"
#include "tests/support/hosts_file.h"

namespace dual_stack_test {

using namespace kestrowtest;

constexpr char kHosts[] = "::1 dualstack.test\n127.0.0.1 dualstack.test\n";

// Child results: 0 as expected, else the first step that went wrong.
enum Step { kFine = 0, kNotOpened = 1, kNotConnected = 2, kWrongAddress = 3, kNotSent = 4, kNoFrames = 5 };

TEST(KestrowDualStack, ANameWithIpv6FirstReachesAnIpv4OnlyPeer) {
    if (!kChildMayStartThreads) GTEST_SKIP() << "threads in a forked child end it under ThreadSanitizer";
    // A proxy named by the name tries its addresses too; through a proxy
    // named by its address only the CONNECT moves on to the next address.
    struct Case {
        const char* name;
        int overlapped;
        const char* proxyHost;
    };
    const Case cases[] = {
        {"blocking connect", 0, nullptr},
        {"overlapped connect", 1, nullptr},
        {"blocking connect through a proxy named by the name", 0, "dualstack.test"},
        {"overlapped connect through a proxy named by the name", 1, "dualstack.test"},
        {"blocking connect through a proxy named by its address", 0, "127.0.0.1"},
        {"overlapped connect through a proxy named by its address", 1, "127.0.0.1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Peer peer({"--mode", "sink"});  // on 127.0.0.1 only
        const uint16_t port = peer.Port();
        std::unique_ptr<peertest::Tinyproxy> proxy;
        if (c.proxyHost) {
            proxy = std::make_unique<peertest::Tinyproxy>();
            ASSERT_TRUE(proxy->Ready()) << proxy->Log();
        }
        const uint16_t proxyPort = proxy ? proxy->Port() : 0;
        int rc = testsupport::RunWithHostsFile(kHosts, [&] {
            Receiver receiver;
            Live5::CIOService service;
            service.SetClientMaker(MakerFor(std::make_shared<Probe>()));
            if (service.Start(1, 2) != 1) return int{kNotOpened};
            const std::string url = UrlFor(port, "dualstack.test");
            Live5ConnectInfo info = ConnectInfo(0, url, &receiver, c.overlapped);
            info.useProxy = c.proxyHost ? 1 : 0;
            info.proxyHost = c.proxyHost;
            info.proxyPort = proxyPort;
            if (service.OpenSession(info) != 1) return int{kNotOpened};
            if (!WaitUntil([&] { return receiver.CountOf(1, 0) + receiver.CountOf(1, 1) > 0; }, 20s) ||
                receiver.CountOf(1, 0) != 1)
                return int{kNotConnected};
            auto client = SlotClient(service, 0);
            if (!client || client->RemoteAddressText() != "127.0.0.1:" + std::to_string(port))
                return int{kWrongAddress};
            const std::string text = "over IPv4";
            if (client->SendRaw(text.data(), static_cast<uint32_t>(text.size())) != 0) return int{kNotSent};
            return int{kFine};
        });
        if (rc == -1) GTEST_SKIP() << "no mount namespace for a private hosts file";
        EXPECT_EQ(rc, kFine) << (proxy ? proxy->Log() : std::string());
        EXPECT_TRUE(WaitUntil([&] { return peer.Received(1) == "over IPv4"; }, 20s)) << peer.Received(1);
    }
}

TEST(KestrowDualStack, RtspSessionsByADualStackNameStream) {
    if (!kChildMayStartThreads) GTEST_SKIP() << "threads in a forked child end it under ThreadSanitizer";
    // Over UDP the media sockets and the accepted sender follow the address
    // reached, not the name's first one.
    struct Case {
        const char* name;
        int code;
        int overlapped;
    };
    const Case cases[] = {
        {"UDP, blocking connect", 100, 0},
        {"UDP, overlapped connect", 100, 1},
        {"interleaved, overlapped connect", 101, 1},
    };
    peertest::PythonPeer server = rtsptest::GstServer();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string url = "rtsp://dualstack.test:" + std::to_string(server.Port()) + "/h264";
        int rc = testsupport::RunWithHostsFile(kHosts, [&] {
            rtsptest::Recorder recorder;
            Live5::CIOService service;
            if (service.Start(1, 2) != 1) return int{kNotOpened};
            Live5ConnectInfo info = rtsptest::ConnectRecord(0, url, c.code, &recorder);
            info.overlappedConnect = c.overlapped;
            if (service.OpenSession(info) != 1) return int{kNotOpened};
            if (!WaitUntil([&] { return recorder.Noted(1, 0); }, 30s)) return int{kNotConnected};
            if (!WaitUntil([&] { return recorder.Frames(Live5::RTSP::kCodecH264) >= 5; }, 30s))
                return int{kNoFrames};
            return int{kFine};
        });
        if (rc == -1) GTEST_SKIP() << "no mount namespace for a private hosts file";
        EXPECT_EQ(rc, kFine) << server.Log();
    }
}

}  // namespace dual_stack_test
