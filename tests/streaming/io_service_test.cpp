/*
 * Runs a real CIOService against loopback sockets and checks session opening, closing, receiving,
 * notifying and stopping. The fixture installs a maker for TestClient objects that write counts
 * into a shared Probe, while the notifications they post are collected by the Receiver. A test
 * sets the probe's switches first, then opens a session, since the client reads some of them as it
 * connects. Callbacks arrive on the service's threads, so results are polled with WaitUntil, and a
 * short sleep precedes checks that nothing more has happened.
 */
#include "streaming/kestrow/io_service.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <asio/post.hpp>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/streaming/kestrow_support.h"
#include "tests/support/deadlines.h"

namespace io_service_test {

using namespace kestrowtest;
using Live5::CIOService;

class KestrowService : public ::testing::Test {
protected:
    void Start(int sessions = 4, int workers = 4) {
        service.SetClientMaker(MakerFor(probe));
        // A failed ASSERT returns from this helper only, so the test is marked as failed but its
        // body goes on.
        ASSERT_EQ(service.Start(sessions, workers), 1);
    }
    std::shared_ptr<Live5::CClient> SlotClient(int index) {
        // The slot pointer is used unchecked: the service must have been started and the index
        // must lie in its table, because Slot() gives nullptr for others. The client is copied
        // under the slot's lock, and the returned shared_ptr keeps it alive after the lock is
        // released, so holding on to the result delays the client's destruction.
        auto* slot = service.Slot(index);
        std::lock_guard<std::recursive_mutex> guard(slot->lock);
        return slot->client;
    }
    bool SlotEmpty(int index) { return SlotClient(index) == nullptr; }

    Receiver receiver;
    std::shared_ptr<Probe> probe = std::make_shared<Probe>();
    CIOService service;  // declared last: stops before the probes and receiver go
};

// A loopback listener whose accept queue is full, so further connects hang.
struct UnansweredListener {
    // The port is left at 0 for bind, so the kernel picks a free one. getsockname writes it back
    // into the same address, which the filler then connects to, so it has to run before the
    // connect. With a backlog of 0 Linux still queues one connection; the filler takes that place,
    // and nothing ever accepts it.
    UnansweredListener() : listener(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in in{};
        in.sin_family = AF_INET;
        in.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listener.Fd(), reinterpret_cast<sockaddr*>(&in), sizeof in);
        listen(listener.Fd(), 0);
        socklen_t len = sizeof in;
        getsockname(listener.Fd(), reinterpret_cast<sockaddr*>(&in), &len);
        port = ntohs(in.sin_port);
        filler = platform::net::Socket(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        connect(filler.Fd(), reinterpret_cast<sockaddr*>(&in), sizeof in);
    }
    platform::net::Socket listener;
    platform::net::Socket filler;
    uint16_t port = 0;
};

TEST(KestrowServiceStart, WorkerCountAndLimits) {
    unsigned cpus = std::thread::hardware_concurrency();
    struct Case {
        int asked;
        int workers;
    };
    // A request of 0 means two workers per CPU, so 16 on a machine with 8. A request of 1 is
    // raised to 2, and 3 is used as it is.
    const Case cases[] = {{0, 2 * static_cast<int>(cpus)}, {1, 2}, {3, 3}};
    for (const auto& c : cases) {
        CIOService service;
        ASSERT_EQ(service.Start(2, c.asked), 1);
        EXPECT_EQ(service.WorkerCount(), c.workers) << c.asked;
        EXPECT_EQ(service.MaxSessions(), 2);
        // With two sessions the valid indexes are 0 and 1; one past the end and -1 both give
        // nullptr.
        EXPECT_NE(service.Slot(1), nullptr);
        EXPECT_EQ(service.Slot(2), nullptr);
        EXPECT_EQ(service.Slot(-1), nullptr);
    }
    CIOService service;
    // Negative counts are refused for workers as well as for sessions. NewId() is then called on
    // this service although neither Start succeeded, so ids must not depend on a running service.
    EXPECT_EQ(service.Start(2, -1), 0);
    EXPECT_EQ(service.Start(-1, 2), 0);
    EXPECT_EQ(service.NewId().size(), 36u);
    EXPECT_NE(service.NewId(), service.NewId());
}

// Each refusal must come before a client exists. The maker returns nullptr for protocol 103
// without constructing anything, so `made` stays 0 in that case too.
TEST_F(KestrowService, OpenRefusesWhatItCannotMake) {
    Start();
    Peer peer({"--mode", "stall"});
    std::string url = UrlFor(peer.Port());
    EXPECT_EQ(service.OpenSession(ConnectInfo(4, url, &receiver)), 0);   // index out of range
    EXPECT_EQ(service.OpenSession(ConnectInfo(-1, url, &receiver)), 0);  // index out of range
    Live5ConnectInfo noUrl = ConnectInfo(0, url, &receiver);
    noUrl.url = nullptr;
    EXPECT_EQ(service.OpenSession(noUrl), 0);
    EXPECT_EQ(service.OpenSession(ConnectInfo(0, url, &receiver, 0, 103)), 0);  // no client for the code
    EXPECT_EQ(service.OpenSession(ConnectInfo(0, "http://127.0.0.1:0/x", &receiver)), 0);
    // A notification posted by mistake would arrive on another thread; the pause gives it time to
    // show up before the count is compared with 0.
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(receiver.Count(), 0u);
    EXPECT_EQ(probe->made, 0);
    EXPECT_TRUE(SlotEmpty(0));
}

// The blocking open returns with the connection already up, so `connected` can be read at once.
// The peer then sends 20000 bytes and closes, which reaches OnError as error 6 and comes back to
// the receiver as kind 2 with value 6.
TEST_F(KestrowService, PeerCloseEndsTheSessionOnceAndEmptiesTheSlot) {
    Start();
    Peer peer({"--mode", "close", "--send-bytes", "20000", "--delay-ms", "50"});
    std::string url = UrlFor(peer.Port());
    ASSERT_EQ(service.OpenSession(ConnectInfo(1, url, &receiver)), 1);
    EXPECT_EQ(service.Slot(1)->connected, 1);
    ASSERT_TRUE(WaitUntil([&] { return receiver.CountOf(2, 6) == 1; }));
    // The notification is posted before the slot is emptied.
    EXPECT_TRUE(WaitUntil([&] { return SlotEmpty(1); }));
    EXPECT_EQ(service.Slot(1)->connected, 0);
    EXPECT_EQ(probe->bytes, 20000);
    EXPECT_EQ(probe->errors, 1);
    EXPECT_EQ(probe->closedCalls, 1);
    EXPECT_EQ(service.RetiredCount(), 1u);
    auto notes = receiver.Notes();
    // The size is asserted first because the lines below index into the copy. Exactly two notes
    // are expected, connected and then ended; a second report of the same close would make three.
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].kind, 1);
    EXPECT_EQ(notes[0].value, 0);
    EXPECT_EQ(notes[0].sessionIndex, 1);
    EXPECT_EQ(notes[0].receiver, &receiver);
    EXPECT_EQ(notes[1].kind, 2);
}

TEST_F(KestrowService, DisconnectReturnsOnlyWhenTheSlotIsEmpty) {
    Start();
    Peer peer({"--mode", "stall"});
    std::string url = UrlFor(peer.Port());
    // The first pass has a receive pending when Disconnect is called, the second has none, so the
    // close cannot rely on a pending receive to finish it. The probe is shared by both sessions
    // and its counts keep growing, hence the differences from the values saved before each open.
    for (bool receiving : {true, false}) {
        SCOPED_TRACE(receiving ? "receive outstanding" : "nothing outstanding");
        // Must be set before OpenSession, because OnConnected reads it to decide whether to post
        // the first receive.
        probe->postOnConnect = receiving;
        int errorsBefore = probe->errors;
        int closedBefore = probe->closedCalls;
        ASSERT_EQ(service.OpenSession(ConnectInfo(0, url, &receiver)), 1);
        auto began = std::chrono::steady_clock::now();
        service.Disconnect(0);
        EXPECT_LT(std::chrono::steady_clock::now() - began, 2s);
        EXPECT_TRUE(SlotEmpty(0));
        EXPECT_EQ(service.Slot(0)->connected, 0);
        EXPECT_EQ(probe->errors, errorsBefore + 1);
        // A requested disconnect reports error 0, unlike the 6 that a close by the peer produces.
        EXPECT_EQ(probe->lastError, 0);
        EXPECT_EQ(probe->closedCalls, closedBefore + 1);
    }
    // The notifications are delivered separately from Disconnect, so they are waited for, unlike
    // the slot state, which is checked as soon as it returns. Two sessions ended with value 0, so
    // two notes are due.
    ASSERT_TRUE(WaitUntil([&] { return receiver.CountOf(2, 0) == 2; }));
    service.Disconnect(0);  // empty slot: returns at once
    service.Disconnect(7);  // outside the table
}

TEST_F(KestrowService, FailedBlockingConnectKeepsItsClientUntilTheNextOpen) {
    Start();
    // Nothing is expected to listen on this port, so the connect is refused at once instead of
    // timing out.
    uint16_t closedPort = testsupport::FreeTcpPort();
    std::string refused = UrlFor(closedPort);
    ASSERT_EQ(service.OpenSession(ConnectInfo(2, refused, &receiver)), 0);
    EXPECT_NE(SlotClient(2), nullptr);
    EXPECT_EQ(service.Slot(2)->connected, 0);
    EXPECT_EQ(service.Slot(2)->connecting, 0);
    service.Disconnect(2);
    EXPECT_NE(SlotClient(2), nullptr);  // neither connected nor connecting: left alone
    EXPECT_EQ(probe->destroyed, 0);

    Peer peer({"--mode", "stall"});
    std::string url = UrlFor(peer.Port());
    ASSERT_EQ(service.OpenSession(ConnectInfo(2, url, &receiver)), 1);
    // The first client was made for the refused connect and is destroyed when the second open
    // replaces it: two made, one destroyed. Its end is silent, with no OnError call, since it
    // never had a connection to lose.
    EXPECT_EQ(probe->made, 2);
    EXPECT_EQ(probe->destroyed, 1);
    EXPECT_EQ(probe->errors, 0);
    EXPECT_EQ(receiver.CountOf(2, 6), 0u);
}

// With an overlapped connect OpenSession returns 1 as soon as the attempt is under way, even if it
// is refused later. The outcome arrives as a kind 1 notification, with value 0 for success and 1
// for the refused port. Unlike a failed blocking connect, a failed overlapped one also empties its
// slot.
TEST_F(KestrowService, OverlappedConnectCompletesOrNotifies) {
    Start();
    Peer peer({"--mode", "stall"});
    std::string url = UrlFor(peer.Port());
    ASSERT_EQ(service.OpenSession(ConnectInfo(0, url, &receiver, 1)), 1);
    ASSERT_TRUE(WaitUntil([&] { return service.Slot(0)->connected == 1; }));
    EXPECT_EQ(service.Slot(0)->connecting, 0);
    EXPECT_TRUE(WaitUntil([&] { return receiver.CountOf(1, 0) == 1; }));

    std::string refused = UrlFor(testsupport::FreeTcpPort());
    ASSERT_EQ(service.OpenSession(ConnectInfo(1, refused, &receiver, 1)), 1);
    ASSERT_TRUE(WaitUntil([&] { return receiver.CountOf(1, 1) == 1; }));
    EXPECT_TRUE(WaitUntil([&] { return SlotEmpty(1); }));
    // A successful connect reports through OnConnected and the refused one through Notify, so just
    // the second is counted here. The first session is still open, which leaves closedCalls at 1
    // as well.
    EXPECT_EQ(probe->connectNotifies, 1);
    EXPECT_EQ(probe->closedCalls, 1);
    EXPECT_EQ(probe->errors, 0);
}

TEST_F(KestrowService, DisconnectDuringAnOutstandingConnect) {
    Start();
    UnansweredListener listener;
    std::string url = UrlFor(listener.port);
    ASSERT_EQ(service.OpenSession(ConnectInfo(3, url, &receiver, 1)), 1);
    // Long enough for a loopback connect to succeed or be refused; `connecting` still being 1
    // afterwards shows that the attempt is really pending when Disconnect is called.
    std::this_thread::sleep_for(200ms);
    ASSERT_EQ(service.Slot(3)->connecting, 1);
    service.Disconnect(3);
    EXPECT_TRUE(SlotEmpty(3));
    EXPECT_EQ(service.Slot(3)->connecting, 0);
    EXPECT_EQ(probe->connectNotifies, 1);
    // Either value is accepted for the abandoned connect, but there must be a single notification.
    // OnError stays uncalled because the session was never connected.
    EXPECT_TRUE(probe->connectValue == 1 || probe->connectValue == 2) << probe->connectValue;
    EXPECT_EQ(probe->closedCalls, 1);
    EXPECT_EQ(probe->errors, 0);
}

TEST_F(KestrowService, CloseWaitsForARunningReceiveHandler) {
    Start();
    Peer peer({"--mode", "trickle", "--interval-ms", "50"});
    // The handler captures these locals by reference, so the session has to be closed before the
    // test body returns.
    std::atomic<bool> inHandler{false};
    std::atomic<int64_t> handlerEnd{0};
    // This delay comes after duringReceive, so a handler runs for about 600 ms: handlerEnd is
    // stored halfway, and inReceive drops to 0 only at the end. The inReceive check after
    // Disconnect therefore covers the second half as well.
    probe->receiveDelayMs = 300;
    probe->duringReceive = [&] {
        inHandler = true;
        std::this_thread::sleep_for(300ms);
        handlerEnd = std::chrono::steady_clock::now().time_since_epoch().count();
    };
    std::string url = UrlFor(peer.Port());
    ASSERT_EQ(service.OpenSession(ConnectInfo(0, url, &receiver)), 1);
    ASSERT_TRUE(WaitUntil([&] { return inHandler.load(); }));
    service.Disconnect(0);
    int64_t returned = std::chrono::steady_clock::now().time_since_epoch().count();
    EXPECT_GT(handlerEnd.load(), 0);
    EXPECT_LE(handlerEnd.load(), returned);
    EXPECT_EQ(probe->inReceive, 0);
    EXPECT_EQ(probe->errors, 1);
    EXPECT_EQ(probe->closedCalls, 1);
    // The count is read after Disconnect has returned. The 200 ms pause covers about four of the
    // peer's 50 ms intervals, so a receive still being served would change it.
    int receives = probe->receives;
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(probe->receives, receives);
}

TEST_F(KestrowService, ACloseIsNotStarvedByAStreamWhoseDataIsAlwaysReady) {
    // Every thread on one core: a handler that returned with the next data
    // already waiting took the gate back before a closer waiting for it ran.
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    cpu_set_t one;
    CPU_ZERO(&one);
    // Picks the first core this process may use, since core 0 may be outside the allowed set.
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &all)) {
            CPU_SET(cpu, &one);
            break;
        }
    }
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    // Puts the old mask back on every way out, including a failed ASSERT; otherwise later tests in
    // the same process would stay on one core.
    struct Restore {
        cpu_set_t set;
        ~Restore() { sched_setaffinity(0, sizeof set, &set); }
    } restore{all};
    Start();  // the service's threads take this thread's core
    Peer peer({"--mode", "trickle", "--interval-ms", "5"});
    std::atomic<bool> inHandler{false};
    // The handler takes 20 ms while the peer's interval is 5 ms, so about four intervals pass
    // during each call and the next data is ready when it returns.
    probe->duringReceive = [&] {
        inHandler = true;
        std::this_thread::sleep_for(20ms);
    };
    ASSERT_EQ(service.OpenSession(ConnectInfo(0, UrlFor(peer.Port()), &receiver)), 1);
    ASSERT_TRUE(WaitUntil([&] { return inHandler.load(); }));
    std::atomic<bool> closed{false};
    // On Linux the nice value belongs to a thread, so using gettid() slows the closer alone and
    // leaves the handlers at their normal priority.
    std::thread closer([&] {
        // The lowest share of the core, as a closer on a busy machine gets it only
        // now and then. Not SCHED_IDLE: beside other loads that gets almost nothing.
        setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 19);
        service.Disconnect(0);
        closed = true;
    });
    // A starved close waits as long as the stream lasts, and this one never ends.
    const bool inTime = WaitUntil([&] { return closed.load(); }, testsupport::kWorkEnds);
    if (!inTime) peer.Kill();  // the stream ends, so the closer gets in and the test can end
    // The join must run whatever the outcome, because destroying a thread that is still joinable
    // ends the process. That is why the wait result is kept and checked afterwards instead of
    // being asserted straight away.
    closer.join();
    EXPECT_TRUE(inTime) << "the close waited for the stream to end";
    EXPECT_EQ(probe->closedCalls, 1);
}

TEST_F(KestrowService, ACloseOnAnIoThreadDoesNotWaitForAHandlerRunningElsewhere) {
    // A handler may itself wait for what that thread holds (a sub-channel
    // closing its session while the session's handler closes the sub-channel):
    // the close returns at once, and the handler ends the connection when it returns.
    Start();
    Peer peer({"--mode", "trickle", "--interval-ms", "50"});
    std::atomic<bool> inHandler{false};
    std::atomic<bool> release{false};
    probe->duringReceive = [&] {
        inHandler = true;
        while (!release)
            std::this_thread::sleep_for(1ms);
    };
    ASSERT_EQ(service.OpenSession(ConnectInfo(0, UrlFor(peer.Port()), &receiver)), 1);
    ASSERT_TRUE(WaitUntil([&] { return inHandler.load(); }));
    // This reference keeps the client alive once its slot is empty, so that HasSocket() can still
    // be asked at the end.
    std::shared_ptr<Live5::CClient> client = SlotClient(0);
    ASSERT_TRUE(client);
    std::atomic<bool> closed{false};
    asio::post(service.Io(1), [client, &closed] {
        client->Close();
        closed = true;
    });
    // Keep this an EXPECT: an ASSERT would leave the test with the handler still looping on
    // `release`, a local of this function.
    EXPECT_TRUE(WaitUntil([&] { return closed.load(); }, 20s));
    EXPECT_EQ(probe->inReceive, 1);  // the handler is still running
    // Lets the handler return. Only then may the error be reported and the slot emptied, which the
    // next wait checks.
    release = true;
    EXPECT_TRUE(WaitUntil([&] { return closed.load() && probe->errors == 1 && SlotEmpty(0); }, 20s));
    EXPECT_EQ(probe->closedCalls, 1);
    EXPECT_FALSE(client->HasSocket());
}

TEST_F(KestrowService, AFailingHandlerEndsItsConnection) {
    Start();
    Peer peer({"--mode", "trickle", "--interval-ms", "20"});
    std::string url = UrlFor(peer.Port());
    probe->throwOnReceive = true;
    ASSERT_EQ(service.OpenSession(ConnectInfo(0, url, &receiver)), 1);
    // The empty slot is waited for too, because the same index is opened again below.
    ASSERT_TRUE(WaitUntil([&] { return probe->errors == 1 && SlotEmpty(0); }));
    EXPECT_EQ(probe->receives, 1);
    probe->throwOnReceive = false;
    // The first session used up one receive before it threw. The second returns 0 at count 2 and
    // -1 at count 3, so it ends after two receives of its own.
    probe->failAfterReceives = 3;
    ASSERT_EQ(service.OpenSession(ConnectInfo(0, url, &receiver)), 1);
    ASSERT_TRUE(WaitUntil([&] { return probe->errors == 2 && SlotEmpty(0); }));
    EXPECT_EQ(probe->receives, 3);  // counted over both sessions
    EXPECT_EQ(probe->closedCalls, 2);
}

TEST_F(KestrowService, OneReceiveAtATimePerClientWithAllDelivered) {
    constexpr int kSessions = 6;
    std::vector<std::shared_ptr<Probe>> probes;
    for (int i = 0; i < kSessions; ++i)
        probes.push_back(std::make_shared<Probe>());
    // The fixture's Start() is not used here, as it would install the maker with the single shared
    // probe. Separate probes are needed to see overlapping receives per client.
    service.SetClientMaker(MakerFor(probes));
    ASSERT_EQ(service.Start(kSessions, 4), 1);
    Peer peer({"--mode", "stream", "--rate", "3000000", "--frame", "1400", "--seconds", "1.5"});
    std::string url = UrlFor(peer.Port());
    for (int i = 0; i < kSessions; ++i)
        ASSERT_EQ(service.OpenSession(ConnectInfo(i, url, &receiver, i % 2)), 1);
    ASSERT_TRUE(WaitUntil(
        [&] {
            // A "sent" line is expected for each connection, so six of them mean the peer's totals
            // are complete. Odd sessions connect overlapped and even ones blocking, which mixes
            // both paths.
            std::string log = peer.Log();
            size_t n = 0;
            for (size_t at = log.find("sent "); at != std::string::npos; at = log.find("sent ", at + 1))
                ++n;
            return n == kSessions;
        },
        15s));
    // "sent <connection> <bytes>" for each connection; connections arrive in any order,
    // so compare the sums.
    std::string log = peer.Log();
    int64_t sent = 0;
    for (size_t at = log.find("sent "); at != std::string::npos; at = log.find("sent ", at + 1)) {
        // Skips the five characters of "sent " and finds the space after the connection number. In
        // "sent 3 4200" the search starts at the 3, and stoll reads 4200.
        size_t space = log.find(' ', at + 5);
        sent += std::stoll(log.substr(space + 1));
    }
    // Summed again on every poll, because the last bytes may still be on their way to the handlers
    // when the peer logs its total.
    auto received = [&] {
        int64_t sum = 0;
        for (auto& p : probes)
            sum += p->bytes;
        return sum;
    };
    ASSERT_TRUE(WaitUntil([&] { return received() == sent; }, 10s)) << received() << " of " << sent;
    for (auto& p : probes) {
        EXPECT_EQ(p->maxInReceive, 1);
        EXPECT_GT(p->bytes, 0);
    }
    for (int i = 0; i < kSessions; ++i)
        service.Disconnect(i);
}

TEST_F(KestrowService, NotificationsArriveInOrderWithoutLocksHeld) {
    Start(2, 2);
    constexpr int kProducers = 4;
    constexpr int kEach = 500;
    // Holds the newest value seen from each producer. Starting at -1 makes 0 the first value
    // expected.
    std::vector<int> last(kProducers, -1);
    std::atomic<int> outOfOrder{0}, echoes{0}, delivered{0};
    receiver.onNotify = [&](const Live5NotifyInfo& info) {
        // Kinds 0 to 3 are producer numbers, so 9 is free to mark the echoes, which must not enter
        // the order check or be echoed again.
        if (info.kind == 9) {
            ++echoes;
            return;
        }
        ++delivered;
        int producer = info.kind;
        if (info.value != last[static_cast<size_t>(producer)] + 1) ++outOfOrder;
        last[static_cast<size_t>(producer)] = info.value;
        if (info.value % 100 == 0) {
            // Would deadlock if the queue or a slot lock were held around us.
            service.PostNotify(1, &receiver, info.value, 9, nullptr);
            std::lock_guard<std::recursive_mutex> guard(service.Slot(0)->lock);
        }
        // Happens once per producer, so four times. The service has to survive it and go on with
        // value 251.
        if (info.value == 250) throw std::runtime_error("receiver trouble");
    };
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p) {
        producers.emplace_back([&, p] {
            for (int v = 0; v < kEach; ++v)
                service.PostNotify(0, &receiver, v, p, nullptr);
        });
    }
    for (auto& t : producers)
        t.join();
    // Neither post may be delivered. The first would be seen as producer 1 sending value 1 after
    // 499, which counts as out of order and spoils the totals.
    service.PostNotify(2, &receiver, 1, 1, nullptr);  // index outside the table
    service.PostNotify(0, nullptr, 1, 1, nullptr);    // no receiver
    ASSERT_TRUE(
        WaitUntil([&] { return delivered == kProducers * kEach && echoes == kProducers * kEach / 100; }));
    EXPECT_EQ(outOfOrder, 0);
    // The callback counts a delivery before the receiver records its note, so the last note may
    // still be missing when the wait ends. The expected total is 2000 values plus 20 echoes minus
    // 4 that threw, 2016.
    std::this_thread::sleep_for(50ms);
    // The notes of the four deliveries that threw were not recorded.
    EXPECT_EQ(receiver.Count(),
              static_cast<size_t>(kProducers * kEach + kProducers * kEach / 100 - kProducers));
}

TEST_F(KestrowService, StopCompletesWhileReceiversKeepPosting) {
    Start(8, 2);
    Peer peer({"--mode", "stream", "--rate", "2000000", "--frame", "1000", "--seconds", "30"});
    std::string url = UrlFor(peer.Port());
    std::atomic<bool> stopped{false};
    std::atomic<int> afterStop{0};
    // Every delivery posts a successor, so the queue never drains by itself and Stop() cannot wait
    // for it to become empty. The 30 seconds given to the peer likewise exceed the 5 allowed for
    // stopping.
    receiver.onNotify = [&](const Live5NotifyInfo& info) {
        if (stopped) ++afterStop;
        std::this_thread::sleep_for(2ms);
        service.PostNotify(info.sessionIndex, &receiver, info.value, 5, nullptr);  // keeps the queue busy
    };
    probe->duringReceive = [&] {
        if (stopped) ++afterStop;
        service.PostNotify(0, &receiver, 0, 6, nullptr);
    };
    for (int i = 0; i < 8; ++i)
        ASSERT_EQ(service.OpenSession(ConnectInfo(i, url, &receiver, i % 2)), 1);
    ASSERT_TRUE(WaitUntil([&] { return probe->receives > 200; }));
    auto began = std::chrono::steady_clock::now();
    service.Stop();
    // Set only after Stop() has returned, so a callback that starts later is counted in afterStop.
    stopped = true;
    EXPECT_LT(std::chrono::steady_clock::now() - began, 5s);
    EXPECT_FALSE(service.Running());
    int receives = probe->receives;
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(probe->receives, receives);
    EXPECT_EQ(afterStop, 0);
    EXPECT_EQ(probe->made, 8);
    // Stop() must release the clients as well: the eight made are gone while the service object
    // itself still exists.
    EXPECT_EQ(probe->destroyed, 8);
}

}  // namespace io_service_test
