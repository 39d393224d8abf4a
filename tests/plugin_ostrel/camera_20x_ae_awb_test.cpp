// The 20x box camera's "AE && AWB" page ("M1D_B"): what a reply shows and the
// exact body of the following save, the IR models ("QC-3102" in any case),
// the NTSC shutter list, the rules of the exposure mode, gain limit, day and
// night and IR mode, and the spot cell chosen on the live picture.

#include "plugin/ostrel/setup_video_20x_ae_awb_box.h"
#include "tests/plugin_ostrel/camera_block_fixture.h"

#include <gtest/gtest.h>

namespace camera_20x_ae_awb_test {

using setuptest::Values;
using setuptest::WithoutValue;
using setuptest::WithValue;
using AeBox20x = ostrel::CSetupVideo20xAEAWBBox;

// Starting reply for the tests of this page. The values are chosen so that a mix-up shows: the
// cell's 3 and 5 differ, shutter 7 has another label outside NTSC, and bright 20 lies above the 16
// that a gain limit of "6" allows.
const Values kAeAwb20xValues = {{"ae_tv_mode", "ntsc"},
                                {"ae_mode", "0"},
                                {"ae_spot", "1"},
                                {"ae_spot_x", "3"},
                                {"ae_spot_y", "5"},
                                {"ae_slow_ae_response", "2"},
                                {"ae_gain_limit", "11"},
                                {"ae_shutter_speed", "7"},
                                {"ae_exposure", "13"},
                                {"ae_gain", "0"},
                                {"ae_bright", "20"},
                                {"ae_slow_shutter", "1"},
                                {"ae_blc_mode", "3"},
                                {"wb_mode", "4"},
                                {"wb_rgain", "10"},
                                {"wb_bgain", "20"},
                                {"ae_event_out_day_night", "0"},
                                {"ae_dnn_mode", "0"},
                                {"ae_dnn_threshold", "12"},
                                {"ae_dnn_irmode", "2"}};

// The body of a save: the table's values (a model without the IR list sends
// the device's IR mode back too), with the values that differ.
std::string AeAwb20xBody(const Values& changed = {}) {
    // With nothing changed this is the body of an untouched save, so a test names just the keys it
    // expects to differ.
    return setuptest::AeAwbBody(kAeAwb20xValues, changed);
}

class Camera20xAeAwb : public setuptest::CameraBlockTest {
protected:
    // The default model has no IR list, so a test that needs one must name an IR model.
    void Show(const Values& values, const std::string& model = "QN-2200") {
        ASSERT_NO_FATAL_FAILURE(ShowAeAwbTab("M1D_B", model, values));
        ASSERT_NE(Shown<AeBox20x>(), nullptr);
    }
};

// Unlike the 18x page, the prefix counts in any case and may be followed by more: "qc-3102x" is an
// IR model and "QC-3101" is not. The expected body is the same for all four, so the model changes
// what is shown but not what is sent.
TEST_F(Camera20xAeAwb, TheReplyShowsAndTheSaveSendsEveryKeyAndTheIrModelsTheirIrMode) {
    const struct {
        const char* model;
        bool ir;
    } cases[] = {{"QN-2200", false}, {"QC-3102", true}, {"qc-3102x", true}, {"QC-3101", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        ASSERT_NO_FATAL_FAILURE(Show(kAeAwb20xValues, c.model));
        EXPECT_TRUE(prompts.empty()) << PromptTexts();
        EXPECT_EQ(Selected(AeBox20x::kIdExposureMode), "Auto");
        EXPECT_EQ(Selected(AeBox20x::kIdSpot), "On");
        EXPECT_EQ(Selected(AeBox20x::kIdShutter), "1/725");
        EXPECT_EQ(Selected(AeBox20x::kIdExposure), "F1.6");
        EXPECT_EQ(Selected(AeBox20x::kIdWdrBlc), "WDR - Auto");
        EXPECT_EQ(Selected(AeBox20x::kIdDayNight), "Auto");
        EXPECT_EQ(Selected(AeBox20x::kIdWhiteBalance), "Manual Gain");
        EXPECT_FALSE(Enabled(AeBox20x::kIdRedGain)) << "the load runs no white-balance rule";
        EXPECT_EQ(Visible(AeBox20x::kIdGainLimit), !c.ir);
        EXPECT_EQ(Visible(AeBox20x::kIdThreshold), !c.ir);
        EXPECT_EQ(Visible(AeBox20x::kIdIrMode), c.ir);
        // The IR models' list is two rows shorter, yet 20 is within both and shows as "20" in
        // either.
        EXPECT_EQ(Rows(AeBox20x::kIdBright).size(), c.ir ? 26 : 28);
        EXPECT_EQ(Selected(AeBox20x::kIdBright), "20");
        // Without IR the hidden list has nothing selected, but the loaded ae_dnn_irmode=2 must
        // still be in the body, so it cannot be taken from the list's selection.
        EXPECT_EQ(Selected(AeBox20x::kIdIrMode), c.ir ? "Center" : "");
        EXPECT_EQ(SaveBody("/video/ae_awb.php"), AeAwb20xBody());
    }
    // The picture fills its placeholder inside the placeholder's frame line.
    const QWidget* picture = Page()->Preview().Manager()->Window();
    ASSERT_NE(picture->parentWidget(), nullptr);
    EXPECT_EQ(picture->parentWidget()->size(), QSize(AeBox20x::kPreviewWidth, AeBox20x::kPreviewHeight));
    EXPECT_EQ(picture->geometry(), picture->parentWidget()->contentsRect());
    EXPECT_EQ(Page()->Preview().Manager()->MenuMode(), 7);
}

TEST_F(Camera20xAeAwb, TheShutterListIsNtscOnlyForExactlyNtsc) {
    const struct {
        const char* tvMode;
        QString shown;
    } cases[] = {{"ntsc", "1/725"}, {"NTSC", "1/600"}, {"", "1/600"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tvMode);
        // The empty entry stands for a reply without the key: it is removed from the values rather
        // than sent with no text.
        ASSERT_NO_FATAL_FAILURE(Show(*c.tvMode ? WithValue(kAeAwb20xValues, "ae_tv_mode", c.tvMode)
                                               : WithoutValue(kAeAwb20xValues, "ae_tv_mode")));
        // Both lists have 22 rows, so the value 7 is valid in either and just its label changes,
        // "1/725" or "1/600". The save must send 7 back in all three cases.
        EXPECT_EQ(Rows(AeBox20x::kIdShutter).size(), 22);
        EXPECT_EQ(Selected(AeBox20x::kIdShutter), c.shown);
        EXPECT_EQ(SaveBody("/video/ae_awb.php"), AeAwb20xBody());
    }
}

// In a manual mode "Auto" is gone from day and night, so position 1 is "Night". This differs from
// the 18x box page, where 1 is "Day" in each mode because rows go by value.
TEST_F(Camera20xAeAwb, ManualModesOfferNoBlcAndDayAndNightGoesByPosition) {
    ASSERT_NO_FATAL_FAILURE(Show(WithValue(
        WithValue(WithValue(kAeAwb20xValues, "ae_mode", "1"), "ae_blc_mode", "1"), "ae_dnn_mode", "1")));
    EXPECT_EQ(Rows(AeBox20x::kIdWdrBlc),
              (QStringList{"Off", "WDR", "WDR - Auto", "WDR - Exposure Ratio", "WDR - Histogram"}));
    EXPECT_EQ(Selected(AeBox20x::kIdWdrBlc), "") << "no entry carries BLC's 1: it goes back as it came";
    EXPECT_EQ(Rows(AeBox20x::kIdDayNight), (QStringList{"Day", "Night"}));
    EXPECT_EQ(Selected(AeBox20x::kIdDayNight), "Night");
    for (int id : {AeBox20x::kIdShutter, AeBox20x::kIdExposure, AeBox20x::kIdGain})
        EXPECT_TRUE(Enabled(id)) << id;
    EXPECT_FALSE(Enabled(AeBox20x::kIdSpot));
    // Outside "Auto" the spot goes as the list's position with the loaded cell.
    EXPECT_EQ(SaveBody("/video/ae_awb.php"),
              AeAwb20xBody({{"ae_mode", "1"}, {"ae_blc_mode", "1"}, {"ae_dnn_mode", "1"}}));
    // The gain limit caps the bright list: "6" gives "0" to "16", and 20 falls back to 16.
    Pick(AeBox20x::kIdExposureMode, "Manual Bright");
    // The bright list is rebuilt with 17 rows, "0" to "16". The loaded 20 no longer fits and moves
    // to the last row instead of leaving the list blank.
    Pick(AeBox20x::kIdGainLimit, "6");
    EXPECT_EQ(Rows(AeBox20x::kIdBright).size(), 17);
    EXPECT_EQ(Rows(AeBox20x::kIdBright).front(), "0");
    EXPECT_EQ(Selected(AeBox20x::kIdBright), "16");
}

// The cell 3, 5 must outlive a load with the spot off: it is sent along with ae_spot=0, and
// turning the spot on brings back the same cell without a click on the picture.
TEST_F(Camera20xAeAwb, SpotOffLoadedKeepsTheDevicesCell) {
    ASSERT_NO_FATAL_FAILURE(Show(WithValue(kAeAwb20xValues, "ae_spot", "0")));
    EXPECT_EQ(Selected(AeBox20x::kIdSpot), "Off");
    EXPECT_EQ(SaveBody("/video/ae_awb.php"), AeAwb20xBody({{"ae_spot", "0"}}));
    Pick(AeBox20x::kIdSpot, "On");
    EXPECT_EQ(SaveBody("/video/ae_awb.php"), AeAwb20xBody());
}

// Greying a list must not drop its value: the threshold 12 and ae_dnn_mode=0 are still expected in
// the body.
TEST_F(Camera20xAeAwb, TheEventMapGreysDayAndNightWhoseValuesAreStillSent) {
    ASSERT_NO_FATAL_FAILURE(Show(WithValue(kAeAwb20xValues, "ae_event_out_day_night", "1")));
    EXPECT_FALSE(Enabled(AeBox20x::kIdDayNight));
    EXPECT_FALSE(Enabled(AeBox20x::kIdThreshold));
    EXPECT_EQ(SaveBody("/video/ae_awb.php"), AeAwb20xBody());
}

// This runs on a model whose IR list is hidden, so the rules are checked on the controls' enabled
// state and not on what the user sees. "Day" greys both lists; "Night" greys the threshold but
// leaves the IR mode usable.
TEST_F(Camera20xAeAwb, DayAndNightAndTheIrModeEnableTheThreshold) {
    ASSERT_NO_FATAL_FAILURE(Show(kAeAwb20xValues));
    Pick(AeBox20x::kIdDayNight, "Day");
    EXPECT_FALSE(Enabled(AeBox20x::kIdThreshold));
    EXPECT_FALSE(Enabled(AeBox20x::kIdIrMode));
    Pick(AeBox20x::kIdDayNight, "Night");
    EXPECT_FALSE(Enabled(AeBox20x::kIdThreshold));
    EXPECT_TRUE(Enabled(AeBox20x::kIdIrMode));
    Pick(AeBox20x::kIdDayNight, "Auto");
    EXPECT_TRUE(Enabled(AeBox20x::kIdThreshold));
    // The IR picks are made while day and night is on "Auto", where the threshold has just been
    // seen enabled, so the change to grey and back comes from the IR mode alone.
    Pick(AeBox20x::kIdIrMode, "All");
    EXPECT_FALSE(Enabled(AeBox20x::kIdThreshold));
    Pick(AeBox20x::kIdIrMode, "Off");
    EXPECT_TRUE(Enabled(AeBox20x::kIdThreshold));
}

TEST_F(Camera20xAeAwb, ACellClickedOnThePictureIsSentAndSpotOffSendsZero) {
    ASSERT_NO_FATAL_FAILURE(Show(kAeAwb20xValues));
    // The click replaces the loaded cell 3, 5 with x 9 and y 12.
    ClickSpotCell(9, 12);
    EXPECT_EQ(SaveBody("/video/ae_awb.php"), AeAwb20xBody({{"ae_spot_x", "9"}, {"ae_spot_y", "12"}}));
    // Turning the spot off changes ae_spot to 0 and nothing else: the body keeps the clicked cell
    // and does not return to the loaded one.
    Pick(AeBox20x::kIdSpot, "Off");
    EXPECT_EQ(SaveBody("/video/ae_awb.php"),
              AeAwb20xBody({{"ae_spot", "0"}, {"ae_spot_x", "9"}, {"ae_spot_y", "12"}}));
}

}  // namespace camera_20x_ae_awb_test
