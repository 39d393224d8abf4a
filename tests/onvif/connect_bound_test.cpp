// The ONVIF transport gives up a connect to a host that never answers within
// its connect bound, also when the request's own time-out is longer.

#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "onvif/onvif_manage.h"
#include "onvif/transport.h"
#include "tests/support/silent_host.h"

namespace connect_bound_test {

using std::chrono::milliseconds;

TEST(OnvifConnectBound, TheTransportGivesUpOnASilentHostWithinItsBound) {
    testsupport::SilentHost host;
    SKIP_WITHOUT_SILENT_HOST(host);
    onvif::Transport transport(60);
    onvif::HttpReply reply;
    std::string error;
    int done = -1;
    const milliseconds took = host.Time([&] {
        done = transport.Post("http://" + host.Address() + "/onvif/device_service", "", "<x/>", reply, error);
    });
    EXPECT_NE(done, kOnvifOk);
    EXPECT_FALSE(error.empty());
    testsupport::ExpectGaveUpWithin(took, milliseconds(onvif::Transport::kConnectTimeoutMs));
}

}  // namespace connect_bound_test
