// Every page class of the Pardeen build: one edited save answered in turn with
// each way a device can fail it is told, reported to nobody as saved, and
// followed by what the device holds. Every selector of a page that reads the
// device for the entry it picks is picked while that read fails each way: the
// pick is taken back and told, and Save sends the entry shown or nothing.

#include "tests/plugin_framework/failure_sweep.h"
#include "plugin/pages/pardeen_pages.h"
#include "tests/plugin_framework/probe_pages.h"
#include "tests/plugin_pages/pages_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace failure_sweep_test {

class PardeenFailureSweep : public setuptest::failures::FailureSweep<setuptest::PardeenPageTest>,
                            public ::testing::WithParamInterface<int> {
protected:
    std::vector<setuptest::DeviceSpec> Windows() const override {
        // Every option, on the plain camera, the analogue encoder (Live View, Video Loss), the
        // analytics camera and the dome (its configuration pages).
        std::vector<setuptest::DeviceSpec> windows;
        for (const auto& [model, type] : {std::pair{"QN-2200", "T2B"}, std::pair{"QE-1100", "T2B"},
                                          std::pair{"QN-2400A", "T2B"}, std::pair{"QN-2200", "T2C"}}) {
            setuptest::DeviceSpec spec;
            spec.Set("model", model).Set("model_type", type);
            spec.Set("options",
                     "ALARM_IN ALARM_OUT NETWORK_LOSS PIR AUD_DETECTION TAMPERING AUD_ALERT PTZ RECORD "
                     "EVENT_PUSH LIGHT EVENT_NOTI BOOST MASK IR DAY_NIGHT LIVE_PUSH HOLE_PUNCHING WIRELESS");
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
        return page.Template().id == setup::PardeenPages()[static_cast<size_t>(GetParam())].templateId;
    }
};

// The page ids of the image pages: no tree item carries them, so the window never
// makes these pages itself; the sweep shows them as it would.
const std::map<int, int> kImagePageIds = {{2026, 3},  {2056, 4},  {2035, 5},  {2057, 6},
                                          {2058, 7},  {2061, 12}, {2065, 13}, {2066, 14},
                                          {2067, 15}, {2068, 16}, {2069, 17}};

TEST_P(PardeenFailureSweep, EveryFailedSaveOrReadIsToldAndShowsWhatTheDeviceHolds) {
    const setup::PageClass& pageClass = setup::PardeenPages()[static_cast<size_t>(GetParam())];
    const int templateId = pageClass.templateId;
    if (const auto image = kImagePageIds.find(templateId); image != kImagePageIds.end()) {
        ASSERT_TRUE(ShowMadePage(pageClass.create, image->second)) << "the window does not show the page";
    } else if (std::none_of(setuptest::kProbePages.begin(), setuptest::kProbePages.end(),
                            [templateId](const setup::PageClass& c) { return c.templateId == templateId; })) {
        GTEST_SKIP() << "a dialog or panel of another page, not a page of the tree";
    } else {
        ASSERT_TRUE(ShowSweptPage()) << "no window of the sweep shows this page class";
    }
    ExpectEveryFailureTold();
    ExpectEveryFailedReadTakesItsPickBack();
}

std::vector<int> PardeenPageIndexes() {
    std::vector<int> indexes;
    for (size_t i = 0; i < setup::PardeenPages().size(); ++i)
        indexes.push_back(static_cast<int>(i));
    return indexes;
}

INSTANTIATE_TEST_SUITE_P(Pages, PardeenFailureSweep, ::testing::ValuesIn(PardeenPageIndexes()),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "T" + std::to_string(setup::PardeenPages()[info.param].templateId);
                         });

}  // namespace failure_sweep_test
