// Every page class of the Ostrel build, for every camera module, loaded with
// each device text of the shared catalogue and saved without an edit: every
// key comes back as the device held it or is not sent; one edit changes its
// key alone.

#include "tests/plugin_framework/value_sweep.h"
#include "plugin/framework/base_tab_dialog.h"
#include "plugin/ostrel/setup_dome_preset_20x.h"
#include "plugin/pages/setup_dome_preset_info.h"
#include "tests/plugin_ostrel/ostrel_fixture.h"

#include <QAbstractButton>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <map>
#include <tuple>

namespace value_sweep_test {

// The camera modules, in the order the sweep tries them (the 18x and 20x domes with their dome pages).
const std::vector<std::string>& Modules() {
    static const std::vector<std::string> modules = {"M1A",   "M1B",   "M1_C_B", "M1C_D",
                                                     "M1D_D", "M1D_B", "M1E_D"};
    return modules;
}

// A window on that module with every option word.
setuptest::DeviceSpec ModuleWindow(size_t module) {
    setuptest::DeviceSpec spec = setuptest::OstrelSpec();
    spec.Set("model_type", Modules()[module])
        .Set("options", "AEAWB DAY_NIGHT PTZ HTTP_NOTIFY AUD_ALERT RECORD");
    return spec;
}

// A page class is swept on the first module that shows it, and again on each module below where it
// reads other keys or shows other controls there: Live View greys and hides its camera controls on a
// camera module, and the 20x dome's Auto Focus, White Balance lists and Auto Scan and Tour titles are
// not the 18x dome's. On every other module a page shows as on the module it was swept on (same keys
// read, same controls, lists, enabled and visible states): OstrelModuleTwins checks that.
struct AlsoSwept {
    int templateId;
    size_t module;
};
const std::vector<AlsoSwept>& AlsoSweptOn() {
    static const std::vector<AlsoSwept> also = {{2034, 2}, {3002, 4}, {3003, 4}, {3004, 4}, {3008, 4}};
    return also;
}

bool SweptOnAlso(int templateId, size_t module) {
    return std::any_of(AlsoSweptOn().begin(), AlsoSweptOn().end(),
                       [&](const AlsoSwept& a) { return a.templateId == templateId && a.module == module; });
}

// A page class (its index in OstrelPages()) on a module; none: the first module that shows it.
using SweptPair = std::pair<int, std::optional<size_t>>;

std::vector<SweptPair> SweptPairs() {
    std::vector<SweptPair> pairs;
    for (int page : setuptest::sweep::PageClassIndexes(ostrel::OstrelPages(),
                                                       ostrel::COstrelMainDialog::FactoryTemplates())) {
        pairs.emplace_back(page, std::nullopt);
        for (const AlsoSwept& also : AlsoSweptOn())
            if (ostrel::OstrelPages()[static_cast<size_t>(page)].templateId == also.templateId)
                pairs.emplace_back(page, also.module);
    }
    return pairs;
}

class OstrelValueSweep : public setuptest::sweep::ValueSweep<setuptest::OstrelPageTest, SweptPair> {
protected:
    setup::CSetupInterface* MakeProbe(setup::CMainDialog& owner) const override {
        return ostrel::OstrelPages()[static_cast<size_t>(GetParam().first)].construct(0, &owner);
    }
    std::vector<setuptest::DeviceSpec> Windows() const override {
        if (GetParam().second) return {ModuleWindow(*GetParam().second)};
        std::vector<setuptest::DeviceSpec> windows;
        for (size_t module = 0; module < Modules().size(); ++module)
            windows.push_back(ModuleWindow(module));
        return windows;
    }
    // The 20x dome's preset page saves the preset chosen: the first, as the device lists them.
    void ReadyForSave(setup::CSetupInterface& page) override {
        auto* preset = dynamic_cast<ostrel::CSetupDomePreset20x*>(&page);
        if (!preset) return;
        QComboBox* list = preset->Info()->PresetList();
        if (list->count() > 0 && list->currentIndex() < 0) PickIn(list, list->itemText(0));
    }
    // Motion regions here are plain rectangles in picture pixels ("roi"): a region of any other kind
    // counts in cells of the one-cell grid the page lays, so 10 by 10 of them are not drawn.
    std::map<std::string, std::string> RowRectangle(const setup::KeptList& list) const override {
        std::map<std::string, std::string> rectangle = ValueSweep::RowRectangle(list);
        if (list.prefix == u"md_rgn") rectangle["_rgntype"] = "roi";
        return rectangle;
    }
};

TEST_P(OstrelValueSweep, AnUntouchedSaveSendsEveryValueAsTheDeviceHeldIt) {
    ASSERT_TRUE(ShowSweptPage()) << "no window of the sweep shows this page class";
    ExpectEveryVariantKept();
}

INSTANTIATE_TEST_SUITE_P(Pages, OstrelValueSweep, ::testing::ValuesIn(SweptPairs()),
                         [](const ::testing::TestParamInfo<SweptPair>& info) {
                             std::string name =
                                 "T" + std::to_string(ostrel::OstrelPages()[info.param.first].templateId);
                             if (info.param.second) name += "_" + Modules()[*info.param.second];
                             return name;
                         });

// What a page shows on a module, as far as its sweep goes: the keys it read, and each control's kind,
// visible and enabled state, caption and list rows.
std::string ShownAs(setup::CSetupInterface& page) {
    QStringList keys = page.ReadKeys();
    keys.sort();
    std::string shown = "keys " + keys.join(u',').toStdString() + "; controls";
    for (QWidget* control : page.findChildren<QWidget*>()) {
        if (!control->property("corvexaCtrlId").isValid()) continue;
        shown += " " + std::to_string(control->property("corvexaCtrlId").toInt()) + ":" +
                 control->metaObject()->className() + (control->isVisibleTo(&page) ? "" : " hidden") +
                 (control->isEnabledTo(&page) ? "" : " greyed");
        if (auto* button = qobject_cast<QAbstractButton*>(control))
            shown += " " + button->text().toStdString();
        if (auto* list = qobject_cast<QComboBox*>(control))
            for (int row = 0; row < list->count(); ++row)
                shown += " [" + list->itemText(row).toStdString() + "]";
    }
    return shown;
}

// Each module's pages as ShownAs gives them, by template, tree item and tab, once per test program.
using ShownPages = std::map<std::tuple<int, QString, QString>, std::string>;

class OstrelModuleTwins : public setuptest::OstrelPageTest, public ::testing::WithParamInterface<size_t> {
protected:
    const ShownPages& PagesOf(size_t module) {
        static std::map<size_t, ShownPages> walked;
        if (const auto found = walked.find(module); found != walked.end()) return found->second;
        ShownPages& pages = walked[module];
        EXPECT_TRUE(Open(ModuleWindow(module)));
        QTreeWidget* tree = Dialog().Tree();
        tree->expandAll();
        std::vector<QString> labels;
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            labels.push_back((*it)->text(0));
        const auto note = [&](const QString& label, const QString& tab) {
            if (setup::CSetupInterface* page = Shown())
                pages[{page->Template().id, label, tab}] = ShownAs(*page);
        };
        for (const QString& label : labels) {
            Click(label);
            setup::CBaseTabDialog* group = Group();
            if (!group) {
                note(label, QString());
                continue;
            }
            std::vector<QString> tabs;
            for (int i = 0; i < group->TabCount(); ++i)
                tabs.push_back(group->TabTitle(i));
            for (const QString& tab : tabs) {
                SelectTab(tab);
                note(label, tab);
            }
        }
        return pages;
    }
};

// A page a module shows is shown alike on the module its sweep ran on: the first that shows it, or a
// later one named in AlsoSweptOn, which must show it otherwise.
TEST_P(OstrelModuleTwins, EachPageShowsAsOnTheModuleItWasSweptOn) {
    const size_t module = GetParam();
    const ShownPages here = PagesOf(module);
    for (const auto& [at, shown] : here) {
        const int templateId = std::get<0>(at);
        std::optional<size_t> swept;
        for (size_t earlier = 0; earlier < module && !swept; ++earlier)
            if (PagesOf(earlier).contains(at)) swept = earlier;
        if (!swept) continue;  // swept here, as the first module that shows it
        for (size_t later = *swept + 1; later < module; ++later)
            if (SweptOnAlso(templateId, later) && PagesOf(later).contains(at)) swept = later;
        SCOPED_TRACE("T" + std::to_string(templateId) + " " + std::get<1>(at).toStdString() + " / " +
                     std::get<2>(at).toStdString() + " against " + Modules()[*swept]);
        if (SweptOnAlso(templateId, module))
            EXPECT_NE(shown, PagesOf(*swept).at(at)) << "swept again though it shows alike";
        else
            EXPECT_EQ(shown, PagesOf(*swept).at(at));
    }
}

INSTANTIATE_TEST_SUITE_P(Modules, OstrelModuleTwins, ::testing::Range(size_t{1}, Modules().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) { return Modules()[info.param]; });

}  // namespace value_sweep_test
