// The 3x camera module's image pages ("M1E_D"): "AE && AWB" with its exposure
// list ("F16.0" twice), fixed bright list, IR mode shown by every load, spot
// cell and picture size, and "Basic" with its picture effect, Smart Focus,
// "af_enable" and one load per showing; exact bodies of the saves.

#include "plugin/ostrel/ostrel_pages.h"
#include "plugin/ostrel/setup_video_3x_ae_awb.h"
#include "plugin/ostrel/setup_video_3x_appearance.h"
#include "tests/plugin_ostrel/camera_block_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace camera_3x_test {

using setuptest::Values;
using setuptest::WithoutValue;
using setuptest::WithValue;
using AeAwb3x = ostrel::CSetupVideo3xAEAWB;
using Basic3x = ostrel::CSetupVideo3xAppearance;

// Loads the two 3x image pages from key and value tables held by a simulated device, checks what
// their controls show, and compares the next save with a body built from the same table. A page
// must be shown before Selected, Pick or SaveBody can work on it, and each fixture's Show does
// this and checks the page's class. Expected bodies take the table plus the values a test changes,
// so an edit to a table moves both the device's reply and the expectation. Most tests go from load
// to pick to save, since a value no control can show must still come back unaltered.
const Values kAeAwb3xValues = {{"ae_tv_mode", "pal"},
                               {"ae_mode", "0"},
                               {"ae_spot", "1"},
                               {"ae_spot_x", "4"},
                               {"ae_spot_y", "6"},
                               {"ae_slow_ae_response", "47"},
                               {"ae_gain_limit", "0"},
                               {"ae_shutter_speed", "21"},
                               {"ae_exposure", "17"},
                               {"ae_gain", "15"},
                               {"ae_bright", "30"},
                               {"ae_slow_shutter", "0"},
                               {"ae_blc_mode", "1"},
                               {"wb_mode", "2"},
                               {"wb_rgain", "200"},
                               {"wb_bgain", "7"},
                               {"ae_event_out_day_night", "0"},
                               {"ae_dnn_mode", "0"},
                               {"ae_dnn_threshold", "28"},
                               {"ae_dnn_irmode", "1"}};

// The keys go out in the query's order, not the table's, so "ae_tv_mode" and
// "ae_event_out_day_night", which the device reports but the query lacks, never appear. With
// nothing changed the body starts "app=set&ae_mode=0&ae_spot=1&ae_spot_x=4". A changed key outside
// the query is dropped without notice.
std::string AeAwb3xBody(const Values& changed = {}) {
    return setuptest::AeAwbBody(kAeAwb3xValues, changed);
}

// The inherited recorder takes the preview's Live_ calls, so these tests need no stream.
class Camera3xAeAwb : public setuptest::CameraBlockTest {
protected:
    // A fatal assertion in a helper returns only from the helper, so callers wrap Show in
    // ASSERT_NO_FATAL_FAILURE to stop as well. The class check then catches a module type that was
    // given some other page.
    void Show(const Values& values, const std::string& model = "QN-3300") {
        ASSERT_NO_FATAL_FAILURE(ShowAeAwbTab("M1E_D", model, values));
        ASSERT_NE(Shown<AeAwb3x>(), nullptr);
    }
};

TEST_F(Camera3xAeAwb, TheReplyShowsAndTheSaveSendsEveryKeyWithTheIrModeOnEveryModel) {
    // No model test here: the "QC-3102" of the 20x box modules changes nothing.
    for (const char* model : {"QN-3300", "QC-3102"}) {
        SCOPED_TRACE(model);
        ASSERT_NO_FATAL_FAILURE(Show(kAeAwb3xValues, model));
        EXPECT_TRUE(prompts.empty()) << PromptTexts();
        EXPECT_EQ(Selected(AeAwb3x::kIdExposureMode), "Auto");
        EXPECT_EQ(Selected(AeAwb3x::kIdSpot), "On");
        // The label is one above the value held: "47" shows as "48".
        EXPECT_EQ(Selected(AeAwb3x::kIdSlowAe), "48");
        EXPECT_EQ(Selected(AeAwb3x::kIdShutter), "1/1");
        EXPECT_EQ(Selected(AeAwb3x::kIdExposure), "F1.2");
        // Eighteen rows take the values 0 to 17, so the "17" held here is the highest that has a
        // row.
        EXPECT_EQ(Rows(AeAwb3x::kIdExposure).size(), 18);
        EXPECT_EQ(Selected(AeAwb3x::kIdGain), "28");
        // The rows run to "30", which makes 31 with the zero; a held "31" has no row, as a later
        // test uses.
        EXPECT_EQ(Rows(AeAwb3x::kIdBright).size(), 31);
        EXPECT_EQ(Selected(AeAwb3x::kIdBright), "30");
        EXPECT_EQ(Selected(AeAwb3x::kIdWdrBlc), "BLC");
        EXPECT_EQ(Selected(AeAwb3x::kIdDayNight), "Auto");
        EXPECT_EQ(Selected(AeAwb3x::kIdThreshold), "28");
        for (int id :
             {AeAwb3x::kIdGainLimit, AeAwb3x::kIdThreshold, AeAwb3x::kIdIrMode, AeAwb3x::kIdIrModeLabel})
            EXPECT_TRUE(Visible(id)) << id;
        EXPECT_EQ(Selected(AeAwb3x::kIdIrMode), "On");
        EXPECT_EQ(Rows(AeAwb3x::kIdIrMode), (QStringList{"Off", "On"}));
        // The threshold needs both day and night on "Auto" and the IR mode off. Here the first
        // holds ("ae_dnn_mode" is "0") and the second does not, so the list is grey while its "28"
        // is still sent.
        EXPECT_FALSE(Enabled(AeAwb3x::kIdThreshold)) << "the IR mode is on";
        EXPECT_EQ(SaveBody("/video/ae_awb.php"), AeAwb3xBody());
    }
    EXPECT_EQ(Page()->Preview().Manager()->MenuMode(), 7);
}

// Two device values share one label, so a page that found its value again by the label's text
// would turn one into the other. Each case therefore checks the body as well as the label.
TEST_F(Camera3xAeAwb, BothF16EntriesGoBackAsTheyCame) {
    const struct {
        const char* exposure;
        // "2" and "1" are the two that look alike, "0" and "3" are their neighbours, and "18" is
        // one past the last value, so it selects no row but must still be sent back.
        const char* shown;
    } cases[] = {{"2", "F16.0"}, {"1", "F16.0"}, {"0", "Close"}, {"3", "F14.0"}, {"18", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.exposure);
        ASSERT_NO_FATAL_FAILURE(Show(WithValue(kAeAwb3xValues, "ae_exposure", c.exposure)));
        EXPECT_EQ(Selected(AeAwb3x::kIdExposure), c.shown);
        EXPECT_EQ(SaveBody("/video/ae_awb.php"), AeAwb3xBody({{"ae_exposure", c.exposure}}));
    }
    // The user's choice of the second "F16.0" sends its own value.
    Pick(AeAwb3x::kIdExposureMode, "Manual");
    auto* exposure = Control<QComboBox>(AeAwb3x::kIdExposure);
    // Choosing by text could not tell the two "F16.0" rows apart, so the row is set by index. The
    // list runs against the values: row 16 of 0 to 17 carries "1". Setting the index in code does
    // not emit activated, which Qt keeps for the user's choice, so the test emits it itself.
    exposure->setCurrentIndex(16);
    emit exposure->activated(16);
    // Leaving "Auto" costs the page its "BLC" entry, so "ae_blc_mode" falls from "1" to "0".
    // "ae_dnn_mode" is named although it equals the table's value, because outside "Auto" the same
    // "0" stands for the first row of a shorter list.
    EXPECT_EQ(
        SaveBody("/video/ae_awb.php"),
        AeAwb3xBody({{"ae_mode", "1"}, {"ae_exposure", "1"}, {"ae_blc_mode", "0"}, {"ae_dnn_mode", "0"}}));
}

TEST_F(Camera3xAeAwb, TheIrModeIsHiddenUntilALoadSucceedsAndNothingMadeUpIsSent) {
    setuptest::DeviceSpec spec = CameraSpec("M1E_D");
    // Only the first read fails; the page's values stay ready for the load that Cancel starts
    // later in the test.
    spec.Page("/video/ae_awb.php", kAeAwb3xValues).Reply("app=get", "res=500");
    ASSERT_NO_FATAL_FAILURE(ShowImageTab(spec, "AE && AWB"));
    ASSERT_NE(Shown<AeAwb3x>(), nullptr);
    EXPECT_FALSE(Visible(AeAwb3x::kIdIrMode));
    EXPECT_FALSE(Visible(AeAwb3x::kIdIrModeLabel));
    // Nothing the device gave: the save sends nothing and says the load failed; the shutter list has no
    // entries.
    EXPECT_TRUE(Rows(AeAwb3x::kIdShutter).isEmpty());
    // Drops whatever the failed load told, so that the first prompt below is the save's own.
    prompts.clear();
    // An empty body means that no save request reached the device.
    EXPECT_EQ(SaveBody("/video/ae_awb.php"), "");
    ASSERT_FALSE(prompts.empty());
    EXPECT_EQ(prompts[0].title, "Warning");
    EXPECT_EQ(prompts[0].mainInstruction, "Can not load setup information.");
    // The window's Cancel loads again, and the IR mode appears with the device's value.
    Cancel();
    EXPECT_TRUE(Visible(AeAwb3x::kIdIrMode));
    EXPECT_TRUE(Visible(AeAwb3x::kIdIrModeLabel));
    EXPECT_EQ(SaveBody("/video/ae_awb.php"), AeAwb3xBody());
}

// The threshold is worked out again when the IR mode is picked, not when day and night is, so the
// outcome depends on the order of the picks. The steps below keep to that order on purpose.
TEST_F(Camera3xAeAwb, DayAndNightSetsOnlyTheIrModeWhichSetsTheThreshold) {
    // Starts with the IR mode off, since the table's "1" would have the threshold grey from the
    // beginning.
    ASSERT_NO_FATAL_FAILURE(Show(WithValue(kAeAwb3xValues, "ae_dnn_irmode", "0")));
    EXPECT_TRUE(Enabled(AeAwb3x::kIdThreshold)) << "IR mode off in \"Auto\"";
    Pick(AeAwb3x::kIdDayNight, "Day");
    // "Day" greys the IR mode and "Night" gives it back, while the threshold keeps the state it
    // had under "Auto".
    EXPECT_FALSE(Enabled(AeAwb3x::kIdIrMode));
    EXPECT_TRUE(Enabled(AeAwb3x::kIdThreshold)) << "day and night leaves the threshold";
    Pick(AeAwb3x::kIdDayNight, "Night");
    EXPECT_TRUE(Enabled(AeAwb3x::kIdIrMode));
    Pick(AeAwb3x::kIdIrMode, "On");
    EXPECT_FALSE(Enabled(AeAwb3x::kIdThreshold));
    Pick(AeAwb3x::kIdIrMode, "Off");
    // The IR mode alone would allow the threshold here, but day and night is on "Night", so both
    // conditions are not met.
    EXPECT_FALSE(Enabled(AeAwb3x::kIdThreshold)) << "not \"Auto\"";
    Pick(AeAwb3x::kIdDayNight, "Auto");
    // The IR mode is off already, yet it is picked again because this pick is what makes the page
    // look at the threshold once more.
    Pick(AeAwb3x::kIdIrMode, "Off");
    EXPECT_TRUE(Enabled(AeAwb3x::kIdThreshold));
    // The gain limit leaves the bright list alone.
    Pick(AeAwb3x::kIdGainLimit, "28");
    // "6" carries the "0" the device gave, so after the detour over "28" the gain limit is as
    // loaded and the body below differs in the IR mode only.
    Pick(AeAwb3x::kIdGainLimit, "6");
    EXPECT_EQ(Rows(AeAwb3x::kIdBright).size(), 31);
    EXPECT_EQ(Selected(AeAwb3x::kIdBright), "30");
    EXPECT_EQ(SaveBody("/video/ae_awb.php"), AeAwb3xBody({{"ae_dnn_irmode", "0"}}));
}

TEST_F(Camera3xAeAwb, UnmatchedValuesGoBackAsTheyCameAndManualModesGoByPosition) {
    // Values that the lists cannot show in this mode: "9", "31" and "2" lie outside their lists,
    // "BLC" is not offered outside "Auto", and the cell is -1, -1 with the spot off. "ae_dnn_mode"
    // is the exception, as it does have a row.
    const Values odd = {{"ae_mode", "3"}, {"ae_blc_mode", "1"}, {"ae_dnn_mode", "1"},
                        {"wb_mode", "9"}, {"ae_bright", "31"},  {"ae_dnn_irmode", "2"},
                        {"ae_spot", "0"}, {"ae_spot_x", "-1"},  {"ae_spot_y", "-1"}};
    Values values = kAeAwb3xValues;
    // The same list feeds the device and the expected body, so the two cannot drift apart.
    for (const auto& [key, value] : odd)
        setuptest::SetValue(values, key, value);
    ASSERT_NO_FATAL_FAILURE(Show(values));
    EXPECT_EQ(Selected(AeAwb3x::kIdWdrBlc), "") << "no \"BLC\" outside \"Auto\"";
    // Without an "Auto" row the positions shift: "0" is "Day" and "1" is "Night".
    EXPECT_EQ(Rows(AeAwb3x::kIdDayNight), (QStringList{"Day", "Night"}));
    EXPECT_EQ(Selected(AeAwb3x::kIdDayNight), "Night");
    for (int id : {AeAwb3x::kIdWhiteBalance, AeAwb3x::kIdBright, AeAwb3x::kIdIrMode})
        EXPECT_EQ(Selected(id), "") << id;
    EXPECT_EQ(SaveBody("/video/ae_awb.php"), AeAwb3xBody(odd));
}

TEST_F(Camera3xAeAwb, TheEventMapGreysDayAndNightWhoseValuesAreStillSent) {
    ASSERT_NO_FATAL_FAILURE(Show(WithValue(kAeAwb3xValues, "ae_event_out_day_night", "2")));
    EXPECT_FALSE(Enabled(AeAwb3x::kIdDayNight));
    EXPECT_FALSE(Enabled(AeAwb3x::kIdThreshold));
    // "ae_event_out_day_night" is not in the query, so this expectation equals the unchanged body:
    // the greyed day and night values go out as loaded, and the event setting itself does not.
    EXPECT_EQ(SaveBody("/video/ae_awb.php"), AeAwb3xBody({{"ae_event_out_day_night", "2"}}));
}

TEST_F(Camera3xAeAwb, ACellClickedOnThePictureIsSentAndSpotOffSendsZero) {
    // A reply without the TV mode still counts as a load, and the save does not miss it because it
    // never sends that key.
    ASSERT_NO_FATAL_FAILURE(Show(WithoutValue(kAeAwb3xValues, "ae_tv_mode")));
    // Column 15, row 0 is the top right corner, the last column of a grid counted from zero. On a
    // picture 448 wide a cell is 28 wide, so the click lands at x = 28 * 15 + 14 = 434.
    ClickSpotCell(15, 0);
    EXPECT_EQ(SaveBody("/video/ae_awb.php"), AeAwb3xBody({{"ae_spot_x", "15"}, {"ae_spot_y", "0"}}));
    Pick(AeAwb3x::kIdSpot, "Off");
    // Switching the spot off changes "ae_spot" alone; the clicked cell stays in the body.
    EXPECT_EQ(SaveBody("/video/ae_awb.php"),
              AeAwb3xBody({{"ae_spot", "0"}, {"ae_spot_x", "15"}, {"ae_spot_y", "0"}}));
    // "On" selects the cell the device last gave.
    Pick(AeAwb3x::kIdSpot, "On");
    // Cell 15, 0 has been sent twice by now, yet "On" brings back 4, 6, so a save does not replace
    // the remembered cell.
    EXPECT_EQ(SaveBody("/video/ae_awb.php"), AeAwb3xBody());
}

// The 3x page with its picture frame given a size before the page measures it.
template <int Width, int Height>
class FramedAeAwb3x : public AeAwb3x {
public:
    using AeAwb3x::AeAwb3x;

protected:
    // The size must be set before the base class runs, because that is where the frame is
    // measured; set afterwards, it would come too late to affect the choice.
    bool OnInitDialog() override {
        GetDlgItem(kIdPreviewArea)->resize(Width, Height);
        return AeAwb3x::OnInitDialog();
    }
};

// Swaps the page table, so that the window builds the framed page in place of the real one while
// the inherited Show works unchanged.
class Camera3xPictureFrame : public Camera3xAeAwb {
protected:
    // The size is a template argument because the page table holds the address of a construct
    // function, which cannot carry values chosen at run time. Call this before Show, which opens
    // the window from the table.
    template <int Width, int Height>
    void UseFrame() {
        // The test calls this once per case, and without the clearing each call would add another
        // full set of pages.
        framed_.clear();
        // Copies each entry in its place and swaps just the one with the 3x template id, so the
        // order and the other tabs stay as they are.
        for (const ostrel::PageClass& page : ostrel::OstrelPages())
            framed_.push_back(
                page.templateId == AeAwb3x::kTemplateId
                    ? ostrel::PageClass{page.templateId, &ostrel::Construct<FramedAeAwb3x<Width, Height>>}
                    : page);
        pages = framed_;
    }

private:
    // A member, so the table outlives UseFrame and is still there when the window opens.
    std::vector<ostrel::PageClass> framed_;
};

// One matching side is enough to leave the frame alone: 448 x 200 and 320 x 304 stay, while 300 x
// 174 and 500 x 400 match on neither side and both become 448 x 304.
TEST_F(Camera3xPictureFrame, ThePictureIs448By304UnlessOneOfTheTwoAlreadyIs) {
    const struct {
        // Holds a call instead of two numbers, since UseFrame needs its size at compile time.
        std::function<void()> use;
        QSize expected;
    } cases[] = {
        {[this] { UseFrame<300, 174>(); }, QSize(448, 304)},
        {[this] { UseFrame<448, 200>(); }, QSize(448, 200)},
        {[this] { UseFrame<320, 304>(); }, QSize(320, 304)},
        {[this] { UseFrame<500, 400>(); }, QSize(448, 304)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.expected.width() << "x" << c.expected.height());
        c.use();
        ASSERT_NO_FATAL_FAILURE(Show(kAeAwb3xValues));
        EXPECT_EQ(Control(AeAwb3x::kIdPreviewArea)->size(), c.expected);
        // The picture fills the inside of the frame, so it is compared with the contents rectangle
        // and not with the outer size.
        EXPECT_EQ(Page()->Preview().Manager()->Window()->geometry(),
                  Control(AeAwb3x::kIdPreviewArea)->contentsRect());
    }
}

// "af_enable" is only read. "af_mode" is "3", the mode that enables Smart Focus, and "af_interval"
// is "254", the last position of its list.
const Values kBasic3xValues = {{"brightness", "0"},      {"sharpness", "15"},       {"color_gain", "0"},
                               {"high_resolution", "0"}, {"high_sensitivity", "1"}, {"custom_gamma", "3"},
                               {"chroma", "1"},          {"pic_effect", "2"},       {"flip", "1"},
                               {"mirror", "0"},          {"nr_level", "5"},         {"af_mode", "3"},
                               {"af_active", "0"},       {"af_interval", "254"},    {"af_sensitivity", "0"},
                               {"af_speed", "4"},        {"af_limit", "1"},         {"af_smart_focus", "3"},
                               {"d_zoom", "0"},          {"zoom_speed", "8"},       {"af_enable", "1"}};

// The body of a save: the table's values in the query's order (no af_enable), with the values that differ.
std::string Basic3xBody(const Values& changed = {}) {
    // The bodies are compared as whole strings, so this order is part of what is tested.
    static const char* const kQueryOrder[] = {"brightness",      "sharpness",        "color_gain",
                                              "high_resolution", "high_sensitivity", "custom_gamma",
                                              "chroma",          "pic_effect",       "flip",
                                              "mirror",          "nr_level",         "af_mode",
                                              "af_active",       "af_interval",      "af_sensitivity",
                                              "af_speed",        "af_limit",         "af_smart_focus",
                                              "d_zoom",          "zoom_speed"};
    // This page's query ends in "&", unlike that of "AE && AWB", so a full body ends
    // "&d_zoom=0&zoom_speed=8&".
    return setuptest::SetBody(kQueryOrder, kBasic3xValues, changed) + "&";
}

class Camera3xBasic : public setuptest::CameraBlockTest {
protected:
    void Show(const Values& values) {
        ASSERT_NO_FATAL_FAILURE(ShowCameraTab("M1E_D", "/video/image.php", values, "Basic"));
        ASSERT_NE(Shown<Basic3x>(), nullptr);
    }
};

TEST_F(Camera3xBasic, TheReplyShowsAndTheSaveSendsEveryKeyButAfEnable) {
    ASSERT_NO_FATAL_FAILURE(Show(kBasic3xValues));
    EXPECT_TRUE(prompts.empty()) << PromptTexts();
    // The lists go by position and their labels need not start at zero: brightness "0" is the row
    // "-7", and color gain "0" is "60".
    EXPECT_EQ(Selected(Basic3x::kIdBrightness), "-7");
    EXPECT_EQ(Selected(Basic3x::kIdColorGain), "60");
    EXPECT_EQ(Selected(Basic3x::kIdGamma), "S-curve - Middle");
    EXPECT_EQ(Rows(Basic3x::kIdPicEffect), (QStringList{"Off", "Neg. Art", "Monochrome"}));
    EXPECT_EQ(Selected(Basic3x::kIdPicEffect), "Monochrome");
    EXPECT_EQ(Rows(Basic3x::kIdFocusLimit), (QStringList{"Under 30 cm", "30 cm"}));
    EXPECT_EQ(Selected(Basic3x::kIdFocusLimit), "30 cm");
    EXPECT_EQ(Rows(Basic3x::kIdSmartFocus), (QStringList{"Off", "Day & Night", "Zoom", "All"}));
    EXPECT_EQ(Selected(Basic3x::kIdSmartFocus), "All");
    EXPECT_EQ(Selected(Basic3x::kIdInterval), "255");
    EXPECT_EQ(Page()->Preview().Manager()->MenuMode(), 0);
    EXPECT_EQ(SaveBody("/video/image.php"), Basic3xBody());
    // A value no entry carries goes back as it came.
    ASSERT_NO_FATAL_FAILURE(Show(WithValue(kBasic3xValues, "af_limit", "2")));
    // The list has the positions 0 and 1, so "2" is the first value without a row.
    EXPECT_EQ(Selected(Basic3x::kIdFocusLimit), "");
    EXPECT_EQ(SaveBody("/video/image.php"), Basic3xBody({{"af_limit", "2"}}));
}

// The Active list's rows stand for the positions 0 to 254 ("1" to "255"): a position it has shows its
// row, any other value shows none, and every value goes back as the device holds it.
TEST_F(Camera3xBasic, TheActiveListShowsItsPositionsAndKeepsAnyOtherValue) {
    const struct {
        const char* held;
        // "255" is one past the end. "1.5" and "07" look like numbers but are not written as a
        // position is; reading "07" as 7 would show a row and risk sending "7" back.
        const char* shown;
    } cases[] = {{"0", "1"}, {"254", "255"}, {"255", ""}, {"-1", ""}, {"1.5", ""}, {"07", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.held);
        ASSERT_NO_FATAL_FAILURE(Show(WithValue(kBasic3xValues, "af_active", c.held)));
        EXPECT_EQ(Selected(Basic3x::kIdActive), c.shown);
        EXPECT_EQ(SaveBody("/video/image.php"), Basic3xBody({{"af_active", c.held}}));
    }
}

TEST_F(Camera3xBasic, TheFocusModeEnablesWhatItUsesAndSmartFocusOnlyForManual) {
    // Active and Interval go with mode "1" only, Smart Focus with "3" only, and sensitivity with
    // every mode here but "3". Speed and limit do not depend on the mode.
    const struct {
        const char* mode;
        bool active, sensitivity, smartFocus;
    } cases[] = {
        {"0", false, true, false},
        {"1", true, true, false},
        {"2", false, true, false},
        {"3", false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        ASSERT_NO_FATAL_FAILURE(Show(WithValue(kBasic3xValues, "af_mode", c.mode)));
        EXPECT_TRUE(Enabled(Basic3x::kIdFocusMode));
        EXPECT_EQ(Enabled(Basic3x::kIdActive), c.active);
        EXPECT_EQ(Enabled(Basic3x::kIdInterval), c.active);
        EXPECT_EQ(Enabled(Basic3x::kIdFocusSensitivity), c.sensitivity);
        EXPECT_TRUE(Enabled(Basic3x::kIdFocusSpeed));
        EXPECT_TRUE(Enabled(Basic3x::kIdFocusLimit));
        EXPECT_EQ(Enabled(Basic3x::kIdSmartFocus), c.smartFocus);
        EXPECT_EQ(SaveBody("/video/image.php"), Basic3xBody({{"af_mode", c.mode}}));
    }
    // The loop tested the rule at a load; these picks test it when the user changes the mode.
    Pick(Basic3x::kIdFocusMode, "Manual");
    EXPECT_TRUE(Enabled(Basic3x::kIdSmartFocus));
    Pick(Basic3x::kIdFocusMode, "Interval Auto");
    EXPECT_FALSE(Enabled(Basic3x::kIdSmartFocus));
}

TEST_F(Camera3xBasic, AfEnableZeroOrAbsentGreysTheFocusModeActiveIntervalAndSensitivityStillSent) {
    // Mode "1" is used because it would enable Active, Interval and sensitivity, so their grey
    // state can come only from "af_enable". Smart Focus would be grey in this mode anyway.
    for (const Values& values : {WithValue(WithValue(kBasic3xValues, "af_enable", "0"), "af_mode", "1"),
                                 WithoutValue(WithValue(kBasic3xValues, "af_mode", "1"), "af_enable")}) {
        ASSERT_NO_FATAL_FAILURE(Show(values));
        for (int id : {Basic3x::kIdFocusMode, Basic3x::kIdActive, Basic3x::kIdInterval,
                       Basic3x::kIdFocusSensitivity, Basic3x::kIdSmartFocus})
            EXPECT_FALSE(Enabled(id)) << id;
        EXPECT_TRUE(Enabled(Basic3x::kIdFocusSpeed));
        EXPECT_TRUE(Enabled(Basic3x::kIdFocusLimit));
        EXPECT_EQ(SaveBody("/video/image.php"), Basic3xBody({{"af_mode", "1"}}));
    }
}

TEST_F(Camera3xBasic, EachShowingReadsTheDeviceOnceAndTheWindowsCancelKeepsTheUsersChoice) {
    // Three reads are scripted: one for each of the two showings and one for the check the save
    // makes before it writes.
    setuptest::DeviceSpec spec = CameraSpec("M1E_D");
    // The second showing's values are still the device's when the save reads it again.
    spec.Page("/video/image.php", kBasic3xValues)
        .Reply("app=get", setuptest::GetReply(kBasic3xValues))
        .Replies("app=get", setuptest::GetReply(WithValue(kBasic3xValues, "pic_effect", "1")), 2);
    ASSERT_NO_FATAL_FAILURE(ShowImageTab(spec, "Basic"));
    ASSERT_NE(Shown<Basic3x>(), nullptr);
    Pick(Basic3x::kIdPicEffect, "Off");
    Cancel();
    // Cancel made no read here, because this page loads when it is shown; the unsaved "Off"
    // therefore survives.
    EXPECT_EQ(Count("/video/image.php", "app=get"), 1u);
    EXPECT_EQ(Selected(Basic3x::kIdPicEffect), "Off");
    SelectTab(QStringLiteral("AE && AWB"));
    SelectTab(QStringLiteral("Basic"));
    // Counted before the save, which adds a read of its own.
    EXPECT_EQ(Count("/video/image.php", "app=get"), 2u);
    // Coming back to the tab is a new showing, so the unsaved "Off" gives way to the device's "1".
    EXPECT_EQ(Selected(Basic3x::kIdPicEffect), "Neg. Art");
    EXPECT_EQ(SaveBody("/video/image.php"), Basic3xBody({{"pic_effect", "1"}}));
}

}  // namespace camera_3x_test
