// Every page class of the Pardeen build, loaded with each device text of the
// shared catalogue and saved without an edit: every key comes back as the
// device held it or is not sent; one edit changes its key alone.

#include "tests/plugin_framework/value_sweep.h"
#include "plugin/pages/pardeen_pages.h"
#include "tests/plugin_pages/pages_fixture.h"

#include <gtest/gtest.h>

namespace value_sweep_test {

class PardeenValueSweep : public setuptest::sweep::ValueSweep<setuptest::PardeenPageTest> {
protected:
    setup::CSetupInterface* MakeProbe(setup::CMainDialog& owner) const override {
        return setup::PardeenPages()[static_cast<size_t>(GetParam())].create(0, &owner);
    }
    std::vector<setuptest::DeviceSpec> Windows() const override {
        // A device with every option.
        setuptest::DeviceSpec all;
        all.Set("options",
                "ALARM_IN ALARM_OUT NETWORK_LOSS PIR AUD_DETECTION TAMPERING AUD_ALERT PTZ RECORD EVENT_PUSH "
                "LIGHT EVENT_NOTI BOOST MASK IR DAY_NIGHT LIVE_PUSH HOLE_PUNCHING WIRELESS");
        // A dome; an analogue encoder (Live View, Video Loss); an analytics camera.
        setuptest::DeviceSpec dome;
        dome.Set("options", "PTZ").Set("model_type", "T2PC");
        setuptest::DeviceSpec analog;
        analog.Set("model", "QE-1100");
        setuptest::DeviceSpec analytic;
        analytic.Set("model", "QN-2400A");
        return {all, dome, analog, analytic};
    }
    // Motion regions here are cells of the picture's grid (10 by 8 while the device names no size).
    std::map<std::string, std::string> RowRectangle(const setup::KeptList& list) const override {
        if (list.prefix != u"md_rgn") return ValueSweep::RowRectangle(list);
        return {{"_left", "0"}, {"_top", "0"}, {"_right", "4"}, {"_bottom", "3"}};
    }
};

TEST_P(PardeenValueSweep, AnUntouchedSaveSendsEveryValueAsTheDeviceHeldIt) {
    ASSERT_TRUE(ShowSweptPage()) << "no window of the sweep shows this page class";
    ExpectEveryVariantKept();
}

INSTANTIATE_TEST_SUITE_P(Pages, PardeenValueSweep,
                         ::testing::ValuesIn(setuptest::sweep::PageClassIndexes(
                             setup::PardeenPages(), setup::CMainDialog::FactoryTemplates())),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "T" + std::to_string(setup::PardeenPages()[info.param].templateId);
                         });

}  // namespace value_sweep_test
