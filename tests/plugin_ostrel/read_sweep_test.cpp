// Every page class of the Ostrel build (on the failure sweep's windows): the
// save's read answered short of whole writes nothing and is told, and every
// box typed into and taken back leaves the device's unshowable texts as it
// holds them.

#include "tests/plugin_framework/read_sweep.h"
#include "plugin/ostrel/ostrel_pages.h"
#include "tests/plugin_ostrel/ostrel_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace read_sweep_test {

class OstrelReadSweep : public setuptest::reads::ReadSweep<setuptest::OstrelPageTest>,
                        public ::testing::WithParamInterface<int> {
protected:
    std::vector<setuptest::DeviceSpec> Windows() const override {
        setuptest::Values streams = setuptest::OstrelStreamKeys(1);
        for (const auto& pair : setuptest::OstrelStreamKeys(2, {{"_res", "640x480"}, {"_quality", "60"}}))
            streams.push_back(pair);
        std::vector<setuptest::DeviceSpec> windows;
        for (const char* model : {"M1A", "M1B", "M1_C_B", "M1C_D", "M1D_D", "M1D_B", "M1E_D"}) {
            setuptest::DeviceSpec spec = setuptest::OstrelSpec();
            spec.Set("model_type", model).Set("options", "AEAWB DAY_NIGHT PTZ HTTP_NOTIFY AUD_ALERT RECORD");
            spec.Page("/video/video.php", streams);
            windows.push_back(spec);
        }
        return windows;
    }
    bool IsSweptPage(setup::CSetupInterface& page, const QString&, const QString&) override {
        return page.Template().id == ostrel::OstrelPages()[static_cast<size_t>(GetParam())].templateId;
    }
};

TEST_P(OstrelReadSweep, ShortReadsWriteNothingAndTypedBackBoxesKeepTheDevicesTexts) {
    ASSERT_TRUE(ShowSweptPage()) << "no window of the sweep shows this page class";
    ExpectShortReadsWriteNothing();
    ExpectTypedBackEditsLeaveTheDevice();
}

std::vector<int> OstrelReadPageIndexes() {
    std::vector<int> indexes;
    for (size_t i = 0; i < ostrel::OstrelPages().size(); ++i)
        indexes.push_back(static_cast<int>(i));
    return indexes;
}

INSTANTIATE_TEST_SUITE_P(Pages, OstrelReadSweep, ::testing::ValuesIn(OstrelReadPageIndexes()),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "T" + std::to_string(ostrel::OstrelPages()[info.param].templateId) + "_" +
                                    std::to_string(info.param);
                         });

}  // namespace read_sweep_test
