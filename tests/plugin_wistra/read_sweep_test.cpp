// Every page of the Wistra build's factory table (windows: tests/plugin_wistra/wistra_sweep_windows.h): the
// save's read answered short of whole or garbled writes nothing and is told,
// and every box typed into and taken back leaves the device's unshowable texts
// as it holds them.

#include "tests/plugin_wistra/wistra_sweep_windows.h"

#include <gtest/gtest.h>

namespace read_sweep_test {

class WistraReadSweep : public setuptest::WistraSweep {};

TEST_P(WistraReadSweep, ShortReadsWriteNothingAndTypedBackBoxesKeepTheDevicesTexts) {
    ASSERT_TRUE(ShowPage()) << "no window of the sweep shows this page";
    ExpectShortReadsWriteNothing();
    ExpectTypedBackEditsLeaveTheDevice();
}

INSTANTIATE_TEST_SUITE_P(Pages, WistraReadSweep, ::testing::ValuesIn(setuptest::WistraSweptPages()),
                         setuptest::WistraSweptPageName);

}  // namespace read_sweep_test
