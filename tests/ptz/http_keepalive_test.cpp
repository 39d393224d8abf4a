// The keep-alive registries of the library (15 s) and of the setup plug-in
// (30 s) with a test clock and a short real period: who is asked when, what a
// failed keep-alive does, and one thread per registry for all its clients.

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "plugin/ptz/swivant_iv.h"
#include "ptz/http/swivant2.h"
#include "tests/ptz/http_peers.h"
#include "tests/ptz/keepalive_clock.h"

using namespace ptz_test;
using ptz::http::KeepAliveRegistry;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace http_keepalive_test {

// Tests which clients a keep-alive pass asks, skips or drops, with the time set by hand.
// QuickRegistry puts the test clock on a registry the tests share, and its destructor restores the
// product's clock and period. A test connects with Open, may send a command to stamp the client's
// keep time, lets quick passes run with Start, then moves the clock with At, which returns once a
// whole pass has seen the new time. Results are read from the device's requests, the keep time and
// the registry's list of clients.
template <class Client>
void Open(Client& client, const PtzDevice& device) {
    ASSERT_EQ(client.Connect("127.0.0.1", device.Port(), 0, nullptr, 0, nullptr, nullptr), 1);
    // No user or password, so the requests carry no Authorization line.
    client.SetBaseUrl("/ptz/control.php", nullptr, nullptr);
}

// Read without a QuickRegistry, so these are the product's own values. The idle limits stay in
// force under the test clock too: the times 20 and 31 used below follow from 15 and 30.
TEST(PtzKeepAlive, ProductPeriodsAndIdleTimes) {
    EXPECT_EQ(ptz::http::LibraryKeepAliveRegistry().Period(), std::chrono::milliseconds(15000));
    EXPECT_EQ(ptz::http::LibraryKeepAliveRegistry().IdleSeconds(), 15);
    EXPECT_EQ(plugin_ptz::PluginKeepAliveRegistry().Period(), std::chrono::milliseconds(30000));
    EXPECT_EQ(plugin_ptz::PluginKeepAliveRegistry().IdleSeconds(), 30);
}

TEST(PtzKeepAlive, AClientIdleFor10SecondsIsSkippedOneIdleFor20IsAsked) {
    TempDir dir;
    PtzDevice device(dir);
    QuickRegistry quick(ptz::http::LibraryKeepAliveRegistry());
    CSwivant2 client;
    Open(client, device);
    ASSERT_EQ(client.DoPtzControl("ch=1&move=stop", HTTP_GET), 0);
    // A command stamps the client with the registry's clock; idle seconds count from here.
    EXPECT_EQ(client.GetKeepTime(), kStart);
    quick.Start();
    // 10 idle seconds are under the library's limit of 15 and 20 are over it. The keep-alive at 20
    // renews the stamp, so at 21 only 1 second has passed.
    quick.At(10);
    EXPECT_TRUE(KeepAlives(device).empty());
    quick.At(20);
    quick.At(21);  // asked once: the keep-alive was a send
    EXPECT_THAT(KeepAlives(device), ElementsAre("1 " + KeepAliveAt(20)));
    EXPECT_EQ(client.GetKeepTime(), kStart + 20);
    EXPECT_EQ(device.Request(2), KeepAliveAt(20) +
                                     "\r\nAccept: */*\r\nUser-Agent: Vardex PTZ2\r\nHost: 127.0.0.1\r\n"
                                     "Connection: Keep-Alive\r\n\r\n");
}

TEST(PtzKeepAlive, AFailedKeepAliveDropsTheClientForGood) {
    TempDir dir;
    PtzDevice device(dir, "refuse-keepalive");
    auto& registry = ptz::http::LibraryKeepAliveRegistry();
    QuickRegistry quick(registry);
    CSwivant2 client;
    Open(client, device);
    EXPECT_TRUE(registry.Threads().Contains(&client));
    quick.Start();
    quick.At(16);  // never sent: asked at once; the device hangs up
    EXPECT_THAT(KeepAlives(device), ElementsAre("1 " + KeepAliveAt(16)));
    EXPECT_EQ(client.IsConnected(), 0);
    EXPECT_FALSE(registry.Threads().Contains(&client));

    // Connecting does not register a client again, so even at 100 the count stays at the 1
    // keep-alive from before, while ordinary commands still work.
    Open(client, device);  // connected again, but no longer registered
    quick.At(100);
    EXPECT_EQ(KeepAlives(device).size(), 1u);
    EXPECT_EQ(client.DoPtzControl("ch=1&move=stop", HTTP_GET), 0);
}

TEST(PtzKeepAlive, ThePluginsIdleRemoteSendsOneKeepAliveBetween30And60Seconds) {
    TempDir dir;
    PtzDevice device(dir);
    QuickRegistry quick(plugin_ptz::PluginKeepAliveRegistry());
    CSwivantIV remote;
    Open(remote, device);
    ASSERT_EQ(remote.DoPtzControl("ch=1&move=stop", HTTP_GET), 0);
    quick.Start();
    // A pass at every second of the 45 idle seconds, more than the product's one per 30 s.
    for (int second = 1; second <= 45; ++second)
        quick.At(second);
    const auto keepAlives = KeepAlives(device);
    ASSERT_EQ(keepAlives.size(), 1u);
    // 31 and not 30: the idle time must exceed the limit. The stamp then moves to 31, leaving 14
    // idle seconds up to 45, too few for a second one.
    EXPECT_EQ(keepAlives[0], "1 " + KeepAliveAt(31));
    EXPECT_THAT(device.Request(2), HasSubstr("User-Agent: Ventora4 Analytics CSwivantIV\r\n"));
}

TEST(PtzKeepAlive, AnUnconnectedPluginClientIsNeverAskedTheLibrarysIsDropped) {
    QuickRegistry plugin(plugin_ptz::PluginKeepAliveRegistry());
    QuickRegistry library(ptz::http::LibraryKeepAliveRegistry());
    CSwivantIV remote;
    CSwivant2 client;
    plugin.Start();
    library.Start();
    // Both registries read the same g_now, so the second At leaves the time as it is and waits for
    // the other registry's own passes.
    plugin.At(1000);
    library.At(1000);
    EXPECT_TRUE(plugin_ptz::PluginKeepAliveRegistry().Threads().Contains(&remote));
    EXPECT_EQ(remote.GetKeepTime(), 0);
    EXPECT_FALSE(ptz::http::LibraryKeepAliveRegistry().Threads().Contains(&client));
}

template <class Client>
void ExpectOneThreadForTwoClients(KeepAliveRegistry& registry) {
    auto& threads = registry.Threads();
    // Counts are compared with their values at the start, because earlier tests ran threads on the
    // same registry. No other client of it may be alive here, or its thread would already be
    // running.
    const int started = threads.ThreadsStarted(), ended = threads.ThreadsEnded();
    auto first = std::make_unique<Client>();
    auto second = std::make_unique<Client>();
    EXPECT_EQ(threads.ThreadsStarted(), started + 1);
    first.reset();
    EXPECT_EQ(threads.ThreadsEnded(), ended);  // still running for the second
    second.reset();
    EXPECT_EQ(threads.ThreadsStarted(), started + 1);
    // Checked right after the reset, so the last client's destructor must not return before the
    // thread has ended.
    EXPECT_EQ(threads.ThreadsEnded(), ended + 1);  // stopped and joined once
}

TEST(PtzKeepAlive, EachRegistryRunsOneThreadForAllItsClients) {
    ExpectOneThreadForTwoClients<CSwivant2>(ptz::http::LibraryKeepAliveRegistry());
    ExpectOneThreadForTwoClients<CSwivantIV>(plugin_ptz::PluginKeepAliveRegistry());
}

}  // namespace http_keepalive_test
