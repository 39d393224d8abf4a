/*
 * Supplies a parameterised sweep with the device set-ups to open and with the one page class that
 * each test instance looks at. The parameter is an index into PardeenPages(): PardeenSweptPages
 * produces the indexes, SweptClass turns one back into its class, and the other overrides compare
 * template ids with that class. Pages that the tree cannot reach are handed over with a creator
 * and an id instead.
 */
#pragma once
// The Pardeen build's windows and pages for its failure and read sweeps (build_sweep.h): every
// option, on the plain camera, the analogue encoder (Live View, Video Loss), the analytics camera
// and the dome (its configuration pages), each with a mask and a motion region so that their lists
// are swept too.

#include "plugin/pages/pardeen_pages.h"
#include "tests/plugin_framework/build_sweep.h"
#include "tests/plugin_framework/probe_pages.h"
#include "tests/plugin_pages/pages_fixture.h"

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace setuptest {

class PardeenSweep : public BuildSweep<PardeenPageTest> {
protected:
    // The index is not checked here, so instantiate the suite with PardeenSweptPages, whose values
    // stay within the list.
    const setup::PageClass& SweptClass() const {
        return setup::PardeenPages()[static_cast<size_t>(GetParam())];
    }

    std::vector<DeviceSpec> Windows() const override {
        std::vector<DeviceSpec> windows;
        // QN-2200 comes twice on purpose: the type, T2B or T2C, is the only difference between
        // those two windows.
        for (const auto& [model, type] : {std::pair{"QN-2200", "T2B"}, std::pair{"QE-1100", "T2B"},
                                          std::pair{"QN-2400A", "T2B"}, std::pair{"QN-2200", "T2C"}}) {
            DeviceSpec spec;
            spec.Set("model", model).Set("model_type", type);
            spec.Set("options",
                     "ALARM_IN ALARM_OUT NETWORK_LOSS PIR AUD_DETECTION TAMPERING AUD_ALERT PTZ RECORD "
                     "EVENT_PUSH LIGHT EVENT_NOTI BOOST MASK IR DAY_NIGHT LIVE_PUSH HOLE_PUNCHING WIRELESS");
            // The count and the numbered keys belong together: with masking_count 1, just the
            // masking1_ entries are given. The motion page below follows the same pattern.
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
    std::vector<PageState> PickFrom() const override { return DomePresetsToPick(); }
    // Matches by template id alone; the two names passed in play no part.
    bool IsSweptPage(setup::CSetupInterface& page, const QString&, const QString&) override {
        return page.Template().id == SweptClass().templateId;
    }
    // No tree item carries the image pages' ids: the sweep shows them as the window would.
    std::optional<std::pair<setup::PageCreator, int>> MadePage() const override {
        // Maps a template id to the id the page is created with, so template 2026 is made as page
        // 3. A class not listed here yields nullopt.
        static const std::map<int, int> imagePageIds = {{2026, 3},  {2056, 4},  {2035, 5},  {2057, 6},
                                                        {2058, 7},  {2061, 12}, {2065, 13}, {2066, 14},
                                                        {2067, 15}, {2068, 16}, {2069, 17}};
        const auto image = imagePageIds.find(SweptClass().templateId);
        if (image == imagePageIds.end()) return std::nullopt;
        return std::pair{SweptClass().create, image->second};
    }
    // True for the image pages above, and for a class whose template id also occurs in
    // kProbePages, even if the two PageClass entries differ otherwise.
    bool OfWindow() const override {
        return MadePage() ||
               std::any_of(kProbePages.begin(), kProbePages.end(), [&](const setup::PageClass& c) {
                   return c.templateId == SweptClass().templateId;
               });
    }
};

// Built from the list's size, so a page added to PardeenPages() is swept without a change here.
inline std::vector<int> PardeenSweptPages() {
    std::vector<int> indexes;
    for (size_t i = 0; i < setup::PardeenPages().size(); ++i)
        indexes.push_back(static_cast<int>(i));
    return indexes;
}

// Template 2026 gives "T2026". GoogleTest rejects duplicate names, so this relies on each listed
// class having its own template id.
inline std::string PardeenSweptPageName(const ::testing::TestParamInfo<int>& info) {
    return "T" + std::to_string(setup::PardeenPages()[static_cast<size_t>(info.param)].templateId);
}

}  // namespace setuptest
