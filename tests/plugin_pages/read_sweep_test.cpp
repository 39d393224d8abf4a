// Every page class of the Pardeen build (windows: tests/plugin_pages/pardeen_sweep_windows.h): the
// save's read answered short of whole or garbled writes nothing and is told,
// and every box typed into and taken back leaves the device's unshowable texts
// as it holds them.

#include "tests/plugin_pages/pardeen_sweep_windows.h"

#include <gtest/gtest.h>

namespace read_sweep_test {

class PardeenReadSweep : public setuptest::PardeenSweep {};

TEST_P(PardeenReadSweep, ShortReadsWriteNothingAndTypedBackBoxesKeepTheDevicesTexts) {
    if (!OfWindow()) GTEST_SKIP() << "a dialog or panel of another page, not a page of the tree";
    ASSERT_TRUE(ShowPage()) << "no window of the sweep shows this page class";
    ExpectShortReadsWriteNothing();
    ExpectTypedBackEditsLeaveTheDevice();
}

INSTANTIATE_TEST_SUITE_P(Pages, PardeenReadSweep, ::testing::ValuesIn(setuptest::PardeenSweptPages()),
                         setuptest::PardeenSweptPageName);

}  // namespace read_sweep_test
