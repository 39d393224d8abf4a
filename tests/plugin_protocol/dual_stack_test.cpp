// The plug-ins' HTTP client tries every address of a name in order: one that
// resolves to ::1 first still reaches a server listening on IPv4 only.

#include <gtest/gtest.h>

#include <string>

#include "plugin/protocol/http_request.h"
#include "tests/plugin_protocol/peers.h"

TEST(PluginDualStack, ANameWithIpv6FirstReachesAnIpv4OnlyServer) {
    bool skipped = false;
    std::string seen = protocol_test::AskByDualStackName(
        [](const char* host, uint16_t port) {
            protocol::CHTTPRequest request;
            return request.ExecuteRequest(host, "/dual", port, nullptr, 0, protocol::CHTTPRequest::kGet,
                                          nullptr, nullptr, 0, 3000) == 1 &&
                   request.GetStatusCode() == 200;
        },
        skipped);
    if (skipped) GTEST_SKIP() << "no mount namespace for a private hosts file";
    EXPECT_EQ(seen.rfind("GET /dual ", 0), 0u) << seen;
}
