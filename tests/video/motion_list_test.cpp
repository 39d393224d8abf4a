/*
 * Checks which bytes AppendLumaMotion compares between two luma planes, how large a difference
 * must be, and that the plane it was given replaces the previous one.
 */
#include <gtest/gtest.h>

#include "video/motion_list.h"

using namespace video;

TEST(MotionList, SamplesEverySixteenthByteOfEverySixteenthLine) {
    const int stride = 40, height = 33;
    std::vector<uint8_t> plane(stride * height, 100);
    std::vector<uint8_t> previous;
    std::vector<MotionBox> motion;
    AppendLumaMotion(plane.data(), stride, height, previous, &motion);
    EXPECT_TRUE(motion.empty());
    ASSERT_EQ(previous.size(), plane.size());

    plane[16 * stride + 32] = 116;  // sampled, |d| 16
    plane[32 * stride + 0] = 85;    // sampled, d −15: not enough
    plane[0 * stride + 16] = 80;    // sampled, d −20
    plane[1 * stride + 16] = 0;     // not sampled
    AppendLumaMotion(plane.data(), stride, height, previous, &motion);
    ASSERT_EQ(motion.size(), 2u);
    EXPECT_EQ(motion[0].left, 16);
    EXPECT_EQ(motion[0].top, 0);
    EXPECT_EQ(motion[0].right, 32);
    EXPECT_EQ(motion[0].bottom, 16);
    EXPECT_EQ(motion[0].dx, -20);
    EXPECT_EQ(motion[0].dy, -20);
    EXPECT_EQ(motion[1].left, 32);
    EXPECT_EQ(motion[1].top, 16);
    EXPECT_EQ(motion[1].dx, 16);

    motion.clear();  // the plane just given is the one kept
    AppendLumaMotion(plane.data(), stride, height, previous, &motion);
    EXPECT_TRUE(motion.empty());
}
