// Every page of the Wistra build's factory table (on the failure sweep's
// windows): the save's read answered short of whole writes nothing and is
// told, and every box typed into and taken back leaves the device's
// unshowable texts as it holds them.

#include "tests/plugin_framework/read_sweep.h"
#include "plugin/wistra/wistra_pages.h"
#include "tests/plugin_wistra/wistra_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace read_sweep_test {

// Every tab of every row of the factory table, in table order.
std::vector<std::pair<size_t, size_t>> WistraReadTabs() {
    std::vector<std::pair<size_t, size_t>> tabs;
    const auto rows = wistra::WistraPages();
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t t = 0; t < rows[r].tabs.size(); ++t)
            tabs.emplace_back(r, t);
    return tabs;
}

const wistra::WistraTab& WistraReadTab(int index) {
    const auto [row, tab] = WistraReadTabs()[static_cast<size_t>(index)];
    return wistra::WistraPages()[row].tabs[tab];
}

class WistraReadSweep : public setuptest::reads::ReadSweep<setuptest::WistraPageTest>,
                        public ::testing::WithParamInterface<int> {
protected:
    std::vector<setuptest::DeviceSpec> Windows() const override {
        std::vector<setuptest::DeviceSpec> windows;
        for (const char* model : {"VE-1100", "eMIR2", "eSorn4CH"}) {
            setuptest::WistraSpec spec;
            spec.Set("model", model).Set("options", "ALRM AUD AUD_ALERT PTZ");
            windows.push_back(spec);
        }
        return windows;
    }
    bool IsSweptPage(setup::CSetupInterface& page, const QString&, const QString& tab) override {
        const wistra::WistraTab& swept = WistraReadTab(GetParam());
        return page.PageId() == swept.pageId && (tab.isEmpty() || tab == QString::fromLatin1(swept.caption));
    }
    std::string Yes() const override { return "res=s"; }
};

TEST_P(WistraReadSweep, ShortReadsWriteNothingAndTypedBackBoxesKeepTheDevicesTexts) {
    ASSERT_TRUE(ShowSweptPage()) << "no window of the sweep shows this page";
    ExpectShortReadsWriteNothing();
    ExpectTypedBackEditsLeaveTheDevice();
}

std::vector<int> WistraReadTabIndexes() {
    std::vector<int> indexes;
    for (size_t i = 0; i < WistraReadTabs().size(); ++i)
        indexes.push_back(static_cast<int>(i));
    return indexes;
}

INSTANTIATE_TEST_SUITE_P(Pages, WistraReadSweep, ::testing::ValuesIn(WistraReadTabIndexes()),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "P" + std::to_string(WistraReadTab(info.param).pageId) + "_" +
                                    std::to_string(info.param);
                         });

}  // namespace read_sweep_test
