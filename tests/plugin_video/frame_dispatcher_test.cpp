// The frame dispatcher with recorded frames: routing by stream key, key-frame
// rules, decoder reopening, the event bits and the event text.
#include <gtest/gtest.h>

#include "plugin/video/frame_dispatcher.h"
#include "tests/plugin_video/preview_fixture.h"

namespace frame_dispatcher_test {

using namespace previewtest;
using preview::FrameDispatcher;
using preview::Rect;

// Feeds frames of encoded clips to a dispatcher and checks which slot shows a picture, and when. A
// test fills the keys, binds one to a slot, feeds a range of frame numbers, and reads the result
// back from the renderer. The frame numbers matter: the H.264 tests count on key frames at 0, 10
// and 20 and on none between them. Slot state carries over from one feed to the next, so the order
// of the steps is part of each test.
constexpr ClipSpec kH264{1, 352, 288};
constexpr ClipSpec kH264Small{1, 176, 144};
constexpr ClipSpec kMpeg4{0, 352, 288};
constexpr ClipSpec kJpeg{3, 352, 288};

class FrameDispatcherTest : public ::testing::Test {
protected:
    void SetUp() override { Make(dispatcher_, 1); }
    // Static, so that a test can also prepare a dispatcher of its own, as the four-slot test does.
    // A single slot uses layout 0 and a larger count uses layout 1.
    static void Make(FrameDispatcher& dispatcher, int count) {
        ASSERT_EQ(dispatcher.CreateSlots(count, 704, 480), 1);
        dispatcher.SetLayout(count == 1 ? 0 : 1);
        dispatcher.SetViewSize(704, 480);
    }
    // The range is half open: Feed(spec, 3, 10, key) sends frames 3 to 9 and stops just before the
    // key frame at 10.
    void Feed(ClipSpec spec, int from, int to, const uint8_t key[8]) {
        for (int i = from; i < to; ++i) {
            const LiveFrameInfo record = ClipRecord(spec, i, key);
            dispatcher_.DispatchFrame(&record);
        }
    }
    QImage Picture(int slot = 0) { return PictureOf(dispatcher_.Renderer(), slot); }
    int SlotWidth(int slot = 0) {
        auto* s = dispatcher_.GetSlot(static_cast<unsigned>(slot));
        // The width is read under the slot's decodeLock, which is held until the value has been
        // copied for the return.
        std::lock_guard guard(s->decodeLock);
        return s->width;
    }

    FrameDispatcher dispatcher_;
    uint8_t key_[8];
    uint8_t otherKey_[8];
    // The key arrays have no initial value, so this must run before a test binds or feeds with
    // them.
    void Keys() {
        ChannelKey(key_, 1, 1);
        ChannelKey(otherKey_, 2, 1);
    }
};

TEST_F(FrameDispatcherTest, KeyTextAndHashAreTheTableKeys) {
    uint8_t key[8];
    ChannelKey(key, 1, 1);
    // Two hex digits for each of the 8 key bytes, with channel 1 and stream 1 in the last two.
    EXPECT_EQ(preview::StreamKeyText(key), "3030303030300101");
    preview::StreamKeyTable table(128);
    // djb2 over the text, 32-bit unsigned, modulo the bucket count.
    uint32_t h = 5381;
    for (char c : std::string("3030303030300101"))
        h = h * 33 + static_cast<unsigned char>(c);
    EXPECT_EQ(table.HashKey("3030303030300101"), h % 128);
    EXPECT_EQ(table.HashKey(""), 5381u % 128);
}

TEST_F(FrameDispatcherTest, SlotRecordsReachOnePastTheCount) {
    EXPECT_NE(dispatcher_.GetSlot(1), nullptr);
    EXPECT_EQ(dispatcher_.GetSlot(2), nullptr);
    // The extra record can be fetched but takes no options; for those the index must be below the
    // slot count.
    EXPECT_EQ(dispatcher_.SetSlotOptions(1, 1, 1), 0);
    EXPECT_EQ(dispatcher_.SetSlotOptions(0, 1, 1), 1);
    EXPECT_EQ(dispatcher_.GetSlotOptions(0), 1);
    // The returned 1 means the call was accepted. It is not the new option value, which is 0 here.
    EXPECT_EQ(dispatcher_.SetSlotOptions(0, 0, 1), 1);
    EXPECT_EQ(dispatcher_.GetSlotOptions(0), 0);
    EXPECT_EQ(dispatcher_.CreateSlots(1, 704, 480), 0) << "slots exist already";
}

TEST_F(FrameDispatcherTest, EachCodecShowsFromItsKeyFrameOnInTheDisplayFormat) {
    Keys();
    dispatcher_.BindStreamKey(0, 0, key_);
    for (ClipSpec spec : {kH264, kMpeg4, kJpeg}) {
        SCOPED_TRACE(spec.codec);
        // Clears what the previous codec left. All three clips have the same size, so an old
        // picture would otherwise spoil the null check below.
        dispatcher_.ResetSlot(0, 1);
        if (spec.codec != 3) {
            Feed(spec, 1, 3, key_);  // no key frame yet: the decoder stays closed
            EXPECT_TRUE(Picture().isNull());
        }
        // The first picture of an open: the renderer asks for the display format, and it shows in it.
        Feed(spec, 0, 1, key_);
        const QImage shown = Picture();
        ASSERT_FALSE(shown.isNull());
        EXPECT_EQ(shown.size(), QSize(spec.width, spec.height));
        // testsrc2 is not black: the picture was copied, not just allocated.
        EXPECT_NE(shown.pixel(spec.width / 2, spec.height / 4) & 0xFFFFFF, 0u);
        // A following frame must change the picture, which shows that the decoder stays open after
        // its first frame.
        Feed(spec, 1, 2, key_);
        EXPECT_NE(Picture(), shown);
    }
}

TEST_F(FrameDispatcherTest, TwoSlotsOnOneKeyAndAKeyDownTheChainAllGetFrames) {
    FrameDispatcher four;
    Make(four, 4);
    // A second key in the same bucket as the first, so it lives in the chain.
    uint8_t first[8], chained[8];
    ChannelKey(first, 1, 1);
    // The bucket count has to be the dispatcher's own; with another modulus, two keys that collide
    // here might not collide there.
    preview::StreamKeyTable table(FrameDispatcher::kBucketCount);
    const unsigned bucket = table.HashKey(preview::StreamKeyText(first));
    bool found = false;
    // Starting at channel 2 keeps the candidate different from the first key. Both loops stop as
    // soon as found is set, so chained still holds the matching key afterwards.
    for (int channel = 2; channel < 256 && !found; ++channel)
        for (int stream = 0; stream < 256 && !found; ++stream) {
            ChannelKey(chained, channel, stream);
            found = table.HashKey(preview::StreamKeyText(chained)) == bucket;
        }
    ASSERT_TRUE(found);
    four.BindStreamKey(0, 0, first);
    four.BindStreamKey(0, 1, first);
    four.BindStreamKey(1, 2, chained);
    // The two streams alternate and differ in codec and size, so a frame routed to the wrong slot
    // would show up as a wrong picture size.
    for (int i = 0; i < 3; ++i) {
        const LiveFrameInfo a = ClipRecord(kJpeg, i, first);
        four.DispatchFrame(&a);
        const LiveFrameInfo b = ClipRecord(kH264Small, i, chained);
        four.DispatchFrame(&b);
    }
    EXPECT_EQ(PictureOf(four.Renderer(), 0).size(), QSize(352, 288));
    EXPECT_EQ(PictureOf(four.Renderer(), 1).size(), QSize(352, 288));
    EXPECT_EQ(PictureOf(four.Renderer(), 2).size(), QSize(176, 144));
    EXPECT_TRUE(PictureOf(four.Renderer(), 3).isNull()) << "nothing bound to slot 3";
}

TEST_F(FrameDispatcherTest, WaitingForAKeyFrameRedrawsThePreviousPicture) {
    Keys();
    dispatcher_.BindStreamKey(0, 0, key_);
    Feed(kH264, 0, 3, key_);
    const QImage before = Picture();
    ASSERT_FALSE(before.isNull());
    dispatcher_.RequestKeyFrame();
    // Frames 3 to 9 build on earlier frames, so they are skipped until key frame 10 gives the
    // decoder a fresh start.
    Feed(kH264, 3, 10, key_);
    EXPECT_EQ(Picture(), before) << "frames before the next key frame are skipped";
    Feed(kH264, 10, 11, key_);
    EXPECT_NE(Picture(), before) << "the key frame is decoded";

    // Ending a freeze waits for a key frame too; a frozen slot decodes nothing.
    dispatcher_.SetFreeze(0, 1);
    const QImage frozen = Picture();
    Feed(kH264, 11, 13, key_);
    EXPECT_EQ(Picture(), frozen);
    dispatcher_.SetFreeze(0, 0);
    // Frames 11 and 12 were not decoded during the freeze, so 13 to 19 lack their references and
    // the picture holds until key frame 20.
    Feed(kH264, 13, 20, key_);
    EXPECT_EQ(Picture(), frozen);
    Feed(kH264, 20, 21, key_);
    EXPECT_NE(Picture(), frozen);
}

TEST_F(FrameDispatcherTest, OnlyAKeyFrameWithANewSizeReopensTheDecoder) {
    Keys();
    dispatcher_.BindStreamKey(0, 0, key_);
    Feed(kH264, 0, 2, key_);
    ASSERT_EQ(SlotWidth(), 352);
    // Other frames that claim another size change nothing, and the picture
    // keeps the size the decoder produced (a larger claim never reads past it).
    for (int i = 2; i < 5; ++i) {
        // Only the size in the record is altered; the payload still decodes to 352 x 288. Indexes
        // 2 to 4 are not key frames, so the claim must not reopen the decoder.
        LiveFrameInfo claim = ClipRecord(kH264, i, key_);
        claim.width = 1280;
        claim.height = 720;
        dispatcher_.DispatchFrame(&claim);
    }
    EXPECT_EQ(SlotWidth(), 352);
    EXPECT_EQ(Picture().size(), QSize(352, 288));
    // Frame 0 of the small clip is a key frame with a new size, so the decoder reopens without a
    // reset.
    Feed(kH264Small, 0, 2, key_);
    EXPECT_EQ(SlotWidth(), 176);
    EXPECT_EQ(Picture().size(), QSize(176, 144));
}

TEST_F(FrameDispatcherTest, ResetSlotShowsNothingUntilTheNextKeyFrame) {
    Keys();
    dispatcher_.BindStreamKey(0, 0, key_);
    Feed(kH264, 0, 3, key_);
    ASSERT_FALSE(Picture().isNull());
    dispatcher_.ResetSlot(0, 1);
    EXPECT_TRUE(Picture().isNull());
    Feed(kH264, 3, 10, key_);
    EXPECT_TRUE(Picture().isNull());
    Feed(kH264, 10, 12, key_);
    EXPECT_FALSE(Picture().isNull());
    // Motion JPEG frames are all key frames: the next one shows again.
    dispatcher_.ResetSlot(0, 1);
    Feed(kJpeg, 5, 7, key_);
    EXPECT_FALSE(Picture().isNull());
}

TEST_F(FrameDispatcherTest, UnboundKeysAndOtherCodecsAreDropped) {
    Keys();
    dispatcher_.BindStreamKey(0, 0, key_);
    // The other key is valid but bound to no slot.
    Feed(kJpeg, 0, 2, otherKey_);
    EXPECT_TRUE(Picture().isNull());
    videotest::Bytes audio(160, 0x55);
    const LiveFrameInfo pcm = Record(2, audio, 0, 0, true, key_);
    // The call returns 1 although nothing is drawn, so its result does not tell whether a picture
    // was shown.
    EXPECT_EQ(dispatcher_.DispatchFrame(&pcm), 1);
    EXPECT_TRUE(Picture().isNull());
}

// MPEG-4 payloads may end with a 27-byte user-data block carrying the event bits.
TEST_F(FrameDispatcherTest, Mpeg4UserDataSetsTheSlotFlags) {
    struct Case {
        const char* what;
        std::vector<uint8_t> tail;
        int motion, alarm;
    };
    // Builds a 27-byte block that opens with the user-data start code 00 00 01 B2. Bit 0 of byte 6
    // carries motion, and bits 0 and 1 of byte 9 carry the alarm.
    auto block = [](uint8_t byte6, uint8_t byte9) {
        std::vector<uint8_t> b(27, 0);
        b[2] = 1;
        b[3] = 0xB2;
        b[6] = byte6;
        b[9] = byte9;
        return b;
    };
    auto wrongStart = block(1, 1);
    // Both event bytes are set, so only the wrong start code can keep the result at zero.
    wrongStart[3] = 0xB3;
    const Case cases[] = {
        {"motion bit", block(0x01, 0), 1, 0},
        {"other bits of byte 6", block(0xFE, 0), 0, 0},
        {"alarm bit 0", block(0, 0x01), 0, 1},
        {"alarm bit 1", block(0, 0x02), 0, 1},
        {"alarm bit 2 only", block(0, 4), 0, 0},
        {"no start code", wrongStart, 0, 0},
        {"shorter than 27", {0, 0, 1, 0xB2, 0, 0, 1}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The 7-byte case has a good start code and its motion bit set; it is refused for its
        // length alone.
        const auto bits = preview::Mpeg4UserDataBits(c.tail.data(), static_cast<int>(c.tail.size()));
        EXPECT_EQ(bits.motion, c.motion);
        EXPECT_EQ(bits.alarm, c.alarm);
    }
    // Through the dispatcher, on every frame of a bound slot.
    Keys();
    dispatcher_.BindStreamKey(0, 0, key_);
    videotest::Bytes payload = ClipOf(kMpeg4).records[0];
    // Motion, plus alarm bit 1. In the slot flags motion is 1 and alarm is 2, which gives the 3
    // expected below.
    const auto tail = block(1, 2);
    payload.insert(payload.end(), tail.begin(), tail.end());
    const LiveFrameInfo record = Record(0, payload, 352, 288, true, key_);
    dispatcher_.DispatchFrame(&record);
    EXPECT_EQ(dispatcher_.Renderer().SlotFlags(0) & 3, 3);
    // A frame without the block resets both bits; they do not stay on from the frame before.
    const LiveFrameInfo plain = ClipRecord(kMpeg4, 1, key_);
    dispatcher_.DispatchFrame(&plain);
    EXPECT_EQ(dispatcher_.Renderer().SlotFlags(0) & 3, 0);
    // H.264 carries no bits, whatever its tail.
    videotest::Bytes h264 = ClipOf(kH264).records[0];
    h264.insert(h264.end(), tail.begin(), tail.end());
    const LiveFrameInfo other = Record(1, h264, 352, 288, true, key_);
    dispatcher_.DispatchFrame(&other);
    EXPECT_EQ(dispatcher_.Renderer().SlotFlags(0) & 3, 0);
}

}  // namespace frame_dispatcher_test
