// Every page class of the Pardeen build (on the failure sweep's windows, with a
// mask and a motion region): the
// save's read answered short of whole writes nothing and is told, and every
// box typed into and taken back leaves the device's unshowable texts as it
// holds them.

#include "tests/plugin_framework/read_sweep.h"
#include "plugin/pages/pardeen_pages.h"
#include "tests/plugin_framework/probe_pages.h"
#include "tests/plugin_pages/pages_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace read_sweep_test {

class PardeenReadSweep : public setuptest::reads::ReadSweep<setuptest::PardeenPageTest>,
                         public ::testing::WithParamInterface<int> {
protected:
    std::vector<setuptest::DeviceSpec> Windows() const override {
        std::vector<setuptest::DeviceSpec> windows;
        for (const auto& [model, type] : {std::pair{"QN-2200", "T2B"}, std::pair{"QE-1100", "T2B"},
                                          std::pair{"QN-2400A", "T2B"}, std::pair{"QN-2200", "T2C"}}) {
            setuptest::DeviceSpec spec;
            spec.Set("model", model).Set("model_type", type);
            spec.Set("options",
                     "ALARM_IN ALARM_OUT NETWORK_LOSS PIR AUD_DETECTION TAMPERING AUD_ALERT PTZ RECORD "
                     "EVENT_PUSH LIGHT EVENT_NOTI BOOST MASK IR DAY_NIGHT LIVE_PUSH HOLE_PUNCHING WIRELESS");
            // A mask and a region, so that their lists' counts are swept too.
            spec.Page("/video/masking.php", {{"masking_enable", "1"},
                                             {"masking_count", "1"},
                                             {"masking1_id", "4"},
                                             {"masking1_name", "Window"},
                                             {"masking1_left", "10"},
                                             {"masking1_top", "20"},
                                             {"masking1_right", "30"},
                                             {"masking1_bottom", "40"}});
            spec.Page("/event/motion.php", {{"md_enable", "1"},
                                            {"md_rgn_count", "1"},
                                            {"md_rgn1_id", "5"},
                                            {"md_rgn1_name", "Porch"},
                                            {"md_rgn1_left", "1"},
                                            {"md_rgn1_top", "1"},
                                            {"md_rgn1_right", "4"},
                                            {"md_rgn1_bottom", "3"}});
            windows.push_back(spec);
        }
        return windows;
    }
    bool IsSweptPage(setup::CSetupInterface& page, const QString&, const QString&) override {
        return page.Template().id == setup::PardeenPages()[static_cast<size_t>(GetParam())].templateId;
    }
    // Shows the page of this test; false (skipped) for a dialog or panel of another page.
    bool ShowPage() {
        // No tree item carries the image pages' ids: the sweep shows them as the window would.
        static const std::map<int, int> imagePageIds = {{2026, 3},  {2056, 4},  {2035, 5},  {2057, 6},
                                                        {2058, 7},  {2061, 12}, {2065, 13}, {2066, 14},
                                                        {2067, 15}, {2068, 16}, {2069, 17}};
        const setup::PageClass& pageClass = setup::PardeenPages()[static_cast<size_t>(GetParam())];
        if (const auto image = imagePageIds.find(pageClass.templateId); image != imagePageIds.end())
            return ShowMadePage(pageClass.create, image->second);
        if (std::none_of(setuptest::kProbePages.begin(), setuptest::kProbePages.end(),
                         [&](const setup::PageClass& c) { return c.templateId == pageClass.templateId; }))
            return false;
        return ShowSweptPage();
    }
};

TEST_P(PardeenReadSweep, ShortReadsWriteNothingAndTypedBackBoxesKeepTheDevicesTexts) {
    if (!ShowPage()) GTEST_SKIP() << "a dialog or panel of another page, or shown by no window of the sweep";
    ExpectShortReadsWriteNothing();
    ExpectTypedBackEditsLeaveTheDevice();
}

std::vector<int> PardeenReadPageIndexes() {
    std::vector<int> indexes;
    for (size_t i = 0; i < setup::PardeenPages().size(); ++i)
        indexes.push_back(static_cast<int>(i));
    return indexes;
}

INSTANTIATE_TEST_SUITE_P(Pages, PardeenReadSweep, ::testing::ValuesIn(PardeenReadPageIndexes()),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "T" + std::to_string(setup::PardeenPages()[info.param].templateId);
                         });

}  // namespace read_sweep_test
