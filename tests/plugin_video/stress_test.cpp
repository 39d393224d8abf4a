// Frames at 60 a second from a delivery thread while the GUI thread resizes,
// resets, freezes, hides and shows the preview, and finally destroys it. Run
// under ThreadSanitizer and AddressSanitizer builds too: nothing may race,
// deadlock or touch freed memory.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "plugin/video/stream_mgr.h"
#include "tests/plugin_video/preview_fixture.h"
#include "tests/ui/gui_test.h"

#include "tests/support/deadlines.h"

namespace stress_test {

using namespace previewtest;
using preview::CStreamMgr;

// Stands in for the library's channel: delivers records every 16 ms while
// connected; Disconnect returns only once no delivery is running.
class Feeder {
public:
    // The thread starts in the constructor's body, after all members are set up, and delivers at
    // once because connected_ begins as true. The caller must have created the window and bound
    // the stream key before.
    Feeder(CStreamMgr& manager, ClipSpec spec) : manager_(manager), spec_(spec) {
        ChannelKey(key_, 1, 1);
        thread_ = std::thread([this] { Run(); });
    }
    // The thread notices the flag after its current delivery and sleep, so the join takes little
    // more than 16 ms. It is needed before the members the thread uses are destroyed.
    ~Feeder() {
        stop_ = true;
        thread_.join();
    }
    void Connect() {
        std::lock_guard guard(delivery_);
        connected_ = true;
    }
    // Taking the mutex waits out a running delivery, so after the return the manager is not called
    // again until Connect. The GUI thread calls this, so a delivery that waited for the GUI thread
    // would deadlock here.
    void Disconnect() {
        std::lock_guard guard(delivery_);
        connected_ = false;
    }
    int Delivered() const { return delivered_; }

private:
    void Run() {
        const int records = static_cast<int>(ClipOf(spec_).records.size());
        // The index also advances while disconnected, so after a reconnection the clip goes on
        // from a later record, as a live stream would, and not from its first.
        for (int i = 0; !stop_; ++i) {
            {
                std::lock_guard guard(delivery_);
                if (connected_) {
                    // The record carries the current second. Here the manager has no test clock,
                    // and frames too old for it would be dropped.
                    const LiveFrameInfo record =
                        ClipRecord(spec_, i % records, key_, static_cast<int64_t>(std::time(nullptr)));
                    manager_.OnStreamFrame(&record);
                    ++delivered_;
                }
            }
            // Sleeping outside the lock's scope leaves Connect and Disconnect room to get in
            // between two deliveries.
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
    }

    CStreamMgr& manager_;
    ClipSpec spec_;
    uint8_t key_[8];
    std::mutex delivery_;
    // A plain bool, since it is read and written under delivery_. The two counters below are used
    // without that mutex and are atomic for it.
    bool connected_ = true;
    std::atomic<bool> stop_{false};
    std::atomic<int> delivered_{0};
    std::thread thread_;
};

// Runs the event loop for about ms milliseconds, so resizes and repaints of the GUI thread are
// really carried out while frames keep coming.
void Pump(int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

TEST(PreviewStress, FramesFlowWhileTheGuiThreadChangesEverything) {
    guitest::App();
    protocol::KeyedThreadPool pool(4096);
    pool.Start(2, 0);
    QWidget page;
    page.resize(800, 600);
    page.show();
    // The same course is run for two codecs, each with a manager of its own on the one shared pool
    // and page.
    for (ClipSpec spec : {ClipSpec{1, 352, 288}, ClipSpec{3, 352, 288}}) {
        SCOPED_TRACE(spec.codec);
        auto manager = std::make_unique<CStreamMgr>(nullptr, &pool);
        manager->Create(1, preview::kWsChild | preview::kWsVisible, 0, 0, 352, 288, nullptr, &page);
        manager->Dispatcher().SetLayout(0);
        uint8_t key[8];
        ChannelKey(key, 1, 1);
        manager->Dispatcher().BindStreamKey(0, 0, key);
        {
            Feeder feeder(*manager, spec);
            // Waits for five counted frames, so the changes below hit a stream that is being
            // decoded. Events are pumped meanwhile instead of blocking the GUI thread.
            ASSERT_TRUE([&] {
                const auto deadline = std::chrono::steady_clock::now() + testsupport::kWorkEnds;
                while (manager->FrameCount() < 5 && std::chrono::steady_clock::now() < deadline)
                    Pump(10);
                return manager->FrameCount() >= 5;
            }());
            QWidget* window = manager->Window();
            for (int round = 0; round < 40; ++round) {
                // Widths run from 200 to 440 and heights from 150 to 270. Their cycles of 7 and 5
                // rounds differ, so 35 rounds pass before a size returns.
                window->resize(200 + (round % 7) * 40, 150 + (round % 5) * 30);
                Pump(3);
                // Each of the five actions comes up 8 times in the 40 rounds. The freeze of one
                // round is lifted in the next.
                switch (round % 5) {
                    case 0:
                        manager->ResetStream();
                        break;
                    case 1:
                        manager->Dispatcher().SetFreeze(0, 1);
                        break;
                    case 2:
                        manager->Dispatcher().SetFreeze(0, 0);
                        break;
                    case 3:
                        manager->Dispatcher().ResetSlot(0, 1);
                        break;
                    case 4:
                        // Hidden: disconnected, then reset; shown: connected again.
                        window->hide();
                        // Disconnecting first keeps a frame from slipping in after the reset while
                        // the preview is hidden.
                        feeder.Disconnect();
                        manager->ResetStream();
                        Pump(3);
                        window->show();
                        feeder.Connect();
                        break;
                }
                Pump(3);
            }
            EXPECT_GT(feeder.Delivered(), 0);
            // Destroyed as a page does: disconnected, reset, window, manager.
            feeder.Disconnect();
            manager->ResetStream();
            // The window goes before its manager, so the manager's destructor has to cope with a
            // window that is already deleted. The feeder thread still runs and holds a reference
            // to the manager; being disconnected keeps it from using it.
            delete manager->Window();
            manager.reset();
        }
        // Handles events still waiting after the destruction, so that one reaching a deleted
        // object would show here.
        Pump(5);
    }
    // The workers are stopped after both managers are gone, so their destruction was tested with
    // the pool still running.
    pool.Stop();
}

}  // namespace stress_test
