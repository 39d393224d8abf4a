// Every dome and device page of an Ostrel camera module on a device holding
// unusual but valid values (matching no list row, out of a list's or edit's
// range, fractional, negative, empty, lists the page cannot show whole): a
// save without an edit sends each key exactly as the device held it (or
// nothing), and one edit changes that key alone.

#include "plugin/ostrel/setup_dome_preset_20x.h"
#include "plugin/ostrel/setup_dome_preset_ae_20x.h"
#include "plugin/pages/ostrel_preset_ae.h"
#include "plugin/pages/setup_device_ptz.h"
#include "plugin/pages/setup_dome_auto_scan.h"
#include "plugin/pages/setup_dome_home.h"
#include "plugin/pages/setup_dome_motor.h"
#include "plugin/pages/setup_dome_osd.h"
#include "plugin/pages/setup_dome_rs485.h"
#include "plugin/pages/setup_dome_sys_menu.h"
#include "plugin/pages/setup_dome_tour.h"
#include "plugin/pages/setup_dome_view_angle.h"
#include "tests/doubles/live_calls_double.h"
#include "tests/plugin_ostrel/ostrel_dome_fixture.h"

#include <QComboBox>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace untouched_dome_save_test {

using setuptest::UntouchedRow;
using setuptest::Values;

// Checks that a page gives back the device's own text for whatever the user did not change. Each
// test is a table of rows, and a row names a page, the values the device holds and, for most rows,
// one edit with the key and value it must produce. The loops at the end hand every row to
// ExpectUntouchedSave together with a device spec for one camera module. A new page or odd value
// is therefore added as table data, without new test steps.
constexpr const char* kDome = "Dome Configuration";

// A step list as the page sends it: the steps, empty steps up to the page's 42
// cells, then the steps past the last cell.
std::string TourList(const std::vector<std::string>& steps, const std::string& beyond = {}) {
    // TourList({"2|3"}) gives "2|3," followed by 41 times "0|255,", so the held list already has
    // the full length the page sends and an untouched save can be compared as plain text.
    std::string list;
    // The loop runs to 42 whatever the number of steps, so a step past that count in `steps` is
    // dropped; steps beyond the grid have to come in through `beyond`.
    for (size_t i = 0; i < 42; ++i)
        list += (i < steps.size() ? steps[i] : std::string("0|255")) + ",";
    // Every cell ends in a comma, the last one too, so `beyond` is joined on without a separator
    // and must not begin with one.
    return list + beyond;
}

class UntouchedDomeSave : public setuptest::OstrelDomeTest {
protected:
    // As a member it lives as long as the fixture, so it is in place for every page a test opens.
    doubles::LiveCallsRecorder live_;
};

// The values are picked so that reading and rewriting them would show. As numbers, "-05.0" and
// "000.0" would lose their zeros and "0x7FFFFFFF" its notation; a speed of "0" or a mode of "7"
// would be lost if the page fell back to one of its list rows. An empty value must stay empty and
// not turn into 0.
TEST_F(UntouchedDomeSave, EveryDomePageSendsWhatTheDeviceHeldAndAnEditChangesOnlyItsKey) {
    using setup::CSetupDomeAutoScan;
    using setup::CSetupDomeHome;
    using setup::CSetupDomeMotor;
    using setup::CSetupDomeRS485;
    using setup::CSetupDomeSysMenu;
    using setup::CSetupDomeTour;
    using setup::CSetupDomeViewAngle;
    // After the held values a row gives the control to edit and the keys that edit must change.
    // The number further on is the list row to pick, counted from zero; a row that edits a text
    // box, such as the dome's RS485 id, leaves it out. It is a position and not the value sent: on
    // the PTZ page row 5 sends "13", and on the device's RS485 page row 2 sends "9600". Pattern
    // has control 0, no changed keys and -1, as it has no edit to make.
    const UntouchedRow rows[] = {
        {kDome,
         "Auto Scan",
         "/ptz/autoscan.php",
         {{"auto_scan_sel_num", "2"},      {"auto_scan_title", "HALL 9"},
          {"auto_scan_mode", "7"},         {"auto_scan_direction", "2"},
          {"auto_scan_swap", "-1"},        {"auto_scan_speed", "0"},
          {"auto_scan_dwell", "-1"},       {"auto_scan_start_X", "359.9"},
          {"auto_scan_start_Y", "-05.0"},  {"auto_scan_start_Z", "5"},
          {"auto_scan_end_X", "000.0"},    {"auto_scan_end_Y", ""},
          {"auto_scan_end_Z", "7"},        {"start_pan_position", "0x7FFFFFFF"},
          {"start_tilt_position", "-1"},   {"start_zoom_position", ""},
          {"start_focus_position", "1.5"}, {"end_pan_position", "21"},
          {"end_tilt_position", "22"},     {"end_zoom_position", "23"},
          {"end_focus_position", "24"}},
         CSetupDomeAutoScan::kIdSpeed,
         {{"auto_scan_speed", "5"}},
         {},
         4},
        {kDome,
         "Tour",
         "/ptz/tour.php",
         {{"tour_number", "2"},
          {"tour_title", "LOOP 1"},
          {"tour_type", "5"},
          {"tour_speed", "18"},
          {"tour_event_enable", "7"},
          // Three presets, a step of a kind the page does not know, three steps past the grid.
          {"tour_tourlist", TourList({"1|5", "2|3", "3|1", "9|7"}, "1|9,2|2,9|1,")},
          {"preset_list", "1,5"},
          {"tour_list", "1,2,3"},
          {"auto_scan_list", "8,9,10"}},
         CSetupDomeTour::kOstrelIdSpeed,
         {{"tour_speed", "1"}},
         {},
         0},
        // Each change of a pattern is its own request; Save sends nothing of the page.
        {kDome,
         "Pattern",
         "/ptz/pattern.php",
         {{"pattern_1_title", "P 01"},
          {"pattern_1_sec", "12.5"},
          {"pattern_1_percent", "-1"},
          {"pattern_8_title", ""},
          {"pattern_8_sec", "2147483647"}},
         0,
         {},
         {},
         -1,
         false},
        {kDome,
         "Home",
         "/ptz/home.php",
         {{"home_function", "7"},
          {"home_number", "256"},
          {"home_waiting_time", "7"},
          {"home_function_use", "2"},
          {"preset_list", "1,3,,7"},
          {"pattern_list", ""},
          {"tour_list", "4"}},
         CSetupDomeHome::kOstrelIdWaitingTime,
         {{"home_waiting_time", "10"}},
         {},
         0},
        {kDome,
         "Motor",
         "/ptz/motor.php",
         {{"motor_pt", "2"},
          {"motor_mode", "5"},
          {"motor_slow_pan", "99"},
          {"motor_slow_tilt", "-1"},
          {"motor_normal_pan", "38"},
          {"motor_normal_tilt", "0.5"},
          {"motor_turbo_pan", "19"},
          {"motor_turbo_tilt", "25"}},
         CSetupDomeMotor::kOstrelIdSlowTilt,
         {{"motor_slow_tilt", "1"}},
         {},
         1},
        {kDome,
         "View Angle",
         "/ptz/view_angle.php",
         {{"view_angle_tiltoverangle", "7"},
          {"view_angle_pan_enable", "2"},
          {"view_angle_pan_swap", "0"},
          {"view_angle_pan_autopan", "-1"},
          {"view_angle_pan_r_limit_angle", "359.99"},
          {"view_angle_pan_l_limit_angle", ""},
          {"view_angle_pan_r_limit_pos", "0xFFFFFFFF"},
          {"view_angle_pan_l_limit_pos", "-1"},
          {"view_angle_pan_r_limit_pos1", "9"}},
         CSetupDomeViewAngle::kIdTiltOverAngle,
         {{"view_angle_tiltoverangle", "1"}},
         {},
         1},
        {kDome,
         "System Menu",
         "/ptz/system_menu.php",
         {{"sys_calibration", "3"},
          {"sys_dome_answer", "-1"},
          {"sys_dome_answer_time", "0"},
          {"camera_type", ""},
          {"dome_type", "Indoor"},
          {"hw_ver", "1.2"},
          {"sw_ver", "3.4.5"}},
         CSetupDomeSysMenu::kOstrelIdAnswerTime,
         {{"sys_dome_answer_time", "3"}},
         {},
         2},
        {kDome,
         "RS485",
         "/ptz/comm.php",
         {{"comm_id", "1500"}, {"comm_protocol", "5"}, {"comm_baud", "-1"}, {"comm_parity", "2.5"}},
         CSetupDomeRS485::kOstrelIdDomeId,
         {{"comm_id", "12"}}},
        {"Device",
         "PTZ",
         "/device/ptz.php",
         {{"ptz1_enable", "2"}, {"ptz1_protocol", "5"}, {"ptz1_device", "0"}},
         setup::CSetupDevicePTZ::kIdProtocol,
         {{"ptz1_protocol", "13"}},
         {},
         5},
        {"Device",
         "RS485",
         "/device/rs485.php",
         {{"rs485_use", "ALARM"},
          {"rs485_rate", "1200"},
          {"rs485_data", "9"},
          {"rs485_stop", "0"},
          {"rs485_parity", "-1"}},
         setup::CSetupDeviceRS485::kIdRate,
         {{"rs485_rate", "9600"}},
         {},
         2},
    };
    // DomeSpec is called anew for each row, so a row starts from a plain dome and not from the
    // values an earlier row put there.
    for (const UntouchedRow& row : rows)
        ExpectUntouchedSave(row, DomeSpec("C_D"));
}

TEST_F(UntouchedDomeSave, ThePresetPagesSendWhatTheDeviceHeldAndAnEditChangesOnlyItsKey) {
    using Ae18x = ostrel::CSetupDomePresetAE;
    using Ae20x = ostrel::CSetupDomePresetAE20x;
    // The suffix is part of the row because the two camera modules show different preset pages
    // with different exposure keys: "preset_ae_iris_peak" is held and edited under "C_D" and
    // "preset_ae_slow_ae_response" under "D_D".
    const struct {
        const char* suffix;
        // The exposure lists sit on a panel inside the preset page, so a control id alone does not
        // lead to them from the page. These rows therefore end with a function that finds the list
        // to edit.
        UntouchedRow row;
    } rows[] = {
        {"C_D",
         {kDome,
          "Preset",
          "/ptz/preset.php",
          {{"preset_list", "1,3,7,255"},
           {"preset_number", "7"},
           {"preset_title", "GATE 12"},
           {"preset_dwell", "-1"},
           {"preset_focus_mode", "9"},
           {"preset_ae_mode", "9"},
           {"preset_ae_dss_limit", "-1"},
           {"preset_ae_iris_offset", "1.5"},
           {"preset_ae_iris_peak", "256"},
           {"preset_ae_gain", "99"},
           {"preset_ae_shutter_speed", "-1"},
           {"preset_ae_exposure", "2147483647"},
           {"preset_ae_blc_mode", "7"},
           {"preset_ae_wdr_level", "0.5"},
           {"preset_ae_blc_level", "-2"},
           {"preset_ae_dnn_mode", "-1"}},
          Ae18x::kIdIrisPeak,
          {{"preset_ae_iris_peak", "3"}},
          {},
          3,
          true,
          [this] {
              // The page does not exist yet when the table is built, so the lookup waits until the
              // function is called. If another kind of page is shown then, the result is null
              // instead of a list from the wrong page.
              auto* page = Shown<setup::CSetupDomePreset>();
              // Row 3 of this list sends "3" in place of the held "256"; the other exposure
              // values, such as the gain of "99", must go back as they were.
              return page ? page->OstrelExposure()->Item<QComboBox>(Ae18x::kIdIrisPeak) : nullptr;
          }}},
        {"D_D",
         {kDome,
          "Preset",
          "/ptz/preset.php",
          {{"preset_list", "1,2,300"},
           {"preset_number", "2"},
           {"preset_title", "a1"},
           {"preset_dwell", "0.5"},
           {"preset_focus_mode", "7"},
           {"preset_ae_mode", "-1"},
           {"preset_ae_slow_ae_response", "49"},
           {"preset_ae_shutter_speed", "22"},
           {"preset_ae_exposure", "-1"},
           {"preset_ae_gain", "1.5"},
           {"preset_ae_bright", "99"},
           {"preset_ae_slow_shutter", "2"},
           {"preset_ae_high_sensitivity", "-1"},
           {"preset_ae_dnn_mode", "9"},
           {"preset_ae_blc_mode", "7"}},
          Ae20x::kIdSlowAe,
          {{"preset_ae_slow_ae_response", "3"}},
          {},
          3,
          true,
          [this] {
              // This module shows its own page class with its own exposure panel, so the lookup
              // for the "C_D" row would not find this list.
              auto* page = Shown<ostrel::CSetupDomePreset20x>();
              return page ? page->Exposure20x()->Item<QComboBox>(Ae20x::kIdSlowAe) : nullptr;
          }}},
    };
    // The rows are bound by reference and their functions capture `this`, so they must not be kept
    // beyond this test.
    for (const auto& [suffix, row] : rows) {
        // Both rows name the same tab and path, so the suffix is what tells them apart in a
        // failure message.
        SCOPED_TRACE(suffix);
        ExpectUntouchedSave(row, DomeSpec(suffix));
    }
}

// The 20x dome's own pages and the title boxes it lets the user type in.
TEST_F(UntouchedDomeSave, TheTwentyTimesDomePagesSendWhatTheDeviceHeldAndAnEditChangesOnlyItsKey) {
    // Here the titles are edited as text, through control 2284 on both the Auto Scan and the Tour
    // page, so those rows give no list position. The held titles "hall 9x" and "loop 12" are in
    // lower case and must keep it when nothing is edited. The tour speed "05" would turn into "5"
    // if the page sent it as a number. On the OSD page, picking row 0 replaces the held "2" with
    // "0" and must leave the lower-case camera title alone.
    const UntouchedRow rows[] = {
        {kDome,
         "Auto Scan",
         "/ptz/autoscan.php",
         {{"auto_scan_sel_num", "18"},
          {"auto_scan_title", "hall 9x"},
          {"auto_scan_mode", "1"},
          {"auto_scan_direction", "0"},
          {"auto_scan_swap", "0"},
          {"auto_scan_speed", "2.5"},
          {"auto_scan_dwell", "100"},
          {"auto_scan_start_X", "010.0"},
          {"auto_scan_start_Y", "020.0"},
          {"auto_scan_end_X", "110.0"},
          {"auto_scan_end_Y", "120.0"},
          {"start_pan_position", "11"},
          {"start_tilt_position", "12"},
          {"start_zoom_position", "13"},
          {"start_focus_position", "14"},
          {"end_pan_position", ""},
          {"end_tilt_position", ""},
          {"end_zoom_position", ""},
          {"end_focus_position", ""}},
         2284,
         {{"auto_scan_title", "GATE"}}},
        {kDome,
         "Pattern",
         "/ptz/pattern.php",
         {{"pattern_1_title", "HOME"},
          {"pattern_1_sec", "-8"},
          {"pattern_3_title", "abc"},
          {"pattern_3_sec", "12.5"}},
         0,
         {},
         {},
         -1,
         false},
        {kDome,
         "Tour",
         "/ptz/tour.php",
         {{"tour_number", "9"},
          {"tour_title", "loop 12"},
          {"tour_type", "-1"},
          {"tour_speed", "05"},
          {"tour_tourlist", TourList({"2|3"})},
          {"preset_list", ""},
          {"tour_list", "1"},
          {"auto_scan_list", ""}},
         2284,
         {{"tour_title", "AB1"}}},
        {kDome,
         "OSD",
         "/ptz/osd.php",
         {{"osd_display", "2"}, {"osd_focus_exposure", "-1"}, {"osd_cam_title", "gate 12x"}},
         setup::CSetupDomeOSD::kOstrelIdDisplay,
         {{"osd_display", "0"}},
         {},
         0},
    };
    // "D_D" selects the 20x dome for every row, as in the second preset row; under "C_D" the same
    // tabs are tested with other controls and values.
    for (const UntouchedRow& row : rows)
        ExpectUntouchedSave(row, DomeSpec("D_D"));
}

}  // namespace untouched_dome_save_test
