#pragma once
// The Ostrel build's windows and pages for its failure and read sweeps (build_sweep.h): every
// option word, for each camera module (the dome pages come with the domes), with streams whose
// values the stream pages show (the second an MJPEG one).

#include "plugin/ostrel/ostrel_pages.h"
#include "tests/plugin_framework/build_sweep.h"
#include "tests/plugin_ostrel/ostrel_fixture.h"

#include <string>
#include <vector>

namespace setuptest {

class OstrelSweep : public BuildSweep<OstrelPageTest> {
protected:
    std::vector<DeviceSpec> Windows() const override {
        Values streams = OstrelStreamKeys(1);
        for (const auto& pair : OstrelStreamKeys(2, {{"_res", "640x480"}, {"_quality", "60"}}))
            streams.push_back(pair);
        std::vector<DeviceSpec> windows;
        for (const char* model : {"M1A", "M1B", "M1_C_B", "M1C_D", "M1D_D", "M1D_B", "M1E_D"}) {
            DeviceSpec spec = OstrelSpec();
            spec.Set("model_type", model).Set("options", "AEAWB DAY_NIGHT PTZ HTTP_NOTIFY AUD_ALERT RECORD");
            spec.Page("/video/video.php", streams);
            windows.push_back(spec);
        }
        return windows;
    }
    std::vector<PageState> PickFrom() const override { return DomePresetsToPick(); }
    bool IsSweptPage(setup::CSetupInterface& page, const QString&, const QString&) override {
        return page.Template().id == ostrel::OstrelPages()[static_cast<size_t>(GetParam())].templateId;
    }
};

inline std::vector<int> OstrelSweptPages() {
    std::vector<int> indexes;
    for (size_t i = 0; i < ostrel::OstrelPages().size(); ++i)
        indexes.push_back(static_cast<int>(i));
    return indexes;
}

inline std::string OstrelSweptPageName(const ::testing::TestParamInfo<int>& info) {
    return "T" + std::to_string(ostrel::OstrelPages()[static_cast<size_t>(info.param)].templateId) + "_" +
           std::to_string(info.param);
}

}  // namespace setuptest
