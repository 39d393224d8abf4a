// Every page class of the Pardeen build (windows: tests/plugin_pages/pardeen_sweep_windows.h): one
// edited save answered in turn with each way a device can fail it is told,
// reported to nobody as saved, and followed by what the device holds. Every
// selector of a page that reads the device for the entry it picks is picked
// while that read fails each way: the pick is taken back and told, and Save
// sends the entry shown or nothing.

#include "tests/plugin_pages/pardeen_sweep_windows.h"

#include <gtest/gtest.h>

namespace failure_sweep_test {

class PardeenFailureSweep : public setuptest::PardeenSweep {};

TEST_P(PardeenFailureSweep, EveryFailedSaveOrReadIsToldAndShowsWhatTheDeviceHolds) {
    if (!OfWindow()) GTEST_SKIP() << "a dialog or panel of another page, not a page of the tree";
    ASSERT_TRUE(ShowPage()) << "no window of the sweep shows this page class";
    ExpectEveryFailureTold();
    ExpectEveryFailedReadTakesItsPickBack();
}

INSTANTIATE_TEST_SUITE_P(Pages, PardeenFailureSweep, ::testing::ValuesIn(setuptest::PardeenSweptPages()),
                         setuptest::PardeenSweptPageName);

}  // namespace failure_sweep_test
