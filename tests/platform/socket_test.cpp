/*
 * Runs the socket layer against real loopback sockets, mostly with both ends in one test body. A
 * Listener supplies a bound address with a port the kernel chose, ConnectTo gives the client end,
 * and Accept then takes the matching server end from the listen queue. Helper threads appear only
 * where a single thread would block on itself: draining a large transfer, or cancelling a look-up
 * in progress. The timing tests check a lower and an upper bound, so both giving up early and
 * hanging are caught. Two tests need private name resolution and skip themselves where the system
 * does not allow it.
 */
#include "platform/net/socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/net/cancel.h"
#include "tests/support/hosts_file.h"

namespace net = platform::net;
using Clock = std::chrono::steady_clock;

namespace socket_test {

// A listening socket on a loopback address with an ephemeral port.
struct Listener {
    net::Socket sock;
    net::Address address;

    // Port 0 lets the kernel pick a free port at bind, so tests can run side by side. getsockname
    // must come last: it overwrites the stored address with the chosen port, and both Port() and
    // everyone connecting to address depend on that. The checks are EXPECT because gtest's fatal
    // assertions do not compile in a constructor.
    explicit Listener(const char* host = "127.0.0.1", int backlog = 16) {
        EXPECT_EQ(net::Resolve(host, 0, address), 0);
        EXPECT_TRUE(sock.Open(address));
        int on = 1;
        // Has to precede bind, which is where the option is consulted.
        setsockopt(sock.Fd(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        EXPECT_EQ(bind(sock.Fd(), address.Raw(), address.length), 0);
        EXPECT_EQ(listen(sock.Fd(), backlog), 0);
        socklen_t len = sizeof address.storage;
        getsockname(sock.Fd(), reinterpret_cast<sockaddr*>(&address.storage), &len);
    }
    // The port sits in a family-specific struct in network byte order, so the family picks the
    // cast and ntohs turns the value round.
    uint16_t Port() const {
        if (address.IsIpv6())
            return ntohs(reinterpret_cast<const sockaddr_in6*>(&address.storage)->sin6_port);
        return ntohs(reinterpret_cast<const sockaddr_in*>(&address.storage)->sin_port);
    }
    // Blocks until a connection is queued. A failed accept wraps -1, which is why callers look at
    // Valid().
    net::Socket Accept() { return net::Socket(accept(sock.Fd(), nullptr, nullptr)); }
};

// Works before anyone calls Accept: the kernel completes the handshake into the listen queue, so
// one thread can connect first and accept afterwards.
net::Socket ConnectTo(const Listener& l, uint32_t timeoutMs = 2000) {
    net::Socket s;
    EXPECT_TRUE(s.Open(l.address));
    EXPECT_EQ(net::Connect(s.Fd(), l.address, timeoutMs), 0);
    return s;
}

TEST(Resolve, NumericTextCarriesThePortAndBracketsIpv6) {
    struct Case {
        const char* host;
        uint16_t port;
        int family;
        const char* text;
    };
    const Case cases[] = {
        {"127.0.0.1", 80, AF_INET, "127.0.0.1:80"},
        {"::1", 8443, AF_INET6, "[::1]:8443"},
        {"127.0.0.1", 65535, AF_INET, "127.0.0.1:65535"},
    };
    for (const auto& c : cases) {
        net::Address a;
        ASSERT_EQ(net::Resolve(c.host, c.port, a), 0) << c.host;
        EXPECT_EQ(a.family, c.family);
        EXPECT_EQ(a.type, SOCK_STREAM);
        EXPECT_EQ(a.IsIpv6(), c.family == AF_INET6);
        EXPECT_EQ(net::NumericText(a), c.text);
    }
    net::Address udp;
    ASSERT_EQ(net::Resolve("127.0.0.1", 53, udp, SOCK_DGRAM, IPPROTO_UDP), 0);
    EXPECT_EQ(udp.type, SOCK_DGRAM);
    // A missing host must come back as an error code.
    EXPECT_NE(net::Resolve(nullptr, 80, udp), 0);
    EXPECT_EQ(net::NumericText(net::Address{}), "");
}

TEST(Connect, SubSecondTimeoutStillConnectsAndLeavesTheSocketBlocking) {
    for (const char* host : {"127.0.0.1", "::1"}) {
        Listener l(host);
        net::Socket s;
        ASSERT_TRUE(s.Open(l.address));
        EXPECT_EQ(net::Connect(s.Fd(), l.address, 300), 0) << host;
        // A timed connect must not leave the flag set, or later reads would return EAGAIN at once
        // instead of waiting.
        EXPECT_EQ(fcntl(s.Fd(), F_GETFL) & O_NONBLOCK, 0);
        // Close-on-exec keeps the descriptor from leaking into programs started later.
        EXPECT_NE(fcntl(s.Fd(), F_GETFD) & FD_CLOEXEC, 0);
    }
}

TEST(Connect, ClosedPortIsRefusedWithAndWithoutTimeout) {
    net::Address a;
    uint16_t port;
    {
        // The address is copied out before the block ends, because the listener closes there.
        Listener l;
        port = l.Port();
        a = l.address;
    }  // closed again: nothing listens on the port now
    for (uint32_t timeout : {0u, 2000u}) {
        net::Socket s;
        ASSERT_TRUE(s.Open(a));
        auto start = Clock::now();
        EXPECT_EQ(net::Connect(s.Fd(), a, timeout), ECONNREFUSED) << "port " << port;
        // Loopback answers a closed port immediately, so a slow result would mean the 2000 ms were
        // waited out despite the refusal.
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));
    }
}

TEST(Connect, PeerThatNeverAnswersTimesOutAfterTheMilliseconds) {
    // A listener whose accept queue is full drops further SYNs, like a host that does not answer.
    Listener l("127.0.0.1", 0);
    std::vector<net::Socket> fillers;
    bool dropped = false;
    // How many connections a backlog of 0 still admits is up to the kernel, so the loop connects
    // until one times out. Nothing accepts here, so each success uses up a queue place.
    for (int i = 0; i < 8 && !dropped; ++i) {
        net::Socket s;
        ASSERT_TRUE(s.Open(l.address));
        auto start = Clock::now();
        int rc = net::Connect(s.Fd(), l.address, 400);
        auto waited = Clock::now() - start;
        if (rc == ETIMEDOUT) {
            dropped = true;
            // The 390 leaves 10 ms for timer rounding below the requested 400; the upper bound
            // leaves room for a busy machine.
            EXPECT_GE(waited, std::chrono::milliseconds(390));
            EXPECT_LT(waited, std::chrono::milliseconds(1500));
            // Blocking mode has to come back on the timeout path too, not just after success.
            EXPECT_EQ(fcntl(s.Fd(), F_GETFL) & O_NONBLOCK, 0);
        } else {
            ASSERT_EQ(rc, 0);
            fillers.push_back(std::move(s));
        }
    }
    EXPECT_TRUE(dropped);
}

// A name that resolves to ::1 first reaches a server that listens on IPv4 only.
TEST(ConnectAny, ADualStackNameReachesAnIpv4OnlyServer) {
    Listener ipv4("127.0.0.1");
    const uint16_t port = ipv4.Port();
    // The callback reports by number: 0 is success, 1 to 5 name the check that failed, and -1
    // means the private hosts file could not be set up.
    int rc = testsupport::RunWithHostsFile("::1 dualstack.test\n127.0.0.1 dualstack.test\n", [port] {
        std::vector<net::Address> all;
        if (net::ResolveAll("dualstack.test", port, all) != 0) return 1;
        if (all.size() != 2 || all[0].family != AF_INET6 || all[1].family != AF_INET) return 2;
        net::Address first;
        if (net::Resolve("dualstack.test", port, first) != 0 || !first.IsIpv6()) return 3;
        net::Socket s;
        net::Address used;
        // The listener is bound to the IPv4 loopback only, so the first address is refused and the
        // call has to move on to the second.
        if (net::ConnectAny(all, 2000, s, used) != 0) return 4;
        if (used.family != AF_INET || !s.Valid()) return 5;
        return 0;
    });
    if (rc == -1) GTEST_SKIP() << "no mount namespace for a private hosts file";
    EXPECT_EQ(rc, 0);
    EXPECT_TRUE(ipv4.Accept().Valid());
}

// The look-up runs on a thread of its own: a name the hosts file knows keeps
// its addresses and their order; one left to a name server that never answers
// holds the caller for the bound only, and a given-up request not even that.
TEST(ResolveAll, ASilentNameServerHoldsTheCallerForTheBoundOnly) {
    int rc = testsupport::RunWithSilentNameServer("::1 dualstack.test\n127.0.0.1 dualstack.test\n", [] {
        std::vector<net::Address> all;
        if (net::ResolveAll("dualstack.test", 80, all) != 0 || all.size() != 2 || !all[0].IsIpv6()) return 1;
        if (net::FirstIpv4Text("dualstack.test") != "127.0.0.1") return 2;
        const auto bound = std::chrono::milliseconds(net::kResolveTimeoutMs);
        const auto start = Clock::now();
        // The vector still holds two addresses from the look-up above, so finding it empty shows
        // that a failing call clears its output.
        if (net::ResolveAll("camera.lab.test", 80, all) != EAI_AGAIN || !all.empty()) return 3;
        const auto took = Clock::now() - start;
        // The resolver alone would try for minutes.
        if (took < bound - std::chrono::milliseconds(200) || took > bound + std::chrono::seconds(30))
            return 4;

        auto cancellation = std::make_shared<net::Cancellation>();
        // Written by the asking thread and read only after join, so it needs no lock.
        int given = 0;
        std::thread asking([&] {
            net::CancelScope scope(cancellation);
            std::vector<net::Address> none;
            given = net::ResolveAll("other.lab.test", 80, none);
        });
        // Gives the look-up time to start waiting, so that Cancel meets a wait in progress.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        cancellation->Cancel();
        asking.join();
        // Only a wait that ended before its bound answers so.
        if (given != EAI_CANCELED) return 5;
        return 0;
    });
    if (rc == -1) GTEST_SKIP() << "no namespaces for a private name server";
    EXPECT_EQ(rc, 0) << "the number of the check that failed";
}

TEST(ConnectAny, AnAddressThatNeverAnswersLeavesTimeForTheNext) {
    // A listener whose accept queue is full drops further SYNs, like a host that does not answer.
    Listener silent("127.0.0.1", 0);
    std::vector<net::Socket> fillers;
    for (int i = 0; i < 8; ++i) {
        net::Socket s;
        ASSERT_TRUE(s.Open(silent.address));
        if (net::Connect(s.Fd(), silent.address, 300) != 0) break;
        fillers.push_back(std::move(s));
    }
    Listener answering("127.0.0.1");
    net::Socket s;
    net::Address used;
    // The first may take half the second, the rest is left for the next.
    ASSERT_EQ(net::ConnectAny({silent.address, answering.address}, 1200, s, used), 0);
    EXPECT_EQ(net::NumericText(used), net::NumericText(answering.address));
    // Every address failing gives the last one's error; none at all, a failure too.
    Listener gone;
    net::Address closed = gone.address;
    gone.sock.Close();
    EXPECT_EQ(net::ConnectAny({closed, closed}, 1000, s, used), ECONNREFUSED);
    EXPECT_NE(net::ConnectAny({}, 1000, s, used), 0);
    // With a single silent address there is nothing to fall back on, so the time-out itself is the
    // result.
    EXPECT_EQ(net::ConnectAny({silent.address}, 300, s, used), ETIMEDOUT);
}

TEST(Transfer, SendAllAndReceiveMoveEveryByteInOrder) {
    Listener l;
    net::Socket client = ConnectTo(l);
    net::Socket server = l.Accept();
    ASSERT_TRUE(server.Valid());

    // Three megabytes are meant to outgrow the socket buffers, so the sender depends on the reader
    // thread draining the other end meanwhile.
    std::vector<uint8_t> data(3 * 1024 * 1024);
    // The first term repeats every 256 bytes; the second shifts each 4096-byte block, so swapped
    // blocks show. Byte 0 is 0, while byte 4096 is 28672 + 1, which is 1 after the cast.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i * 7 + i / 4096);
    std::vector<uint8_t> got;
    std::thread reader([&] {
        uint8_t buf[8192];
        for (;;) {
            ssize_t n = net::Receive(server.Fd(), buf, sizeof buf);
            if (n <= 0) break;
            got.insert(got.end(), buf, buf + n);
        }
    });
    EXPECT_EQ(net::SendAll(client.Fd(), data.data(), data.size()), 0);
    // Ends the stream so that Receive returns 0 and the reader leaves its loop; without it join
    // would wait forever.
    shutdown(client.Fd(), SHUT_WR);
    reader.join();
    EXPECT_EQ(got, data);
}

TEST(Transfer, ReceiveTimeoutGivesEagainAfterTheMilliseconds) {
    Listener l;
    net::Socket client = ConnectTo(l);
    // Held open and silent on purpose: a closed peer would make the read return 0 instead of
    // timing out.
    net::Socket server = l.Accept();
    ASSERT_TRUE(net::SetTimeouts(client.Fd(), 250, 250));
    char c;
    auto start = Clock::now();
    EXPECT_EQ(net::Receive(client.Fd(), &c, 1), -1);
    EXPECT_TRUE(errno == EAGAIN || errno == EWOULDBLOCK);
    auto waited = Clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(240));
    EXPECT_LT(waited, std::chrono::milliseconds(1500));
}

TEST(Transfer, SendToAResetPeerFailsWithoutSigpipe) {
    Listener l;
    net::Socket client = ConnectTo(l);
    {
        net::Socket server = l.Accept();
        // Closing with zero linger sends a reset instead of an orderly end.
        net::SetZeroLinger(server.Fd());
    }  // reset by the peer
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::vector<uint8_t> data(256 * 1024, 'x');
    int rc = net::SendAll(client.Fd(), data.data(), data.size());
    // The first send may still be accepted into the buffer before the reset is noticed; the second
    // must report it. A SIGPIPE would kill the whole test program.
    if (rc == 0) rc = net::SendAll(client.Fd(), data.data(), data.size());
    EXPECT_TRUE(rc == ECONNRESET || rc == EPIPE) << rc;
}

TEST(Socket, ZeroLingerCloseResetsTheConnection) {
    Listener l;
    net::Socket server;
    {
        net::Socket client = ConnectTo(l);
        server = l.Accept();
        ASSERT_TRUE(net::SetZeroLinger(client.Fd()));
    }
    char c;
    // An orderly close would give 0 here, so -1 with ECONNRESET proves the reset.
    EXPECT_EQ(net::Receive(server.Fd(), &c, 1), -1);
    EXPECT_EQ(errno, ECONNRESET);
}

TEST(Socket, OwnershipMovesAndReleases) {
    Listener l;
    net::Socket a = ConnectTo(l);
    int fd = a.Fd();
    net::Socket b(std::move(a));
    // Reading the moved-from socket is deliberate: it must have given up the descriptor, or two
    // destructors would close the same one.
    EXPECT_FALSE(a.Valid());
    EXPECT_EQ(b.Fd(), fd);
    net::Socket c;
    c = std::move(b);
    EXPECT_EQ(c.Fd(), fd);
    int released = c.Release();
    EXPECT_EQ(released, fd);
    EXPECT_FALSE(c.Valid());
    EXPECT_NE(fcntl(released, F_GETFD), -1);  // still open: ownership went to the caller
    close(released);
}

}  // namespace socket_test
