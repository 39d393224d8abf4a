// Both HTTP clients give up a connect to a host that never answers within
// their connect bound, also when the request's own time-out is longer.

#include <chrono>

#include <gtest/gtest.h>

#include "common/http_request.h"
#include "plugin/protocol/http_request.h"
#include "tests/support/silent_host.h"

namespace connect_bound_test {

using std::chrono::milliseconds;

TEST(HttpConnectBound, BothClientsGiveUpOnASilentHostWithinTheirBound) {
    testsupport::SilentHost host;
    SKIP_WITHOUT_SILENT_HOST(host);

    common::CHTTPRequest mainClient;
    int done = -1;
    milliseconds took = host.Time([&] {
        done = mainClient.ExecuteRequest("/", nullptr, host.Address().c_str(), 80, 0,
                                         common::CHTTPRequest::kGet, nullptr, nullptr, 0, 60000);
    });
    EXPECT_EQ(done, 0);
    testsupport::ExpectGaveUpWithin(took, milliseconds(common::CHTTPRequest::kConnectTimeoutMs));

    protocol::CHTTPRequest pluginClient;
    done = -1;
    took = host.Time([&] {
        done = pluginClient.ExecuteRequest(host.Address().c_str(), "/", 80, nullptr, 0,
                                           protocol::CHTTPRequest::kGet, "", "", 0, 60000);
    });
    EXPECT_EQ(done, 0);
    EXPECT_FALSE(pluginClient.RequestSent());
    testsupport::ExpectGaveUpWithin(took, milliseconds(protocol::CHTTPRequest::kConnectTimeoutMs));
}

}  // namespace connect_bound_test
