/*
 * Checks how the service's periodic round closes silent connections, sends keep-alives and
 * releases clients that have ended. Each test puts scripted Probe clients into the service,
 * connects them to a peer that stalls, trickles, sinks or closes, and then reads the probes'
 * counters and the receiver's notes. The timing and the client maker are set before Start, and the
 * sessions are opened after it. One test keeps the product's timing and the others use the
 * shortened one from Fast.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "streaming/kestrow/io_service.h"
#include "tests/streaming/kestrow_support.h"

namespace watchdog_test {

using namespace kestrowtest;
using Live5::CIOService;

// The kind selects which time limits apply, watch turns the receive limit on for RTSP, and
// closeReason is the value an RTSP session reports when it is closed for silence.
std::shared_ptr<Probe> ProbeOf(int kind, bool watch, int closeReason = 0) {
    auto p = std::make_shared<Probe>();
    p->kind = kind;
    p->watch = watch;
    p->closeReason = closeReason;
    return p;
}

// Ticks are in milliseconds and the limits in seconds, so a round comes about every 200 ms. The
// event-loss kind has its limits the other way round from the rest: 3 s instead of 1 s for
// receiving, 1 s instead of 3 s for keep-alives.
CIOService::Timing Fast() {
    CIOService::Timing t;
    t.tickMs = 100;
    t.checkEvery = 2;
    t.receiveTimeout = 1;
    t.receiveTimeoutEventLoss = 3;
    t.keepAlive = 3;
    t.keepAliveEventLoss = 1;
    return t;
}

// The product rhythm, once: the first check comes 7 s after start and closes
// an RTSP session that has been silent for more than 5 s, with its own reason.
TEST(KestrowWatchdog, ProductTimingClosesASilentRtspSession) {
    Receiver receiver;
    auto probe = ProbeOf(Live5::kKindRtsp, true, 9);
    Peer peer({"--mode", "stall"});
    std::string url = UrlFor(peer.Port());
    CIOService service;
    service.SetClientMaker(MakerFor(probe));
    ASSERT_EQ(service.Start(1, 2), 1);
    auto began = std::chrono::steady_clock::now();
    ASSERT_EQ(service.OpenSession(ConnectInfo(0, url, &receiver)), 1);
    ASSERT_TRUE(WaitUntil([&] { return receiver.CountOf(2, 9) == 1; }, 16s));
    // Normally the first round at 7 s; a round that finds exactly 5 s of
    // silence leaves it to the next one, 7 s later.
    auto took = std::chrono::steady_clock::now() - began;
    // The silence limit itself is the lower bound; the upper one leaves room for the second round
    // at 14 s.
    EXPECT_GE(took, 5s);
    EXPECT_LT(took, 15s);
    EXPECT_EQ(probe->errors, 1);
    EXPECT_EQ(probe->lastError, 9);
    EXPECT_TRUE(WaitUntil([&] { return SlotClient(service, 0) == nullptr; }));
}

TEST(KestrowWatchdog, ReceiveTimeOutsFollowTheKind) {
    struct Case {
        const char* name;
        std::shared_ptr<Probe> probe;
        bool closed;
        int value;
    };
    std::vector<Case> cases = {
        {"HTTP stream", ProbeOf(Live5::kKindHttpStream, true), true, 3},
        {"event loss waits longer", ProbeOf(Live5::kKindEventLoss, true), true, 3},
        {"RTSP with its reason", ProbeOf(Live5::kKindRtsp, true, 11), true, 11},
        {"RTSP without watch", ProbeOf(Live5::kKindRtsp, false), false, 0},
        {"kind the watchdog does not time", ProbeOf(Live5::kKindOther, true), false, 0},
        {"server-family client", ProbeOf(Live5::kKindServerClient, true), false, 0},
    };
    std::vector<std::shared_ptr<Probe>> probes;
    // The maker hands the probes out in this order and the sessions are opened by index, so probe
    // i ends up in slot i.
    for (auto& c : cases)
        probes.push_back(c.probe);
    std::vector<std::unique_ptr<Receiver>> receivers;
    CIOService service;
    service.SetTiming(Fast());
    service.SetClientMaker(MakerFor(probes));
    ASSERT_EQ(service.Start(static_cast<int>(cases.size()), 2), 1);
    Peer peer({"--mode", "stall"});
    std::string url = UrlFor(peer.Port());
    auto began = std::chrono::steady_clock::now();
    for (size_t i = 0; i < cases.size(); ++i) {
        receivers.push_back(std::make_unique<Receiver>());
        ASSERT_EQ(service.OpenSession(ConnectInfo(static_cast<int>(i), url, receivers[i].get())), 1);
    }
    // Waits for the slowest case first. By then the others have been silent for about 3 s, well
    // past the 1 s limit, so those still open really are exempt.
    ASSERT_TRUE(WaitUntil([&] { return cases[1].probe->errors == 1; }, 10s));
    auto eventLoss = std::chrono::steady_clock::now() - began;
    EXPECT_GE(eventLoss, 3s);
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        auto* slot = service.Slot(static_cast<int>(i));
        if (cases[i].closed) {
            EXPECT_TRUE(
                WaitUntil([&] { return receivers[i]->CountOf(2, cases[i].value) == 1 && !slot->connected; }));
            EXPECT_EQ(cases[i].probe->errors, 1);
        } else {
            EXPECT_EQ(cases[i].probe->errors, 0);
            EXPECT_EQ(slot->connected, 1);
        }
    }
}

TEST(KestrowWatchdog, DataTrickleKeepsASessionOpen) {
    Receiver receiver;
    auto probe = ProbeOf(Live5::kKindHttpStream, true);
    CIOService service;
    service.SetTiming(Fast());
    service.SetClientMaker(MakerFor(probe));
    ASSERT_EQ(service.Start(1, 2), 1);
    Peer peer({"--mode", "trickle", "--interval-ms", "300"});
    std::string url = UrlFor(peer.Port());
    ASSERT_EQ(service.OpenSession(ConnectInfo(0, url, &receiver)), 1);
    // A piece every 300 ms keeps each gap below the 1 s limit, although the whole wait is three
    // times as long. About ten pieces arrive, so more than 5 receives leaves some slack.
    std::this_thread::sleep_for(3s);
    EXPECT_EQ(probe->errors, 0);
    EXPECT_EQ(service.Slot(0)->connected, 1);
    EXPECT_GT(probe->receives, 5);
}

TEST(KestrowWatchdog, KeepAlivesFollowTheLastSendAndTheKind) {
    auto often = ProbeOf(Live5::kKindEventLoss, false);
    auto seldom = ProbeOf(Live5::kKindOther, false);
    often->keepAliveText = "PING\r\n";
    seldom->keepAliveText = "PING\r\n";
    Receiver receiver;
    CIOService service;
    service.SetTiming(Fast());
    service.SetClientMaker(MakerFor(std::vector<std::shared_ptr<Probe>>{often, seldom}));
    ASSERT_EQ(service.Start(2, 2), 1);
    Peer peer({"--mode", "sink"});
    std::string url = UrlFor(peer.Port());
    ASSERT_EQ(service.OpenSession(ConnectInfo(0, url, &receiver)), 1);
    ASSERT_EQ(service.OpenSession(ConnectInfo(1, url, &receiver)), 1);
    std::this_thread::sleep_for(2500ms);
    // Kind 4 goes quiet for more than 1 s between keep-alives, the others for more than 3 s.
    EXPECT_GE(often->keepAlives, 1);
    EXPECT_LE(often->keepAlives, 2);
    EXPECT_EQ(seldom->keepAlives, 0);
    ASSERT_TRUE(WaitUntil([&] { return seldom->keepAlives >= 1; }, 5s));
    // The two connections may be accepted in either order, so both recordings are searched
    // together.
    std::string sent = peer.Received(1) + peer.Received(2);
    EXPECT_NE(sent.find("PING\r\n"), std::string::npos);
}

TEST(KestrowWatchdog, RetiredClientsAreReleasedByTheNextRound) {
    Receiver receiver;
    auto probe = ProbeOf(Live5::kKindOther, false);
    CIOService service;
    service.SetTiming(Fast());
    service.SetClientMaker(MakerFor(probe));
    ASSERT_EQ(service.Start(1, 2), 1);
    // The peer sends 10 bytes and closes, which ends the client without the watchdog's help.
    Peer peer({"--mode", "close", "--send-bytes", "10"});
    std::string url = UrlFor(peer.Port());
    ASSERT_EQ(service.OpenSession(ConnectInfo(0, url, &receiver)), 1);
    ASSERT_TRUE(WaitUntil([&] { return probe->errors == 1; }));
    // The test still holds the probe, so destroyed counts the release of the service's client, not
    // the end of the probe itself.
    ASSERT_TRUE(WaitUntil([&] { return service.RetiredCount() == 0 && probe->destroyed == 1; }, 3s));
}

}  // namespace watchdog_test
