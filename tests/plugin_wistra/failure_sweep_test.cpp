// Every page of the Wistra build's factory table (windows: tests/plugin_wistra/wistra_sweep_windows.h): one
// edited save answered in turn with each way a device can fail it is told,
// reported to nobody as saved, and followed by what the device holds. Every
// selector of a page that reads the device for the entry it picks is picked
// while that read fails each way: the pick is taken back and told, and Save
// sends the entry shown or nothing.

#include "tests/plugin_wistra/wistra_sweep_windows.h"

#include <gtest/gtest.h>

namespace failure_sweep_test {

class WistraFailureSweep : public setuptest::WistraSweep {};

TEST_P(WistraFailureSweep, EveryFailedSaveOrReadIsToldAndShowsWhatTheDeviceHolds) {
    ASSERT_TRUE(ShowPage()) << "no window of the sweep shows this page";
    ExpectEveryFailureTold();
    ExpectEveryFailedReadTakesItsPickBack();
}

INSTANTIATE_TEST_SUITE_P(Pages, WistraFailureSweep, ::testing::ValuesIn(setuptest::WistraSweptPages()),
                         setuptest::WistraSweptPageName);

}  // namespace failure_sweep_test
