// Event text: the motion and alarm lines and the region keys, read only
// within the frame's own bytes, and the boxes they give a slot.
#include <gtest/gtest.h>

#include <string>

#include "plugin/video/event_text.h"
#include "plugin/video/frame_dispatcher.h"
#include "tests/plugin_video/preview_fixture.h"

namespace event_text_test {

using preview::Rect;

// Checks how the text carried in an event frame becomes motion and alarm numbers, and then boxes
// and flags on a preview slot. The first tests hand strings straight to the parsing functions. The
// fixture tests wrap the text in a record, dispatch it to one bound slot, and read back the
// renderer's boxes and the slot's eventFlags. Boxes stay on the slot between sends, so many
// expectations depend on what an earlier send in the same test left behind.
TEST(EventLines, MotionAndAlarmLines) {
    struct Case {
        const char* text;
        int motion, alarm;
        int motionLines;
    };
    const Case cases[] = {
        {"motion=1\r\nalarm=0\r\n", 1, 0, 1},  {"MOTION=1\nAlarm=2", 1, 2, 1},
        {"motion= x:12\n", 12, 0, 1},           // skipped to the first digit
        {"\r\n\r\n\nmotion=3\r\r\n", 3, 0, 1},  // runs of line ends
        {"xmotion=1\nalarms=1", 0, 0, 0},       // only at a line's start
        {"motion=1\nmotion=0", 0, 0, 2},        // each line is seen, the last counts
        {"motion=\nalarm=", 0, 0, 1},           // no digits: 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        int lines = 0;
        // The callback runs for motion lines only: "motion=\nalarm=" counts 1, not 2. It runs even
        // when the line holds no digits.
        const auto bits = preview::ReadEventLines(c.text, [&](int) { ++lines; });
        EXPECT_EQ(bits.motion, c.motion);
        EXPECT_EQ(bits.alarm, c.alarm);
        EXPECT_EQ(lines, c.motionLines);
    }
    // Bytes past the frame's length are not read.
    const std::string text = "motion=15";
    // The 8-byte view ends right after the 1. A reader that ran on towards the string's terminator
    // would return 15.
    EXPECT_EQ(preview::ReadEventLines(std::string_view(text.data(), 8), [](int) {}).motion, 1);
}

TEST(EventLines, KeyNumbersAreFoundAnywhereWithoutCase) {
    const std::string text = "a=1&CH1_Strm1_Motion_Width= 44&x=-7";
    // The key is given in lower case while the text mixes cases, and the space before 44 is
    // skipped.
    EXPECT_EQ(preview::FindKeyNumber(text, "ch1_strm1_motion_width="), 44);
    EXPECT_EQ(preview::FindKeyNumber(text, "x="), -7);
    EXPECT_EQ(preview::FindKeyNumber(text, "y="), std::nullopt);
    // Twenty bytes end inside "Motion", so the 23-character key is incomplete and counts as
    // absent, although the rest of it follows in memory.
    EXPECT_EQ(preview::FindKeyNumber(std::string_view(text.data(), 20), "ch1_strm1_motion_width="),
              std::nullopt);
}

class EventBoxesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(dispatcher_.CreateSlots(1, 704, 480), 1);
        dispatcher_.SetLayout(0);
        dispatcher_.SetViewSize(704, 480);
        previewtest::ChannelKey(key_, 1, 1);
        dispatcher_.BindStreamKey(0, 0, key_);
        auto* slot = dispatcher_.GetSlot(0);
        // These two numbers must match the ch1_strm1 prefix of the keys the tests send, since they
        // choose which keys are looked up for the slot.
        slot->eventChannel = 1;
        slot->eventStream = 1;
    }
    void Send(const std::string& text) {
        const LiveFrameInfo record = previewtest::TextRecord(text, key_);
        dispatcher_.DispatchFrame(&record);
    }
    std::array<Rect, preview::kEventBoxes> Boxes() { return dispatcher_.Renderer().EventBoxes(0); }
    // Regions are numbered from 1 in the text but from 0 in Boxes(), so Region(10, ...) fills
    // Boxes()[9].
    static std::string Region(int n, int left, int top, int right, int bottom) {
        const std::string p = "ch1_strm1_rgn" + std::to_string(n) + "_";
        return p + "left=" + std::to_string(left) + "\r\n" + p + "top=" + std::to_string(top) + "\r\n" + p +
               "right=" + std::to_string(right) + "\r\n" + p + "bottom=" + std::to_string(bottom) + "\r\n";
    }
    static constexpr const char* kSpace = "ch1_strm1_motion_width=44\r\nch1_strm1_motion_height=30\r\n";

    preview::FrameDispatcher dispatcher_;
    uint8_t key_[8];
};

TEST_F(EventBoxesTest, RegionsLandScaledFromTheMotionSpaceToTheView) {
    // 44 x 30 cells over a 704 x 480 base: factors 16 and 16.
    Send(std::string("Motion=1\r\n") + kSpace + Region(1, 2, 3, 10, 20) + Region(10, 0, 0, 44, 30));
    // Each edge is multiplied by 16: left 2 gives 32, top 3 gives 48, right 10 gives 160 and
    // bottom 20 gives 320.
    EXPECT_EQ(Boxes()[0], (Rect{32, 48, 160, 320}));
    EXPECT_EQ(Boxes()[9], (Rect{0, 0, 704, 480}));
    EXPECT_EQ(dispatcher_.GetSlot(0)->eventFlags, 1);

    // A region whose left key is missing is cleared; one that lacks another key keeps its box.
    Send(std::string("motion=1\r\n") + kSpace + "ch1_strm1_rgn1_left=5\r\nch1_strm1_rgn1_top=5\r\n");
    // Region 1 arrives with left and top only, so its old box stays. Region 10 has no left key, so
    // its box is emptied.
    EXPECT_EQ(Boxes()[0], (Rect{32, 48, 160, 320}));
    EXPECT_EQ(Boxes()[9], Rect{});

    // Keys are searched without case.
    Send(std::string("motion=1\r\n") + "CH1_STRM1_MOTION_WIDTH=44&CH1_STRM1_MOTION_HEIGHT=30&" +
         "CH1_STRM1_RGN2_LEFT=1&CH1_STRM1_RGN2_TOP=1&CH1_STRM1_RGN2_RIGHT=2&CH1_STRM1_RGN2_BOTTOM=2");
    EXPECT_EQ(Boxes()[1], (Rect{16, 16, 32, 32}));
}

TEST_F(EventBoxesTest, MotionZeroClearsAndAMissingSpaceSetsOnlyTheFlags) {
    Send(std::string("motion=1\r\n") + kSpace + Region(1, 2, 3, 10, 20));
    ASSERT_EQ(Boxes()[0], (Rect{32, 48, 160, 320}));

    // A zero width gives no scale, so region 1 is ignored, but the flags are still taken: motion
    // is 1 and alarm is 2, together 3.
    Send(std::string("motion=1\r\nalarm=1\r\nch1_strm1_motion_width=0\r\nch1_strm1_motion_height=30\r\n") +
         Region(1, 1, 1, 2, 2));
    EXPECT_EQ(Boxes()[0], (Rect{32, 48, 160, 320})) << "a zero motion width changes no box";
    EXPECT_EQ(dispatcher_.GetSlot(0)->eventFlags, 3);

    // Motion zero needs no region keys to empty the boxes.
    Send("motion=0\r\n");
    for (const Rect& box : Boxes())
        EXPECT_EQ(box, Rect{});
    EXPECT_EQ(dispatcher_.GetSlot(0)->eventFlags, 0);
}

TEST_F(EventBoxesTest, BoxesNeedTheSlotsEventChannelAndAKeyWithinTheFrame) {
    dispatcher_.GetSlot(0)->eventChannel = -1;
    Send(std::string("motion=1\r\n") + kSpace + Region(1, 2, 3, 10, 20));
    EXPECT_EQ(Boxes()[0], Rect{});
    dispatcher_.GetSlot(0)->eventChannel = 1;

    // The bottom key lies past the frame's length: the region keeps its box.
    Send(std::string("motion=1\r\n") + kSpace + Region(1, 2, 3, 10, 20));
    ASSERT_EQ(Boxes()[0], (Rect{32, 48, 160, 320}));
    const std::string text = std::string("motion=1\r\n") + kSpace + Region(1, 5, 5, 30, 25);
    const LiveFrameInfo cut = previewtest::TextRecord(text, key_);
    LiveFrameInfo shorter = cut;
    // Taking off the 8 bytes of "tom=25" and its line end leaves the frame ending in "_bot". Left,
    // top and right are readable, yet no edge may change on its own.
    shorter.length -= static_cast<int32_t>(std::string("tom=25\r\n").size());
    dispatcher_.DispatchFrame(&shorter);
    EXPECT_EQ(Boxes()[0], (Rect{32, 48, 160, 320}));
    dispatcher_.DispatchFrame(&cut);
    // The same record at full length does move the box: 5, 5, 30 and 25 times 16.
    EXPECT_EQ(Boxes()[0], (Rect{80, 80, 480, 400}));
}

}  // namespace event_text_test
