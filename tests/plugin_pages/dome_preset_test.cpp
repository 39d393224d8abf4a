// "Preset" of the dome group: "/ptz/preset.php", the preset panel with the PTZ
// remote and the exposure panel, on the simulated device (its "/ptz/control.php"
// answers the remote) with the previews' Live_ calls recorded.

#include "plugin/pages/dome_remote.h"
#include "plugin/pages/setup_dome_preset.h"
#include "plugin/pages/setup_dome_preset_ae.h"
#include "plugin/pages/setup_dome_preset_info.h"
#include "plugin/ptz_remote/setup_ptz_control.h"
#include "plugin/ptz_remote/setup_ptz_remocon.h"
#include "ptz/ptz_types.h"
#include "tests/doubles/live_calls_double.h"
#include "tests/plugin_pages/dome_remote_check.h"
#include "tests/plugin_pages/list_page_fixture.h"
#include "tests/ptz/http_peers.h"
#include "tests/support/case_name.h"
#include "tests/ui/gui_test.h"

#include <QTimer>

#include <gtest/gtest.h>

namespace dome_preset_test {

using Page = setup::CSetupDomePreset;
using Info = setup::CSetupDomePresetInfo;
using Ae = setup::CSetupDomePresetAE;
using setuptest::ReplyOf;
using setuptest::Values;

constexpr const char* kPath = "/ptz/preset.php";
// The remote's commands arrive here as queries, apart from the page's own loads and saves, so a
// test can check whether the dome was told to move.
constexpr const char* kControl = "/ptz/control.php";

// The thirteen exposure values in query order.
const char* const kAeKeys[] = {"ae_mode",       "ae_iris",      "ae_gain",         "ae_shutter",
                               "ae_bright",     "ae_blc",       "ae_slow_shutter", "ae_night_shot",
                               "ae_start_hour", "ae_start_min", "ae_end_hour",     "ae_end_min",
                               "ae_wdr"};

// A preset's keys: number, title, dwell, focus and the exposure values in query order.
Values PresetValues(const std::string& number, const std::string& title, const std::string& dwell,
                    const std::string& focus, const std::vector<std::string>& ae) {
    Values values = {
        {"preset_number", number}, {"preset_title", title}, {"preset_dwell", dwell}, {"preset_focus", focus}};
    // Values and keys are matched by index, so the vector must not be longer than the thirteen
    // keys; a shorter one leaves the last keys out.
    for (size_t i = 0; i < ae.size(); ++i)
        values.emplace_back(kAeKeys[i], ae[i]);
    return values;
}

// The save's query of a preset shown as values.
std::string SaveOf(const Values& values) {
    // Joins the pairs in their order and without escaping, so a comparison with it checks the
    // order of the keys as well. A preset 0 titled "Gate" starts as
    // "app=set&preset_number=0&preset_title=Gate".
    std::string query = "app=set";
    for (const auto& [key, value] : values)
        query += "&" + key + "=" + value;
    return query;
}

// Manual mode, iris F2.8, 6 dB, 1/30, bright 7 (no such row in manual mode), BLC on, night shot "Time".
const std::vector<std::string> kManualAe = {"1", "3",  "4", "2", "7",  "1", "0",
                                            "4", "13", "5", "6", "30", "1"};
// Automatic mode with slow shutter on, night shot at position 3, start 22:00 and end 5:45. The
// start after noon lets the tests see the twelve-hour form.
const std::vector<std::string> kAutoAe = {"0", "0", "0", "0", "0", "0", "1", "3", "22", "0", "5", "45", "0"};

// The controls are spread over the page and its two panels, so the fixture replaces the lookup
// with one that searches all three. The small helpers are declared again here so that they go
// through that lookup.
class DomePresetPage : public setuptest::ListPageTest {
protected:
    // A dome whose presets are 1 and 3 (an empty token between them).
    static setuptest::DeviceSpec PresetSpec(const std::string& timeFormat = "1",
                                            const std::vector<std::string>& ae = kManualAe,
                                            const std::string& list = "1,,3") {
        // What a plain load answers: the time form, the list of presets and then the settings of
        // preset 1, although no preset is chosen yet.
        Values values = {{"time_format", timeFormat}, {"preset_list", list}};
        for (auto& pair : PresetValues("1", "Gate", "5", "1", ae))
            values.push_back(pair);
        return DomeSpec(kPath, values);
    }
    Page* OpenPreset(const setuptest::DeviceSpec& spec) {
        return OpenTab<Page>(spec, "Dome Configuration", "Preset");
    }
    // The page's own controls and those of its two panels.
    QWidget* Find(int id) const override {
        const Page* page = Shown<Page>();
        if (!page) return nullptr;
        // The page is asked first, then the two panels; the first window that has the id wins, so
        // an id used twice would hide the later control.
        const ui::WndBase* windows[] = {page, page->Info(), page->Exposure()};
        for (const ui::WndBase* window : windows)
            if (QWidget* control = window->GetDlgItem(id)) return control;
        return nullptr;
    }
    template <class T = QWidget>
    T* Control(int id) const {
        // Null when the id is unknown or the control is of another type, so a caller that uses the
        // result at once needs both to be right.
        return qobject_cast<T*>(Find(id));
    }
    QStringList Rows(int id) const { return RowsOf(Combo(id)); }
    bool Enabled(int id) const { return Find(id)->isEnabled(); }
    void Type(int id, const QString& text) { TypeInto(Control<QLineEdit>(id), text); }
    // Uses click() rather than a mouse event, so the button need not be on the panel that is
    // showing; a disabled button ignores it.
    void ClickControl(int id) { Control<QAbstractButton>(id)->click(); }
    // The PTZ queries the remote sent, in order.
    std::vector<std::string> PtzQueries() {
        std::vector<std::string> queries;
        // Keeps what follows the question mark: "/ptz/control.php?ch=1&preset=3" becomes
        // "ch=1&preset=3".
        for (const setuptest::Request& r : Device().Requests())
            if (r.path == kControl) queries.push_back(r.target.substr(r.target.find('?') + 1));
        return queries;
    }
    // All the page's own requests in order, reads and writes together, so back() is the latest of
    // either kind.
    std::vector<std::string> Actions() { return Device().Bodies(kPath, "app="); }

    doubles::LiveCallsRecorder live_;
};

// The fields hold preset 1 but stay grey, because the list stands on "None". The save in that
// state must return the loaded values without naming preset 1.
TEST_F(DomePresetPage, ALoadShowsNoPresetAndItsSaveWritesBackWhatWasLoaded) {
    Page* page = OpenPreset(PresetSpec());
    ASSERT_NE(page, nullptr);
    // Loaded once, although the group asks twice.
    EXPECT_EQ(Actions(), std::vector<std::string>{"app=get"});
    // The empty token in "1,,3" gives no row.
    EXPECT_EQ(Rows(Info::kIdPresetList), (QStringList{"None", "1", "3"}));
    EXPECT_EQ(Combo(Info::kIdPresetList)->currentText(), "None");
    EXPECT_EQ(Rows(Info::kIdFocus), (QStringList{"Auto", "Manual", "One push"}));
    for (int id : {Info::kIdTitle, Info::kIdDwell, Info::kIdFocus, Info::kIdPresetDelete})
        EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_TRUE(Enabled(Info::kIdPresetList));
    EXPECT_TRUE(Enabled(Info::kIdPresetSetup));
    EXPECT_FALSE(page->Exposure()->isEnabled());
    EXPECT_TRUE(page->Info()->isVisible());
    EXPECT_FALSE(page->Exposure()->isVisible());
    EXPECT_EQ(Control<QLineEdit>(Info::kIdTitle)->text(), "Gate");
    EXPECT_EQ(Control<QLineEdit>(Info::kIdDwell)->text(), "5");
    EXPECT_EQ(Combo(Info::kIdFocus)->currentText(), "Manual");

    // Manual mode: the real lists at the loaded positions; bright has no row 7.
    EXPECT_EQ(Rows(Ae::kIdMode), (QStringList{"Auto", "Manual", "Iris Prio", "Shutter Prio", "Bright"}));
    EXPECT_EQ(Combo(Ae::kIdMode)->currentText(), "Manual");
    EXPECT_EQ(Combo(Ae::kIdIris)->currentText(), "F2.8");
    EXPECT_EQ(Combo(Ae::kIdGain)->currentText(), "6 DB");
    EXPECT_EQ(Combo(Ae::kIdShutter)->currentText(), "1/30");
    EXPECT_EQ(Rows(Ae::kIdBright), QStringList{"--------"});
    // Bright was loaded as 7, which the single dashed row cannot show. The position is kept beside
    // the list, and the save below still sends 7.
    EXPECT_EQ(Selected(Ae::kIdBright), -1);
    EXPECT_EQ(Combo(Ae::kIdBlc)->currentText(), "On");
    EXPECT_EQ(Combo(Ae::kIdNightShot)->currentText(), "Time");
    EXPECT_EQ(Combo(Ae::kIdWdr)->currentText(), "On");
    // The mode rule greyed the times; the load does not run the night-shot rule.
    for (int id : {Ae::kIdStartHour, Ae::kIdStartMinute, Ae::kIdEndHour, Ae::kIdEndMinute})
        EXPECT_FALSE(Enabled(id)) << id;
    // Time form 1 shows the hour as loaded, 13, and hides the AM/PM label.
    EXPECT_EQ(Control<QLineEdit>(Ae::kIdStartHour)->text(), "13");
    EXPECT_FALSE(Control(Ae::kIdStartHalf)->isVisibleTo(page->Exposure()));

    // The picture: channel 1, stream 1, by Live_ConnectEx2.
    ASSERT_EQ(live_.connects.size(), 1u);
    EXPECT_EQ(live_.connects[0].function, "Live_ConnectEx2");
    EXPECT_EQ(live_.connects[0].url, "127.0.0.1/1/stream1");
    EXPECT_EQ(page->Preview().Manager()->MenuMode(), 1);

    Save();
    // Preset number 0 stands for "None"; everything after it is what the load brought.
    EXPECT_EQ(LastSet(kPath), SaveOf(PresetValues("0", "Gate", "5", "1", kManualAe)));
    EXPECT_TRUE(prompts.empty());
    // Neither the load nor the save may move the dome.
    EXPECT_TRUE(PtzQueries().empty());
}

// Changing the mode refills the exposure lists. The loaded positions are iris 3, gain 4, shutter 2
// and bright 7; a mode that opens a list shows its loaded position, and the others show a single
// "Auto" or dashed row.
TEST_F(DomePresetPage, TheModeRuleFillsTheListsFromTheLoadedPositions) {
    ASSERT_NE(OpenPreset(PresetSpec()), nullptr);
    Pick(Info::kIdPresetList, 1);  // the panel opens with a preset
    const QStringList autoOnly = {"Auto"}, dashes = {"--------"};
    const struct {
        int mode;
        const char* iris;  // the selected text, shown enabled when it is a real value
        const char* gain;
        const char* shutter;
        const char* bright;
        const char* slowShutter;
        const char* nightShot;
    } cases[] = {
        {0, "Auto", "Auto", "Auto", "Auto", "Off", "Auto"},
        {1, "F2.8", "6 DB", "1/30", "--------", "--------", "Off"},
        {2, "F2.8", "Auto", "Auto", "Auto", "--------", "Auto"},
        {3, "Auto", "Auto", "1/125", "Auto", "--------", "Off"},
        {4, "Auto", "Auto", "Auto", "7", "--------", "Auto"},
    };
    for (const auto& c : cases) {
        Pick(Ae::kIdNightShot, 4);  // "Time": the rule greys the times again
        Pick(Ae::kIdMode, c.mode);
        // Whether a list is open is read off the expected text: an iris starting with F, a gain
        // that is not "Auto" and a shutter starting with 1 are real values. Bright opens in mode 4
        // alone and slow shutter in mode 0 alone.
        const struct {
            int id;
            const char* text;
            bool enabled;
        } lists[] = {{Ae::kIdIris, c.iris, c.iris[0] == 'F'},
                     {Ae::kIdGain, c.gain, c.gain[0] != 'A'},
                     {Ae::kIdShutter, c.shutter, c.shutter[0] == '1'},
                     {Ae::kIdBright, c.bright, c.mode == 4},
                     {Ae::kIdSlowShutter, c.slowShutter, c.mode == 0}};
        for (const auto& l : lists) {
            EXPECT_EQ(Combo(l.id)->currentText(), l.text) << c.mode << " " << l.id;
            EXPECT_EQ(Enabled(l.id), l.enabled) << c.mode << " " << l.id;
            if (!l.enabled && l.id != Ae::kIdSlowShutter) {
                EXPECT_EQ(Rows(l.id), QString(l.text) == "Auto" ? autoOnly : dashes) << c.mode << " " << l.id;
            }
        }
        // Night shot was set to "Time" just before the mode, so the value seen here was put there
        // by the mode rule.
        EXPECT_EQ(Combo(Ae::kIdNightShot)->currentText(), c.nightShot) << c.mode;
        // Both were loaded as on; a mode change switches them off.
        EXPECT_EQ(Combo(Ae::kIdBlc)->currentText(), "Off") << c.mode;
        EXPECT_EQ(Combo(Ae::kIdWdr)->currentText(), "Off") << c.mode;
        EXPECT_TRUE(Enabled(Ae::kIdNightShot));
        EXPECT_FALSE(Enabled(Ae::kIdStartHour)) << c.mode;
    }
    // The real fills, whole; the user's last choice is not remembered.
    Pick(Ae::kIdMode, 1);
    Pick(Ae::kIdIris, 9);
    // Iris 9 was picked in manual mode, yet the next mode shows F2.8 again, the loaded position 3.
    Pick(Ae::kIdMode, 2);
    EXPECT_EQ(Combo(Ae::kIdIris)->currentText(), "F2.8");
    Pick(Ae::kIdMode, 1);
    const QStringList iris = Rows(Ae::kIdIris);
    ASSERT_EQ(iris.size(), 18);
    EXPECT_EQ(iris.front(), "F1.6");
    // The last number stands at index 16; "Close" takes the eighteenth row after it.
    EXPECT_EQ(iris[16], "F28");
    EXPECT_EQ(iris.back(), "Close");
    const QStringList gain = Rows(Ae::kIdGain);
    ASSERT_EQ(gain.size(), 15);
    EXPECT_EQ(gain.front(), "-3 DB");
    EXPECT_EQ(gain.back(), "26 DB");
    const QStringList shutter = Rows(Ae::kIdShutter);
    ASSERT_EQ(shutter.size(), 19);
    EXPECT_EQ(shutter.front(), "1/8");
    EXPECT_EQ(shutter.back(), "1/10000");
    Pick(Ae::kIdMode, 4);
    EXPECT_EQ(Rows(Ae::kIdBright).size(), 32);
    // The night-shot rule: the times open exactly while "Time" is chosen.
    Pick(Ae::kIdNightShot, 4);
    for (int id : {Ae::kIdStartHour, Ae::kIdStartMinute, Ae::kIdEndHour, Ae::kIdEndMinute})
        EXPECT_TRUE(Enabled(id)) << id;
    // The row next to "Time" closes the times again, so the rule compares with that one row.
    Pick(Ae::kIdNightShot, 3);
    EXPECT_FALSE(Enabled(Ae::kIdEndMinute));
}

// What a list cannot show must survive a save, or opening and saving the page would change the
// device.
TEST_F(DomePresetPage, LoadedPositionsOutsideTheListsGoBackUnchanged) {
    const struct {
        std::vector<std::string> ae;
        const char* iris;  // shown; empty: no selection
        const char* gain;
        const char* mode;
    } cases[] = {
        // 255 shows the first row and goes back as it came.
        {{"1", "255", "255", "0", "0", "0", "0", "2", "0", "0", "0", "0", "0"}, "F1.6", "-3 DB", "Manual"},
        // A mode outside the list only greys the times: the lists stay empty and go back as loaded.
        {{"7", "3", "4", "2", "9", "5", "2", "6", "1", "2", "3", "4", "3"}, "", "", ""},
    };
    for (const auto& c : cases) {
        ASSERT_NE(OpenPreset(PresetSpec("1", c.ae)), nullptr);
        EXPECT_EQ(Combo(Ae::kIdIris)->currentText(), c.iris);
        EXPECT_EQ(Combo(Ae::kIdGain)->currentText(), c.gain);
        EXPECT_EQ(Combo(Ae::kIdMode)->currentText(), c.mode);
        Save();
        // The comparison takes in all thirteen values, so in the second case the night shot 6 and
        // BLC 5 must also come back as loaded.
        EXPECT_EQ(LastSet(kPath), SaveOf(PresetValues("0", "Gate", "5", "1", c.ae))) << c.ae[0];
    }
}

// Time form 2 splits an hour into a number and a half of the day: 13 is shown as 1 with "PM", and
// 23 as 11 with "PM". The save has to put the two together again and send 13 and 23.
TEST_F(DomePresetPage, TwelveHourTimesRoundTripUnchanged) {
    const struct {
        const char* start;
        const char* end;
        QString startShown, startHalf, endShown, endHalf;
    } cases[] = {
        {"0", "13", "0", "AM", "1", "PM"},
        {"11", "23", "11", "AM", "11", "PM"},
        {"12", "12", "12", "AM", "12", "AM"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> ae = kAutoAe;
        // Index 8 is the start hour and index 10 the end hour, in the order of kAeKeys.
        ae[8] = c.start;
        ae[10] = c.end;
        Page* page = OpenPreset(PresetSpec("2", ae));
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(Control<QLineEdit>(Ae::kIdStartHour)->text(), c.startShown) << c.start;
        EXPECT_EQ(page->Exposure()->GetDlgItemText(Ae::kIdStartHalf), c.startHalf) << c.start;
        EXPECT_EQ(Control<QLineEdit>(Ae::kIdEndHour)->text(), c.endShown) << c.end;
        EXPECT_EQ(page->Exposure()->GetDlgItemText(Ae::kIdEndHalf), c.endHalf) << c.end;
        EXPECT_TRUE(Control(Ae::kIdEndHalf)->isVisibleTo(page->Exposure()));
        EXPECT_EQ(Control<QLineEdit>(Ae::kIdEndMinute)->text(), "45");
        Save();
        EXPECT_EQ(LastSet(kPath), SaveOf(PresetValues("0", "Gate", "5", "1", ae))) << c.start;
    }
}

// One choice in the list does three things: the dome is sent to the preset, the settings are read
// from the device, and the fields open with them.
TEST_F(DomePresetPage, ChoosingAPresetMovesTheDomeAndShowsItsSettings) {
    setuptest::DeviceSpec spec = PresetSpec("2");
    const Values three = PresetValues("3", "Dock", "12", "2", kAutoAe);
    // Read when chosen and again by the save.
    spec.pages.back().Replies("app=get&method=get_num&preset_number=3", ReplyOf(three), 2);
    Page* page = OpenPreset(spec);
    ASSERT_NE(page, nullptr);
    Pick(Info::kIdPresetList, 2);
    // Row 2 is preset 3, as "None" takes row 0; the command carries the preset's number, not the
    // row.
    EXPECT_EQ(PtzQueries(), std::vector<std::string>{"ch=1&preset=3"});
    // The move goes through the remote, which is created for it but stays hidden.
    ASSERT_NE(page->Info()->Remote(), nullptr);
    EXPECT_FALSE(page->Info()->Remote()->isVisible());
    EXPECT_EQ(Actions().back(), "app=get&method=get_num&preset_number=3");
    for (int id : {Info::kIdTitle, Info::kIdDwell, Info::kIdFocus, Info::kIdPresetDelete})
        EXPECT_TRUE(Enabled(id)) << id;
    EXPECT_TRUE(page->Exposure()->isEnabled());
    EXPECT_EQ(Control<QLineEdit>(Info::kIdTitle)->text(), "Dock");
    EXPECT_EQ(Combo(Info::kIdFocus)->currentText(), "One push");
    // The times keep the form the load chose.
    EXPECT_EQ(Control<QLineEdit>(Ae::kIdStartHour)->text(), "10");
    EXPECT_EQ(page->Exposure()->GetDlgItemText(Ae::kIdStartHalf), "PM");
    Type(Info::kIdDwell, "120");  // no range
    Type(Info::kIdTitle, "Do<c>k&=%+|");
    Save();
    // The typed title loses < > & = % + and |, which leaves "Dock"; the dwell goes out as typed.
    EXPECT_EQ(LastSet(kPath), SaveOf(PresetValues("3", "Dock", "120", "2", kAutoAe)));

    // The exposure tab names the preset.
    SelectTab("Preset");
    QTest::mouseClick(Control<ui::TabCtrl>(Page::kIdTabs), Qt::LeftButton, {},
                      Control<ui::TabCtrl>(Page::kIdTabs)->tabRect(Page::kTabExposure).center());
    // The label carries the preset's number, 3, and not its row.
    EXPECT_EQ(page->Exposure()->GetDlgItemText(Ae::kIdPresetLabel), ">> current preset [3]");
    EXPECT_TRUE(page->Exposure()->isVisible());
    EXPECT_FALSE(page->Info()->isVisible());
    QTest::mouseClick(Control<ui::TabCtrl>(Page::kIdTabs), Qt::LeftButton, {},
                      Control<ui::TabCtrl>(Page::kIdTabs)->tabRect(Page::kTabInfo).center());
    EXPECT_TRUE(page->Info()->isVisible());
    EXPECT_FALSE(page->Exposure()->isVisible());

    // "None": no move, the fields grey.
    Pick(Info::kIdPresetList, 0);
    // Still the one move from choosing preset 3.
    EXPECT_EQ(PtzQueries().size(), 1u);
    EXPECT_FALSE(Enabled(Info::kIdTitle));
    EXPECT_FALSE(page->Exposure()->isEnabled());
}

// The message is sent straight to the page, so the answer can be tested for a preset the list does
// not offer and the returned value can be checked.
TEST_F(DomePresetPage, ThePresetReplyDecidesWhatTheFieldsShow) {
    setuptest::DeviceSpec spec = PresetSpec();
    spec.pages.back()
        .Reply("app=get&method=get_num&preset_number=9", ReplyOf(PresetValues("9", "Far", "7", "0", kAutoAe)))
        .Reply("app=get&method=get_num&preset_number=3", "res=500");
    Page* page = OpenPreset(spec);
    ASSERT_NE(page, nullptr);
    Pick(Info::kIdPresetList, 1);
    const QString before = Control<QLineEdit>(Info::kIdTitle)->text();
    // Refused: -1, told, the fields stay usable with what they held, under the preset they hold.
    prompts.clear();
    // The preset's number travels in the last argument. A refused read returns -1, and the list
    // goes back to the preset whose values the fields still hold.
    EXPECT_EQ(page->SendMessage(Info::kWmPresetSelected, 0, 3), -1);
    EXPECT_EQ(prompts.size(), 1u);
    EXPECT_TRUE(Enabled(Info::kIdTitle));
    EXPECT_EQ(Control<QLineEdit>(Info::kIdTitle)->text(), before);
    EXPECT_EQ(Combo(Info::kIdPresetList)->currentText(), "1");
    // Confirmed but not listed: the selection stays, the fields show that preset.
    EXPECT_EQ(page->SendMessage(Info::kWmPresetSelected, 0, 9), 0);
    EXPECT_EQ(Combo(Info::kIdPresetList)->currentText(), "1");
    EXPECT_EQ(Control<QLineEdit>(Info::kIdTitle)->text(), "Far");
    // The exposure panel follows the answer too: manual mode before, automatic now.
    EXPECT_EQ(Combo(Ae::kIdMode)->currentText(), "Auto");
}

// Saves presets through the remote's own call, so both its result and its effect on the page's
// list can be checked: a new number, one already listed, and one the device refuses.
TEST_F(DomePresetPage, APresetSavedOnTheRemoteJoinsTheListOnlyWhenTheDeviceTookIt) {
    setuptest::DeviceSpec spec = PresetSpec();
    spec.pages.back().Reply("app=get&method=get_num&preset_number=5",
                            ReplyOf(PresetValues("5", "New", "3", "0", kAutoAe)));
    spec.Page(kControl).replies.push_back({"ch=1&presetsave=6", 500, "res=500"});
    Page* page = OpenPreset(spec);
    ASSERT_NE(page, nullptr);
    ClickControl(Info::kIdPresetSetup);
    setup::CSetupPTZRemocon* remote = page->Info()->Remote();
    ASSERT_TRUE(setuptest::RemoteShownBeside(remote, *page));

    // After the device accepts, the page adds the number, selects it and reads its settings, so
    // the fields show what the device now holds.
    EXPECT_EQ(remote->DoPtzControl(PTZ_PRESET_SAVE, 5, 0, 0), 0);
    EXPECT_EQ(Rows(Info::kIdPresetList), (QStringList{"None", "1", "3", "5"}));
    EXPECT_EQ(Combo(Info::kIdPresetList)->currentText(), "5");
    EXPECT_TRUE(Enabled(Info::kIdTitle));
    EXPECT_EQ(Actions().back(), "app=get&method=get_num&preset_number=5");
    EXPECT_EQ(Control<QLineEdit>(Info::kIdTitle)->text(), "New");
    // Preset 1 is already listed: it is selected, and the list stays at "None", 1, 3 and 5.
    EXPECT_EQ(remote->DoPtzControl(PTZ_PRESET_SAVE, 1, 0, 0), 0);
    EXPECT_EQ(Rows(Info::kIdPresetList).size(), 4);
    EXPECT_EQ(Combo(Info::kIdPresetList)->currentText(), "1");
    // The device answered 500, so 6 must not appear in the list.
    EXPECT_EQ(remote->DoPtzControl(PTZ_PRESET_SAVE, 6, 0, 0), -1);
    EXPECT_EQ(Rows(Info::kIdPresetList).size(), 4);
    // Three saves and nothing else: selecting a preset after saving it does not send the dome
    // there.
    EXPECT_EQ(PtzQueries(),
              (std::vector<std::string>{"ch=1&presetsave=5", "ch=1&presetsave=1", "ch=1&presetsave=6"}));

    ClickControl(Info::kIdPresetSetup);
    EXPECT_FALSE(remote->isVisible());
    // The second click hides the remote without destroying it; hiding the page, below, does away
    // with it.
    EXPECT_EQ(page->Info()->Remote(), remote);
    // Hiding the page closes the remote and the next showing loads again.
    SelectTab("Home");
    EXPECT_EQ(page->Info()->Remote(), nullptr);
    SelectTab("Preset");
    // The two reads by number belong to presets 5 and 1, after their saves.
    EXPECT_EQ(Count(kPath, "app=get&method"), 2u);
    // A plain load has no "&" after "app=get", so taking off the reads by number leaves the loads:
    // one at opening and one when the page is shown again.
    EXPECT_EQ(Count(kPath, "app=get") - Count(kPath, "app=get&"), 2u);
}

// The row may go only when the device confirmed the deletion. The two other answers leave preset 3
// listed and selected, with its fields open.
TEST_F(DomePresetPage, DeletingThePresetTheDeviceRemovedLeavesNone) {
    const struct {
        setuptest::MethodAnswer answer;
        QStringList rows;
        QString selected;
    } cases[] = {
        {{"delete", "res=200"}, {"None", "1"}, "None"},
        {{"delete", {}, 500}, {"None", "1", "3"}, "3"},
        {{"delete", {}, 200, true}, {"None", "1", "3"}, "3"},
    };
    for (const auto& c : cases) {
        setuptest::DeviceSpec spec = PresetSpec();
        spec.pages.back().methods.push_back(c.answer);
        // Choosing preset 3 reads its settings first, so this answer is needed before the deletion
        // can be tried.
        spec.pages.back().Method("get_num", ReplyOf(PresetValues("3", "Dock", "12", "2", kAutoAe)));
        Page* page = OpenPreset(spec);
        ASSERT_NE(page, nullptr);
        Pick(Info::kIdPresetList, 2);
        ClickControl(Info::kIdPresetDelete);
        EXPECT_EQ(Actions().back(), "app=set&method=delete&preset_number=3");
        EXPECT_EQ(Rows(Info::kIdPresetList), c.rows) << c.answer.res;
        EXPECT_EQ(Combo(Info::kIdPresetList)->currentText(), c.selected) << c.answer.res;
        EXPECT_EQ(Enabled(Info::kIdTitle), c.selected != "None");
        // The one command comes from choosing the preset; neither falling back to "None" nor a
        // failed deletion adds another.
        EXPECT_EQ(PtzQueries(), std::vector<std::string>{"ch=1&preset=3"}) << "the dome does not move";
        EXPECT_TRUE(prompts.empty());
    }
}

TEST_F(DomePresetPage, AFailedLoadLeavesTheListsEmptyAndSendsNothing) {
    setuptest::DeviceSpec spec = PresetSpec();
    spec.pages.back().getRes = 500;
    ASSERT_NE(OpenPreset(spec), nullptr);
    // Not even "None" is listed, since the rows are filled from a successful load.
    EXPECT_TRUE(Rows(Info::kIdPresetList).isEmpty());
    ASSERT_FALSE(prompts.empty());
    const size_t told = prompts.size();
    Save();
    // LastSet() is empty when no save was sent; the save tells the user instead, which adds one
    // prompt.
    EXPECT_EQ(LastSet(kPath), "");
    EXPECT_EQ(prompts.size(), told + 1);
    // A load failure still connects the picture.
    EXPECT_EQ(live_.connects.size(), 1u);
}

TEST_F(DomePresetPage, AFailedSaveKeepsWhatTheUserTyped) {
    setuptest::DeviceSpec spec = PresetSpec();
    spec.pages.back().setRes = 500;
    ASSERT_NE(OpenPreset(spec), nullptr);
    Pick(Info::kIdPresetList, 1);
    Type(Info::kIdTitle, "Yard");
    Save();
    EXPECT_EQ(Control<QLineEdit>(Info::kIdTitle)->text(), "Yard");
    // One plain load in all: a failed save must not load again, since that would put the device's
    // title over the typed "Yard".
    EXPECT_EQ(Count(kPath, "app=get") - Count(kPath, "app=get&"), 1u);
}

// The remote's command given up while the dome is away (the remote closed once the press's bytes are with the
// dome): a held move is followed by a stop once the dome is back, a one-shot command by nothing that would
// cut it short. The user's release never reaches the waiting remote, so none follows the press.
struct GivenUpCase {
    const char* name;
    int button;  // of the remote's Control tab
    bool held;   // pressed and kept down, else clicked
    // The complete list of queries the dome must end up with, in order; an extra one fails the
    // test as much as a missing one.
    std::vector<std::string> commands;
};
const GivenUpCase kGivenUpCases[] = {
    {"a held move", setup::CSetupPTZControl::kIdUp, true, {"ch=1&pspd=4&tspd=4&move=up", "ch=1&move=stop"}},
    {"a preset go", setup::CSetupPTZControl::kIdPresetGo, false, {"ch=1&preset=1"}},
};

// The parameter is an index into kGivenUpCases, so a new row there becomes a test of its own.
class DomeRemoteGivenUp : public DomePresetPage, public ::testing::WithParamInterface<size_t> {
protected:
    // A member of the fixture, so the directory outlives the dome, which is a local of the test.
    testsupport::TempDir ptzDir_;
};

TEST_P(DomeRemoteGivenUp, OnlyAGivenUpMoveIsFollowedByAStopOnceTheDomeIsBack) {
    const GivenUpCase& c = kGivenUpCases[GetParam()];
    ptz_test::PtzDevice dome(ptzDir_, ptz_test::PtzDevice::Options{"ok", nullptr, 0, true});
    Page* page = OpenPreset(PresetSpec());
    ASSERT_NE(page, nullptr);
    // The remote connects to the dome's own control port.
    Dialog().Connection().httpPort = dome.Port();
    ClickControl(Info::kIdPresetSetup);
    setup::CSetupPTZRemocon* remote = page->Info()->Remote();
    ASSERT_TRUE(setuptest::RemoteShownBeside(remote, *page));
    ASSERT_TRUE(dome.GoAway());
    // The press does not return until its command ends, so the remote has to be closed from a
    // timer that fires during that wait.
    QTimer atTheDome;
    QObject::connect(&atTheDome, &QTimer::timeout, [&] {
        // Checks every 20 ms until the dome holds the request; closing earlier would give up a
        // command that had not left yet.
        if (!dome.HoldsARequest()) return;
        // Stopped before the close, so that it cannot fire again, and so that the check after the
        // press can tell that the close took place.
        atTheDome.stop();
        remote->close();
    });
    atTheDome.start(20);
    QWidget* button = remote->ControlPage()->GetDlgItem(c.button);
    // A held button gets a press without a release, so a stop that follows can come only from the
    // remote itself.
    if (c.held)
        QTest::mousePress(button, Qt::LeftButton, {}, button->rect().center());
    else
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    ASSERT_FALSE(atTheDome.isActive()) << "the command ended before the remote was closed";
    // Read before the dome is back: the given-up move leaves a stop to be sent, the preset command
    // does not.
    EXPECT_EQ(remote->StopOwed(), c.held);
    EXPECT_TRUE(guitest::PumpUntil([&] { return !remote->isVisible(); }))
        << "the close never reached the remote";
    // Cuts the query out of each request line, between the question mark and " HTTP/1.1", to match
    // the form of the expected commands.
    const auto commands = [&] {
        std::vector<std::string> queries;
        for (const std::string& line : dome.Requests())
            queries.push_back(line.substr(line.find('?') + 1, line.rfind(" HTTP/1.1") - line.find('?') - 1));
        return queries;
    };
    EXPECT_TRUE(commands().empty()) << "the dome read nothing while away";
    dome.ComeBack();
    // Waits for at least the expected number, so surplus commands do not hang the wait; the exact
    // comparison at the end catches them.
    EXPECT_TRUE(testsupport::WaitUntil([&] { return commands().size() >= c.commands.size(); })) << dome.Log();
    // Nothing more comes once no stop is owed: no worker is left to send one.
    EXPECT_TRUE(testsupport::WaitUntil([&] { return !remote->StopOwed(); }));
    EXPECT_EQ(commands(), c.commands);
}

// Runs the test once per row of the table, and the row's name becomes part of the test's name.
INSTANTIATE_TEST_SUITE_P(Presses, DomeRemoteGivenUp, ::testing::Range<size_t>(0, std::size(kGivenUpCases)),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             return testsupport::CaseName(info.param, kGivenUpCases[info.param].name);
                         });

}  // namespace dome_preset_test
