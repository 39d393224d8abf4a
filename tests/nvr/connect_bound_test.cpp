// A recorder request gives up a connect to a host that never answers within
// the recorder's connect bound.

#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "nvr/core/http.h"
#include "tests/support/silent_host.h"

namespace connect_bound_test {

using std::chrono::milliseconds;

TEST(NvrConnectBound, ARequestGivesUpOnASilentRecorderWithinItsBound) {
    testsupport::SilentHost host;
    SKIP_WITHOUT_SILENT_HOST(host);
    const nvr::TransferLimits saved = nvr::GetTransferLimits();
    nvr::SetTransferLimits(nvr::TransferLimits{});
    std::string rawHeaders;
    std::string reply;
    int done = -1;
    const milliseconds took = host.Time([&] {
        done = nvr::RequestRecorder(host.Address(), 80, "YWRtaW46", "/setup.php", nullptr, &rawHeaders,
                                    &reply, 1, 0);
    });
    nvr::SetTransferLimits(saved);
    EXPECT_EQ(done, 0);
    testsupport::ExpectGaveUpWithin(took, nvr::kRecorderConnectTimeout);
}

}  // namespace connect_bound_test
