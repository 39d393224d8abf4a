// Every page class of the Ostrel build (windows: tests/plugin_ostrel/ostrel_sweep_windows.h): the
// save's read answered short of whole or garbled writes nothing and is told,
// and every box typed into and taken back leaves the device's unshowable texts
// as it holds them.

#include "tests/plugin_ostrel/ostrel_sweep_windows.h"

#include <gtest/gtest.h>

namespace read_sweep_test {

class OstrelReadSweep : public setuptest::OstrelSweep {};

TEST_P(OstrelReadSweep, ShortReadsWriteNothingAndTypedBackBoxesKeepTheDevicesTexts) {
    ASSERT_TRUE(ShowPage()) << "no window of the sweep shows this page class";
    ExpectShortReadsWriteNothing();
    ExpectTypedBackEditsLeaveTheDevice();
}

INSTANTIATE_TEST_SUITE_P(Pages, OstrelReadSweep, ::testing::ValuesIn(setuptest::OstrelSweptPages()),
                         setuptest::OstrelSweptPageName);

}  // namespace read_sweep_test
