// Every Ostrel page on a device holding unusual but valid values (matching no
// list row, out of a control's range, fractional, at a type's limit, empty):
// a save without an edit sends each key exactly as the device held it, and one
// edit changes that key alone.

#include "plugin/ostrel/camera_ae_awb_page.h"
#include "plugin/ostrel/setup_dome_preset_ae_20x.h"
#include "plugin/ostrel/setup_live_source.h"
#include "plugin/ostrel/setup_video.h"
#include "plugin/ostrel/setup_video_00x_focus.h"
#include "plugin/ostrel/setup_video_00x_white.h"
#include "plugin/ostrel/setup_video_18x_ae_awb_box.h"
#include "plugin/ostrel/setup_video_18x_appearance.h"
#include "plugin/ostrel/setup_video_18x_auto_exposure.h"
#include "plugin/ostrel/setup_video_20x_appearance.h"
#include "plugin/ostrel/setup_video_20x_auto_exposure.h"
#include "plugin/ostrel/setup_video_3x_appearance.h"
#include "plugin/ostrel/setup_video_ae_awb.h"
#include "plugin/ostrel/setup_video_appearance.h"
#include "plugin/ostrel/setup_video_day_night.h"
#include "plugin/ostrel/setup_video_mjpeg.h"
#include "plugin/ostrel/setup_video_v2_ae_awb.h"
#include "plugin/ostrel/setup_video_v2_appearance.h"
#include "plugin/ostrel/setup_video_v2_day_night.h"
#include "plugin/ostrel/setup_video_v2_privacy_mask.h"
#include "plugin/ostrel/setup_video_v2_wdr.h"
#include "plugin/pages/ostrel_preset_ae.h"
#include "tests/plugin_ostrel/ostrel_fixture.h"

#include <QComboBox>

#include <gtest/gtest.h>

namespace untouched_save_test {

using setuptest::UntouchedRow;
using setuptest::Values;

// The image groups, by the model type that shows each.
std::vector<UntouchedRow> ImageRows() {
    using namespace ostrel;
    // Seven rows share the labels "Image" and "Basic" and the path /video/image.php, yet each
    // names a different page class. The model type handed over with the row is the only thing that
    // decides which one opens. A row given the wrong constant would look for its control id on
    // another class's page, so change the constant, the class in the id and the key list together.
    const Values first = {{"model_type", "M1A"}};
    // Two rows run the WDR page on this model and make the same edit, dnr_level to "1". They
    // differ in what the device holds: mode "5" with shutter "99" in one, mode "1" with shutter
    // "17" in the other. Keep both, since each starts the page's controls from a different state.
    const Values second = {{"model_type", "M1B"}};
    // This model and the next differ only in the last letter of the type but take different pages:
    // CSetupVideo18xAppearance here, CSetupVideo18xAppearanceBox there. Their key sets differ as
    // well; the row here holds "preset_freeze", while the other holds "mirror", "focus_mode" and
    // "focus_limit".
    const Values cd = {{"model_type", "M1C_D"}};
    // The AE and AWB row for this model edits the red gain and ends right after the model, with no
    // list row, because "40" is entered as a value and not picked. The held "300" and "-1" for the
    // two gains must survive a save in which nothing was edited.
    const Values cb = {{"model_type", "M1C_B"}};
    // The Auto Focus and White Balance rows for this model use the same page classes as M1C_D and
    // are repeated because the lists differ. The focus limit edit picks row 13 and expects "13",
    // so it works only where the list is at least fourteen rows long; the held "14" lies one past
    // that row.
    const Values dd = {{"model_type", "M1D_D"}};
    // This model and M1E_D both show CCameraAeAwbPage with the same keys, so the two rows differ
    // only in the values held. Here "ae_spot" is "0" and "ae_mode" is "7"; there they are "1" and
    // "1", which loads the same controls from another state.
    const Values db = {{"model_type", "M1D_B"}};
    const Values ed = {{"model_type", "M1E_D"}};
    // Fields go by position: tree label, tab, save path, values held, id of the control to edit,
    // the keys that edit must change, device settings, and the list row to pick. The row number is
    // an index and not the value sent: for "dnn_dwell", row 0 is picked and "5" is expected. Edits
    // of a text or number, such as the title "GATE", leave the index out. The mask row has id 0
    // and no expected change, so it describes no edit, and its last field, false, says that Save
    // sends no request for the page.
    return {
        {"Image",
         "Basic",
         "/video/image.php",
         {{"brightness", "21"},
          {"gamma", "-1"},
          {"contrast", "15"},
          {"saturation", "8.5"},
          {"sharpness", "2147483647"},
          {"flip", "1"},
          {"mirror", "0"}},
         CSetupVideoAppearance::kIdBrightness,
         {{"brightness", "3"}},
         first,
         3},
        {"Image",
         "AE && AWB",
         "/video/ae_awb.php",
         {{"ae_mode", "6"},
          {"ae_sensitivity", "14"},
          {"ae_lowlight", "3"},
          {"ae_gain", "-1"},
          {"ae_shutter_speed", "11"},
          {"ae_flickless_mode", "0"},
          {"awb_mode", "4"},
          {"awb_positon", "128"},
          {"awb_rgain", "256"},
          {"awb_ggain", "12.5"},
          {"awb_bgain", "-3"}},
         CSetupVideoAEAWB::kIdSensitivity,
         {{"ae_sensitivity", "2"}},
         first,
         2},
        {"Image",
         "Day && Night",
         "/video/day_night.php",
         {{"dnn_mode", "3"}, {"dnn_manual_mode", "-2"}, {"dnn_delaytime_mode", "7.5"}, {"dnn_switchbw", "1"}},
         CSetupVideoDayNight::kIdLevel,
         {{"dnn_manual_mode", "1"}},
         first,
         1},
        {"Image",
         "Basic",
         "/video/image.php",
         {{"brightness", "-1"},
          {"sharpness", "99"},
          {"stabilizer", "2"},
          {"deffect", "4"},
          {"color", "1.5"},
          {"dzoompip", "0"},
          {"usertitle", "1"},
          {"usertitleposx", "9999"},
          {"usertitleposy", "-5"},
          {"usertitlestr", ""}},
         CSetupVideoV2Appearance::kIdTitle,
         {{"usertitlestr", "GATE"}},
         second},
        {"Image",
         "AE && AWB",
         "/video/ae_awb.php",
         {{"ae_mode", "9"},
          {"ae_shutter_limit", "-1"},
          {"awb_mode", "5"},
          {"awb_rgain", "300"},
          {"awb_bgain", "1.5"}},
         CSetupVideoV2AEAWB::kIdShutterLimit,
         {{"ae_shutter_limit", "1"}},
         second,
         1},
        {"Image",
         "Day && Night",
         "/video/day_night.php",
         {{"dnn_mode", "4"}, {"dnn_level", "3.5"}, {"dnn_dwell", "999"}},
         CSetupVideoV2DayNight::kIdDwell,
         {{"dnn_dwell", "5"}},
         second,
         0},
        {"Image",
         "WDR && 3D-DNR",
         "/video/blc_wdr.php",
         {{"mode", "5"},
          {"level", "-1"},
          {"ae_agc_mode", "4"},
          {"ae_shutter_speed", "99"},
          {"ae_sensup_mode", "2"},
          {"ae_sensup_level", "0.5"},
          {"dnr_level", "16"}},
         CSetupVideoV2WDR::kIdDnrLevel,
         {{"dnr_level", "1"}},
         second,
         1},
        // WDR with a fixed shutter, as the device holds it.
        {"Image",
         "WDR && 3D-DNR",
         "/video/blc_wdr.php",
         {{"mode", "1"},
          {"level", "3"},
          {"ae_agc_mode", "0"},
          {"ae_shutter_speed", "17"},
          {"ae_sensup_mode", "0"},
          {"ae_sensup_level", "13"},
          {"dnr_level", "3"}},
         CSetupVideoV2WDR::kIdDnrLevel,
         {{"dnr_level", "1"}},
         second,
         1},
        {"Image",
         "Privacy Masking",
         "/video/masking.php",
         {{"privacy_mode", "3"},
          {"privacy_rcp", "-1"},
          {"privacy_colorr", "256"},
          {"privacy_colorg", "0.5"},
          {"privacy_colorb", ""},
          {"transparency", "101"}},
         CSetupVideoV2PrivacyMask::kIdRed,
         {{"privacy_colorr", "12"}},
         second},
        {"Image",
         "Basic",
         "/video/image.php",
         {{"sharpness", "16"},
          {"flip", "1"},
          {"preset_freeze", "0"},
          {"fnr_mode", "-1"},
          {"fnr_level", "2.5"},
          {"d_zoom", "9"}},
         CSetupVideo18xAppearance::kIdSharpness,
         {{"sharpness", "2"}},
         cd,
         2},
        {"Image",
         "Auto Focus",
         "/video/auto_focus.php",
         {{"focus_mode", "7"}, {"focus_limit", "-1"}, {"focus_sensitivity", "1.5"}},
         CSetupVideo00xAutoFocus::kIdLimit,
         {{"focus_limit", "0"}},
         cd,
         0},
        {"Image",
         "White Balance",
         "/video/white_balance.php",
         {{"wb_mode", "12"}, {"wb_rgain", "-1"}, {"wb_bgain", "256"}},
         CSetupVideo00xWhite::kIdMode,
         {{"wb_mode", "1"}},
         cd,
         1},
        // The 20x module's longer lists.
        {"Image",
         "Auto Focus",
         "/video/auto_focus.php",
         {{"focus_mode", "-1"}, {"focus_limit", "14"}, {"focus_sensitivity", "2.5"}},
         CSetupVideo00xAutoFocus::kIdLimit,
         {{"focus_limit", "13"}},
         dd,
         13},
        {"Image",
         "White Balance",
         "/video/white_balance.php",
         {{"wb_mode", "9"}, {"wb_rgain", "1.5"}, {"wb_bgain", ""}},
         CSetupVideo00xWhite::kIdMode,
         {{"wb_mode", "1"}},
         dd,
         1},
        // Each change of a mask is its own request; Save sends nothing of the page.
        {"Image",
         "Privacy Mask",
         "/video/masking.php",
         {{"masking1_enable", "2"},
          {"masking1_color", "7"},
          {"masking1_set", "-1"},
          {"masking12_enable", "1"},
          {"masking12_color", "0.5"},
          {"masking12_set", "1"}},
         0,
         {},
         dd,
         -1,
         false},
        {"Image",
         "Basic",
         "/video/image.php",
         {{"sharpness", "-3"},
          {"flip", "0"},
          {"mirror", "1"},
          {"focus_mode", "5"},
          {"focus_limit", "1.5"},
          {"fnr_mode", "2147483647"},
          {"fnr_level", "99"},
          {"d_zoom", "-1"}},
         CSetupVideo18xAppearanceBox::kIdSharpness,
         {{"sharpness", "2"}},
         cb,
         2},
        {"Image",
         "Basic",
         "/video/image.php",
         {{"brightness", "99"},
          {"sharpness", "-1"},
          {"gain_limit", "1.5"},
          {"custom_gamma", "77"},
          {"chroma", "-9"},
          {"flip", "1"},
          {"preset_freeze", "1"},
          {"nr_level", "6"},
          {"moving_nr_level", "2147483647"},
          {"dnn_threshold", "300"},
          {"d_zoom", "2"}},
         CSetupVideo20xAppearance::kIdBrightness,
         {{"brightness", "2"}},
         dd,
         2},
        {"Image",
         "Basic",
         "/video/image.php",
         {{"brightness", "15"},
          {"sharpness", "16"},
          {"color_gain", "0.5"},
          {"high_resolution", "2"},
          {"high_sensitivity", "-1"},
          {"custom_gamma", "99"},
          {"chroma", "99"},
          {"flip", "0"},
          {"mirror", "1"},
          {"nr_level", "6"},
          {"af_mode", "1"},
          {"af_active", "256"},
          {"af_interval", "0"},
          {"af_sensitivity", "2"},
          {"af_speed", "9.5"},
          {"af_limit", "14"},
          {"d_zoom", "2"},
          {"zoom_speed", "-1"}},
         CSetupVideo20xAppearanceBox::kIdBrightness,
         {{"brightness", "2"}},
         db,
         2},
        {"Image",
         "Basic",
         "/video/image.php",
         {{"brightness", "-1"},     {"sharpness", "1.5"},      {"color_gain", "15"},
          {"high_resolution", "1"}, {"high_sensitivity", "0"}, {"custom_gamma", "-1"},
          {"chroma", "16"},         {"pic_effect", "3"},       {"flip", "1"},
          {"mirror", "0"},          {"nr_level", "2.5"},       {"af_mode", "3"},
          {"af_active", "0"},       {"af_interval", "256"},    {"af_sensitivity", "-1"},
          {"af_speed", "99"},       {"af_limit", "2"},         {"af_smart_focus", "4"},
          {"d_zoom", "1"},          {"zoom_speed", "9"},       {"af_enable", "1"}},
         CSetupVideo3xAppearance::kIdBrightness,
         {{"brightness", "2"}},
         ed,
         2},
        {"Image",
         "AE && AWB",
         "/video/ae_awb.php",
         {{"ae_mode", "9"},
          {"ae_dss_mode", "2"},
          {"ae_dss_limit", "-1"},
          {"ae_gain", "1.5"},
          {"ae_shutter_speed", "99"},
          {"ae_exposure", "99"},
          {"ae_dnn_mode", "7"},
          {"ae_dnn_level", "0.5"},
          {"ae_blc_mode", "9"},
          {"ae_blc_level", "-1"},
          {"wb_mode", "3"},
          {"wb_rgain", "300"},
          {"wb_bgain", "-1"}},
         CSetupVideo18xAEAWBBox::kIdRedGain,
         {{"wb_rgain", "40"}},
         cb},
        {"Image",
         "AE && AWB",
         "/video/ae_awb.php",
         {{"ae_mode", "7"},
          {"ae_spot", "0"},
          {"ae_spot_x", "-1"},
          {"ae_spot_y", "99"},
          {"ae_slow_ae_response", "1.5"},
          {"ae_gain_limit", "-2"},
          {"ae_shutter_speed", "99"},
          {"ae_exposure", "2147483647"},
          {"ae_gain", "17"},
          {"ae_bright", "0.5"},
          {"ae_slow_shutter", "9"},
          {"ae_blc_mode", "7"},
          {"wb_mode", "4"},
          {"wb_rgain", "0.5"},
          {"wb_bgain", "256"},
          {"ae_dnn_mode", "6"},
          {"ae_dnn_threshold", "-1"},
          {"ae_dnn_irmode", "3"}},
         CCameraAeAwbPage::kIdBright,
         {{"ae_bright", "2"}},
         db,
         2},
        {"Image",
         "AE && AWB",
         "/video/ae_awb.php",
         {{"ae_mode", "1"},
          {"ae_spot", "1"},
          {"ae_spot_x", "3"},
          {"ae_spot_y", "4"},
          {"ae_slow_ae_response", "99"},
          {"ae_gain_limit", "1.5"},
          {"ae_shutter_speed", "-1"},
          {"ae_exposure", "77"},
          {"ae_gain", "0.5"},
          {"ae_bright", "99"},
          {"ae_slow_shutter", "-1"},
          {"ae_blc_mode", "5"},
          {"wb_mode", "4"},
          {"wb_rgain", ""},
          {"wb_bgain", "-7"},
          {"ae_dnn_mode", "9"},
          {"ae_dnn_threshold", "2.5"},
          {"ae_dnn_irmode", "-1"}},
         CCameraAeAwbPage::kIdBright,
         {{"ae_bright", "2"}},
         ed,
         2},
    };
}

// The stream pages: each body leads with "ch" and "strm".
std::vector<UntouchedRow> StreamRows() {
    using ostrel::CSetupVideo;
    using ostrel::CSetupVideoMJPEG;
    // Builds the values held for one stream, with keys that carry the stream's number. The profile
    // has the same text under both of its keys, so the value sent under one can be compared with
    // the value read under the other. Several values are odd on purpose, such as the fractional
    // rate "7.5" and the quality "101".
    const auto stream = [](int n, Values extra) {
        // The channel is fixed at 1 and only the stream number varies: n = 3 gives "ch1_strm3",
        // and so keys such as "ch1_strm3_gov". The expected edits in the rows below spell these
        // names out in full, so a change to the prefix must be made there too.
        const std::string p = "ch1_strm" + std::to_string(n);
        // The profile is read as "_codec" and written as "_pf".
        Values held = {{p + "_codec", "H264XP"}, {p + "_pf", "H264XP"},       {p + "_res", "1920x1080"},
                       {p + "_bitrate", "6500"}, {p + "_ratecontrol", "abr"}, {p + "_fps", "7.5"},
                       {p + "_quality", "101"},  {p + "_gov", "999"},         {p + "_gov_struct", "7"},
                       {p + "_maxfps", "30"},    {p + "_720p", "1"}};
        // Extra pairs go after the common ones and are not merged with them. A key given in both
        // places would be held twice, so callers pass only keys that the common list lacks, such
        // as "_en" and the "_t_" keys. An empty list adds nothing, as for Stream1.
        held.insert(held.end(), extra.begin(), extra.end());
        return held;
    };
    // Stream2 is the MJPEG page and lists its keys itself instead of calling the helper, because
    // its set has no profile, bitrate, rate control or GOP keys. Its held rate "31" is above its
    // own "_maxfps" of "30", so a page that clamped the rate on loading would send a different
    // value and fail. The spaces around " Gate 3 " and the empty title on Stream2 do the same for
    // trimming and for filling in defaults.
    return {
        {"Stream",
         "Stream1",
         "/video/video.php",
         stream(1, {}),
         CSetupVideo::kIdGopSize,
         {{"ch1_strm1_gov", "20"}}},
        {"Stream",
         "Stream3",
         "/video/video.php",
         stream(3, {{"ch1_strm3_en", "1"},
                    {"ch1_strm3_t_enable", "1"},
                    {"ch1_strm3_t_content", " Gate 3 "},
                    {"ch1_strm3_t_location", "2"},
                    {"ch1_strm3_t_timer", "-1"}}),
         CSetupVideo::kIdContent,
         {{"ch1_strm3_t_content", "Door"}}},
        {"Stream",
         "Stream2",
         "/video/video.php",
         {{"ch1_strm2_en", "1"},
          {"ch1_strm2_res", "800x600"},
          {"ch1_strm2_quality", "0.5"},
          {"ch1_strm2_fps", "31"},
          {"ch1_strm2_maxfps", "30"},
          {"ch1_strm2_t_enable", "1"},
          {"ch1_strm2_t_content", ""},
          {"ch1_strm2_t_location", "5"},
          {"ch1_strm2_t_timer", "1.5"}},
         CSetupVideoMJPEG::kIdContent,
         {{"ch1_strm2_t_content", "Door"}}},
    };
}

// Fixture for all the tests below. It adds nothing but the device description used by the image
// pages; opening the window, finding the shown page and checking the save come from
// OstrelPageTest.
class UntouchedSave : public setuptest::OstrelPageTest {
protected:
    // Leaves the model type out, because each image row brings its own. It returns a new
    // description by value and is called again for each row, so settings made for one row do not
    // carry over to the next.
    static setuptest::DeviceSpec Base() {
        setuptest::DeviceSpec spec = setuptest::OstrelSpec();
        // These option words are set for the image and exposure tests only. The stream and live
        // source tests pass the plain OstrelSpec(), so a page there must not come to depend on
        // them.
        spec.Set("options", "AEAWB DAY_NIGHT");
        return spec;
    }
};

// Covers the pages whose edited control sits on the page itself. The exposure pages have a test of
// their own, because their control has to be looked up through a panel.
TEST_F(UntouchedSave, EveryImagePageSendsWhatTheDeviceHeldAndAnEditChangesOnlyItsKey) {
    // The table is built once, and the range loop keeps that temporary vector alive until the last
    // row is done, so the reference to each row stays valid.
    for (const UntouchedRow& row : ImageRows())
        ExpectUntouchedSave(row, Base());
}

// The exposure pages show their keys in an embedded panel, where the edit is made.
TEST_F(UntouchedSave, TheAutoExposurePanelsSendWhatTheDeviceHeldAndAnEditChangesOnlyItsKey) {
    using Panel18x = ostrel::CSetupDomePresetAE;
    using Panel20x = ostrel::CSetupDomePresetAE20x;
    // These rows are local to the test and not part of ImageRows() because their last field is a
    // lambda that needs the fixture object to find the shown page. The true before it fills the
    // place where the mask row has false; it has to be written out here to reach the lambda's
    // position.
    const UntouchedRow rows[] = {
        {"Image",
         "Auto Exposure",
         "/video/ae.php",
         {{"ae_mode", "9"},
          {"ae_dss_limit", "-1"},
          {"ae_iris_offset", "1.5"},
          {"ae_iris_peak", "2147483647"},
          {"ae_gain", "99"},
          {"ae_shutter_speed", "-7"},
          {"ae_exposure", "0.5"},
          {"ae_blc_mode", "7"},
          {"ae_wdr_level", "256"},
          {"ae_blc_level", "-1"},
          {"ae_dnn_mode", "-1"}},
         Panel18x::kIdIrisPeak,
         {{"ae_iris_peak", "3"}},
         {{"model_type", "M1C_D"}},
         3,
         true,
         [this] {
             // The lookup runs when the lambda is called and not when the array is built, since no
             // window is open at that point. If the page shown is not of this class, the result is
             // null and the panel is never touched.
             auto* page = Shown<ostrel::CSetupVideo18xAutoExposure>();
             // The combo box belongs to the embedded panel, so it is asked of Panel() and not of
             // the page. Picking row 3 must turn "ae_iris_peak" from "2147483647" into "3" and
             // leave the other ten keys as they were held.
             return page ? page->Panel()->Item<QComboBox>(Panel18x::kIdIrisPeak) : nullptr;
         }},
        {"Image",
         "Auto Exposure",
         "/video/ae.php",
         {{"ae_mode", "8"},
          {"ae_gain", "-4"},
          {"ae_slow_ae_response", "49"},
          {"ae_shutter_speed", "22"},
          {"ae_exposure", "1.5"},
          {"ae_bright", "-1"},
          {"ae_slow_shutter", "2"},
          {"ae_high_sensitivity", "2147483647"},
          {"ae_dnn_mode", "9"},
          {"ae_blc_mode", "-1"},
          {"ae_event_out_day_night", "1"}},
         Panel20x::kIdSlowAe,
         {{"ae_slow_ae_response", "3"}},
         {{"model_type", "M1D_D"}},
         3,
         true,
         [this] {
             // Page class, panel alias and control id have to match the row's model: M1D_D goes
             // with the 20x page and Panel20x, as M1C_D goes with the 18x page and Panel18x above.
             auto* page = Shown<ostrel::CSetupVideo20xAutoExposure>();
             // Here row 3 turns "ae_slow_ae_response" from "49" into "3". A null page gives a null
             // combo box, as in the row above.
             return page ? page->Panel()->Item<QComboBox>(Panel20x::kIdSlowAe) : nullptr;
         }},
    };
    // Both rows start from the same Base(); the model type in each row is what leads to the 18x or
    // the 20x page under the same "Auto Exposure" tab.
    for (const UntouchedRow& row : rows)
        ExpectUntouchedSave(row, Base());
}

}  // namespace untouched_save_test

namespace untouched_save_test {

TEST_F(UntouchedSave, EveryStreamPageSendsWhatTheDeviceHeldAndAnEditChangesOnlyItsKey) {
    // The 2 stands for the two fields that lead each stream body, "ch" and "strm". They address
    // the request and are not among the values held, so without this count they would not match
    // the expected keys.
    for (const UntouchedRow& row : StreamRows())
        ExpectUntouchedSave(row, setuptest::OstrelSpec(), 2);
}

// The held sequence "33" is 32 + 1, that is bits 5 and 0. A page that rebuilt the number from its
// boxes alone would send 0, so the test demands that bits without a box are carried through, both
// in the untouched save and when only the dwell time changes from "0.5" to "12". The tab is null
// because the page is reached from the tree directly.
TEST_F(UntouchedSave, TheLiveSourceSendsWhatTheDeviceHeldAndAnEditChangesOnlyItsKey) {
    // Bits 0 and 5 of the sequence belong to no box of the page.
    ExpectUntouchedSave({"Live View",
                         nullptr,
                         "/liveview/source.php",
                         {{"tv_mode", "secam"},
                          {"tv_source", "9"},
                          {"tv_seq_source", "33"},
                          {"tv_seq_t1", "0"},
                          {"tv_seq_t2", ""},
                          {"tv_seq_t3", "99999"},
                          {"tv_seq_t4", "-1"},
                          {"tv_seq_t0", "5"},
                          {"tv_efocus", "1"},
                          {"tv_efocus_t", "0.5"}},
                         ostrel::CSetupLiveSource::kIdDwellTime,
                         {{"tv_efocus_t", "12"}}},
                        setuptest::OstrelSpec());
}

}  // namespace untouched_save_test
