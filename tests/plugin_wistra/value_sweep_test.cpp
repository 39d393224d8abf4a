// Every page class of the Wistra build, for the one-channel encoder, the
// camera and the 4-channel server, loaded with each device text of the shared
// catalogue and saved without an edit: every key comes back as the device held
// it or is not sent; one edit changes its key alone.

#include "tests/plugin_framework/value_sweep.h"
#include "plugin/wistra/wistra_page.h"
#include "plugin/wistra/wistra_pages.h"
#include "tests/plugin_wistra/wistra_fixture.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace value_sweep_test {

// Each page class of the factory once (the channel tabs of one class are one class).
std::vector<const wistra::WistraTab*> WistraClasses() {
    std::vector<const wistra::WistraTab*> tabs;
    for (const wistra::WistraPageRow& row : wistra::WistraPages())
        for (const wistra::WistraTab& tab : row.tabs)
            if (std::none_of(tabs.begin(), tabs.end(), [&](const auto* t) { return t->make == tab.make; }))
                tabs.push_back(&tab);
    return tabs;
}

std::vector<int> WistraClassIndexes() {
    std::vector<int> indexes;
    for (size_t i = 0; i < WistraClasses().size(); ++i)
        indexes.push_back(static_cast<int>(i));
    return indexes;
}

class WistraValueSweep : public setuptest::sweep::ValueSweep<setuptest::WistraPageTest> {
protected:
    setup::CSetupInterface* MakeProbe(setup::CMainDialog& owner) const override {
        const wistra::WistraTab& tab = *WistraClasses()[static_cast<size_t>(GetParam())];
        return tab.make(tab.pageId, &owner);
    }
    std::vector<setuptest::DeviceSpec> Windows() const override {
        std::vector<setuptest::DeviceSpec> windows;
        for (const char* model : {"VE-1100", "eMIR2", "eSorn4CH"}) {
            setuptest::WistraSpec spec;
            spec.Set("model", model).Set("options", "ALRM AUD AUD_ALERT PTZ");
            windows.push_back(spec);
        }
        return windows;
    }
    // A receiver line: its switch, a colon and its address.
    std::optional<std::string> NamedLine(const setup::KeptNamedLines& /*lines*/, const std::string& name,
                                         bool on) const override {
        return (on ? "1:" : "0:") + name;
    }
};

TEST_P(WistraValueSweep, AnUntouchedSaveSendsEveryValueAsTheDeviceHeldIt) {
    ASSERT_TRUE(ShowSweptPage()) << "no window of the sweep shows this page class";
    ExpectEveryVariantKept();
}

INSTANTIATE_TEST_SUITE_P(Pages, WistraValueSweep, ::testing::ValuesIn(WistraClassIndexes()),
                         [](const ::testing::TestParamInfo<int>& info) {
                             const wistra::WistraTab& tab = *WistraClasses()[static_cast<size_t>(info.param)];
                             static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9]+"));
                             return "P" + std::to_string(tab.pageId) + "_" +
                                    QString::fromLatin1(tab.caption ? tab.caption : "")
                                        .replace(unsafe, QStringLiteral("_"))
                                        .toStdString();
                         });

}  // namespace value_sweep_test
