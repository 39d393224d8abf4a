// The 18x camera-block exposure pages: "Auto Exposure" ("M1C_D", the exposure
// panel in group 2308) and the box camera's "AE && AWB" ("M1C_B", its own
// rules, the IR models' "- IR mode"). What each reply shows, the exact body of
// the following save, the device's own DSS limits, and the rules that rebuild
// day and night, sensitivity and WDR/BLC.

#include "plugin/ostrel/setup_video_18x_ae_awb_box.h"
#include "plugin/ostrel/setup_video_18x_auto_exposure.h"
#include "plugin/pages/ostrel_preset_ae.h"
#include "tests/plugin_ostrel/camera_block_fixture.h"

#include <QComboBox>
#include <QKeySequence>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace camera_18x_exposure_test {

using ostrel::CSetupDomePresetAE;
using ostrel::CSetupVideo18xAEAWBBox;
using ostrel::CSetupVideo18xAutoExposure;
using setuptest::Values;
using setuptest::WithValue;
using AeBox = CSetupVideo18xAEAWBBox;

// Starting reply for the panel tests; each case copies it and changes a few keys. A save writes
// ae_wdr_level before ae_blc_level, the reverse of this table, which is why the expected bodies
// are spelled out in full instead of being joined from it.
const Values kAutoExposureValues = {{"ae_mode", "4"},       {"ae_dss_limit", "1"}, {"ae_iris_offset", "10"},
                                    {"ae_iris_peak", "20"}, {"ae_gain", "2"},      {"ae_shutter_speed", "3"},
                                    {"ae_exposure", "4"},   {"ae_blc_mode", "2"},  {"ae_blc_level", "1"},
                                    {"ae_wdr_level", "5"},  {"ae_dnn_mode", "1"}};

// The exposure lists belong to the panel inside the page, so these helpers look them up through
// the panel. Panel() dereferences the shown page without a check, so a test must get through
// Show() before using it or the two helpers built on it.
class Camera18xAutoExposure : public setuptest::CameraBlockTest {
protected:
    CSetupDomePresetAE& Panel() const { return *Shown<CSetupVideo18xAutoExposure>()->Panel(); }
    QComboBox* PanelList(int id) const { return Panel().Item<QComboBox>(id); }
    QString PanelSelected(int id) const { return SelectedOf(PanelList(id)); }
    // An ASSERT that fails in here returns from this function alone. Callers therefore wrap the
    // call in ASSERT_NO_FATAL_FAILURE again, or the test would run on and dereference a page that
    // is not there.
    void Show(const Values& values) {
        ASSERT_NO_FATAL_FAILURE(ShowCameraTab("M1C_D", "/video/ae.php", values, "Auto Exposure"));
        ASSERT_NE(Shown<CSetupVideo18xAutoExposure>(), nullptr);
    }
};

// Each case loads a reply and saves it untouched, so the body must give back the values just
// loaded. The lists show a row by its value, not its position: ae_blc_mode=2 is "BLC" both in mode
// 4 and in mode 1, and ae_dnn_mode=0 is "Auto" in mode 1 but matches no row in mode 4.
TEST_F(Camera18xAutoExposure, ThePanelSitsInTheGroupAndValuesGoBackAsTheyCame) {
    const struct {
        Values values;
        QString dayNight, wdrBlc;
        std::string body;
    } cases[] = {
        // Day and night and WDR/BLC by value: "BLC" sits at position 1 in a manual mode.
        {kAutoExposureValues, "Day", "BLC",
         "app=set&ae_mode=4&ae_dss_limit=1&ae_iris_offset=10&ae_iris_peak=20&ae_gain=2&ae_shutter_speed=3&"
         "ae_exposure=4&ae_blc_mode=2&ae_wdr_level=5&ae_blc_level=1&ae_dnn_mode=1&"},
        // Values no entry carries show none and go back unchanged.
        {WithValue(WithValue(kAutoExposureValues, "ae_blc_mode", "1"), "ae_dnn_mode", "0"), "", "",
         "app=set&ae_mode=4&ae_dss_limit=1&ae_iris_offset=10&ae_iris_peak=20&ae_gain=2&ae_shutter_speed=3&"
         "ae_exposure=4&ae_blc_mode=1&ae_wdr_level=5&ae_blc_level=1&ae_dnn_mode=0&"},
        {WithValue(WithValue(kAutoExposureValues, "ae_mode", "1"), "ae_dnn_mode", "0"), "Auto", "BLC",
         "app=set&ae_mode=1&ae_dss_limit=1&ae_iris_offset=10&ae_iris_peak=20&ae_gain=2&ae_shutter_speed=3&"
         "ae_exposure=4&ae_blc_mode=2&ae_wdr_level=5&ae_blc_level=1&ae_dnn_mode=0&"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        ASSERT_NO_FATAL_FAILURE(Show(c.values));
        EXPECT_TRUE(prompts.empty()) << PromptTexts();
        EXPECT_EQ(PanelSelected(CSetupDomePresetAE::kIdDssLimit), "1/15");
        EXPECT_EQ(PanelSelected(CSetupDomePresetAE::kIdDayNight), c.dayNight);
        EXPECT_EQ(PanelSelected(CSetupDomePresetAE::kIdWdrBlc), c.wdrBlc);
        // The whole string is compared, so the order of the keys and the "&" at the end are part
        // of what is checked.
        EXPECT_EQ(SaveBody("/video/ae.php"), c.body);
    }
    // The checks from here on run on the page left by the last case, the one in mode 1 with day
    // and night on "Auto". The panel starts 13 pixels inside the group and is 15 smaller each way,
    // so it ends 2 pixels short of the group's right and bottom edges: in a group 300 wide it runs
    // from 13 to 298.
    const QRect group = Control(ostrel::kIdCameraBlockGroup)->geometry();
    EXPECT_EQ(Panel().geometry(),
              QRect(group.left() + 13, group.top() + 13, group.width() - 15, group.height() - 15));
    EXPECT_TRUE(Panel().isVisible());
    EXPECT_FALSE(Panel().GetDlgItem(CSetupDomePresetAE::kIdFrame)->isVisible());
    // The panel's rules run on the page: a mode change rebuilds day and night.
    PickIn(PanelList(CSetupDomePresetAE::kIdMode), "Manual Shutter");
    // "Auto" has no row in a manual mode. A value loaded without a row leaves the list blank, as
    // in the second case, but a mode picked by the user must land on a real row, here "Day".
    EXPECT_EQ(PanelSelected(CSetupDomePresetAE::kIdDayNight), "Day");
    EXPECT_TRUE(PanelList(CSetupDomePresetAE::kIdShutter)->isEnabled());
}

// A pick made with the keys and closed by Enter, or Escape after it: the keys a list does not take are
// the page's, and the panel with the pick stays shown.
TEST_F(Camera18xAutoExposure, EnterOrEscapeAfterAPickLeavesThePanelShown) {
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        SCOPED_TRACE(QKeySequence(key).toString().toStdString());
        ASSERT_NO_FATAL_FAILURE(Show(kAutoExposureValues));
        QComboBox* mode = PanelList(CSetupDomePresetAE::kIdMode);
        mode->setFocus();
        // On a closed list the Down key moves the selection one row and counts as a pick by the
        // user, so the panel's mode rule runs just as it does for the mouse. From mode 4 the next
        // row is "Manual Shutter", which the body below sends as 5.
        QTest::keyClick(mode, Qt::Key_Down);
        EXPECT_EQ(PanelSelected(CSetupDomePresetAE::kIdMode), "Manual Shutter");
        // Qt hands a key that a widget ignores on to its parent, so Enter or Escape can travel
        // from the list to the panel around it. The visibility checks after this line would catch
        // a panel that closes itself on such a key.
        QTest::keyClick(mode, key);
        EXPECT_TRUE(Panel().isVisible());
        EXPECT_TRUE(mode->isVisible());
        EXPECT_EQ(PanelSelected(CSetupDomePresetAE::kIdMode), "Manual Shutter");
        EXPECT_TRUE(PanelList(CSetupDomePresetAE::kIdShutter)->isEnabled());
        // The mode goes from 4 to 5 and the other values stay as loaded: "Day" and "BLC" have rows
        // in both modes, so this change resets neither.
        EXPECT_EQ(
            SaveBody("/video/ae.php"),
            "app=set&ae_mode=5&ae_dss_limit=1&ae_iris_offset=10&ae_iris_peak=20&ae_gain=2&ae_shutter_speed=3&"
            "ae_exposure=4&ae_blc_mode=2&ae_wdr_level=5&ae_blc_level=1&ae_dnn_mode=1&");
    }
}

// The device can send its own limits as lines of label, "|" and value. Blank lines are skipped and
// spaces around a line are trimmed, while "slow", which has no "|", still adds a row with an empty
// label. In the third case the page falls back on its four built-in limits, where 3 is "1/4".
TEST_F(Camera18xAutoExposure, TheDeviceListsItsOwnDssLimits) {
    const struct {
        const char* list;
        const char* limit;
        QStringList rows;
        QString shown;
    } cases[] = {
        {"1/30|0\n1/15|1", "1", {"1/30", "1/15"}, "1/15"},
        {"\n\n 1/60|7 \n\n\n1/25|3\nslow\n", "2", {"1/60", "1/25", ""}, ""},
        {"", "3", {"1/30", "1/15", "1/8", "1/4"}, "1/4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        Values values = WithValue(kAutoExposureValues, "ae_dss_limit", c.limit);
        // The starting table has no ae_dss_limit_list, so the key is appended to this case's own
        // copy and the shared table stays unchanged.
        values.emplace_back("ae_dss_limit_list", c.list);
        ASSERT_NO_FATAL_FAILURE(Show(values));
        EXPECT_EQ(RowsOf(PanelList(CSetupDomePresetAE::kIdDssLimit)), c.rows);
        EXPECT_EQ(PanelSelected(CSetupDomePresetAE::kIdDssLimit), c.shown);
        // The "&" on both sides makes the search match the whole key and the whole value; without
        // the last one, a limit of 1 would also be found in "ae_dss_limit=10".
        EXPECT_NE(SaveBody("/video/ae.php").find(std::string("&ae_dss_limit=") + c.limit + "&"),
                  std::string::npos);
    }
}

// Starting reply for the box camera. It holds both ae_dnn_level and ae_dnn_irmode because one list
// on the page shows either of them, depending on the model; ae_event_out_day_night steers the page
// but is not part of the saved body.
const Values kAeAwbValues = {{"ae_mode", "0"},
                             {"ae_dss_mode", "1"},
                             {"ae_dss_limit", "2"},
                             {"ae_gain", "1"},
                             {"ae_shutter_speed", "3"},
                             {"ae_exposure", "4"},
                             {"ae_event_out_day_night", "0"},
                             {"ae_dnn_mode", "0"},
                             {"ae_dnn_level", "2"},
                             {"ae_dnn_irmode", "1"},
                             {"ae_blc_mode", "1"},
                             {"ae_blc_level", "3"},
                             {"wb_mode", "3"},
                             {"wb_rgain", "100"},
                             {"wb_bgain", "50"}};

class Camera18xAeAwbBox : public setuptest::CameraBlockTest {
protected:
    void Show(const Values& values, const std::string& model = "QN-2200") {
        // The model name goes into the device's description before the page is opened, since the
        // choice between sensitivity and IR mode already shows in what the load displays.
        setuptest::DeviceSpec spec = CameraSpec("M1C_B");
        spec.Set("model", model);
        spec.Page("/video/ae_awb.php", values);
        ASSERT_NO_FATAL_FAILURE(ShowImageTab(spec, "AE && AWB"));
        ASSERT_NE(Shown<AeBox>(), nullptr);
    }
};

// Body of an untouched save on a model without IR, with no "&" at the end, unlike the panel
// page's. An IR model sends ae_dnn_irmode in the place of ae_dnn_level.
const std::string kAeAwbBody =
    "app=set&ae_mode=0&ae_dss_mode=1&ae_dss_limit=2&ae_gain=1&ae_shutter_speed=3&ae_exposure=4&"
    "ae_dnn_mode=0&ae_dnn_level=2&ae_blc_mode=1&ae_blc_level=3&wb_mode=3&wb_rgain=100&wb_bgain=50";

TEST_F(Camera18xAeAwbBox, TheReplyShowsAndSavesEveryKeyAndIrModelsSendTheirIrMode) {
    const struct {
        const char* model;
        Values values;
        bool ir;
        bool dayNightUsable;
    } cases[] = {
        {"QN-2200", kAeAwbValues, false, true},
        {"QC-3101-IR", kAeAwbValues, true, true},
        {"qc-3101", kAeAwbValues, false, true},  // only the exact prefix makes an IR model
        // The event map drives day and night: both lists grey, both values still sent.
        {"QN-2200", WithValue(kAeAwbValues, "ae_event_out_day_night", "1"), false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        ASSERT_NO_FATAL_FAILURE(Show(c.values, c.model));
        EXPECT_TRUE(prompts.empty()) << PromptTexts();
        // The same control shows two different keys: ae_dnn_level=2 is the third of "Low",
        // "Middle", "High", and ae_dnn_irmode=1 is the second of "Off", "All", "Center", "Side".
        // The two values differ, so reading the wrong key would show the wrong row.
        EXPECT_EQ(Selected(AeBox::kIdSensitivity), c.ir ? "All" : "High");
        const QStringList sensitivities =
            c.ir ? QStringList{"Off", "All", "Center", "Side"} : QStringList{"Low", "Middle", "High"};
        EXPECT_EQ(Rows(AeBox::kIdSensitivity), sensitivities);
        EXPECT_EQ(Control<QLabel>(AeBox::kIdSensitivityLabel)->text(), c.ir ? "- IR mode" : "- Sensitivity");
        std::string body = kAeAwbBody;
        // 14 is the length of "ae_dnn_level=2". Replacing it in place keeps the IR key at the same
        // point in the body, which the exact comparison below depends on.
        if (c.ir) body.replace(body.find("ae_dnn_level=2"), 14, "ae_dnn_irmode=1");
        EXPECT_EQ(Selected(AeBox::kIdExposureMode), "Auto");
        EXPECT_EQ(Selected(AeBox::kIdDssMode), "On");
        EXPECT_EQ(Selected(AeBox::kIdDssLimit), "1/8");
        EXPECT_TRUE(Enabled(AeBox::kIdDssLimit));
        // In "Auto" the gain, shutter and exposure lists are grey, yet their loaded values 1, 3
        // and 4 are still expected in the body.
        for (int id : {AeBox::kIdGain, AeBox::kIdShutter, AeBox::kIdExposure})
            EXPECT_FALSE(Enabled(id)) << id;
        EXPECT_EQ(Selected(AeBox::kIdDayNight), "Auto");
        EXPECT_EQ(Enabled(AeBox::kIdDayNight), c.dayNightUsable);
        EXPECT_EQ(Enabled(AeBox::kIdSensitivity), c.dayNightUsable);
        EXPECT_EQ(Selected(AeBox::kIdWdrBlc), "WDR");
        EXPECT_TRUE(Enabled(AeBox::kIdLevel));
        EXPECT_EQ(Selected(AeBox::kIdLevel), "Low");
        EXPECT_EQ(Selected(AeBox::kIdWhiteBalance), "Manual Gain");
        EXPECT_TRUE(Enabled(AeBox::kIdRedGain));
        EXPECT_EQ(SaveBody("/video/ae_awb.php"), body);
    }
}

// "Auto" enables the list on both kinds of model and "Day" on neither; "Night" enables it on the
// IR model alone, where the list holds the IR mode.
TEST_F(Camera18xAeAwbBox, DayAndNightEnablesTheSensitivityByTheModelsRule) {
    const struct {
        const char* model;
        QString dayNight;
        bool usable;
    } cases[] = {
        {"QC-3101-IR", "Night", true}, {"QN-2200", "Night", false},  {"QC-3101-IR", "Day", false},
        {"QN-2200", "Day", false},     {"QC-3101-IR", "Auto", true}, {"QN-2200", "Auto", true},
    };
    for (const auto& c : cases) {
        // The inner parentheses matter: they build a std::string first, whereas adding " "
        // straight to c.model would add two character pointers, which does not compile.
        SCOPED_TRACE(c.model + (" " + c.dayNight.toStdString()));
        ASSERT_NO_FATAL_FAILURE(Show(WithValue(kAeAwbValues, "ae_dnn_mode", "1"), c.model));
        Pick(AeBox::kIdDayNight, c.dayNight);
        EXPECT_EQ(Enabled(AeBox::kIdSensitivity), c.usable);
    }
}

// The box page resets more than the panel page does. "Night" has a row in the manual modes too,
// but the change still puts day and night on "Day", and WDR/BLC goes to "Off". The greyed
// sensitivity and level keep their loaded 2 and 3 in the body.
TEST_F(Camera18xAeAwbBox, AModeChangeResetsWdrBlcAndInTheManualModesDayAndNight) {
    ASSERT_NO_FATAL_FAILURE(Show(WithValue(kAeAwbValues, "ae_dnn_mode", "2")));
    EXPECT_EQ(Selected(AeBox::kIdDayNight), "Night");
    Pick(AeBox::kIdExposureMode, "Manual Gain");
    EXPECT_EQ(Rows(AeBox::kIdDayNight), (QStringList{"Day", "Night"}));
    EXPECT_EQ(Selected(AeBox::kIdDayNight), "Day");
    EXPECT_EQ(Rows(AeBox::kIdWdrBlc), (QStringList{"Off", "BLC"}));
    EXPECT_EQ(Selected(AeBox::kIdWdrBlc), "Off");
    EXPECT_TRUE(Enabled(AeBox::kIdGain));
    EXPECT_FALSE(Enabled(AeBox::kIdDssMode));
    EXPECT_FALSE(Enabled(AeBox::kIdSensitivity));
    EXPECT_FALSE(Enabled(AeBox::kIdDssLimit));
    EXPECT_EQ(SaveBody("/video/ae_awb.php"),
              "app=set&ae_mode=4&ae_dss_mode=1&ae_dss_limit=2&ae_gain=1&ae_shutter_speed=3&ae_exposure=4&"
              "ae_dnn_mode=1&ae_dnn_level=2&ae_blc_mode=0&ae_blc_level=3&wb_mode=3&wb_rgain=100&wb_bgain=50");
    // Back in "Auto", day and night takes the position of the value it had ("Day": 1).
    Pick(AeBox::kIdWdrBlc, "BLC");
    // "BLC" was picked just before so that the reset can be seen: it has a row in "Auto" as well,
    // and the list still returns to "Off".
    Pick(AeBox::kIdExposureMode, "Auto");
    EXPECT_EQ(Rows(AeBox::kIdDayNight), (QStringList{"Auto", "Day", "Night"}));
    EXPECT_EQ(Selected(AeBox::kIdDayNight), "Day");
    EXPECT_EQ(Rows(AeBox::kIdWdrBlc), (QStringList{"Off", "WDR", "BLC"}));
    EXPECT_EQ(Selected(AeBox::kIdWdrBlc), "Off");
    EXPECT_TRUE(Enabled(AeBox::kIdDssMode));
    // "Off" greys the level; "BLC" does not.
    EXPECT_TRUE(Enabled(AeBox::kIdLevel)) << "the mode rule leaves the level alone";
    // The list already stands on "Off" after the mode change, with the level still enabled.
    // Picking the same row again is what runs the list's own rule and greys the level.
    Pick(AeBox::kIdWdrBlc, "Off");
    EXPECT_FALSE(Enabled(AeBox::kIdLevel));
    Pick(AeBox::kIdWdrBlc, "BLC");
    EXPECT_TRUE(Enabled(AeBox::kIdLevel));
}

// The exposure mode changes with what it rebuilds and enables: another client's change among them
// meanwhile is told and nothing is written (never the user's mode with the other client's level); a
// white balance changed meanwhile goes on beside the user's mode.
TEST_F(Camera18xAeAwbBox, TheExposureModeChangesWithWhatItGoverns) {
    const std::string path = "/video/ae_awb.php";
    const struct {
        const char* key;
        const char* value;
        bool conflict;
    } cases[] = {{"ae_blc_level", "0", true}, {"ae_dss_limit", "0", true}, {"wb_mode", "1", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        ASSERT_NO_FATAL_FAILURE(Show(kAeAwbValues));
        Pick(AeBox::kIdExposureMode, "Manual Gain");
        const Values theirs = WithValue(kAeAwbValues, c.key, c.value);
        // The device's values are changed after the page has loaded and the user has picked a
        // mode, which stands for another client saving in between. The save below then meets
        // values other than those the page was filled from.
        Device().HoldPage(path, theirs);
        prompts.clear();
        // The count is taken before the save because the fixture's request log may already hold
        // earlier writes; an unchanged count then proves that this save wrote nothing.
        const size_t sets = Count(path, "app=set");
        Save();
        if (c.conflict) {
            EXPECT_EQ(Count(path, "app=set"), sets);
            ASSERT_EQ(prompts.size(), 1u) << PromptTexts();
            EXPECT_TRUE(prompts[0].content.startsWith("Exposure Control: "))
                << prompts[0].content.toStdString();
            continue;
        }
        EXPECT_TRUE(prompts.empty()) << PromptTexts();
        // The expected page starts from the other client's values, so its wb_mode=1 must survive.
        // On top come the user's mode 4 and the two values that mode resets: ae_dnn_mode from 0 to
        // 1 and ae_blc_mode from 1 to 0.
        EXPECT_EQ(
            Device().Held(path),
            WithValue(WithValue(WithValue(theirs, "ae_mode", "4"), "ae_dnn_mode", "1"), "ae_blc_mode", "0"));
    }
}

// With DSS off the list loses "Low". Level 2 still has its row and stays on "High"; level 0 has
// none left and moves to "Middle", the first remaining row. Turning DSS on again brings the three
// rows back.
TEST_F(Camera18xAeAwbBox, TheDssModeRebuildsTheSensitivityKeepingItsValue) {
    const struct {
        const char* level;
        QString afterOff;
    } cases[] = {{"2", "High"}, {"0", "Middle"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        ASSERT_NO_FATAL_FAILURE(Show(WithValue(kAeAwbValues, "ae_dnn_level", c.level)));
        Pick(AeBox::kIdDssMode, "Off");
        EXPECT_FALSE(Enabled(AeBox::kIdDssLimit));
        EXPECT_EQ(Rows(AeBox::kIdSensitivity), (QStringList{"Middle", "High"}));
        EXPECT_EQ(Selected(AeBox::kIdSensitivity), c.afterOff);
        Pick(AeBox::kIdDssMode, "On");
        EXPECT_TRUE(Enabled(AeBox::kIdDssLimit));
        EXPECT_EQ(Rows(AeBox::kIdSensitivity), (QStringList{"Low", "Middle", "High"}));
    }
}

// Modes 3, 7 and 9 match no row and the red gain "12x" is not a number; all four must come back in
// the body exactly as loaded, so saving does not replace a value the page cannot show.
TEST_F(Camera18xAeAwbBox, UnmatchedValuesGoBackAndTheDeviceListsItsDssLimits) {
    Values values =
        WithValue(WithValue(WithValue(kAeAwbValues, "ae_mode", "3"), "ae_dnn_mode", "7"), "wb_mode", "9");
    values.emplace_back("ae_dss_limit_list", "1/30|0\n1/15|1");
    setuptest::SetValue(values, "ae_dss_limit", "1");
    setuptest::SetValue(values, "wb_rgain", "12x");
    ASSERT_NO_FATAL_FAILURE(Show(values));
    EXPECT_EQ(Selected(AeBox::kIdExposureMode), "");
    EXPECT_EQ(Selected(AeBox::kIdDayNight), "");
    EXPECT_EQ(Rows(AeBox::kIdDssLimit), (QStringList{"1/30", "1/15"}));
    EXPECT_EQ(Selected(AeBox::kIdDssLimit), "1/15");
    // The gains are usable with "Manual Gain", the row of value 3. The loaded 9 shows no row, so
    // the red gain stays grey.
    EXPECT_FALSE(Enabled(AeBox::kIdRedGain));
    EXPECT_EQ(SaveBody("/video/ae_awb.php"),
              "app=set&ae_mode=3&ae_dss_mode=1&ae_dss_limit=1&ae_gain=1&ae_shutter_speed=3&ae_exposure=4&"
              "ae_dnn_mode=7&ae_dnn_level=2&ae_blc_mode=1&ae_blc_level=3&wb_mode=9&wb_rgain=12x&wb_bgain=50");
}

TEST_F(Camera18xAeAwbBox, AFailedLoadLeavesTheListsUnfilledAndRefusesEverySave) {
    setuptest::DeviceSpec spec = CameraSpec("M1C_B");
    // The page's read is answered with HTTP status 500, so the values given here never fill the
    // controls.
    spec.Page("/video/ae_awb.php", kAeAwbValues).getRes = 500;
    ASSERT_NO_FATAL_FAILURE(ShowImageTab(spec, "AE && AWB"));
    ASSERT_NE(Shown<AeBox>(), nullptr);
    // "Auto" is what the mode list shows before any reply, not a value of the device. Day and
    // night has no rows at all, because its rows are built when a reply is shown.
    EXPECT_EQ(Selected(AeBox::kIdExposureMode), "Auto");
    EXPECT_TRUE(Rows(AeBox::kIdDayNight).isEmpty());
    for (int id : {AeBox::kIdRedGain, AeBox::kIdBlueGain}) {
        EXPECT_EQ(Text(id), "0");
        EXPECT_FALSE(Enabled(id));
    }
    prompts.clear();
    // An empty string means that no save body went out; the prompt checked next tells the user
    // why.
    EXPECT_EQ(SaveBody("/video/ae_awb.php"), "");
    ASSERT_EQ(prompts.size(), 1u) << PromptTexts();
    EXPECT_EQ(prompts[0].title, "Warning");
    EXPECT_EQ(prompts[0].mainInstruction, "Can not load setup information.");
    // Whatever the user then picks, the controls hold no device's values: nothing goes.
    Pick(AeBox::kIdDssMode, "On");
    Pick(AeBox::kIdExposureMode, "Auto");
    // Giving each list a row and running the rules makes the page look filled in. The save must
    // still be refused, so the refusal has to depend on the failed load and not on blank controls.
    for (int id : {AeBox::kIdDssLimit, AeBox::kIdGain, AeBox::kIdShutter, AeBox::kIdExposure, AeBox::kIdLevel,
                   AeBox::kIdWhiteBalance})
        PickIn(Control<QComboBox>(id), Control<QComboBox>(id)->itemText(0));
    // Clearing the prompts again makes the count of one below belong to the second refusal.
    prompts.clear();
    EXPECT_EQ(SaveBody("/video/ae_awb.php"), "");
    ASSERT_EQ(prompts.size(), 1u) << PromptTexts();
    EXPECT_EQ(prompts[0].mainInstruction, "Can not load setup information.");
}

}  // namespace camera_18x_exposure_test
