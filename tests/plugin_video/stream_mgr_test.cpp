// The stream manager: frames copied and queued on the delivery thread,
// decode jobs on the setup dialog's pool, the stale-frame rule, resets, and
// the preview window's messages and sizes.
#include <gtest/gtest.h>

#include <QWidget>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/ui/window.h"
#include "plugin/video/stream_mgr.h"
#include "tests/plugin_video/preview_fixture.h"
#include "tests/ui/gui_test.h"

#include "tests/support/deadlines.h"

namespace stream_mgr_test {

using namespace previewtest;
using preview::CStreamMgr;

constexpr ClipSpec kH264{1, 352, 288};
// The manager's clock is fixed to this second, so a frame's age is exactly the difference a test
// writes and does not depend on how fast the test runs.
constexpr int64_t kNow = 1'800'000'000;

// Polls every 2 ms and tests the condition before the deadline, so a condition that already holds
// returns true without a sleep. After testsupport::kWorkEnds it gives up with false, and a hang
// turns into a failed expectation.
bool WaitFor(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + testsupport::kWorkEnds;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Holds a pool worker until released, so the jobs posted after it stay queued.
class Blocker {
public:
    // Returns once Run has started, not merely been posted. Otherwise jobs posted next could still
    // be taken before the worker is held.
    explicit Blocker(protocol::KeyedThreadPool& pool) {
        pool.Post(&Blocker::Run, this, 0, 7);
        WaitFor([this] {
            std::lock_guard guard(lock_);
            return started_;
        });
    }
    // Run uses this object's mutex and flags, so the destructor has to let it finish before they
    // go away.
    ~Blocker() { Release(); }
    void Release() {
        {
            // The flag changes under the mutex, so the worker cannot miss it between testing its
            // condition and going to sleep. The lock is given up before the notification, as the
            // woken worker needs it at once.
            std::lock_guard guard(lock_);
            released_ = true;
        }
        changed_.notify_all();
        // Waits for ended_, because the object may be destroyed right after this call returns.
        WaitFor([this] {
            std::lock_guard guard(lock_);
            return ended_;
        });
    }

private:
    static void Run(void* self) {
        auto* b = static_cast<Blocker*>(self);
        std::unique_lock lock(b->lock_);
        b->started_ = true;
        // Waiting gives up the mutex, which lets the constructor read started_ and Release set
        // released_. The condition also covers a release that comes before the wait.
        b->changed_.wait(lock, [b] { return b->released_; });
        b->ended_ = true;
    }
    std::mutex lock_;
    std::condition_variable changed_;
    bool started_ = false, released_ = false, ended_ = false;
};

class StreamMgrTest : public ::testing::Test {
protected:
    void SetUp() override {
        guitest::App();
        page_ = std::make_unique<QWidget>();
        page_->resize(800, 600);
        page_->show();
        ChannelKey(key_, 1, 1);
    }
    // With a null pool nothing decodes by itself, and the test calls DecodeNextFrame for each
    // step. The right and bottom edges are computed from the size, so a width and height of 0 give
    // a view without area at the same position.
    std::unique_ptr<CStreamMgr> Make(protocol::KeyedThreadPool* pool, int width = 352, int height = 288) {
        auto manager = std::make_unique<CStreamMgr>(nullptr, pool);
        manager->SetClock([] { return kNow; });
        EXPECT_NE(manager->Create(1, preview::kWsChild | preview::kWsVisible, 10, 20, 10 + width, 20 + height,
                                  nullptr, page_.get()),
                  nullptr);
        manager->Dispatcher().SetLayout(0);
        // Slot 0 is tied to the key that Deliver puts into its records, so the frames find their
        // cell.
        manager->Dispatcher().BindStreamKey(0, 0, key_);
        return manager;
    }
    // The record lives on this stack frame and is gone when Deliver returns, so the manager has to
    // keep its own copy of what it queues.
    void Deliver(CStreamMgr& manager, int index, int64_t second = kNow) {
        const LiveFrameInfo record = ClipRecord(kH264, index, key_, second);
        manager.OnStreamFrame(&record);
    }
    // The preview windows are children of this page. The managers are locals of the test bodies
    // and so go before it does.
    std::unique_ptr<QWidget> page_;
    uint8_t key_[8];
};

TEST_F(StreamMgrTest, FramesAreCopiedAndOnlyQueuedWithoutAPool) {
    auto manager = Make(nullptr);
    // A private copy of the clip's first record, since the test overwrites these bytes below.
    videotest::Bytes payload = ClipOf(kH264).records[0];
    LiveFrameInfo record = Record(1, payload, 352, 288, true, key_, kNow);
    manager->OnStreamFrame(&record);
    payload.assign(payload.size(), 0);  // the library reuses its buffer
    Deliver(*manager, 1);
    EXPECT_EQ(manager->QueuedFrames(), 2u);
    manager->DecodeNextFrame();
    manager->DecodeNextFrame();
    EXPECT_EQ(manager->FrameCount(), 2);
    EXPECT_FALSE(PictureOf(manager->Dispatcher().Renderer(), 0).isNull()) << "the copy was decoded";
}

TEST_F(StreamMgrTest, AFrameTwoSecondsOldIsDrawnAndThreeSecondsOldDropsTheQueue) {
    auto manager = Make(nullptr);
    // An age of two seconds is still within the limit, so both frames are decoded and counted.
    Deliver(*manager, 0, kNow - 2);
    Deliver(*manager, 1, kNow - 2);
    manager->DecodeNextFrame();
    manager->DecodeNextFrame();
    EXPECT_EQ(manager->FrameCount(), 2);
    const QImage shown = PictureOf(manager->Dispatcher().Renderer(), 0);
    ASSERT_FALSE(shown.isNull());

    Deliver(*manager, 2, kNow - 3);
    Deliver(*manager, 3, kNow);
    Deliver(*manager, 4, kNow);
    // The oldest frame is three seconds old. This one call throws away all three queued frames,
    // including the two fresh ones, and counts none.
    manager->DecodeNextFrame();
    EXPECT_EQ(manager->QueuedFrames(), 0u) << "the whole queue goes with a stale frame";
    EXPECT_EQ(manager->FrameCount(), 2);

    // Every slot now waits for a key frame: frames 5 to 9 redraw the old picture.
    for (int i = 5; i < 10; ++i) {
        Deliver(*manager, i);
        manager->DecodeNextFrame();
    }
    // The five redraws count as frames, 2 + 5 = 7, although the picture stays the same.
    EXPECT_EQ(manager->FrameCount(), 7);
    EXPECT_EQ(PictureOf(manager->Dispatcher().Renderer(), 0), shown);
    // Frame 10 ends the wait for a key frame, so here the picture changes again.
    Deliver(*manager, 10);
    manager->DecodeNextFrame();
    EXPECT_NE(PictureOf(manager->Dispatcher().Renderer(), 0), shown);
}

TEST_F(StreamMgrTest, AViewWithoutSizeConsumesFramesWithoutCounting) {
    auto manager = Make(nullptr, 0, 0);
    EXPECT_EQ(manager->Width(), 0);
    Deliver(*manager, 0);
    manager->DecodeNextFrame();
    // The frame has to leave the queue even though it cannot be drawn. Otherwise a preview without
    // area would pile up frames.
    EXPECT_EQ(manager->QueuedFrames(), 0u);
    EXPECT_EQ(manager->FrameCount(), 0);
}

TEST_F(StreamMgrTest, PoolJobsDecodeAndAResetRemovesTheQueuedJobsOfEveryPreview) {
    // The pool is declared before the managers that hold a pointer to it, so it is destroyed after
    // them.
    protocol::KeyedThreadPool pool(4096);
    pool.Start(2, 0);
    auto first = Make(&pool);
    auto second = Make(&pool);
    for (int i = 0; i < 3; ++i)
        Deliver(*first, i);
    // Waits before the blocker goes in, so that the count of 3 below belongs to finished work.
    ASSERT_TRUE(WaitFor([&] { return first->FrameCount() == 3; }));

    {
        Blocker blocker(pool);
        Deliver(*first, 3);
        Deliver(*second, 0);
        // The reset clears the first manager's own frames but takes the queued jobs of both
        // previews out of the pool. The second is left with a frame and no job for it.
        first->ResetStream();
        EXPECT_EQ(first->QueuedFrames(), 0u);
        EXPECT_EQ(second->QueuedFrames(), 1u) << "the other preview keeps its frames";
    }
    // Its job went with the reset; the next job takes its oldest frame.
    Deliver(*second, 1);
    ASSERT_TRUE(WaitFor([&] { return second->FrameCount() == 1; }));
    // Two frames were queued and one job was left to run. It decoded the older one, frame 0, and
    // frame 1 is still waiting.
    EXPECT_EQ(second->QueuedFrames(), 1u);
    // Frame 3 was cleared by the reset before a worker got to it, so the count stays where it was.
    EXPECT_EQ(first->FrameCount(), 3);
    pool.Stop();
}

TEST_F(StreamMgrTest, JobsLeftInThePoolAfterDeletionDoNothing) {
    protocol::KeyedThreadPool pool(4096);
    pool.Start(2, 0);
    auto survivor = Make(&pool);
    {
        Blocker blocker(pool);
        auto manager = Make(&pool);
        for (int i = 0; i < 5; ++i)
            Deliver(*manager, i);
        // The manager goes while the blocker still holds. The blocker releases at the end of this
        // scope, and the five jobs then come up for a manager that no longer exists.
        manager.reset();  // its five jobs are still queued behind the blocker
    }
    Deliver(*survivor, 0);
    Deliver(*survivor, 1);
    // The survivor's two frames can be counted only if the pool still works after the leftover
    // jobs.
    EXPECT_TRUE(WaitFor([&] { return survivor->FrameCount() == 2; }));
    pool.Stop();
}

TEST_F(StreamMgrTest, TheWindowAnswersStatusAndFollowsSizes) {
    auto manager = Make(nullptr);
    auto* window = dynamic_cast<ui::Wnd*>(manager->Window());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->parentWidget(), page_.get());
    EXPECT_EQ(window->geometry(), QRect(10, 20, 352, 288));
    EXPECT_TRUE(window->isVisibleTo(page_.get()));
    EXPECT_EQ(window->SendMessage(WM_LIVE_CONNECTION, 0, 5), 0);
    EXPECT_EQ(window->SendMessage(WM_LIVE_CLOSED, 0, 3), 0);

    auto& renderer = manager->Dispatcher().Renderer();
    // The second value packs the size, width in the low 16 bits and height above them. The widget
    // itself keeps its 352 x 288, so the 200 x 100 below comes from the message.
    window->SendMessage(CStreamMgr::kSizeMessage, CStreamMgr::kSizeRestored, 200 | (100 << 16));
    EXPECT_EQ(manager->Width(), 200);
    EXPECT_EQ(renderer.ViewWidth(), 200);
    EXPECT_EQ(renderer.Slot(0)->cell, (preview::Rect{0, 0, 200, 100}));

    // Since the widget is still 352 x 288, a move that read the widget's size would show up as a
    // change of the view.
    window->move(50, 60);  // a move alone changes nothing
    EXPECT_EQ(renderer.ViewWidth(), 200);
    window->resize(320, 240);  // a resize without a size message does
    EXPECT_EQ(manager->Width(), 320);
    EXPECT_EQ(renderer.Slot(0)->cell, (preview::Rect{0, 0, 320, 240}));
}

TEST_F(StreamMgrTest, ThePictureIsPaintedInTheWindow) {
    auto manager = Make(nullptr);
    for (int i = 0; i < 3; ++i) {
        Deliver(*manager, i);
        manager->DecodeNextFrame();
    }
    const QImage shown = manager->Window()->grab().toImage();
    // Checked first, because the pixel comparison below needs the grab and the picture to have the
    // same scale.
    ASSERT_EQ(shown.size(), QSize(352, 288));
    const QImage picture = PictureOf(manager->Dispatcher().Renderer(), 0);
    // The cell is the picture's own size: the middle pixel is the picture's.
    EXPECT_EQ(shown.pixel(176, 144) & 0xFFFFFF, picture.pixel(176, 144) & 0xFFFFFF);
    // After a reset the cell is black again.
    manager->ResetStream();
    const QImage blank = manager->Window()->grab().toImage();
    EXPECT_EQ(blank.pixel(176, 144) & 0xFFFFFF, 0u);
}

}  // namespace stream_mgr_test
