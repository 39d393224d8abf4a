// Every PTZ client gives up a connect to a host that never answers within its
// own bound, not the system's two minutes.

#include <chrono>

#include <gtest/gtest.h>

#include "plugin/ptz/swivant_iv.h"
#include "ptz/bridge/serial_bridge_client.h"
#include "ptz/http/swivant2.h"
#include "tests/support/silent_host.h"

namespace connect_bound_test {

using std::chrono::milliseconds;

// Times a connect to a silent host for two HTTP clients and the serial bridge client, and expects
// failure within the bound each class declares. The template serves both HTTP classes, which take
// the same Connect arguments; the bridge takes only host and port, so the test body times it
// directly.
template <class Client>
void ExpectHttpClientGivesUp(const testsupport::SilentHost& host) {
    Client client;
    int connected = -1;
    const milliseconds took = host.Time(
        [&] { connected = client.Connect(host.Address().c_str(), 80, 0, nullptr, 0, nullptr, nullptr); });
    EXPECT_EQ(connected, 0);
    testsupport::ExpectGaveUpWithin(took, milliseconds(Client::kConnectTimeoutMs));
}

TEST(PtzConnectBound, EachClientGivesUpOnASilentHostWithinItsBound) {
    testsupport::SilentHost host;
    SKIP_WITHOUT_SILENT_HOST(host);
    ExpectHttpClientGivesUp<CSwivant2>(host);
    ExpectHttpClientGivesUp<CSwivantIV>(host);

    ptz::bridge::SerialBridgeClient bridge;
    // The bridge reports failure as -1 where the HTTP clients give 0. Each start value differs
    // from its failure value, so an unset result cannot pass.
    int connected = 0;
    const milliseconds took = host.Time([&] { connected = bridge.Connect(host.Address().c_str(), 4001); });
    EXPECT_EQ(connected, -1);
    testsupport::ExpectGaveUpWithin(took, milliseconds(ptz::bridge::SerialBridgeClient::kConnectTimeoutMs));
}

}  // namespace connect_bound_test
