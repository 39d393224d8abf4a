// Every page class of the Ostrel build (windows: tests/plugin_ostrel/ostrel_sweep_windows.h): one
// edited save answered in turn with each way a device can fail it is told,
// reported to nobody as saved, and followed by what the device holds. Every
// selector of a page that reads the device for the entry it picks is picked
// while that read fails each way: the pick is taken back and told, and Save
// sends the entry shown or nothing.

#include "tests/plugin_ostrel/ostrel_sweep_windows.h"

#include <gtest/gtest.h>

namespace failure_sweep_test {

class OstrelFailureSweep : public setuptest::OstrelSweep {};

TEST_P(OstrelFailureSweep, EveryFailedSaveOrReadIsToldAndShowsWhatTheDeviceHolds) {
    ASSERT_TRUE(ShowPage()) << "no window of the sweep shows this page class";
    ExpectEveryFailureTold();
    ExpectEveryFailedReadTakesItsPickBack();
}

INSTANTIATE_TEST_SUITE_P(Pages, OstrelFailureSweep, ::testing::ValuesIn(setuptest::OstrelSweptPages()),
                         setuptest::OstrelSweptPageName);

}  // namespace failure_sweep_test
