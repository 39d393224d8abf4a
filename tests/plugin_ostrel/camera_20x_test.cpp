// The 20x camera-block pages built so far: "Auto Exposure" ("M1D_D", the 20x
// exposure panel in group 2308) and the "Basic" pages of the 20x group and the
// 20x box group ("M1D_B"): what a reply shows, the exact body of the following
// save, the box page's focus rule, and one load per showing.

#include "plugin/ostrel/setup_dome_preset_ae_20x.h"
#include "plugin/ostrel/setup_video_20x_appearance.h"
#include "plugin/ostrel/setup_video_20x_auto_exposure.h"
#include "tests/plugin_ostrel/camera_block_fixture.h"

#include <QComboBox>

#include <gtest/gtest.h>

namespace camera_20x_test {

using ostrel::CSetupDomePresetAE20x;
using ostrel::CSetupVideo20xAppearance;
using ostrel::CSetupVideo20xAppearanceBox;
using ostrel::CSetupVideo20xAutoExposure;
using setuptest::Values;
using setuptest::WithValue;
using Panel20x = CSetupDomePresetAE20x;

// One device reply as key and value pairs. The save must return ten of these eleven keys in this
// order; ae_event_out_day_night is read only to decide whether the day and night list is usable
// and is missing from both expected bodies.
const Values kAutoExposure20xValues = {
    {"ae_mode", "1"},      {"ae_gain", "3"},     {"ae_slow_ae_response", "4"},   {"ae_shutter_speed", "15"},
    {"ae_exposure", "13"}, {"ae_bright", "5"},   {"ae_slow_shutter", "1"},       {"ae_high_sensitivity", "1"},
    {"ae_dnn_mode", "2"},  {"ae_blc_mode", "2"}, {"ae_event_out_day_night", "0"}};

class Camera20xAutoExposure : public setuptest::CameraBlockTest {
protected:
    // Dereferences the shown page without a check, so a test must first assert that Shown gives a
    // page. It is looked up again at each call, so no reference from an earlier case outlives its
    // page.
    Panel20x& Panel() const { return *Shown<CSetupVideo20xAutoExposure>()->Panel(); }
    QComboBox* PanelList(int id) const { return Panel().Item<QComboBox>(id); }
};

TEST_F(Camera20xAutoExposure, ThePanelShowsTheReplyAndTheSaveSendsItBack) {
    const struct {
        Values values;
        QString wdrBlc;
        bool dayNightUsable;
        std::string body;
    } cases[] = {
        {kAutoExposure20xValues, "WDR", true,
         "app=set&ae_mode=1&ae_gain=3&ae_slow_ae_response=4&ae_shutter_speed=15&ae_exposure=13&ae_bright=5&"
         "ae_slow_shutter=1&ae_high_sensitivity=1&ae_dnn_mode=2&ae_blc_mode=2&"},
        // "BLC" is not offered in a manual mode: no entry, and the value goes back; the event map greys day
        // and night, whose value is still sent.
        {WithValue(WithValue(kAutoExposure20xValues, "ae_blc_mode", "1"), "ae_event_out_day_night", "1"), "",
         false,
         "app=set&ae_mode=1&ae_gain=3&ae_slow_ae_response=4&ae_shutter_speed=15&ae_exposure=13&ae_bright=5&"
         "ae_slow_shutter=1&ae_high_sensitivity=1&ae_dnn_mode=2&ae_blc_mode=1&"},
    };
    // Each case loads the page anew with its own reply. The checks after the loop run on the page
    // the last case leaves open.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        // A fatal assertion inside a helper only returns from that helper, so this wrapper is
        // needed to stop the test when the page could not be opened.
        ASSERT_NO_FATAL_FAILURE(ShowCameraTab("M1D_D", "/video/ae.php", c.values, "Auto Exposure"));
        ASSERT_NE(Shown<CSetupVideo20xAutoExposure>(), nullptr);
        // Also covers the second case: a value the list has no entry for must load without a
        // prompt.
        EXPECT_TRUE(prompts.empty()) << PromptTexts();
        EXPECT_EQ(SelectedOf(PanelList(Panel20x::kIdMode)), "Manual");
        EXPECT_EQ(SelectedOf(PanelList(Panel20x::kIdShutter)), "1/1000");
        EXPECT_EQ(SelectedOf(PanelList(Panel20x::kIdExposure)), "F1.6");
        EXPECT_EQ(SelectedOf(PanelList(Panel20x::kIdDayNight)), "Night");
        // With ae_blc_mode 2 the list shows "WDR"; with 1 in manual mode nothing is selected, yet
        // the body below must still carry 1 and not a value made from the empty selection.
        EXPECT_EQ(SelectedOf(PanelList(Panel20x::kIdWdrBlc)), c.wdrBlc);
        EXPECT_EQ(PanelList(Panel20x::kIdDayNight)->isEnabled(), c.dayNightUsable);
        EXPECT_EQ(SaveBody("/video/ae.php"), c.body);
    }
    // The panel sits 13 pixels in from the group's left and top and ends 2 pixels short of its
    // right and bottom: a group 400 wide gives a panel 385 wide, and 13 + 385 = 398.
    const QRect group = Control(ostrel::kIdCameraBlockGroup)->geometry();
    EXPECT_EQ(Panel().geometry(),
              QRect(group.left() + 13, group.top() + 13, group.width() - 15, group.height() - 15));
    EXPECT_FALSE(Panel().GetDlgItem(Panel20x::kIdFrame)->isVisible());
    EXPECT_EQ(Page()->Preview().Manager()->MenuMode(), 1);
}

// The values are positions or codes, not the texts shown: gain_limit 11 appears as "28" and d_zoom
// 3 as "Max".
const Values kAppearance20xValues = {{"brightness", "9"},     {"sharpness", "15"}, {"gain_limit", "11"},
                                     {"custom_gamma", "4"},   {"chroma", "2"},     {"flip", "1"},
                                     {"preset_freeze", "0"},  {"nr_level", "5"},   {"moving_nr_level", "1"},
                                     {"dnn_threshold", "28"}, {"d_zoom", "3"}};

class Camera20xAppearance : public setuptest::CameraBlockTest {};

TEST_F(Camera20xAppearance, ShowsTheReplyAndSavesEveryKeyOnce) {
    ASSERT_NO_FATAL_FAILURE(ShowCameraTab("M1D_D", "/video/image.php", kAppearance20xValues, "Basic"));
    ASSERT_NE(Shown<CSetupVideo20xAppearance>(), nullptr);
    // The list starts at -7, so stored value 9 shows as -7 + 9 = 2.
    EXPECT_EQ(Selected(CSetupVideo20xAppearance::kIdBrightness), "2");
    EXPECT_EQ(Selected(CSetupVideo20xAppearance::kIdGainLimit), "28");
    EXPECT_EQ(Selected(CSetupVideo20xAppearance::kIdGamma), "S-curve - High");
    EXPECT_EQ(Selected(CSetupVideo20xAppearance::kIdMovingNoiseLevel), "1");
    EXPECT_EQ(Selected(CSetupVideo20xAppearance::kIdDZoom), "Max");
    // The whole body is compared, so a key that is missing, repeated or out of order fails. Unlike
    // the exposure and box pages, this query has no ampersand at its end.
    EXPECT_EQ(
        SaveBody("/video/image.php"),
        "app=set&brightness=9&sharpness=15&gain_limit=11&custom_gamma=4&chroma=2&flip=1&preset_freeze=0&"
        "nr_level=5&moving_nr_level=1&dnn_threshold=28&d_zoom=3");
    EXPECT_EQ(Rows(CSetupVideo20xAppearance::kIdBrightness).front(), "-7");
}

TEST_F(Camera20xAppearance, EachShowingReadsTheDeviceOnceAndTheWindowsCancelKeepsTheUsersChoice) {
    setuptest::DeviceSpec spec = CameraSpec("M1D_D");
    // The two replies answer the first and second read in turn. They differ only in chroma, so the
    // text in that list at the end tells which read it came from.
    spec.Page("/video/image.php", kAppearance20xValues)
        .Reply("app=get", setuptest::GetReply(kAppearance20xValues))
        .Reply("app=get", setuptest::GetReply(WithValue(kAppearance20xValues, "chroma", "1")));
    ASSERT_NO_FATAL_FAILURE(ShowImageTab(spec, "Basic"));
    ASSERT_NE(Shown<CSetupVideo20xAppearance>(), nullptr);
    Pick(CSetupVideo20xAppearance::kIdChroma, "Off");
    Cancel();
    // Still one read after the cancel: the page neither reloads nor puts the loaded chroma back.
    EXPECT_EQ(Count("/video/image.php", "app=get"), 1u);
    EXPECT_EQ(Selected(CSetupVideo20xAppearance::kIdChroma), "Off");
    // Shown again, it reads the device again: the second copy of the group never writes back old values.
    SelectTab(QStringLiteral("Auto Focus"));
    // The visit to another tab hides the page, which makes this a new showing with its own read.
    SelectTab(QStringLiteral("Basic"));
    EXPECT_EQ(Count("/video/image.php", "app=get"), 2u);
    // "Low" is chroma 1 from the second reply, so the new read has replaced the "Off" picked
    // before.
    EXPECT_EQ(Selected(CSetupVideo20xAppearance::kIdChroma), "Low");
}

// Here too the stored value differs from the text: af_active 254 shows as "255" and af_limit 13 as
// "25 m".
const Values kBox20xValues = {
    {"brightness", "7"},       {"sharpness", "3"},      {"color_gain", "14"}, {"high_resolution", "1"},
    {"high_sensitivity", "0"}, {"custom_gamma", "1"},   {"chroma", "3"},      {"flip", "0"},
    {"mirror", "1"},           {"nr_level", "2"},       {"af_mode", "1"},     {"af_active", "254"},
    {"af_interval", "9"},      {"af_sensitivity", "1"}, {"af_speed", "8"},    {"af_limit", "13"},
    {"d_zoom", "1"},           {"zoom_speed", "0"}};

TEST_F(Camera20xAppearance, TheBoxPageFollowsItsFocusModeAndEndsItsQueryWithAnAmpersand) {
    using Box = CSetupVideo20xAppearanceBox;
    // The flag active stands for both the active and interval lists, and speed for both the speed
    // and limit lists. Only mode 1 enables the first pair, only mode 3 greys sensitivity, and the
    // speed pair stays usable in all four.
    const struct {
        const char* mode;
        bool active, sensitivity, speed;
    } cases[] = {
        {"0", false, true, true},
        {"1", true, true, true},
        {"2", false, true, true},
        {"3", false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        ASSERT_NO_FATAL_FAILURE(
            ShowCameraTab("M1D_B", "/video/image.php", WithValue(kBox20xValues, "af_mode", c.mode), "Basic"));
        ASSERT_NE(Shown<Box>(), nullptr);
        EXPECT_EQ(Enabled(Box::kIdActive), c.active);
        EXPECT_EQ(Enabled(Box::kIdInterval), c.active);
        EXPECT_EQ(Enabled(Box::kIdFocusSensitivity), c.sensitivity);
        EXPECT_EQ(Enabled(Box::kIdFocusSpeed), c.speed);
        EXPECT_EQ(Enabled(Box::kIdFocusLimit), c.speed);
        // Greyed lists are still sent: in mode 0 the body carries af_active=254 and af_interval=9
        // although both are disabled. Only af_mode varies between the cases.
        EXPECT_EQ(
            SaveBody("/video/image.php"),
            std::string("app=set&brightness=7&sharpness=3&color_gain=14&high_resolution=1&high_sensitivity=0&"
                        "custom_gamma=1&chroma=3&flip=0&mirror=1&nr_level=2&af_mode=") +
                c.mode +
                "&af_active=254&af_interval=9&af_sensitivity=1&af_speed=8&af_limit=13&d_zoom=1&zoom_speed="
                "0&");
    }
    // These read the page left by the last case, mode 3, so the active list shows its value even
    // while greyed.
    EXPECT_EQ(Selected(Box::kIdColorGain), "200");
    EXPECT_EQ(Selected(Box::kIdActive), "255");
    EXPECT_EQ(Selected(Box::kIdFocusLimit), "25 m");
    EXPECT_EQ(Selected(Box::kIdZoomSpeed), "Standard");
    // Starts from mode 3, where the active list is disabled, so the pick alone must enable it,
    // without a save or a new load.
    Pick(Box::kIdFocusMode, "Interval Auto");
    EXPECT_TRUE(Enabled(Box::kIdActive));
}

}  // namespace camera_20x_test
