#pragma once
// The Wistra build's windows and pages for its failure and read sweeps (build_sweep.h): every tab of
// every row of the factory table, on the one-channel encoder, the camera and the 4-channel server.

#include "plugin/wistra/wistra_pages.h"
#include "tests/plugin_framework/build_sweep.h"
#include "tests/plugin_wistra/wistra_fixture.h"

#include <string>
#include <utility>
#include <vector>

namespace setuptest {

// Every tab of every row of the factory table, in table order: row and tab.
inline std::vector<std::pair<size_t, size_t>> WistraSweptTabs() {
    std::vector<std::pair<size_t, size_t>> tabs;
    const auto rows = wistra::WistraPages();
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t t = 0; t < rows[r].tabs.size(); ++t)
            tabs.emplace_back(r, t);
    return tabs;
}

inline const wistra::WistraTab& WistraSweptTab(int index) {
    const auto [row, tab] = WistraSweptTabs()[static_cast<size_t>(index)];
    return wistra::WistraPages()[row].tabs[tab];
}

class WistraSweep : public BuildSweep<WistraPageTest> {
protected:
    std::vector<DeviceSpec> Windows() const override {
        std::vector<DeviceSpec> windows;
        for (const char* model : {"VE-1100", "eMIR2", "eSorn4CH"}) {
            WistraSpec spec;
            spec.Set("model", model).Set("options", "ALRM AUD AUD_ALERT PTZ");
            windows.push_back(spec);
        }
        return windows;
    }
    bool IsSweptPage(setup::CSetupInterface& page, const QString&, const QString& tab) override {
        const wistra::WistraTab& swept = WistraSweptTab(GetParam());
        return page.PageId() == swept.pageId && (tab.isEmpty() || tab == QString::fromLatin1(swept.caption));
    }
    std::string Yes() const override { return "res=s"; }
};

inline std::vector<int> WistraSweptPages() {
    std::vector<int> indexes;
    for (size_t i = 0; i < WistraSweptTabs().size(); ++i)
        indexes.push_back(static_cast<int>(i));
    return indexes;
}

inline std::string WistraSweptPageName(const ::testing::TestParamInfo<int>& info) {
    return "P" + std::to_string(WistraSweptTab(info.param).pageId) + "_" + std::to_string(info.param);
}

}  // namespace setuptest
