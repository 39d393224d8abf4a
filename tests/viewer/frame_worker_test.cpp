// The live view's frame queue and worker, fed LiveFrameInfo records cut from
// clips ffmpeg makes here, on a clock the test sets.

#include <QImage>
#include <QTest>

#include <atomic>
#include <stdexcept>

#include "tests/support/deadlines.h"
#include "tests/video/media_clips.h"
#include "tests/viewer/viewer_fixture.h"
#include "viewer/frame_pipeline.h"
#include "viewer/live_view.h"

namespace frame_worker_test {

using videotest::Bytes;
using videotest::Clip;
using viewer::FrameQueue;
using viewer::FrameWorker;

// Every 10th frame is a key frame.
constexpr char kGop[] = " -bf 0 -g 10 -keyint_min 10 -sc_threshold 0 ";

// Each test gets a new clock, queue, worker and picture list, while the clips are shared by the
// whole suite. Offer puts records into queue_, and Step or Drain runs worker_ from the test
// itself, so age and order are under its control. The sink notes each picture's size in pictures_,
// which the tests count.
class FrameLevel : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new testsupport::TempDir;
        h264_ = videotest::MakeClip(dir_->Path(), "a.h264", 320, 240, 20,
                                    std::string("-c:v libx264 -pix_fmt yuv420p") + kGop + "-f h264");
        h264Small_ = videotest::MakeClip(dir_->Path(), "small.h264", 160, 120, 2,
                                         std::string("-c:v libx264 -pix_fmt yuv420p") + kGop + "-f h264");
        mpeg4_ = videotest::MakeClip(dir_->Path(), "a.m4v", 320, 240, 20,
                                     std::string("-c:v mpeg4") + kGop + "-f m4v");
        mjpeg_ = videotest::MakeClip(dir_->Path(), "a.mjpeg", 160, 120, 3,
                                     "-c:v mjpeg -pix_fmt yuvj420p -f mjpeg");
        const std::string law = dir_->File("a.ul");
        videotest::Run(
            "ffmpeg -v error -y -f lavfi -i sine=frequency=440:sample_rate=8000 -t 0.02 -f mulaw '" + law +
            "'");
        g711_ = videotest::ReadBytes(law);
    }
    static void TearDownTestSuite() { delete dir_; }

    // Record index of a clip as the live client delivers it.
    static LiveFrameInfo Record(const Clip& clip, int index, int codec, int width, int height) {
        LiveFrameInfo info{};
        const Bytes& bytes = clip.records.at(static_cast<size_t>(index));
        info.codec = codec;
        info.mediaKind = 0;
        info.data = bytes.data();
        info.length = static_cast<int32_t>(bytes.size());
        info.width = width;
        info.height = height;
        // Follows the key frame spacing in kGop: indexes 0 and 10 of a 20-frame clip. Motion JPEG
        // records are marked the same way, so its records 1 and 2 are not flagged as key frames
        // although each JPEG picture stands alone.
        const bool key = index % 10 == 0;
        info.frameType = codec == viewer::kFrameH264 ? (key ? 10 : 11) : (key ? 0 : 1);
        return info;
    }
    // Both ends are included: 0 to 4 offers five records. A failed assertion leaves only this
    // helper; the calling test runs on with the failure recorded.
    void Offer(const Clip& clip, int from, int to, int codec, int width = 320, int height = 240) {
        for (int i = from; i <= to; ++i)
            ASSERT_TRUE(queue_.Offer(Record(clip, i, codec, width, height)));
    }
    // A step that drops stale frames or meets a failing sink must also return true, or the loop
    // would end with frames still queued.
    void Drain() {
        while (worker_.Step(0)) {
        }
    }

    static testsupport::TempDir* dir_;
    static Clip h264_, h264Small_, mpeg4_, mjpeg_;
    static Bytes g711_;
    // In seconds. Members are built in this order and destroyed in reverse, so the clock, the
    // queue and what the sink uses all outlive worker_.
    std::atomic<int64_t> now_{100};
    FrameQueue queue_{[this] { return now_.load(); }};
    std::vector<std::pair<int, int>> pictures_;
    bool throwOnce_ = false;
    FrameWorker worker_{queue_, [this](const uint8_t* pixels, int width, int height, auto) {
                            ASSERT_NE(pixels, nullptr);
                            if (throwOnce_) {
                                throwOnce_ = false;
                                throw std::runtime_error("the sink failed");
                            }
                            pictures_.emplace_back(width, height);
                        }};
};

testsupport::TempDir* FrameLevel::dir_ = nullptr;
Clip FrameLevel::h264_, FrameLevel::h264Small_, FrameLevel::mpeg4_, FrameLevel::mjpeg_;
Bytes FrameLevel::g711_;

TEST_F(FrameLevel, OnlyVideoIsQueuedAsAPrivateCopy) {
    ASSERT_FALSE(g711_.empty());
    for (int codec : {2, 4, 5, 6, 10, 202, -1}) {
        SCOPED_TRACE(codec);
        LiveFrameInfo audio{};
        audio.codec = codec;
        audio.mediaKind = 1;
        audio.data = g711_.data();
        audio.length = static_cast<int32_t>(g711_.size());
        EXPECT_FALSE(queue_.Offer(audio));
    }
    EXPECT_EQ(queue_.Size(), 0u);

    Bytes source = h264_.records[0];
    LiveFrameInfo info = Record(h264_, 0, viewer::kFrameH264, 320, 240);
    // Aimed at a local copy, so the test can overwrite it after the offer without harming the
    // shared clip. A queue that kept the pointer would hand back 0xEE bytes.
    info.data = source.data();
    ASSERT_TRUE(queue_.Offer(info));
    source.assign(source.size(), 0xEE);  // the delivery's buffer is reused at once
    auto taken = queue_.Take(0);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->info.data, taken->bytes.get());
    EXPECT_EQ(Bytes(taken->info.data, taken->info.data + taken->info.length), h264_.records[0]);
    EXPECT_EQ(taken->info.data[taken->info.length], 0);
    EXPECT_EQ(taken->info.width, 320);
}

TEST_F(FrameLevel, AStaleFrameEmptiesTheQueueAndOnlyAKeyFrameResumes) {
    struct Case {
        const char* name;
        const Clip* clip;
        int codec;
    };
    for (const Case& c :
         {Case{"H.264", &h264_, viewer::kFrameH264}, Case{"MPEG-4", &mpeg4_, viewer::kFrameMpeg4}}) {
        SCOPED_TRACE(c.name);
        pictures_.clear();
        // The first case leaves the clock at 103. The same worker and pipeline go on into the
        // second case, which starts on a key frame of the other codec.
        now_ = 100;
        Offer(*c.clip, 0, 4, c.codec);
        ASSERT_TRUE(worker_.Step(0));
        EXPECT_EQ(pictures_.size(), 1u);
        now_ = 102;  // two seconds old is still shown
        ASSERT_TRUE(worker_.Step(0));
        EXPECT_EQ(pictures_.size(), 2u);
        now_ = 103;  // three seconds old: frames 2 to 4 go
        // The counter runs on across both cases, so only its growth is compared: five frames
        // offered less two shown gives 3.
        const uint64_t droppedBefore = worker_.DroppedByAge();
        ASSERT_TRUE(worker_.Step(0));
        EXPECT_EQ(queue_.Size(), 0u);
        EXPECT_EQ(worker_.DroppedByAge() - droppedBefore, 3u);
        EXPECT_TRUE(worker_.Pipeline().WaitingForKeyFrame());
        // These are fresh at 103 but follow frames that were dropped, so they are used up without
        // a picture until key frame 10 arrives.
        Offer(*c.clip, 5, 9, c.codec);
        Drain();
        EXPECT_EQ(pictures_.size(), 2u);
        Offer(*c.clip, 10, 11, c.codec);
        Drain();
        EXPECT_EQ(pictures_.size(), 4u);
        EXPECT_FALSE(worker_.Pipeline().WaitingForKeyFrame());
        EXPECT_EQ(pictures_.back(), std::make_pair(320, 240));
    }
}

TEST_F(FrameLevel, MotionJpegNeverWaitsForAKeyFrame) {
    Offer(mjpeg_, 0, 1, viewer::kFrameJpeg, 160, 120);
    now_ = 103;
    ASSERT_TRUE(worker_.Step(0));
    // The flag is raised for Motion JPEG too. Record 2 is marked as a non-key frame and must still
    // be shown.
    EXPECT_TRUE(worker_.Pipeline().WaitingForKeyFrame());
    EXPECT_TRUE(pictures_.empty());
    Offer(mjpeg_, 2, 2, viewer::kFrameJpeg, 160, 120);
    Drain();
    EXPECT_EQ(pictures_, (std::vector<std::pair<int, int>>{{160, 120}}));
}

TEST_F(FrameLevel, ACodecOrSizeChangeOpensTheDecoderAgain) {
    Offer(h264_, 0, 1, viewer::kFrameH264);
    Drain();
    EXPECT_EQ(worker_.Pipeline().DecoderOpens(), 1);
    // Same codec, new size: the second opening. The next offer keeps 160 × 120 and changes the
    // codec, which makes the third. Each change starts at record 0, a key frame.
    Offer(h264Small_, 0, 1, viewer::kFrameH264, 160, 120);
    Drain();
    EXPECT_EQ(worker_.Pipeline().DecoderOpens(), 2);
    Offer(mjpeg_, 0, 0, viewer::kFrameJpeg, 160, 120);
    Drain();
    EXPECT_EQ(worker_.Pipeline().DecoderOpens(), 3);
    EXPECT_EQ(pictures_,
              (std::vector<std::pair<int, int>>{{320, 240}, {320, 240}, {160, 120}, {160, 120}, {160, 120}}));
}

TEST_F(FrameLevel, AFrameThatFailsIsGivenUpAndTheNextGoesOn) {
    throwOnce_ = true;
    Offer(mjpeg_, 0, 1, viewer::kFrameJpeg, 160, 120);
    Drain();
    // Two frames were offered and the sink threw on the first, so the one entry comes from the
    // second.
    EXPECT_EQ(pictures_.size(), 1u);
}

// A solid-colour Motion JPEG clip, cut into its pictures.
Clip SolidJpeg(const std::string& dir, const char* colour) {
    Clip clip;
    clip.path = dir + "/" + colour + ".mjpeg";
    videotest::Run(std::string("ffmpeg -v error -y -f lavfi -i color=c=") + colour +
                   ":size=160x120:rate=25 -frames:v 40 -c:v mjpeg -pix_fmt yuvj420p -f mjpeg '" + clip.path +
                   "'");
    clip.records = videotest::Packets(clip.path, "jpeg_pipe");
    return clip;
}

QRgb Centre(QWidget& view) {
    // grab paints the widget into an image, so this reads what the view would draw now.
    const QImage shot = view.grab().toImage();
    return shot.pixel(shot.width() / 2, shot.height() / 2);
}

TEST(LiveViewTest, ClosedStreamEmptiesTheQueueAndThePictureStays) {
    guitest::App();
    testsupport::TempDir dir;
    const Clip red = SolidJpeg(dir.Path(), "red");
    ASSERT_EQ(red.records.size(), 40u);
    viewer::LiveView view(nullptr, viewertest::RecordingLive());
    view.resize(320, 240);
    view.show();
    EXPECT_EQ(Centre(view), qRgb(0, 0, 0));  // black before the first picture
    auto deliver = [&](int index) {
        LiveFrameInfo info{};
        info.codec = viewer::kFrameJpeg;
        info.data = red.records[static_cast<size_t>(index)].data();
        info.length = static_cast<int32_t>(red.records[static_cast<size_t>(index)].size());
        info.width = 160;
        info.height = 120;
        // info and its address last only until deliver returns, so the view has to take what it
        // needs during this call.
        view.OnStreamFrame(&info);
    };
    deliver(0);
    // Waits for one picture to be shown, so that there is something to keep when the stream
    // closes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.PicturesShown() >= 1; }, testsupport::kWorkEndsMs));
    for (int i = 1; i < 40; ++i)
        deliver(i);
    view.SendMessage(WM_LIVE_CLOSED);
    // No event loop runs between the message and this check, so the queue must be empty by the
    // time SendMessage returns.
    EXPECT_EQ(view.Queue().Size(), 0u);
    const QRgb centre = Centre(view);
    EXPECT_GT(qRed(centre), 200);
    EXPECT_LT(qGreen(centre), 60);
    EXPECT_LT(qBlue(centre), 60);
    EXPECT_FALSE(view.Shown().isNull());
    view.Shutdown();
}

}  // namespace frame_worker_test
