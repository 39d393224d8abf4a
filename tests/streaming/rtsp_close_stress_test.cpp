// Many RTSP sessions over UDP against GStreamer's RTSP server, each closed at a
// random point of its set-up or early stream (a step in flight, the step timer,
// the UDP receivers' handlers): every close and the service's Stop must return,
// and every session must end exactly once.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "streaming/kestrow/io_service.h"
#include "tests/streaming/kestrow_support.h"
#include "tests/streaming/rtsp_support.h"

namespace rtsp_close_stress_test {

using namespace rtsptest;

// Ends the program when a round has not finished by its deadline: a hang
// must fail the test with a message, not wait for the runner's time-out.
class HangGuard {
public:
    HangGuard(std::chrono::seconds limit, int round) {
        guard_ = std::thread([this, limit, round] {
            const auto until = std::chrono::steady_clock::now() + limit;
            while (!done_.load()) {
                if (std::chrono::steady_clock::now() > until) {
                    std::fprintf(stderr, "round %d: a close or Stop did not return within %lld s\n", round,
                                 static_cast<long long>(limit.count()));
                    std::abort();
                }
                std::this_thread::sleep_for(20ms);
            }
        });
    }
    ~HangGuard() {
        done_.store(true);
        guard_.join();
    }

private:
    std::atomic<bool> done_{false};
    std::thread guard_;
};

// The end notifications a session got: a failed connect (1, 1 or 2) or an
// end of the stream (2, any).
int EndsOf(Recorder& recorder) {
    int ends = 0;
    for (auto& note : recorder.Notes())
        ends += (note.first == 1 && note.second != 0) || note.first == 2;
    return ends;
}

TEST(RtspCloseStress, UdpSessionsClosedAtRandomPointsOfTheirSetUpEndOnce) {
    constexpr int kSessions = 16;
    constexpr int kRounds = 8;
    PythonPeer server = GstServer({"--own-media"});
    std::mt19937 random(std::random_device{}());
    const std::string url = Url(server.Port(), "/h264");
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        std::vector<std::unique_ptr<Recorder>> recorders;
        for (int i = 0; i < kSessions; ++i)
            recorders.push_back(std::make_unique<Recorder>());
        // The closes of each round come from three threads at once, each at its
        // own moment: from before the connect completes to after PLAY.
        std::vector<int> delaysMs(kSessions);
        for (int& delay : delaysMs)
            delay = std::uniform_int_distribution<int>(0, 1500)(random);
        {
            HangGuard guard(120s, round);
            Live5::CIOService service;
            Live5::CIOService::Timing timing;
            timing.setUpStepMs = 60000;  // only the closes end a set-up here
            service.SetTiming(timing);
            ASSERT_EQ(service.Start(kSessions, 4), 1);
            const auto opened = std::chrono::steady_clock::now();
            for (int i = 0; i < kSessions; ++i) {
                Live5ConnectInfo info = ConnectRecord(i, url, 100, recorders[i].get());
                info.overlappedConnect = 1;
                ASSERT_EQ(service.OpenSession(info), 1) << i;
            }
            std::vector<std::thread> closers;
            for (int t = 0; t < 3; ++t) {
                closers.emplace_back([&, t] {
                    for (int i = t; i < kSessions; i += 3) {
                        std::this_thread::sleep_until(opened + std::chrono::milliseconds(delaysMs[i]));
                        service.Disconnect(i);
                    }
                });
            }
            for (auto& closer : closers)
                closer.join();
            for (int i = 0; i < kSessions; ++i)
                EXPECT_EQ(kestrowtest::SlotClient(service, i), nullptr) << i;
            // Each end is reported once; the reports are waited for before Stop drops the queue.
            for (int i = 0; i < kSessions; ++i)
                EXPECT_TRUE(WaitUntil([&] { return EndsOf(*recorders[i]) >= 1; }, 20s)) << i;
            service.Stop();
        }
        for (int i = 0; i < kSessions; ++i)
            EXPECT_EQ(EndsOf(*recorders[i]), 1)
                << "session " << i << " closed after " << delaysMs[i] << " ms";
    }
    // The server took every session and still answers.
    EXPECT_GE(server.Count("REQ OPTIONS"), static_cast<size_t>(kSessions)) << server.Log();
}

}  // namespace rtsp_close_stress_test
