// The live view on its own: MPEG-4 clips made by ffmpeg fed through
// OnStreamFrame as the streaming library would, drawn by a real thread pool
// and shown on the GUI thread; the frame slots, refused jobs, a failed
// decoder open, the mouse on the grid, and teardown while frames flow (run
// under AddressSanitizer and ThreadSanitizer too).

#include "plugin/wistra/live_view.h"
#include "tests/support/process.h"
#include "tests/ui/gui_test.h"
#include "tests/video/media_clips.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace live_view_test {

using namespace std::chrono_literals;
using wistra::CLiveView;

struct LiveViewClips {
    testsupport::TempDir dir;
    videotest::Clip large = Make("large.m4v", 720, 480);
    videotest::Clip small = Make("small.m4v", 320, 240);

    videotest::Clip Make(const char* name, int width, int height) {
        return videotest::MakeClip(dir.Path(), name, width, height, 10, "-c:v mpeg4 -bf 0 -g 10 -f m4v");
    }
};

LiveFrameInfo Record(const videotest::Bytes& bytes, int width, int height, int codec = 0) {
    LiveFrameInfo frame{};
    frame.codec = codec;
    frame.data = bytes.data();
    frame.length = static_cast<int32_t>(bytes.size());
    frame.width = width;
    frame.height = height;
    return frame;
}

class LiveViewTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { clips_ = new LiveViewClips; }
    static void TearDownTestSuite() {
        delete clips_;
        clips_ = nullptr;
    }
    void SetUp() override {
        view_ = std::make_unique<CLiveView>(nullptr);
        view_->resize(CLiveView::kOutputWidth, CLiveView::kOutputHeight);
        view_->EnableMotionGrid(true);
        view_->show();
    }
    void TearDown() override {
        view_.reset();
        pool_.Stop();
    }
    void StartPool() {
        pool_.Start(1, 0);
        view_->SetThreadPool(&pool_);
    }
    void Feed(const videotest::Clip& clip, int width, int height) {
        for (const videotest::Bytes& record : clip.records) {
            const LiveFrameInfo frame = Record(record, width, height);
            view_->OnStreamFrame(&frame);
        }
    }
    bool Shown(int pictures) {
        return guitest::PumpUntil([&] { return view_->PicturesShown() >= pictures; });
    }

    QApplication* app_ = guitest::App();
    static LiveViewClips* clips_;
    protocol::KeyedThreadPool pool_{1000};
    std::unique_ptr<CLiveView> view_;
};

LiveViewClips* LiveViewTest::clips_ = nullptr;

TEST_F(LiveViewTest, BurnsTheGridIntoEachSizeAndShowsItAt320x240) {
    struct Seen {
        int width, height;
        bool cell0, cell63;
    };
    std::mutex lock;
    std::vector<Seen> seen;
    // Cell 0's and cell 63's marker bytes in each size (see motion_grid_test.cpp).
    view_->SetPictureObserver([&](const uint8_t* yuy2, int width, int height) {
        const size_t cell0 = width == 720 ? 32 * 1440 + 90 : 16 * 640 + 40;
        const size_t cell63 = width == 720 ? 452 * 1440 + 675 * 2 : 226 * 640 + 300 * 2;
        std::lock_guard guard(lock);
        seen.push_back({width, height, yuy2[cell0] == 0 && yuy2[cell0 + 1] == 0, yuy2[cell63] == 0});
    });
    view_->SetMotionMask(1, 0x80000000u);
    EXPECT_EQ(view_->GetMotionMask(), 0x8000000000000001u);
    ASSERT_NO_FATAL_FAILURE(StartPool());

    Feed(clips_->large, 720, 480);
    ASSERT_TRUE(Shown(10));
    EXPECT_EQ(view_->DecoderWidth(), 720);
    Feed(clips_->small, 320, 240);
    ASSERT_TRUE(Shown(20));
    EXPECT_EQ(view_->DecoderWidth(), 320);
    EXPECT_EQ(view_->DecoderHeight(), 240);
    ASSERT_NE(view_->Picture(), nullptr);
    EXPECT_EQ(view_->Picture()->size(), QSize(320, 240));

    std::lock_guard guard(lock);
    ASSERT_EQ(seen.size(), 20u);
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].width, i < 10 ? 720 : 320) << i;
        EXPECT_TRUE(seen[i].cell0 && seen[i].cell63) << "picture " << i;
    }
}

TEST_F(LiveViewTest, OnlyMpeg4RecordsAreTaken) {
    const videotest::Bytes bytes(100, 1);
    for (int codec : {1, 2, 3, 10, 202}) {
        const LiveFrameInfo frame = Record(bytes, 320, 240, codec);
        view_->OnStreamFrame(&frame);
    }
    EXPECT_EQ(view_->QueuedFrames(), 0u);
    EXPECT_EQ(view_->FreeSlots(), wistra::FrameBufferPool::kSlots);
}

TEST_F(LiveViewTest, AFullPoolDropsFramesAndFlushFreesTheQueuedOnes) {
    // No pool: frames are only queued.
    const videotest::Bytes bytes(100, 1);
    for (int i = 0; i < 35; ++i) {
        const LiveFrameInfo frame = Record(bytes, 320, 240);
        view_->OnStreamFrame(&frame);
    }
    EXPECT_EQ(view_->QueuedFrames(), 30u);
    EXPECT_EQ(view_->FreeSlots(), 0);
    EXPECT_EQ(view_->FramesDropped(), 5);
    view_->Flush();
    EXPECT_EQ(view_->QueuedFrames(), 0u);
    EXPECT_EQ(view_->FreeSlots(), 30);
    QCoreApplication::processEvents();
    EXPECT_EQ(view_->PicturesShown(), 0);
}

TEST_F(LiveViewTest, AFrameWhoseJobWasRefusedIsDrawnByALaterJob) {
    view_->SetThreadPool(&pool_);  // not started: every post is refused
    Feed(clips_->small, 320, 240);
    EXPECT_EQ(view_->QueuedFrames(), 10u);
    pool_.Start(1, 0);
    // One more frame, one job: it draws the oldest frame, the one that opens the stream.
    const LiveFrameInfo frame = Record(clips_->small.records[1], 320, 240);
    view_->OnStreamFrame(&frame);
    ASSERT_TRUE(Shown(1));
    EXPECT_EQ(view_->QueuedFrames(), 10u);
}

TEST_F(LiveViewTest, AFailedDecoderOpenIsTriedAgainByTheNextFrame) {
    ASSERT_NO_FATAL_FAILURE(StartPool());
    Feed(clips_->small, 320, 240);
    ASSERT_TRUE(Shown(10));
    // A record without a size: the decoder cannot open for it and closes.
    const LiveFrameInfo sizeless = Record(clips_->small.records[0], 0, 0);
    view_->OnStreamFrame(&sizeless);
    ASSERT_TRUE(guitest::PumpUntil([&] { return view_->DecoderWidth() == 0; }));
    // The stream of the size before opens the decoder again.
    Feed(clips_->small, 320, 240);
    EXPECT_TRUE(Shown(20));
    EXPECT_EQ(view_->DecoderWidth(), 320);
}

struct LiveViewDrag {
    uint64_t mask;  // before the press
    QSize size;     // the view's
    QPoint press;
    std::vector<QPoint> moves;
    uint64_t expected;
    const char* what;
};

void LiveViewMove(QWidget* view, QPoint point) {
    QMouseEvent move(QEvent::MouseMove, point, view->mapToGlobal(point), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(view, &move);
}

TEST_F(LiveViewTest, PressAndDragPaintTheCellsWithThePressedCellsNewValue) {
    const QSize view(320, 240);  // cells of 40 x 30
    const LiveViewDrag cases[] = {
        {0, view, {20, 15}, {{60, 15}, {100, 15}}, 0x7, "a clear cell: the swept cells are selected"},
        {~uint64_t{0},
         view,
         {20, 15},
         {{60, 15}, {100, 15}},
         ~uint64_t{0x7},
         "a selected one: they are cleared"},
        {0x2, view, {20, 15}, {{60, 15}}, 0x3, "a cell already selected stays so"},
        {0, view, {20, 15}, {{20, 45}, {20, 75}}, 0x10101, "down a column"},
        {0, view, {20, 15}, {{400, 15}}, 0x1, "a move outside the view changes nothing"},
        {0,
         QSize(325, 245),
         {323, 243},
         {},
         uint64_t{1} << 63,
         "the strip past the last whole cell is cell 7"},
        {0, QSize(325, 245), {323, 10}, {}, 0x80, "the strip on the right"},
    };
    for (const LiveViewDrag& c : cases) {
        view_->resize(c.size);
        view_->SetMotionMask(static_cast<uint32_t>(c.mask), static_cast<uint32_t>(c.mask >> 32));
        QTest::mousePress(view_.get(), Qt::LeftButton, {}, c.press);
        for (QPoint point : c.moves)
            LiveViewMove(view_.get(), point);
        QTest::mouseRelease(view_.get(), Qt::LeftButton, {}, c.moves.empty() ? c.press : c.moves.back());
        EXPECT_EQ(view_->GetMotionMask(), c.expected) << c.what;
        // After the release a move paints nothing.
        LiveViewMove(view_.get(), {300, 200});
        EXPECT_EQ(view_->GetMotionMask(), c.expected) << c.what << ", after the release";
    }
}

TEST_F(LiveViewTest, FlushAndDestructionWhileFramesFlowAndTheWorkerDraws) {
    ASSERT_NO_FATAL_FAILURE(StartPool());
    // The library's side: deliveries run under its lock; a disconnect takes
    // the lock, so it returns once the delivery in progress has ended.
    std::mutex library;
    bool connected = true;
    CLiveView* view = view_.get();
    std::thread deliveries([&] {
        for (size_t i = 0;; i = (i + 1) % clips_->small.records.size()) {
            std::lock_guard guard(library);
            if (!connected) return;
            const LiveFrameInfo frame = Record(clips_->small.records[i], 320, 240);
            view->OnStreamFrame(&frame);
        }
    });
    ASSERT_TRUE(Shown(3));
    for (int round = 0; round < 200; ++round) {
        view_->Flush();
        QCoreApplication::processEvents();
    }
    const int shown = view_->PicturesShown();
    EXPECT_TRUE(Shown(shown + 2)) << "pictures go on after the flushes";
    {
        std::lock_guard guard(library);
        connected = false;
    }
    deliveries.join();
    // Draw jobs are still queued and one may be running.
    view_.reset();
    // Pictures posted to the view that went are dropped with their messages.
    QCoreApplication::processEvents();
}

}  // namespace live_view_test
