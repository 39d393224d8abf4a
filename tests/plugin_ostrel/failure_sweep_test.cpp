// Every page class of the Ostrel build, for every camera module: one edited
// save answered in turn with each way a device can fail it is told, reported to
// nobody as saved, and followed by what the device holds. Every selector of a
// page that reads the device for the entry it picks is picked while that read
// fails each way: the pick is taken back and told, and Save sends the entry
// shown or nothing.

#include "tests/plugin_framework/failure_sweep.h"
#include "plugin/ostrel/ostrel_pages.h"
#include "tests/plugin_ostrel/ostrel_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace failure_sweep_test {

class OstrelFailureSweep : public setuptest::failures::FailureSweep<setuptest::OstrelPageTest>,
                           public ::testing::WithParamInterface<int> {
protected:
    std::vector<setuptest::DeviceSpec> Windows() const override {
        // Every option word, for each camera module (the dome pages come with the domes), with
        // streams whose values the stream pages show (the second an MJPEG one).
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
    std::vector<setuptest::PageState> PickFrom() const override {
        // Presets to pick from on the dome pages.
        setuptest::PageState presets;
        presets.path = "/ptz/preset.php";
        presets.values = {{"preset_list", "1,2,3"}, {"preset_number", "2"}};
        return {presets};
    }
    bool IsSweptPage(setup::CSetupInterface& page, const QString&, const QString&) override {
        return page.Template().id == ostrel::OstrelPages()[static_cast<size_t>(GetParam())].templateId;
    }
};

TEST_P(OstrelFailureSweep, EveryFailedSaveOrReadIsToldAndShowsWhatTheDeviceHolds) {
    ASSERT_TRUE(ShowSweptPage()) << "no window of the sweep shows this page class";
    ExpectEveryFailureTold();
    ExpectEveryFailedReadTakesItsPickBack();
}

std::vector<int> OstrelPageIndexes() {
    std::vector<int> indexes;
    for (size_t i = 0; i < ostrel::OstrelPages().size(); ++i)
        indexes.push_back(static_cast<int>(i));
    return indexes;
}

INSTANTIATE_TEST_SUITE_P(Pages, OstrelFailureSweep, ::testing::ValuesIn(OstrelPageIndexes()),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "T" + std::to_string(ostrel::OstrelPages()[info.param].templateId) + "_" +
                                    std::to_string(info.param);
                         });

}  // namespace failure_sweep_test
