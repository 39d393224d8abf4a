// Giving up a request from another thread ends its blocked connect or receive
// at once, and nothing it does later reaches the network.

#include "platform/net/cancel.h"

#include <cerrno>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "platform/net/socket.h"
#include "tests/support/silent_host.h"

namespace net = platform::net;

namespace cancel_test {

using std::chrono::seconds;

// Both tests share one Cancellation between two threads: the one doing network work puts it in
// force for itself with a CancelScope, and the other calls Cancel. A promise tells the cancelling
// side when the work has got far enough. The timeouts of the blocked calls are longer than the
// test accepts, so a call that merely timed out cannot pass for a cancelled one.
TEST(Cancel, GivingUpEndsABlockedReceiveAndRefusesLaterConnects) {
    testsupport::SilentListener listener;
    ASSERT_NE(listener.Port(), 0);
    auto cancellation = std::make_shared<net::Cancellation>();
    std::promise<void> connected;
    auto received = std::async(std::launch::async, [&] {
        net::CancelScope scope(cancellation);
        net::Address address;
        EXPECT_EQ(net::Resolve("127.0.0.1", listener.Port(), address), 0);
        net::Socket socket;
        net::Address used;
        EXPECT_EQ(net::ConnectAny({address}, 5000, socket, used), 0);
        net::SetTimeouts(socket.Fd(), 120000, 120000);
        connected.set_value();
        char byte = 0;
        const ssize_t n = net::Receive(socket.Fd(), &byte, 1);
        EXPECT_TRUE(net::CancelRequested());
        net::Socket again;
        const int refused = net::ConnectAny({address}, 5000, again, used);
        return std::make_pair(n, refused);
    });
    ASSERT_EQ(connected.get_future().wait_for(seconds(60)), std::future_status::ready);
    EXPECT_FALSE(cancellation->Cancelled());
    cancellation->Cancel();
    ASSERT_EQ(received.wait_for(seconds(60)), std::future_status::ready) << "the receive did not end";
    const auto [n, refused] = received.get();
    EXPECT_LE(n, 0);
    EXPECT_EQ(refused, ECANCELED);
    EXPECT_FALSE(net::CancelRequested());  // only inside the scope
}

TEST(Cancel, GivingUpEndsAConnectToASilentHost) {
    testsupport::SilentHost host;
    SKIP_WITHOUT_SILENT_HOST(host);
    auto cancellation = std::make_shared<net::Cancellation>();
    std::promise<void> started;
    // Taken before the thread starts, so the canceller only ever touches the future.
    std::future<void> startedFuture = started.get_future();
    std::thread canceller([&] {
        // If the setup below fails, the promise is never kept. The bounded wait lets the thread
        // finish, so join returns.
        if (startedFuture.wait_for(seconds(60)) != std::future_status::ready) return;
        // The promise is kept just before Connect is called, and this pause gives it time to
        // block.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        cancellation->Cancel();
    });
    int result = 0;
    const auto took = host.Time([&] {
        net::CancelScope scope(cancellation);
        net::Address address;
        // A failed ASSERT leaves only this lambda, so the join below still runs.
        ASSERT_EQ(net::Resolve(host.Address().c_str(), 80, address), 0);
        net::Socket socket;
        ASSERT_TRUE(socket.Open(address));
        started.set_value();
        result = net::Connect(socket.Fd(), address, 60000);
    });
    canceller.join();
    EXPECT_EQ(result, ECANCELED);
    EXPECT_LT(took, seconds(30));  // its own bound was a minute
}

}  // namespace cancel_test
