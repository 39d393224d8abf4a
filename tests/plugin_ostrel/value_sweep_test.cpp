// Every page class of the Ostrel build, for every camera module, loaded with
// each device text of the shared catalogue and saved without an edit: every
// key comes back as the device held it or is not sent; one edit changes its
// key alone.

#include "tests/plugin_framework/value_sweep.h"
#include "plugin/ostrel/setup_dome_preset_20x.h"
#include "plugin/pages/setup_dome_preset_info.h"
#include "tests/plugin_ostrel/ostrel_fixture.h"

#include <gtest/gtest.h>

namespace value_sweep_test {

class OstrelValueSweep : public setuptest::sweep::ValueSweep<setuptest::OstrelPageTest> {
protected:
    setup::CSetupInterface* MakeProbe(setup::CMainDialog& owner) const override {
        return ostrel::OstrelPages()[static_cast<size_t>(GetParam())].construct(0, &owner);
    }
    std::vector<setuptest::DeviceSpec> Windows() const override {
        // Every option word, on each camera module (the 18x and 20x domes with their dome pages).
        std::vector<setuptest::DeviceSpec> windows;
        for (const char* model : {"M1A", "M1B", "M1_C_B", "M1C_D", "M1D_D", "M1D_B", "M1E_D"}) {
            setuptest::DeviceSpec spec = setuptest::OstrelSpec();
            spec.Set("model_type", model).Set("options", "AEAWB DAY_NIGHT PTZ HTTP_NOTIFY AUD_ALERT RECORD");
            windows.push_back(spec);
        }
        return windows;
    }
    // The 20x dome's preset page saves the preset chosen: the first, as the device lists them.
    void ReadyForSave(setup::CSetupInterface& page) override {
        auto* preset = dynamic_cast<ostrel::CSetupDomePreset20x*>(&page);
        if (!preset) return;
        QComboBox* list = preset->Info()->PresetList();
        if (list->count() > 0 && list->currentIndex() < 0) PickIn(list, list->itemText(0));
    }
};

TEST_P(OstrelValueSweep, AnUntouchedSaveSendsEveryValueAsTheDeviceHeldIt) {
    ASSERT_TRUE(ShowSweptPage()) << "no window of the sweep shows this page class";
    ExpectEveryVariantKept();
}

INSTANTIATE_TEST_SUITE_P(Pages, OstrelValueSweep,
                         ::testing::ValuesIn(setuptest::sweep::PageClassIndexes(
                             ostrel::OstrelPages(), ostrel::COstrelMainDialog::FactoryTemplates())),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "T" + std::to_string(ostrel::OstrelPages()[info.param].templateId);
                         });

}  // namespace value_sweep_test
