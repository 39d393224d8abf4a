// The Ostrel table of "Preset" (camera modules "C_D"): the preset list without
// "None", the device's current preset, message 1325 with -1, deletes, the
// exposure panel's keys and the exact save.

#include "plugin/framework/edit_controls.h"
#include "plugin/pages/ostrel_preset_ae.h"
#include "plugin/pages/setup_dome_preset.h"
#include "plugin/pages/setup_dome_preset_info.h"
#include "plugin/ptz_remote/setup_ptz_remocon.h"
#include "tests/doubles/live_calls_double.h"
#include "tests/plugin_ostrel/ostrel_dome_fixture.h"
#include "tests/ui/focus_pass.h"

#include <QTest>

#include <gtest/gtest.h>

namespace dome_preset_page_test {

using Info = setup::CSetupDomePresetInfo;
using OstrelAe = ostrel::CSetupDomePresetAE;
using setup::CSetupDomePreset;
using setuptest::Values;

constexpr const char* kPresetPath = "/ptz/preset.php";
constexpr const char* kControlPath = "/ptz/control.php";

// Preset 3 "GATE": manual gain, "BLC" at level 1, day and night "Global".
Values PresetValues(const std::string& list, const std::string& number) {
    return {{"preset_list", list},        {"preset_number", number},        {"preset_title", "GATE"},
            {"preset_dwell", "5"},        {"preset_focus_mode", "1"},       {"preset_ae_mode", "4"},
            {"preset_ae_dss_limit", "2"}, {"preset_ae_iris_offset", "100"}, {"preset_ae_iris_peak", "60"},
            {"preset_ae_gain", "3"},      {"preset_ae_shutter_speed", "9"}, {"preset_ae_exposure", "7"},
            {"preset_ae_blc_mode", "2"},  {"preset_ae_wdr_level", "40"},    {"preset_ae_blc_level", "1"},
            {"preset_ae_dnn_mode", "3"}};
}

const std::string kPresetSave =
    "app=set&preset_number=3&preset_title=GATE&preset_dwell=5&preset_focus_mode=1&preset_ae_mode=4&"
    "preset_ae_dss_limit=2&preset_ae_iris_offset=100&preset_ae_iris_peak=60&preset_ae_gain=3&"
    "preset_ae_shutter_speed=9&preset_ae_exposure=7&preset_ae_blc_mode=2&preset_ae_wdr_level=40&"
    "preset_ae_blc_level=1&preset_ae_dnn_mode=3&";

class OstrelDomePreset : public setuptest::OstrelDomeTest {
protected:
    CSetupDomePreset* OpenPreset(const Values& values) {
        return OpenDomeTab<CSetupDomePreset>(DomeSpec("C_D", kPresetPath, values), "Preset");
    }
    CSetupDomePreset* Page() const { return Shown<CSetupDomePreset>(); }
    Info* Panel() const { return Page()->Info(); }
    OstrelAe* Exposure() const { return Page()->OstrelExposure(); }
    QComboBox* PresetList() const { return Panel()->PresetList(); }
    QStringList Presets() const { return RowsOf(PresetList()); }
    // The info fields other than the list, and the exposure panel.
    bool FieldsEnabled() const { return PresetFieldsEnabled(*Panel(), *Exposure()); }
    size_t PtzCommands() {
        size_t count = 0;
        for (const setuptest::Request& request : Device().Requests())
            count += request.path == kControlPath;
        return count;
    }
    // A click on tab of the page's tab control.
    void SelectTabOf(int tab) { ClickPresetTab(*Page(), tab); }
    void ClickControlIn(int id) { Panel()->Item<QAbstractButton>(id)->click(); }
    doubles::LiveCallsRecorder live_;
};

TEST_F(OstrelDomePreset, LoadListsThePresetsAndChoosesTheDevicesCurrentOne) {
    const struct {
        const char* list;
        const char* number;
        QStringList presets;
        QString selected;  // empty: none
        bool listEnabled;
        bool fields;
    } cases[] = {
        {"", "0", {}, "", false, false},
        {"1,,3,7", "0", {"1", "3", "7"}, "", true, false},
        {"1,,3,7", "3", {"1", "3", "7"}, "3", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.list) + " / " + c.number);
        CSetupDomePreset* page = OpenPreset(PresetValues(c.list, c.number));
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->Template().id, 3005);
        EXPECT_EQ(page->PageId(), 76);
        EXPECT_EQ(page->Exposure(), nullptr);
        EXPECT_EQ(Panel()->Template().id, 3007);
        EXPECT_EQ(Presets(), c.presets);
        EXPECT_EQ(SelectedOf(PresetList()), c.selected);
        EXPECT_EQ(PresetList()->isEnabled(), c.listEnabled);
        EXPECT_EQ(FieldsEnabled(), c.fields);
        EXPECT_TRUE(Panel()->GetDlgItem(Info::kOstrelIdPresetSetup)->isEnabled());
        EXPECT_EQ(RowsOf(Panel()->Focus()), (QStringList{"Auto", "Constant Manual", "Manual", "One push"}));
        EXPECT_EQ(SelectedOf(Panel()->Focus()), "Constant Manual");
        EXPECT_EQ(live_.connects.back().url, "127.0.0.1/1/stream0");
        // The title of a "C_D" camera is read-only, in its place; the dwell takes digits only.
        auto* title = Panel()->Item<setup::CFilterEdit>(Info::kOstrelIdTitle);
        ASSERT_NE(title, nullptr);
        EXPECT_TRUE(title->isReadOnly());
        EXPECT_EQ(title->TypingLimit(), 12);
        EXPECT_EQ(title->geometry(), QRect(123, 60, 101, 21));
    }
    // The last showing loaded preset 3: its save is what was loaded.
    Save();
    EXPECT_EQ(LastSet(kPresetPath), kPresetSave);
    EXPECT_TRUE(prompts.empty());
    // The dwell takes digits only.
    TypeInto(Panel()->Item<QLineEdit>(Info::kOstrelIdDwell), "1a&2");
    Save();
    std::string sent = kPresetSave;
    sent.replace(sent.find("preset_dwell=5"), 14, "preset_dwell=12");
    EXPECT_EQ(LastSet(kPresetPath), sent);
}

// A dwell the device did not send shows none and, left so, goes unsent; typed, it goes as typed.
TEST_F(OstrelDomePreset, ADwellNotSentShowsNoneAndStaysUnsent) {
    Values values = PresetValues("1,,3,7", "3");
    std::erase_if(values, [](const auto& pair) { return pair.first == "preset_dwell"; });
    std::string unsent = kPresetSave;
    unsent.erase(unsent.find("preset_dwell=5&"), 15);
    const struct {
        const char* name;
        const char* typed;  // null: left as shown
        std::string save;
    } cases[] = {
        {"left empty", nullptr, unsent},
        {"typed", "7",
         kPresetSave.substr(0, kPresetSave.find("preset_dwell=")) + "preset_dwell=7&" +
             kPresetSave.substr(kPresetSave.find("preset_focus_mode"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(OpenPreset(values), nullptr);
        auto* dwell = Panel()->Item<QLineEdit>(Info::kOstrelIdDwell);
        EXPECT_EQ(dwell->text(), "");
        if (c.typed != nullptr) TypeInto(dwell, c.typed);
        Save();
        EXPECT_EQ(LastSet(kPresetPath), c.save);
    }
}

// Escape on the preset list closes at most the list: the panel stays with the preset's values, and leaving
// asks nothing.
TEST_F(OstrelDomePreset, EscapeOnThePresetListLeavesThePanelAndIsNoEdit) {
    ASSERT_NE(OpenPreset(PresetValues("1,,3,7", "3")), nullptr);
    ASSERT_TRUE(guitest::ActivateWindowOf(PresetList()));
    PresetList()->setFocus();
    QTest::keyClick(PresetList(), Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_TRUE(Panel()->isVisible());
    EXPECT_EQ(SelectedOf(PresetList()), "3");
    EXPECT_EQ(LeaveQuestion(), "");
    Save();
    EXPECT_EQ(LastSet(kPresetPath), kPresetSave);
}

TEST_F(OstrelDomePreset, TheExposurePanelShowsThePresetsValuesAndSendsThemBack) {
    ASSERT_NE(OpenPreset(PresetValues("3", "3")), nullptr);
    EXPECT_TRUE(Exposure()->GetDlgItem(OstrelAe::kIdFrame)->isHidden());
    EXPECT_EQ(SelectedOf(Exposure()->Item<QComboBox>(OstrelAe::kIdMode)), "Manual Gain");
    EXPECT_EQ(SelectedOf(Exposure()->Item<QComboBox>(OstrelAe::kIdGain)), "18");
    EXPECT_EQ(SelectedOf(Exposure()->Item<QComboBox>(OstrelAe::kIdWdrBlc)), "BLC");
    EXPECT_EQ(SelectedOf(Exposure()->Item<QComboBox>(OstrelAe::kIdDayNight)), "Global");
    EXPECT_TRUE(Exposure()->Item<QComboBox>(OstrelAe::kIdBlcLevel)->isEnabled());
    EXPECT_FALSE(Exposure()->Item<QComboBox>(OstrelAe::kIdWdrLevel)->isEnabled());
    // Entering the tab names the preset.
    SelectTabOf(1);
    EXPECT_EQ(Exposure()->GetDlgItemText(OstrelAe::kIdCaption), ">> current preset [3]");

    // Positions and values no list has show none and go back as they came.
    Values odd = PresetValues("3", "3");
    for (auto& [key, value] : odd) {
        if (key == "preset_ae_gain") value = "9";
        if (key == "preset_ae_blc_level") value = "255";
        if (key == "preset_ae_blc_mode") value = "1";  // no "WDR" in manual gain
        if (key == "preset_ae_dnn_mode") value = "0";
    }
    ASSERT_NE(OpenPreset(odd), nullptr);
    EXPECT_EQ(SelectedOf(Exposure()->Item<QComboBox>(OstrelAe::kIdGain)), "");
    EXPECT_EQ(SelectedOf(Exposure()->Item<QComboBox>(OstrelAe::kIdWdrBlc)), "");
    EXPECT_EQ(SelectedOf(Exposure()->Item<QComboBox>(OstrelAe::kIdDayNight)), "");
    Save();
    std::string sent = kPresetSave;
    for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
             {"preset_ae_gain=3", "preset_ae_gain=9"},
             {"preset_ae_blc_level=1", "preset_ae_blc_level=255"},
             {"preset_ae_blc_mode=2", "preset_ae_blc_mode=1"},
             {"preset_ae_dnn_mode=3", "preset_ae_dnn_mode=0"}})
        sent.replace(sent.find(from), from.size(), to);
    EXPECT_EQ(LastSet(kPresetPath), sent);
}

TEST_F(OstrelDomePreset, ChoosingAPresetFetchesItWithoutMovingTheDome) {
    auto spec = DomeSpec("C_D", kPresetPath, PresetValues("1,3,7", "3"));
    Values seven = PresetValues("1,3,7", "7");
    seven[2].second = "DOOR";
    std::string reply = "res=200";
    for (const auto& [key, value] : seven)
        reply += "&" + key + "=" + value;
    spec.pages.back().Reply("app=get&method=get_num&preset_number=7", reply);
    spec.pages.back().Reply("app=get&method=get_num&preset_number=12",
                            "res=200&preset_number=12&preset_title=NEW");
    spec.pages.back().Reply("app=get&method=get_num&preset_number=5",
                            "res=200&preset_number=0&preset_title=FIVE");
    ASSERT_NE(OpenDomeTab<CSetupDomePreset>(spec, "Preset"), nullptr);
    PickIn(PresetList(), "7");
    EXPECT_EQ(Device().Bodies(kPresetPath, "app=get&method").back(),
              "app=get&method=get_num&preset_number=7");
    EXPECT_EQ(Panel()->GetDlgItemText(Panel()->TitleId()), "DOOR");
    EXPECT_EQ(SelectedOf(PresetList()), "7");
    // No remote was opened, so none is made to move the dome.
    EXPECT_EQ(Panel()->Remote(), nullptr);
    EXPECT_EQ(PtzCommands(), 0u);

    // Once the user opened the remote (this build's template), a choice moves the dome there.
    ClickControlIn(Info::kOstrelIdPresetSetup);
    ASSERT_NE(Panel()->Remote(), nullptr);
    EXPECT_EQ(Panel()->Remote()->Template().id, 3018);
    EXPECT_NE(Panel()->Remote()->GetDlgItem(2317), nullptr);
    PickIn(PresetList(), "3");
    EXPECT_EQ(PtzCommands(), 1u);

    // A preset the remote stored joins the list and is fetched.
    EXPECT_EQ(Panel()->SendMessage(setup::CSetupPTZRemocon::kWmPresetSaved, 0, 12), 0);
    EXPECT_EQ(Presets(), (QStringList{"1", "3", "7", "12"}));
    EXPECT_EQ(SelectedOf(PresetList()), "12");
    EXPECT_EQ(Device().Bodies(kPresetPath, "app=get&method").back(),
              "app=get&method=get_num&preset_number=12");

    // 1325 with -1: no preset.
    EXPECT_EQ(Page()->SendMessage(Info::kWmPresetSelected, 0, -1), 0);
    EXPECT_FALSE(FieldsEnabled());
    EXPECT_TRUE(PresetList()->isEnabled());
    // A reply without a preset number chooses the first entry.
    EXPECT_EQ(Page()->SendMessage(Info::kWmPresetSelected, 0, 5), 0);
    EXPECT_TRUE(FieldsEnabled());
    EXPECT_EQ(SelectedOf(PresetList()), "1");
    EXPECT_EQ(Panel()->GetDlgItemText(Panel()->TitleId()), "FIVE");
}

TEST_F(OstrelDomePreset, DeleteChoosesTheFirstPresetLeftOrNone) {
    ASSERT_NE(OpenPreset(PresetValues("3,7,9", "7")), nullptr);
    ClickControlIn(Info::kOstrelIdPresetDelete);
    EXPECT_EQ(Device().Bodies(kPresetPath, "app=set&method").back(), "app=set&method=delete&preset_number=7");
    EXPECT_EQ(Presets(), (QStringList{"3", "9"}));
    EXPECT_EQ(SelectedOf(PresetList()), "3");
    EXPECT_EQ(Device().Bodies(kPresetPath, "app=get&method").back(),
              "app=get&method=get_num&preset_number=3");
    EXPECT_TRUE(FieldsEnabled());

    ASSERT_NE(OpenPreset(PresetValues("4", "4")), nullptr);
    const size_t fetches = Device().Bodies(kPresetPath, "app=get&method").size();
    ClickControlIn(Info::kOstrelIdPresetDelete);
    EXPECT_TRUE(Presets().isEmpty());
    EXPECT_FALSE(FieldsEnabled());
    // The delete's read of preset 4, and nothing after it.
    EXPECT_EQ(Device().Bodies(kPresetPath, "app=get&method").size(), fetches + 1);
    EXPECT_EQ(Device().Bodies(kPresetPath, "app=get&method").back(),
              "app=get&method=get_num&preset_number=4");
    // The delete button is not among the fields the panel turns off.
    EXPECT_TRUE(Panel()->GetDlgItem(Info::kOstrelIdPresetDelete)->isEnabled());
}

}  // namespace dome_preset_page_test
