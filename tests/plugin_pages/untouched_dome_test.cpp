// The dome's Preset, Pattern and Privacy Zone tabs on a device holding unusual
// but valid values (fractional, off every list, out of a control's range,
// empty, negative, several entries): what the user did not change goes back
// exactly as the device held it, and one edit changes its own key alone.

#include "plugin/framework/cell_list.h"
#include "plugin/pages/setup_dome_pattern.h"
#include "plugin/pages/setup_dome_preset.h"
#include "plugin/pages/setup_dome_preset_ae.h"
#include "plugin/pages/setup_dome_preset_info.h"
#include "plugin/pages/setup_dome_privacy_zone.h"
#include "tests/doubles/live_calls_double.h"
#include "tests/plugin_pages/list_page_fixture.h"

#include <QFocusEvent>
#include <QLineEdit>

#include <functional>

#include <gtest/gtest.h>

namespace untouched_dome_test {

using Preset = setup::CSetupDomePreset;
using Info = setup::CSetupDomePresetInfo;
using Ae = setup::CSetupDomePresetAE;
using Pattern = setup::CSetupDomePattern;
using Zones = setup::CSetupDomePrivacyZone;
using setuptest::ReplyOf;
using setuptest::Values;

constexpr const char* kPresetPath = "/ptz/preset.php";
constexpr const char* kPatternPath = "/ptz/pattern.php";
constexpr const char* kZonePath = "/ptz/privacy_zone.php";

// A preset's keys in query order: number, title, dwell, focus, the thirteen exposure values.
const char* const kPresetKeys[] = {
    "preset_number", "preset_title", "preset_dwell", "preset_focus", "ae_mode",         "ae_iris",
    "ae_gain",       "ae_shutter",   "ae_bright",    "ae_blc",       "ae_slow_shutter", "ae_night_shot",
    "ae_start_hour", "ae_start_min", "ae_end_hour",  "ae_end_min",   "ae_wdr"};

Values PresetValues(const std::vector<std::string>& values) {
    Values out;
    for (size_t i = 0; i < values.size(); ++i)
        out.emplace_back(kPresetKeys[i], values[i]);
    return out;
}

struct PresetCase {
    const char* name;
    const char* timeFormat;
    std::vector<std::string> preset;  // in kPresetKeys order; the number is the chosen preset's, 3
};

const PresetCase kPresetCases[] = {
    // Manual in 12-hour form: a 255 that shows the first row, a fractional gain and
    // hour, an off-list focus and brightness, a minute past its box's range, an empty
    // slow shutter, a title longer than the box takes.
    {"manual, 12-hour",
     "2",
     {"3", " Dock gate north ", "2.5", "7", "1", "255", "2.5", "18", "-1", "1.5", "", "4", "13.5", "60", "0",
      "-5", "9"}},
    // Shutter priority: the rule's "1/125" gives way to the loaded 2.5; off-list gain
    // and night shot, a leading zero, an empty title, dwell and minute.
    {"shutter priority, 24-hour",
     "1",
     {"3", "", "", "1.5", "3", "300", "-3", "2.5", "0", "0", "1", "2.0", "23", "", "24", "59", "01"}},
    // A mode no row carries: every list stays empty and sends the device's text.
    {"mode off the list",
     "1",
     {"3", "x", "99", "2", "7.5", "4", "5", "6", "7", "8", "9", "10", "-1", "0", "0", "0", "2"}},
};

class UntouchedDome : public setuptest::ListPageTest {
protected:
    // The preset page's controls sit in its two panels.
    QWidget* Find(int id) const override {
        if (const Preset* page = Shown<Preset>()) {
            const ui::WndBase* panels[] = {page->Info(), page->Exposure()};
            for (const ui::WndBase* panel : panels)
                if (QWidget* control = panel->GetDlgItem(id)) return control;
        }
        return ListPageTest::Find(id);
    }
    // A dome whose presets are 1, 3 and 250; the load shows preset 1, choosing 3 fetches c.preset.
    Preset* OpenPreset(const PresetCase& c) {
        Values loaded = PresetValues(c.preset);
        setuptest::SetValue(loaded, "preset_number", "1");
        loaded.emplace_back("time_format", c.timeFormat);
        loaded.emplace_back("preset_list", "1,,3,250");
        setuptest::DeviceSpec spec = DomeSpec(kPresetPath, loaded);
        // Every time: a save reads the chosen preset again.
        spec.pages.back().Method("get_num", ReplyOf(PresetValues(c.preset)));
        return OpenTab<Preset>(spec, "Dome Configuration", "Preset");
    }
    void TypeIn(int id, const QString& text) {
        auto* edit = qobject_cast<QLineEdit*>(Find(id));
        ASSERT_NE(edit, nullptr) << "no edit " << id;
        TypeInto(edit, text);
    }
    // The set_data bodies of the zone page after mark.
    std::vector<std::string> ZoneBodiesSince(size_t mark) {
        std::vector<std::string> bodies;
        const std::vector<setuptest::Request> requests = Device().Requests();
        for (size_t i = mark; i < requests.size(); ++i)
            if (requests[i].path == kZonePath && requests[i].body.rfind("app=set", 0) == 0)
                bodies.push_back(requests[i].body);
        return bodies;
    }
    void LeaveTitle(int row) {
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(Control(Zones::kIdTitle + row), &out);
    }

    doubles::LiveCallsRecorder live_;
};

TEST_F(UntouchedDome, APresetSavedWithoutAnEditSendsWhatTheDeviceHeld) {
    for (const PresetCase& c : kPresetCases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(OpenPreset(c), nullptr);
        // With no preset chosen the save names none and sends the values the load showed.
        Values shown = PresetValues(c.preset);
        setuptest::SetValue(shown, "preset_number", "0");
        size_t mark = Mark();
        Save();
        EXPECT_FALSE(SetPairsSince(mark, kPresetPath).empty());
        EXPECT_EQ(SentUnlikeHeld(mark, kPresetPath, shown), std::vector<std::string>());

        Pick(Info::kIdPresetList, 2);
        ASSERT_EQ(Combo(Info::kIdPresetList)->currentText(), "3");
        mark = Mark();
        Save();
        EXPECT_EQ(SetPairsSince(mark, kPresetPath).size(), std::size(kPresetKeys));
        EXPECT_EQ(SentUnlikeHeld(mark, kPresetPath, PresetValues(c.preset)), std::vector<std::string>());
        EXPECT_TRUE(prompts.empty());
    }
}

TEST_F(UntouchedDome, APresetEditChangesOnlyItsKey) {
    Values held = PresetValues(kPresetCases[0].preset);
    const struct {
        const char* key;
        const char* value;
        std::function<void()> edit;
    } edits[] = {
        {"preset_dwell", "30", [&] { TypeIn(Info::kIdDwell, "30"); }},
        {"preset_title", "Yard", [&] { TypeIn(Info::kIdTitle, "Yard"); }},
        {"preset_focus", "2", [&] { Pick(Info::kIdFocus, 2); }},
        {"ae_iris", "5", [&] { Pick(Ae::kIdIris, 5); }},
    };
    // Each edit on a page shown afresh changes its own key alone.
    for (const auto& e : edits) {
        SCOPED_TRACE(e.key);
        ASSERT_NE(OpenPreset(kPresetCases[0]), nullptr);
        Pick(Info::kIdPresetList, 2);
        e.edit();
        ExpectSaveChangesOnly(kPresetPath, held, {{e.key, e.value}});
    }
}

TEST_F(UntouchedDome, PatternTitlesGoBackAsTheDeviceHeldThemAndSaveSendsNothing) {
    const Values patterns = {
        {"pattern_1_title", " North sweep long "},
        {"pattern_1_sec", "12.25"},
        {"pattern_1_percent", ""},
        {"pattern_2_title", ""},
        {"pattern_2_sec", "-1"},
        {"pattern_2_percent", "100.5"},
        {"pattern_3_title", "P03"},
        {"pattern_3_sec", "x"},
        {"pattern_3_percent", "0"},
    };
    auto* page = OpenTab<Pattern>(DomeSpec(kPatternPath, patterns), "Dome Configuration", "Pattern");
    ASSERT_NE(page, nullptr);
    Save();
    EXPECT_EQ(Device().Bodies(kPatternPath, "app=set").size(), 0u);

    // A title box opened and sent without typing sends the title whole, also past twelve characters.
    const char* const titles[] = {" North sweep long ", "", "P03", ""};
    for (int row = 0; row < 4; ++row) {
        page->OnClickPatternList(row, Pattern::kColumnTitle);
        page->CommitTitleEdit();
        const auto sent = Device().Bodies(kPatternPath, "app=set");
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent.back(), "app=set&method=set_title&pattern_number=" + std::to_string(row + 1) +
                                   "&title=" + titles[row]);
    }
    // A typed title is the one value sent.
    const size_t mark = Mark();
    page->OnClickPatternList(1, Pattern::kColumnTitle);
    TypeInto(Control<QLineEdit>(Pattern::kIdTitleBox), QStringLiteral("Gate"));
    page->CommitTitleEdit();
    EXPECT_EQ(SetPairsSince(mark, kPatternPath),
              (std::vector<std::pair<std::string, std::string>>{
                  {"method", "set_title"}, {"pattern_number", "2"}, {"title", "Gate"}}));
    EXPECT_EQ(page->List()->GetItemText(0, Pattern::kColumnSeconds), "12.25");
    EXPECT_EQ(page->List()->GetItemText(1, Pattern::kColumnPercent), "100.5");
}

TEST_F(UntouchedDome, AZoneRowSentWithoutAnEditCarriesWhatTheDeviceHeld) {
    const Values zones = {
        {"privacy_1_title", "Front door long"},
        {"privacy_1_zone", "1.5"},
        {"privacy_1_method", "-1"},
        {"privacy_2_title", " "},
        {"privacy_2_zone", ""},
        {"privacy_2_method", "1.0"},
        {"privacy_3_title", "Gate"},
        {"privacy_3_zone", "7"},
        {"privacy_3_method", "3"},
        {"privacy_4_title", "Yard"},
        {"privacy_4_zone", "1"},
        {"privacy_4_method", "1"},
    };
    ASSERT_NE(OpenTab<Zones>(DomeSpec(kZonePath, zones), "Dome Configuration", "Privacy Zone"), nullptr);
    size_t mark = Mark();
    Save();
    EXPECT_EQ(ZoneBodiesSince(mark), std::vector<std::string>());

    const auto query = [](int n, const std::string& title, const std::string& zone,
                          const std::string& method) {
        return "app=set&method=set_data&privacy_number=" + std::to_string(n) + "&title=" + title +
               "&zone=" + zone + "&method_value=" + method;
    };
    // Row 3 is not set (method 3) and cannot be left; rows the device did not name read 0.
    const struct {
        int row;
        std::string sent;
    } leaves[] = {
        {0, query(1, "Front door long", "1.5", "-1")},
        {1, query(2, " ", "", "1.0")},
        {3, query(4, "Yard", "1", "1")},
        {4, query(5, "", "0", "0")},
    };
    for (const auto& l : leaves) {
        mark = Mark();
        LeaveTitle(l.row);
        EXPECT_EQ(ZoneBodiesSince(mark), std::vector<std::string>{l.sent}) << l.row;
    }
    // One pick changes its own value only.
    mark = Mark();
    Pick(Zones::kIdZone, 1);
    Pick(Zones::kIdMethod + 1, 0);
    EXPECT_EQ(ZoneBodiesSince(mark),
              (std::vector<std::string>{query(1, "Front door long", "1", "-1"), query(2, " ", "", "0")}));
    EXPECT_TRUE(prompts.empty());
}

}  // namespace untouched_dome_test
