// Window messages across threads, payload ownership, the local message loop,
// timers by id and command bindings.

#include "platform/ui/window.h"

#include "tests/support/deadlines.h"
#include "tests/ui/gui_test.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>
#include <tuple>
#include <vector>

namespace window_test {

using namespace std::chrono_literals;

// Counts live instances so a test can see when a payload is freed. Only the int constructor counts
// up, while every destruction counts down, so a copy would leave the count too low; hand these
// over by pointer, as the tests do.
struct Tracked {
    static inline std::atomic<int> alive{0};
    explicit Tracked(int v) : value(v) { ++alive; }
    ~Tracked() { --alive; }
    int value;
};

// Records what the window receives. The containers have no lock: tests read them on their own
// thread and rely on handlers running there, even for messages that workers post.
class Recorder : public ui::Wnd {
public:
    struct Message {
        unsigned msg;
        std::uintptr_t wParam;
        std::intptr_t lParam;
    };
    std::vector<Message> messages;
    std::map<int, int> ticks;
    // Optional; when empty, every message returns 0. It receives a reference into messages, so a
    // handler must not cause another message to be recorded while still using it: the vector may
    // reallocate.
    std::function<std::intptr_t(const Message&)> handler;

protected:
    std::intptr_t OnMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) override {
        messages.push_back({msg, wParam, lParam});
        return handler ? handler(messages.back()) : 0;
    }
    // The first tick of an id creates its entry at 0 and raises it to 1.
    void OnTimer(int id) override { ++ticks[id]; }
};

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        guitest::App();
        // The counter is static and outlives each test, so objects left over from one test must
        // not shift the counts of the next.
        Tracked::alive = 0;
    }
};

TEST_F(WindowTest, MessagesPostedFromManyThreadsAllArriveInPostingOrderPerThread) {
    Recorder wnd;
    const ui::WndHandle handle = wnd.Handle();
    constexpr int kThreads = 4, kEach = 500;
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t)
        workers.emplace_back([handle, t] {
            for (int i = 0; i < kEach; ++i)
                ASSERT_TRUE(handle.Post(2024, t, i));
        });
    // Nothing is pumped until all workers have ended, so Post must queue without waiting for
    // delivery; otherwise this join would hang.
    for (auto& w : workers)
        w.join();
    ASSERT_TRUE(ui::PumpWindowMessagesUntil([&] { return wnd.messages.size() == kThreads * kEach; }, 5s));

    // Holds the lParam expected next from each thread. Messages (0,0), (2,0), (0,1) pass, since
    // threads may interleave; (0,1) before (0,0) fails.
    std::vector<std::intptr_t> next(kThreads, 0);
    for (const auto& m : wnd.messages) {
        EXPECT_EQ(m.msg, 2024u);
        // Must be an ASSERT: the next line uses wParam as an index.
        ASSERT_LT(m.wParam, static_cast<std::uintptr_t>(kThreads));
        EXPECT_EQ(m.lParam, next[m.wParam]++) << "thread " << m.wParam;
    }
}

TEST_F(WindowTest, PayloadLivesThroughTheHandlerAndIsFreedAfterIt) {
    Recorder wnd;
    int seen = 0, aliveDuring = 0;
    wnd.handler = [&](const Recorder::Message& m) {
        // lParam carries the payload's address. The value is copied out here because the object is
        // gone once the handler has returned.
        seen = reinterpret_cast<Tracked*>(m.lParam)->value;
        aliveDuring = Tracked::alive;
        return 0;
    };
    ASSERT_TRUE(wnd.PostMessage(2025, 1, std::make_unique<Tracked>(42)));
    EXPECT_EQ(Tracked::alive, 1);
    ui::PumpWindowMessages();
    EXPECT_EQ(seen, 42);
    EXPECT_EQ(aliveDuring, 1);
    EXPECT_EQ(Tracked::alive, 0);
}

TEST_F(WindowTest, PayloadOfAnUndeliveredMessageIsFreedWithTheWindow) {
    auto* wnd = new Recorder;
    const ui::WndHandle handle = wnd->Handle();
    ASSERT_TRUE(handle.Post(2026, 1, std::make_unique<Tracked>(1)));
    ASSERT_TRUE(handle.Post(2026, 1, std::make_unique<Tracked>(2)));
    EXPECT_EQ(Tracked::alive, 2);
    delete wnd;
    EXPECT_EQ(Tracked::alive, 0);
    EXPECT_FALSE(handle.IsWindow());
    // Posting to a window that is gone fails and frees the payload at once.
    EXPECT_FALSE(handle.Post(2026, 1, std::make_unique<Tracked>(3)));
    EXPECT_EQ(Tracked::alive, 0);
    EXPECT_EQ(handle.Send(2026), 0);
    // Pumps once more with the window gone: nothing left in the queue may reach the deleted
    // object.
    ui::PumpWindowMessages();
}

TEST_F(WindowTest, SendOnTheWindowThreadRunsTheHandlerAtOnce) {
    Recorder wnd;
    wnd.handler = [](const Recorder::Message& m) { return static_cast<std::intptr_t>(m.wParam) + m.lParam; };
    // No pumping takes place here, so 40 + 2 = 42 can only come from a direct call.
    EXPECT_EQ(wnd.SendMessage(3024, 40, 2), 42);
    ASSERT_EQ(wnd.messages.size(), 1u);
    EXPECT_EQ(wnd.messages[0].msg, 3024u);
}

TEST_F(WindowTest, SendFromAWorkerBlocksUntilTheWindowThreadHandlesIt) {
    Recorder wnd;
    wnd.handler = [](const Recorder::Message& m) { return static_cast<std::intptr_t>(m.wParam) * 10; };
    const ui::WndHandle handle = wnd.Handle();
    std::atomic<bool> returned{false};
    // Needs no atomic: the worker writes it before it ends, and the test reads it only after the
    // join.
    std::intptr_t result = -1;
    std::thread worker([&] {
        result = handle.Send(1124, 5, 0);
        returned = true;
    });
    // Gives Send time to return too early. A worker that starts late passes this check as well, so
    // it can miss an error but not raise a false one.
    std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(returned) << "Send returned before the window thread ran the handler";
    // Pumping must come before the join: the worker waits for this thread to run the handler, so
    // joining first would deadlock.
    ASSERT_TRUE(ui::PumpWindowMessagesUntil([&] { return returned.load(); }, 5s));
    worker.join();
    EXPECT_EQ(result, 50);
}

TEST_F(WindowTest, SendToAWindowThatIsDestroyedWhileWaitingGivesZero) {
    auto* wnd = new Recorder;
    wnd->handler = [](const Recorder::Message&) { return 7; };
    const ui::WndHandle handle = wnd->Handle();
    // Starts at -1 so that the expected 0 must have come from Send; 7 would mean that the handler
    // ran.
    std::atomic<std::intptr_t> result{-1};
    std::thread worker([&] { result = handle.Send(1125, 1, 1); });
    std::this_thread::sleep_for(50ms);
    delete wnd;  // the queued request dies with the window and releases the worker
    worker.join();
    EXPECT_EQ(result, 0);
}

TEST_F(WindowTest, LocalLoopDeliversWindowMessagesAndNothingElse) {
    Recorder wnd;
    bool timerRan = false;
    QTimer::singleShot(0, [&] { timerRan = true; });
    // QPointer turns null when its object is deleted, which shows whether the deferred deletion
    // has run.
    QPointer<QObject> doomed = new QObject;
    doomed->deleteLater();
    wnd.PostMessage(2024, 1, 2);

    ui::PumpWindowMessages();
    ASSERT_EQ(wnd.messages.size(), 1u);
    EXPECT_FALSE(timerRan);
    EXPECT_FALSE(doomed.isNull());

    // The timer and the deletion were held back, not lost: ordinary event processing now carries
    // out both.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTest::qWait(20);
    EXPECT_TRUE(timerRan);
    EXPECT_TRUE(doomed.isNull());
}

TEST_F(WindowTest, WaitingKeepsMessagesFlowingUntilDoneOrTimeOut) {
    Recorder wnd;
    const ui::WndHandle handle = wnd.Handle();
    std::atomic<bool> finished{false};
    std::thread worker([&] {
        for (int i = 0; i < 20; ++i) {
            handle.Post(2025, 1, i);
            std::this_thread::sleep_for(5ms);
        }
        finished = true;
    });
    // As a finder's Stop: wait for the worker while its notifications keep coming.
    EXPECT_TRUE(ui::PumpWindowMessagesUntil([&] { return finished.load(); }, 10s));
    worker.join();
    // The wait may end as soon as finished is set, with the last notifications still queued; this
    // delivers them before the count.
    ui::PumpWindowMessages();
    EXPECT_EQ(wnd.messages.size(), 20u);

    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(ui::PumpWindowMessagesUntil([] { return false; }, 100ms));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 100ms);
}

TEST_F(WindowTest, TimersTickByIdAndStopOrRestartById) {
    Recorder wnd;
    wnd.SetTimer(1, 10);
    wnd.SetTimer(2, 15);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return wnd.ticks[1] >= 3 && wnd.ticks[2] >= 2; }, testsupport::kWorkEndsMs));

    wnd.KillTimer(1);
    wnd.SetTimer(2, 60000);  // same id: replaces the running timer
    const int ones = wnd.ticks[1], twos = wnd.ticks[2];
    // 80 ms spans eight periods of timer 1 and five of timer 2's old 15 ms, so either one still
    // running would show.
    QTest::qWait(80);
    EXPECT_EQ(wnd.ticks[1], ones);
    EXPECT_EQ(wnd.ticks[2], twos);
    wnd.KillTimer(3);  // unknown ids are ignored
}

TEST_F(WindowTest, FiringARunningTimerTicksItNowAndLeavesItRunning) {
    Recorder wnd;
    // With a period of one hour, no tick comes by itself during the test; both counted ticks are
    // from FireTimer.
    wnd.SetTimer(4, 3600000);
    EXPECT_TRUE(wnd.FireTimer(4));
    EXPECT_TRUE(wnd.FireTimer(4));
    EXPECT_EQ(wnd.ticks[4], 2);
    EXPECT_FALSE(wnd.FireTimer(5)) << "never started";
    wnd.KillTimer(4);
    EXPECT_FALSE(wnd.FireTimer(4)) << "stopped";
    EXPECT_EQ(wnd.ticks[4], 2);
    // Uses count, because ticks[5] would itself create the entry.
    EXPECT_EQ(wnd.ticks.count(5), 0u);
}

TEST_F(WindowTest, BoundCommandsRunAndUnboundOnesReportUnhandled) {
    Recorder wnd;
    int clicks = 0;
    wnd.Bind(1003, ui::kClicked, [&] { ++clicks; });
    EXPECT_TRUE(wnd.SendCommand(1003));
    // A binding is for an id together with a notification code: the same id with another code
    // stays unhandled.
    EXPECT_FALSE(wnd.SendCommand(1003, ui::kSelChange));
    EXPECT_FALSE(wnd.SendCommand(1004));
    EXPECT_EQ(clicks, 1);
}

TEST_F(WindowTest, ControlsAreFoundByIdButNotInsideChildWindows) {
    Recorder outer;
    auto* label = new QLabel(&outer);
    outer.AttachControl(label, 1007);
    auto* inner = new Recorder;
    inner->setParent(&outer);
    auto* innerLabel = new QLabel(inner);
    inner->AttachControl(innerLabel, 2018);
    // A plain widget, unlike the inner window, does not stop the search: deep is found through it.
    auto* nested = new QWidget(&outer);
    auto* deep = new QLabel(nested);
    ui::SetControlId(deep, 2002);

    EXPECT_EQ(outer.GetDlgItem(1007), label);
    EXPECT_EQ(outer.GetDlgItem(2002), deep);
    EXPECT_EQ(outer.GetDlgItem(2018), nullptr);
    EXPECT_EQ(inner->GetDlgItem(2018), innerLabel);
    EXPECT_EQ(ui::ControlId(label), 1007);
    EXPECT_EQ(ui::ControlId(nested), -1);
}

}  // namespace window_test
