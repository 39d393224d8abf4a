// "Preset" of the 20x dome ("M1" with "D_D"): the preset list and its current
// preset, the 20x exposure panel (entries, item values, mode rule), the caption
// of the "AE Setting" tab, the exact save in the numbering that was loaded, the
// refusal without a preset, refreshes the device refused or never answered,
// and one load per showing.

#include "plugin/ostrel/setup_dome_preset_20x.h"
#include "plugin/ostrel/setup_dome_preset_ae_20x.h"
#include "plugin/pages/setup_dome_preset_info.h"
#include "plugin/ptz_remote/setup_ptz_remocon.h"
#include "tests/doubles/live_calls_double.h"
#include "tests/plugin_ostrel/ostrel_dome_fixture.h"

#include <QComboBox>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

namespace dome_preset_20x_test {

using Ae = ostrel::CSetupDomePresetAE20x;
using Info = setup::CSetupDomePresetInfo;
using ostrel::CSetupDomePreset20x;
using setuptest::Values;

constexpr const char* kPresetPath = "/ptz/preset.php";

// Title "GATE", "Manual" with slow AE "5", "1/60", "F1.6", gain "4", bright
// "2", slow shutter on, high sensitivity off, "Night", "WDR - Auto".
Values PresetValues(const std::string& list, const std::string& number,
                    const std::map<std::string, std::string>& changes = {}) {
    // The numbers are what the device sends, not row numbers in the lists. Exposure "13" shows the
    // first row, "F1.6", while "0" is the last one, "Close"; slow AE "4" shows "5" because that
    // list starts at "1". The tests expect these defaults back from a save, so a changed value
    // here also changes the texts they look for.
    Values values = {{"preset_list", list},
                     {"preset_number", number},
                     {"preset_title", "GATE"},
                     {"preset_dwell", "5"},
                     {"preset_focus_mode", "1"},
                     {"preset_ae_mode", "1"},
                     {"preset_ae_slow_ae_response", "4"},
                     {"preset_ae_shutter_speed", "6"},
                     {"preset_ae_exposure", "13"},
                     {"preset_ae_gain", "3"},
                     {"preset_ae_bright", "2"},
                     {"preset_ae_slow_shutter", "1"},
                     {"preset_ae_high_sensitivity", "0"},
                     {"preset_ae_dnn_mode", "2"},
                     {"preset_ae_blc_mode", "3"}};
    // Changes replace values in place and keep the order. A key that is not in the list above is
    // dropped without a word, so a misspelled one leaves the default standing and the test runs
    // with it.
    for (auto& [key, value] : values)
        if (auto it = changes.find(key); it != changes.end()) value = it->second;
    return values;
}

// The get_num reply of a preset: its values without the list.
std::string PresetReply(const std::string& number, const std::map<std::string, std::string>& changes = {}) {
    // The pairs follow the result code, each led by "&", with no "&" at the end:
    // "res=200&preset_number=7&preset_title=GATE&preset_dwell=5" and so on. Nothing is escaped, so
    // a changed value must not hold "&" or "=".
    std::string reply = "res=200";
    for (const auto& [key, value] : PresetValues("", number, changes))
        if (key != "preset_list") reply += "&" + key + "=" + value;
    return reply;
}

// The save of PresetValues(number) with changes, key by key in the device's order.
std::string PresetSave(const std::string& number, const std::map<std::string, std::string>& changes = {}) {
    // This is not the order of PresetValues: the gain comes right after the mode here, before slow
    // AE, shutter and exposure. The tests compare the whole request as one string, so a key in the
    // wrong place fails them as surely as a wrong value.
    const char* const order[] = {"preset_number",
                                 "preset_title",
                                 "preset_dwell",
                                 "preset_focus_mode",
                                 "preset_ae_mode",
                                 "preset_ae_gain",
                                 "preset_ae_slow_ae_response",
                                 "preset_ae_shutter_speed",
                                 "preset_ae_exposure",
                                 "preset_ae_bright",
                                 "preset_ae_slow_shutter",
                                 "preset_ae_high_sensitivity",
                                 "preset_ae_dnn_mode",
                                 "preset_ae_blc_mode"};
    // The map lets the loop below fetch values in the save's order. "preset_list" lands in it too
    // but is left out of the query, as the order does not name it. A key named in the order but
    // absent from PresetValues would go in with an empty value.
    std::map<std::string, std::string> values;
    for (const auto& [key, value] : PresetValues("", number, changes))
        values[key] = value;
    std::string query = "app=set";
    for (const char* key : order)
        query += std::string("&") + key + "=" + values[key];
    // The save ends with "&" after its last pair, as in
    // "...&preset_ae_dnn_mode=2&preset_ae_blc_mode=3&", and the exact comparison needs it.
    return query + "&";
}

// Opens the page on a "D_D" dome and reaches its two panels. The accessors look the page up on
// each call and keep no pointer, so a test that opens a second device reads the new page and not
// the one before it.
class OstrelDomePreset20x : public setuptest::OstrelDomeTest {
protected:
    static setuptest::DeviceSpec Spec(const Values& values) { return DomeSpec("D_D", kPresetPath, values); }
    CSetupDomePreset20x* OpenPreset(const setuptest::DeviceSpec& spec) {
        return OpenDomeTab<CSetupDomePreset20x>(spec, "Preset");
    }
    CSetupDomePreset20x* Page() const { return Shown<CSetupDomePreset20x>(); }
    Info* Panel() const { return Page()->Info(); }
    Ae* Exposure() const { return Page()->Exposure20x(); }
    QComboBox* AeList(int id) const { return Exposure()->Item<QComboBox>(id); }
    QString AeSelected(int id) const { return SelectedOf(AeList(id)); }
    QComboBox* PresetList() const { return Panel()->PresetList(); }
    QString Title() const { return Panel()->GetDlgItemText(Panel()->TitleId()); }
    // The info fields other than the list, and the exposure panel.
    bool FieldsEnabled() const { return PresetFieldsEnabled(*Panel(), *Exposure()); }
    // For checks that the fields are off: it is false only when both the title box and the
    // exposure panel are disabled. A disabled panel disables the lists inside it as well, so
    // asking the panel is enough.
    bool AnyFieldEnabled() const {
        return Panel()->GetDlgItem(Panel()->TitleId())->isEnabled() || Exposure()->isEnabled();
    }
    void SelectPanelTab(int tab) { ClickPresetTab(*Page(), tab); }
    // Requests that name a method, such as the get_num read of one preset; the last test counts
    // loads with the shorter "app=get" instead.
    std::vector<std::string> Fetches() { return Device().Bodies(kPresetPath, "app=get&method"); }
    // Records the live calls during a test; the last test finds the remote's disconnect here.
    doubles::LiveCallsRecorder live_;
};

// Opens the page once for each pair of list and current number, checks what is chosen and usable,
// then saves straight away to see which number goes out.
TEST_F(OstrelDomePreset20x, LoadChoosesTheDevicesPresetAndTheSaveNamesItsNumber) {
    // Choosing an entry and enabling the fields are separate results. Number "0" with a filled
    // list leaves the fields off; "9", which "1,5,7" does not hold, turns them on but selects
    // nothing. Both saves are refused, because the save goes by the selected entry.
    const struct {
        const char* list;
        const char* number;
        QStringList presets;
        QString selected;  // empty: none
        bool listEnabled;
        bool fields;
        const char* saved;  // empty: refused
    } cases[] = {
        {"", "0", {}, "", false, false, ""},
        {"1,2,3", "2", {"1", "2", "3"}, "2", true, true, "2"},
        {"1,5,7", "5", {"1", "5", "7"}, "5", true, true, "5"},
        {"1,5,7", "0", {"1", "5", "7"}, "", true, false, ""},
        {"1,5,7", "9", {"1", "5", "7"}, "", true, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.list) + " / " + c.number);
        CSetupDomePreset20x* page = OpenPreset(Spec(PresetValues(c.list, c.number)));
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->Template().id, 3024);
        EXPECT_EQ(page->PageId(), 76);
        EXPECT_EQ(Panel()->Template().id, 3007);
        EXPECT_EQ(Exposure()->Template().id, 3023);
        auto* tabs = page->Item<ui::TabCtrl>(CSetupDomePreset20x::kOstrelIdTabs);
        ASSERT_EQ(tabs->count(), 2);
        EXPECT_EQ(tabs->tabText(0), "Preset Setting");
        EXPECT_EQ(tabs->tabText(1), "AE Setting");
        EXPECT_EQ(tabs->currentIndex(), 0);
        EXPECT_TRUE(Panel()->isVisible());
        EXPECT_FALSE(Exposure()->isVisible());
        EXPECT_EQ(RowsOf(PresetList()), c.presets);
        EXPECT_EQ(SelectedOf(PresetList()), c.selected);
        EXPECT_EQ(PresetList()->isEnabled(), c.listEnabled);
        EXPECT_EQ(FieldsEnabled(), c.fields);
        // The values are shown even when no preset is chosen: the empty list with number "0" still
        // gives "GATE".
        EXPECT_EQ(Title(), "GATE");
        EXPECT_EQ(SelectedOf(Panel()->Focus()), "Constant Manual");
        // Prompts from the opening are dropped and the saves so far are counted, so the checks
        // below see just what this save did.
        prompts.clear();
        const size_t sets = Count(kPresetPath, "app=set");
        Save();
        // For "1,5,7" with "5" the save must carry preset_number=5, the entry's text, and not its
        // row, which is 1 counted from zero or 2 counted from one.
        if (*c.saved) {
            // A load and a save change nothing.
            EXPECT_EQ(LastSet(kPresetPath), PresetSave(c.saved));
            EXPECT_TRUE(prompts.empty());
        } else {
            // A refusal must stop before the device is asked: the count of saves stays the same
            // and the one prompt is the warning.
            EXPECT_EQ(Count(kPresetPath, "app=set"), sets);
            ASSERT_EQ(prompts.size(), 1u);
            EXPECT_EQ(prompts[0].title, "Warning");
            EXPECT_EQ(prompts[0].mainInstruction, "Select a preset first.");
        }
    }
}

TEST_F(OstrelDomePreset20x, TheExposurePanelHasItsEntriesAndShowsValuesByPositionOrEntryValue) {
    ASSERT_NE(OpenPreset(Spec(PresetValues("1,2,3", "2"))), nullptr);
    const struct {
        int id;
        int count;
        const char* first;
        const char* last;
    } lists[] = {
        {Ae::kIdMode, 5, "Auto", "Manual Bright"},
        {Ae::kIdSlowAe, 48, "1", "48"},
        {Ae::kIdShutter, 22, "1/10000", "1/1"},
        {Ae::kIdExposure, 14, "F1.6", "Close"},
        {Ae::kIdGain, 16, "-3", "28"},
        {Ae::kIdBright, 28, "Close", "27"},
        {Ae::kIdSlowShutter, 2, "Off", "On"},
        {Ae::kIdHighSensitivity, 2, "Off", "On"},
    };
    // Count, first and last entry pin each list without spelling it all out; a lost or added row
    // shifts the values of the lists read by position.
    for (const auto& l : lists) {
        SCOPED_TRACE(l.id);
        const QStringList rows = RowsOf(AeList(l.id));
        ASSERT_EQ(rows.size(), l.count);
        EXPECT_EQ(rows.first(), l.first);
        EXPECT_EQ(rows.last(), l.last);
    }
    // The gain steps are uneven, so the text cannot be worked out from the value: rows 0, 1 and 2
    // are "-3", "0" and "2", and the loaded "3" is the fourth row, "4".
    EXPECT_EQ(RowsOf(AeList(Ae::kIdGain)).mid(0, 3), (QStringList{"-3", "0", "2"}));
    // Slow AE, gain and bright go by position: bright "2" is the third row after "Close" and "1".
    // Shutter and exposure go by the value their entry carries: "6" is "1/60" and "13" is the
    // first row.
    EXPECT_EQ(AeSelected(Ae::kIdMode), "Manual");
    EXPECT_EQ(AeSelected(Ae::kIdSlowAe), "5");
    EXPECT_EQ(AeSelected(Ae::kIdShutter), "1/60");
    EXPECT_EQ(AeSelected(Ae::kIdExposure), "F1.6");
    EXPECT_EQ(AeSelected(Ae::kIdGain), "4");
    EXPECT_EQ(AeSelected(Ae::kIdBright), "2");
    EXPECT_EQ(AeSelected(Ae::kIdSlowShutter), "On");
    EXPECT_EQ(AeSelected(Ae::kIdHighSensitivity), "Off");
    // In "Manual" these lists lack the entries that "Auto" adds, so rows and values differ:
    // "Night" has value 2 in row 1, and "WDR - Auto" has value 3 in row 2.
    EXPECT_EQ(RowsOf(AeList(Ae::kIdDayNight)), (QStringList{"Day", "Night", "Global"}));
    EXPECT_EQ(AeSelected(Ae::kIdDayNight), "Night");
    EXPECT_EQ(RowsOf(AeList(Ae::kIdWdrBlc)), (QStringList{"Off", "WDR", "WDR - Auto"}));
    EXPECT_EQ(AeSelected(Ae::kIdWdrBlc), "WDR - Auto");

    // Values no entry carries show nothing and go back as they came; a pick sends the entry's value.
    const std::map<std::string, std::string> odd = {{"preset_ae_shutter_speed", "30"},
                                                    {"preset_ae_exposure", "-1"},
                                                    {"preset_ae_gain", "16"},
                                                    {"preset_ae_dnn_mode", "0"},
                                                    {"preset_ae_blc_mode", "1"}};
    // Each value misses for its own reason. Gain "16" is one past the last of 16 rows, which are 0
    // to 15; shutter "30" and exposure "-1" belong to no entry; day and night "0" and WDR "1" are
    // "Auto" and "BLC", which "Manual" does not offer.
    ASSERT_NE(OpenPreset(Spec(PresetValues("1,2,3", "2", odd))), nullptr);
    for (int id : {Ae::kIdShutter, Ae::kIdExposure, Ae::kIdGain, Ae::kIdDayNight, Ae::kIdWdrBlc})
        EXPECT_EQ(AeSelected(id), "") << id;
    Save();
    // A list without a selection must send the value that was loaded. Sending -1 or the first
    // entry would alter the preset on a save the user made without touching that list.
    EXPECT_EQ(LastSet(kPresetPath), PresetSave("2", odd));
    PickIn(AeList(Ae::kIdShutter), "1/2000");
    PickIn(AeList(Ae::kIdExposure), "Close");
    Save();
    // Starts from the odd values, since the gain, day and night and WDR lists were not touched and
    // still go back as loaded. "1/2000" sends 17, and "Close" sends 0 although it is the last of
    // 14 rows.
    std::map<std::string, std::string> picked = odd;
    picked["preset_ae_shutter_speed"] = "17";
    picked["preset_ae_exposure"] = "0";
    EXPECT_EQ(LastSet(kPresetPath), PresetSave("2", picked));
}

TEST_F(OstrelDomePreset20x, AFreshPanelSelectsNothingAndOffersNoDayNightOrWdrYet) {
    // The panel is made without a page or a device, so this is its state before a preset has been
    // loaded into it.
    Ae panel;
    panel.Create();
    // Adding entries to an empty QComboBox normally makes the first one current, so no selection
    // has to be set on purpose. Otherwise the panel would show settings that no device reported.
    for (int id : {Ae::kIdMode, Ae::kIdSlowAe, Ae::kIdShutter, Ae::kIdExposure, Ae::kIdGain, Ae::kIdBright,
                   Ae::kIdSlowShutter, Ae::kIdHighSensitivity})
        EXPECT_EQ(panel.Item<QComboBox>(id)->currentIndex(), -1) << id;
    // What these two lists offer depends on the mode, and no mode has been applied yet.
    EXPECT_EQ(panel.Item<QComboBox>(Ae::kIdDayNight)->count(), 0);
    EXPECT_EQ(panel.Item<QComboBox>(Ae::kIdWdrBlc)->count(), 0);
    EXPECT_NE(panel.GetDlgItem(Ae::kIdFrame), nullptr);
}

TEST_F(OstrelDomePreset20x, TheModeDecidesTheUsableListsAndWhatWdrAndDayAndNightOffer) {
    // Loaded in "Auto" with WDR "1" and day and night "0", the two values that only this mode has
    // entries for, so that leaving the mode has something to lose.
    ASSERT_NE(
        OpenPreset(Spec(PresetValues(
            "1", "1", {{"preset_ae_mode", "0"}, {"preset_ae_blc_mode", "1"}, {"preset_ae_dnn_mode", "0"}}))),
        nullptr);
    EXPECT_EQ(RowsOf(AeList(Ae::kIdWdrBlc)), (QStringList{"Off", "BLC", "WDR", "WDR - Auto"}));
    EXPECT_EQ(AeSelected(Ae::kIdWdrBlc), "BLC");
    EXPECT_EQ(RowsOf(AeList(Ae::kIdDayNight)), (QStringList{"Auto", "Day", "Night", "Global"}));
    EXPECT_EQ(AeSelected(Ae::kIdDayNight), "Auto");

    // The lists the mode turns on and off. The day and night and WDR lists are not among them:
    // they stay enabled in each mode and change their entries instead.
    const int bound[] = {Ae::kIdSlowAe, Ae::kIdShutter,     Ae::kIdExposure,       Ae::kIdGain,
                         Ae::kIdBright, Ae::kIdSlowShutter, Ae::kIdHighSensitivity};
    // "Auto" stands last because the page was loaded in it: this way each pick in the loop is a
    // real change of mode, and the checks after the loop start from "Auto" again.
    const struct {
        const char* mode;
        std::vector<int> enabled;
    } modes[] = {
        {"Manual", {Ae::kIdSlowAe, Ae::kIdShutter, Ae::kIdExposure, Ae::kIdGain, Ae::kIdHighSensitivity}},
        {"Manual Exposure", {Ae::kIdSlowAe, Ae::kIdExposure, Ae::kIdHighSensitivity}},
        {"Manual Shutter", {Ae::kIdSlowAe, Ae::kIdShutter, Ae::kIdHighSensitivity}},
        {"Manual Bright", {Ae::kIdSlowAe, Ae::kIdBright}},
        {"Auto", {Ae::kIdSlowAe, Ae::kIdSlowShutter, Ae::kIdHighSensitivity}},
    };
    for (const auto& m : modes) {
        SCOPED_TRACE(m.mode);
        PickIn(AeList(Ae::kIdMode), m.mode);
        for (int id : bound)
            EXPECT_EQ(AeList(id)->isEnabled(),
                      std::find(m.enabled.begin(), m.enabled.end(), id) != m.enabled.end())
                << id;
        EXPECT_TRUE(AeList(Ae::kIdDayNight)->isEnabled());
        EXPECT_TRUE(AeList(Ae::kIdWdrBlc)->isEnabled());
    }
    // Leaving "Auto" lost "BLC" and the automatic day and night: the first entries stood in.
    EXPECT_EQ(AeSelected(Ae::kIdWdrBlc), "Off");
    // The mode is back at "Auto", which offers "BLC" and "Auto" again, but the values lost on the
    // first change to "Manual" do not return.
    EXPECT_EQ(AeSelected(Ae::kIdDayNight), "Day");
    // A value the next mode offers too is kept.
    PickIn(AeList(Ae::kIdWdrBlc), "WDR");
    PickIn(AeList(Ae::kIdDayNight), "Global");
    // The choice is kept by value, not by row: "WDR" moves from row 2 of the "Auto" list to row 1
    // of the shorter one, and "Global" from row 3 to row 2.
    PickIn(AeList(Ae::kIdMode), "Manual Bright");
    EXPECT_EQ(AeSelected(Ae::kIdWdrBlc), "WDR");
    EXPECT_EQ(AeSelected(Ae::kIdDayNight), "Global");

    // A mode no entry carries: no mode, the seven lists off, the shorter lists offered.
    ASSERT_NE(OpenPreset(Spec(PresetValues("1", "1", {{"preset_ae_mode", "7"}}))), nullptr);
    EXPECT_EQ(AeSelected(Ae::kIdMode), "");
    for (int id : bound)
        EXPECT_FALSE(AeList(id)->isEnabled()) << id;
    EXPECT_EQ(RowsOf(AeList(Ae::kIdWdrBlc)), (QStringList{"Off", "WDR", "WDR - Auto"}));
    Save();
    // The unknown mode "7" goes back as it came, and so do the values of the seven disabled lists:
    // being disabled does not take a list out of the save.
    EXPECT_EQ(LastSet(kPresetPath), PresetSave("1", {{"preset_ae_mode", "7"}}));
}

TEST_F(OstrelDomePreset20x, TheAeTabNamesTheChosenPresetByItsNumber) {
    // The second list has gaps, so number and position part: "7" is the third entry, and a caption
    // built from the row would read [3] there. In the first list both would give [3].
    const struct {
        const char* list;
        const char* pick;
        const char* caption;
    } cases[] = {{"1,2,3", "3", ">> current preset [3]"}, {"1,5,7", "7", ">> current preset [7]"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        auto spec = Spec(PresetValues(c.list, "1"));
        // The pick reads the chosen preset from the device, and the save reads it once more; the
        // reply carries the picked number, which the page then selects.
        spec.pages.back().Method("get_num", PresetReply(c.pick));
        ASSERT_NE(OpenPreset(spec), nullptr);
        PickIn(PresetList(), c.pick);
        SelectPanelTab(1);
        EXPECT_TRUE(Exposure()->isVisible());
        EXPECT_FALSE(Panel()->isVisible());
        EXPECT_EQ(Exposure()->GetDlgItemText(Ae::kIdCaption), c.caption);
        SelectPanelTab(0);
        EXPECT_TRUE(Panel()->isVisible());
        EXPECT_FALSE(Exposure()->isVisible());
        Save();
        EXPECT_EQ(LastSet(kPresetPath), PresetSave(c.pick));
    }
    // With no preset chosen the caption stays as it was.
    ASSERT_NE(OpenPreset(Spec(PresetValues("1,2", "0"))), nullptr);
    // Number "0" chooses no entry, so opening the tab has no number to put in the caption, which
    // is still empty on this new page.
    SelectPanelTab(1);
    EXPECT_EQ(Exposure()->GetDlgItemText(Ae::kIdCaption), "");
}

TEST_F(OstrelDomePreset20x, ARefreshShowsThePresetTheDeviceGaveBack) {
    auto spec =
        Spec(PresetValues("1,5,7", "5", {{"preset_ae_shutter_speed", "0"}, {"preset_ae_exposure", "0"}}));
    // Preset 7 is read when chosen and again by the save.
    spec.pages.back()
        .Replies("app=get&method=get_num&preset_number=7",
                 PresetReply(
                     "7", {{"preset_title", "DOOR"}, {"preset_ae_mode", "0"}, {"preset_ae_blc_mode", "1"}}),
                 2)
        .Reply("app=get&method=get_num&preset_number=1", PresetReply("0", {{"preset_title", "ONE"}}));
    // The page opens on shutter "0" and exposure "0", the last rows of their lists. The reply for
    // preset 7 has the defaults "6" and "13", so the move to "1/60" and "F1.6" proves that the
    // exposure panel was refreshed too.
    ASSERT_NE(OpenPreset(spec), nullptr);
    EXPECT_EQ(AeSelected(Ae::kIdShutter), "1/1");
    EXPECT_EQ(AeSelected(Ae::kIdExposure), "Close");
    PickIn(PresetList(), "7");
    EXPECT_EQ(Fetches().back(), "app=get&method=get_num&preset_number=7");
    EXPECT_EQ(Title(), "DOOR");
    EXPECT_EQ(AeSelected(Ae::kIdShutter), "1/60");
    EXPECT_EQ(AeSelected(Ae::kIdExposure), "F1.6");
    // The reply also changes the mode to "0", "Auto", and its WDR value "1" has an entry only
    // there. The mode must therefore be applied before the WDR value is looked up, or the list
    // would show nothing.
    EXPECT_EQ(AeSelected(Ae::kIdWdrBlc), "BLC");
    Save();
    EXPECT_EQ(
        LastSet(kPresetPath),
        PresetSave("7", {{"preset_title", "DOOR"}, {"preset_ae_mode", "0"}, {"preset_ae_blc_mode", "1"}}));
    // A reply without a preset number chooses the first entry.
    EXPECT_EQ(Page()->SendMessage(Info::kWmPresetSelected, 0, 1), 0);
    // The reply to this message carries number "0". After a load "0" selects nothing, as the first
    // test shows, but after a refresh it falls back to the first entry, here "1".
    EXPECT_EQ(SelectedOf(PresetList()), "1");
    EXPECT_EQ(Title(), "ONE");
    // -1: no preset is left; the fields go off, the list stays.
    EXPECT_EQ(Page()->SendMessage(Info::kWmPresetSelected, 0, -1), 0);
    // The message still returns 0, so having no preset is a valid outcome, unlike a failed read,
    // which returns -1.
    EXPECT_FALSE(AnyFieldEnabled());
    EXPECT_TRUE(PresetList()->isEnabled());
}

TEST_F(OstrelDomePreset20x, ARefreshTheDeviceRefusedOrNeverAnsweredLeavesBothPanelsAsTheyWere) {
    const struct {
        const char* name;
        std::function<void(setuptest::PageState&)> script;
    } cases[] = {
        {"res=500",
         [](setuptest::PageState& p) { p.Reply("app=get&method=get_num&preset_number=7", "res=500"); }},
        {"closed",
         [](setuptest::PageState& p) {
             // A reply with an empty body, which has no result code to read, unlike "res=500",
             // where the device does answer and says no.
             p.replies.emplace_back("app=get&method=get_num&preset_number=7", 200, "",
                                    std::vector<std::string>{}, true);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // With "5" there is a selection to go back to and the fields are on; with "0" there is
        // none and the fields are off. A failed refresh must restore either state.
        for (const char* current : {"5", "0"}) {
            SCOPED_TRACE(current);
            auto spec = Spec(PresetValues("1,5,7", current));
            // Once for the pick, once for the page's message.
            c.script(spec.pages.back());
            c.script(spec.pages.back());
            ASSERT_NE(OpenPreset(spec), nullptr);
            // Taken before the pick, as the expected state differs between the two rounds.
            const bool enabled = FieldsEnabled();
            PickIn(PresetList(), "7");
            EXPECT_EQ(Fetches().back(), "app=get&method=get_num&preset_number=7");
            // Picking "7" has already moved the combo box, so the page must put the old entry
            // back. Left on "7", the list would name one preset while the fields held another's
            // values, and a save would write them there.
            EXPECT_EQ(SelectedOf(PresetList()), *current == '5' ? "5" : "");
            EXPECT_EQ(FieldsEnabled(), enabled);
            EXPECT_EQ(Title(), "GATE");
            EXPECT_EQ(AeSelected(Ae::kIdShutter), "1/60");
            prompts.clear();
            Save();
            if (*current == '5') {
                // The save after the failed pick goes to preset 5 with its loaded values, not to
                // 7.
                EXPECT_EQ(LastSet(kPresetPath), PresetSave("5"));
            } else {
                ASSERT_EQ(prompts.size(), 1u);
                EXPECT_EQ(prompts[0].mainInstruction, "Select a preset first.");
            }
            // Uses up the second scripted reply. The page reports the failed read to the sender as
            // -1, where a successful refresh returns 0.
            EXPECT_EQ(Page()->SendMessage(Info::kWmPresetSelected, 0, 7), -1);
        }
    }
    // A device that went away: the last reply is never taken for the preset asked for.
    auto spec = Spec(PresetValues("1,5,7", "5"));
    ASSERT_NE(OpenPreset(spec), nullptr);
    // Stopped after the load, so the page holds a good reply for preset 5 when the read of preset
    // 1 fails.
    Device().Stop();
    PickIn(PresetList(), "1");
    EXPECT_EQ(SelectedOf(PresetList()), "5");
    EXPECT_EQ(Title(), "GATE");
}

TEST_F(OstrelDomePreset20x, EachShowingLoadsOnceAndHidingClosesTheRemote) {
    CSetupDomePreset20x* page = OpenPreset(Spec(PresetValues("1,2,3", "2")));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Count(kPresetPath, "app=get"), 1u);
    // Cancel sends no request here, unlike on the "Pattern" page, where it reads the device again.
    Cancel();
    EXPECT_EQ(Count(kPresetPath, "app=get"), 1u) << "Cancel keeps the showing's values";
    Panel()->Item<QAbstractButton>(Info::kOstrelIdPresetSetup)->click();
    ASSERT_NE(Panel()->Remote(), nullptr);
    EXPECT_EQ(Panel()->Remote()->Template().id, 3018);
    // Changing the tab hides the page, and hiding it must both drop the remote and end its
    // connection; the recorder shows the second part.
    SelectTab("Home");
    EXPECT_EQ(page->Info()->Remote(), nullptr);
    ASSERT_FALSE(live_.disconnects.empty());
    EXPECT_EQ(live_.disconnects.back(), 0);
    // Showing the page again is a new showing and reads the device once more, which makes two
    // loads; the Cancel after it adds none.
    SelectTab("Preset");
    EXPECT_EQ(Count(kPresetPath, "app=get"), 2u);
    Cancel();
    EXPECT_EQ(Count(kPresetPath, "app=get"), 2u);
}

}  // namespace dome_preset_20x_test
