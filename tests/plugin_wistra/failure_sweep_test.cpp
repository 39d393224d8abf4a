// Every page of the Wistra build's factory table, for the one-channel encoder,
// the camera and the 4-channel server: one edited save answered in turn with
// each way a device can fail it is told, reported to nobody as saved, and
// followed by what the device holds. Every selector of a page that reads the
// device for the entry it picks is picked while that read fails each way: the
// pick is taken back and told, and Save sends the entry shown or nothing.

#include "tests/plugin_framework/failure_sweep.h"
#include "plugin/wistra/wistra_pages.h"
#include "tests/plugin_wistra/wistra_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace failure_sweep_test {

// Every tab of every row of the factory table, in table order.
std::vector<std::pair<size_t, size_t>> WistraTabs() {
    std::vector<std::pair<size_t, size_t>> tabs;
    const auto rows = wistra::WistraPages();
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t t = 0; t < rows[r].tabs.size(); ++t)
            tabs.emplace_back(r, t);
    return tabs;
}

const wistra::WistraTab& TabAt(int index) {
    const auto [row, tab] = WistraTabs()[static_cast<size_t>(index)];
    return wistra::WistraPages()[row].tabs[tab];
}

class WistraFailureSweep : public setuptest::failures::FailureSweep<setuptest::WistraPageTest>,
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
        const wistra::WistraTab& swept = TabAt(GetParam());
        return page.PageId() == swept.pageId && (tab.isEmpty() || tab == QString::fromLatin1(swept.caption));
    }
    std::string Yes() const override { return "res=s"; }
};

TEST_P(WistraFailureSweep, EveryFailedSaveOrReadIsToldAndShowsWhatTheDeviceHolds) {
    ASSERT_TRUE(ShowSweptPage()) << "no window of the sweep shows this page";
    ExpectEveryFailureTold();
    ExpectEveryFailedReadTakesItsPickBack();
}

std::vector<int> WistraTabIndexes() {
    std::vector<int> indexes;
    for (size_t i = 0; i < WistraTabs().size(); ++i)
        indexes.push_back(static_cast<int>(i));
    return indexes;
}

INSTANTIATE_TEST_SUITE_P(Pages, WistraFailureSweep, ::testing::ValuesIn(WistraTabIndexes()),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "P" + std::to_string(TabAt(info.param).pageId) + "_" +
                                    std::to_string(info.param);
                         });

}  // namespace failure_sweep_test
