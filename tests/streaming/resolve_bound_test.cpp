// A session opened by a name whose name server never answers hands its
// caller (a window's thread, for an overlapped connect) back within the
// resolve bound, not after the resolver's own tries; so does one whose proxy
// is named so. Each case runs in a child with a silent name server of its own.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/net/socket.h"
#include "streaming/kestrow/io_service.h"
#include "tests/streaming/kestrow_support.h"
#include "tests/support/hosts_file.h"

namespace resolve_bound_test {

using namespace kestrowtest;

// Child results: 0 as expected, else what went wrong.
enum Outcome { kFine = 0, kNotStarted = 1, kWrongResult = 2, kDidNotWait = 3, kHeldTooLong = 4 };

TEST(KestrowResolveBound, ANameNobodyAnswersForReturnsToTheCallerWithinTheBound) {
    if (!kChildMayStartThreads) GTEST_SKIP() << "threads in a forked child end it under ThreadSanitizer";
    struct Case {
        const char* name;
        const char* host;
        int overlapped;
        const char* proxyHost;
        int opened;  // -1: either (a proxy that does not resolve is left out)
    };
    const Case cases[] = {
        {"overlapped connect", "camera.lab.test", 1, nullptr, 0},
        {"blocking connect", "camera.lab.test", 0, nullptr, 0},
        {"overlapped connect through a proxy named so", "127.0.0.1", 1, "proxy.lab.test", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int rc = testsupport::RunWithSilentNameServer("127.0.0.1 localhost\n", [&] {
            Receiver receiver;
            Live5::CIOService service;
            service.SetClientMaker(MakerFor(std::make_shared<Probe>()));
            if (service.Start(1, 2) != 1) return int{kNotStarted};
            const std::string url = UrlFor(9, c.host);
            Live5ConnectInfo info = ConnectInfo(0, url, &receiver, c.overlapped);
            info.useProxy = c.proxyHost != nullptr ? 1 : 0;
            info.proxyHost = c.proxyHost;
            info.proxyPort = 3128;
            const auto began = std::chrono::steady_clock::now();
            const int opened = service.OpenSession(info);
            const auto took = std::chrono::steady_clock::now() - began;
            const auto bound = std::chrono::milliseconds(platform::net::kResolveTimeoutMs);
            if (c.opened >= 0 && opened != c.opened) return int{kWrongResult};
            // The resolver alone would try for minutes.
            if (took < bound - 200ms) return int{kDidNotWait};
            if (took > bound + 30s) return int{kHeldTooLong};
            return int{kFine};
        });
        if (rc == -1) GTEST_SKIP() << "no namespaces for a private name server";
        EXPECT_EQ(rc, kFine);
    }
}

}  // namespace resolve_bound_test
