// The main program's HTTP client tries every address of a name in order: one
// that resolves to ::1 first still reaches a server listening on IPv4 only.

#include <gtest/gtest.h>

#include <string>

#include "common/http_request.h"
#include "tests/plugin_protocol/peers.h"

TEST(DualStack, ANameWithIpv6FirstReachesAnIpv4OnlyServer) {
    bool skipped = false;
    std::string seen = protocol_test::AskByDualStackName(
        [](const char* host, uint16_t port) {
            common::CHTTPRequest request;
            return request.ExecuteRequest("/dual", nullptr, host, port, 0, common::CHTTPRequest::kGet,
                                          nullptr, nullptr, 0, 3000) == 1 &&
                   request.StatusCode() == 200;
        },
        skipped);
    if (skipped) GTEST_SKIP() << "no mount namespace for a private hosts file";
    EXPECT_EQ(seen.rfind("GET /dual ", 0), 0u) << seen;
}
