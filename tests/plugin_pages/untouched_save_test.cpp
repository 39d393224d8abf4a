// Every Pardeen page on a device holding unusual but valid values (matching no
// list row, out of a control's range, at a type's limit, empty): a save without
// an edit sends each key exactly as the device held it, and one edit changes
// that key alone.

#include "plugin/pages/setup_audio.h"
#include "plugin/pages/setup_device_ptz.h"
#include "plugin/pages/setup_dome_auto_scan.h"
#include "plugin/pages/setup_dome_osd.h"
#include "plugin/pages/setup_dome_rs485.h"
#include "plugin/pages/setup_dome_tour.h"
#include "plugin/pages/setup_ein_alarm_in.h"
#include "plugin/pages/setup_ein_manual_trigger.h"
#include "plugin/pages/setup_ein_switch.h"
#include "plugin/pages/setup_eout_actions.h"
#include "plugin/pages/setup_eout_boost.h"
#include "plugin/pages/setup_eout_ftp.h"
#include "plugin/pages/setup_eout_http.h"
#include "plugin/pages/setup_eout_record.h"
#include "plugin/pages/setup_eout_smtp.h"
#include "plugin/pages/setup_event_map.h"
#include "plugin/pages/setup_event_map_pop.h"
#include "plugin/pages/setup_system_date_time.h"
#include "plugin/pages/setup_system_net_ddns.h"
#include "plugin/pages/setup_system_net_nat.h"
#include "plugin/pages/setup_system_net_push.h"
#include "plugin/pages/setup_system_net_rtp.h"
#include "plugin/pages/setup_system_net_services.h"
#include "plugin/pages/setup_video.h"
#include "tests/plugin_framework/untouched_values.h"
#include "tests/plugin_pages/pages_fixture.h"

#include <gtest/gtest.h>

namespace untouched_save_test {

using setuptest::DeviceSpec;
using setuptest::UntouchedRow;
using setuptest::Values;
namespace untouched = setuptest::untouched;

// Builds the network cases. A row gives the tree entry, the tab, the page's path, the values the
// device holds, the control to edit and the keys that edit may change; the fields after these are
// optional and include further device settings such as total_strm or options. The fields are
// positional, so a value left out in the middle must be written as {} or its default, as the first
// Zeroconf row does before its last two fields.
std::vector<UntouchedRow> PardeenRows() {
    using Nat = setup::CSetupSystemNetNAT;
    using Rtp = setup::CSetupSystemNetRTP;
    using Named = setup::CSetupSystemNetNamedService;
    using Hole = setup::CSetupSystemNetHolePunching;
    Values push;
    // Spreads the unusual values over three entries, so each key is tried in more than one state.
    // Entry 1 is off with port 0 and no user, entry 2 is on with port 65535 and a user name with
    // spaces at both ends, and entry 3 is off with an empty server. The last Live Push row below
    // uses the result and edits Entries()[1], which is entry 2 because the array counts from zero.
    for (int n = 1; n <= 3; ++n) {
        const std::string p = "live_push" + std::to_string(n);
        push.insert(push.end(),
                    {{p + "_enable", n == 2 ? "1" : "0"},
                     {p + "_server", n == 3 ? "" : "rtmp://push.example/live?k=" + std::to_string(n)},
                     {p + "_port", n == 1 ? "0" : "65535"},
                     {p + "_user", n == 2 ? " spaced user " : ""},
                     {p + "_pass", "pw" + std::to_string(n)}});
    }
    // The rows from the shared helper come first and this build's own are added behind them, so a
    // network page can be covered by both sets.
    std::vector<UntouchedRow> rows = untouched::NetworkRows();
    // Several pages appear more than once on purpose: one row holds odd values for the keys,
    // another leaves keys out of the reply, and the two put different demands on a save. An RTP
    // row lists two changed keys for one edit because the end port is derived: a start of 30000
    // gives 30040. Listing rtp_start_port alone would make that derived change look like a fault.
    const std::vector<UntouchedRow> own = {
        // The end port follows an edited start port.
        {"Network",
         "RTP",
         "/system/rtp.php",
         untouched::Rtp(3),
         Rtp::kIdStartPort,
         {{"rtp_start_port", "30000"}, {"rtp_end_port", "30040"}},
         {{"total_strm", "3"}}},
        // Two streams: the third stream's group is covered.
        {"Network",
         "RTP",
         "/system/rtp.php",
         untouched::Rtp(3),
         Rtp::kIdStartPort,
         {{"rtp_start_port", "30000"}, {"rtp_end_port", "30040"}}},
        {"Network",
         "NAT",
         "/system/nat.php",
         {{"enable_nat", "3"},
          {"nat_auto", "5"},
          {"nat_port", "65536"},
          {"nat_address", "http://[::1]:1\r\n"}},
         Nat::kIdPort,
         {{"nat_port", "8080"}}},
        // A port in the device's own spelling.
        {"Network",
         "NAT",
         "/system/nat.php",
         {{"enable_nat", "1"}, {"nat_auto", "0"}, {"nat_port", "08080"}},
         Nat::kIdPort,
         {{"nat_port", "8081"}}},
        // Devices that leave keys out of their reply.
        {"Network",
         "RTP",
         "/system/rtp.php",
         {{"rtp_mcast1_enable", "1"}},
         Rtp::kIdStartPort,
         {{"rtp_start_port", "30000"}, {"rtp_end_port", "30040"}},
         {{"total_strm", "3"}}},
        {"Network", "NAT", "/system/nat.php", {{"enable_nat", "1"}}, Nat::kIdPort, {{"nat_port", "8080"}}},
        {"Network",
         "uPnP",
         "/system/upnp.php",
         {{"net_upnp", "1"}},
         Named::kIdName,
         {{"friendly_name", "Door"}}},
        {"Network",
         "Bonjour",
         "/system/bonjour.php",
         {{"bonjour_enable", "2"}},
         Named::kIdName,
         {{"bonjour_friendly_name", "Door"}}},
        {"Network",
         "Zeroconf",
         "/system/zeroconf.php",
         {{"zeroconf_ip", "169.254.3.4"}},
         0,
         {},
         {},
         -1,
         false},
        {"Network",
         "Hole Punching",
         "/system/hole_punching.php",
         {{"hole_punching_enable", "1"}},
         Hole::kIdServer,
         {{"hole_punching_server", "rv.example.net"}},
         {{"options", "HOLE_PUNCHING"}}},
        {"Network",
         "Live Push",
         "/system/live_push.php",
         {{"live_push1_enable", "1"}, {"live_push1_port", "1935"}},
         setup::CSetupSystemNetLivePush::Entries()[0].server,
         {{"live_push1_server", "rtmp://push.example/live"}},
         {{"options", "LIVE_PUSH"}}},
        {"Network",
         "Bonjour",
         "/system/bonjour.php",
         {{"bonjour_enable", "1"}, {"bonjour_friendly_name", ""}},
         Named::kIdName,
         {{"bonjour_friendly_name", "Door"}}},
        {"Network",
         "Hole Punching",
         "/system/hole_punching.php",
         {{"hole_punching_enable", "1"},
          {"hole_punching_server", "[fd00::1]"},
          {"hole_punching_port", "0"},
          {"hole_punching_user", ""},
          {"hole_punching_pass", " p w "}},
         Hole::kIdServer,
         {{"hole_punching_server", "rv.example.net"}},
         {{"options", "HOLE_PUNCHING"}}},
        {"Network",
         "Live Push",
         "/system/live_push.php",
         push,
         setup::CSetupSystemNetLivePush::Entries()[1].port,
         {{"live_push2_port", "1935"}},
         {{"options", "LIVE_PUSH"}}},
    };
    rows.insert(rows.end(), own.begin(), own.end());
    return rows;
}

// Every option word that adds an event tab, and a model with the video-loss tab.
const Values kEventConfig = {{"options",
                              "ALARM_IN NETWORK_LOSS PIR AUD_DETECTION TAMPERING ALARM_OUT PTZ "
                              "EVENT_PUSH LIGHT EVENT_NOTI"},
                             {"model", "QE-1100"}};

// Builds the event cases whose pages have a number box to edit. They all carry kEventConfig, since
// its option words and model are what make these tabs appear; a row without it would look for a
// tab that is not there.
std::vector<UntouchedRow> PardeenEventRows() {
    using Switch = setup::CSetupEINSwitch;
    using Push = setup::CSetupEOutEventPush;
    using Notification = setup::CSetupEOutEventNotification;
    // Makes the row for an event input page with an enable switch and a dwell time. The prefix
    // forms both keys: "pir" with the extra pir_level of 7 gives pir_enable=3, pir_time=0 and
    // pir_level=7, and the edit to 20 may change pir_time alone. Extra values are appended and
    // never replace the first two, so passing a second "_time" key in more would leave the key in
    // the list twice.
    const auto dwell = [](const char* tab, const char* path, const std::string& prefix, Values more = {}) {
        Values held = {{prefix + "_enable", "3"}, {prefix + "_time", "0"}};
        held.insert(held.end(), more.begin(), more.end());
        // Every row made here edits the control Switch::kIdTime, so a page can use this helper
        // only if its time box has that id. A page with another id needs a row written out in
        // full, like the two Event Out rows below.
        return UntouchedRow{"Event In",  tab, path, held, Switch::kIdTime, {{prefix + "_time", "20"}},
                            kEventConfig};
    };
    // Some paths begin with a slash and others do not. Copy the spelling a page uses when adding a
    // row, rather than making them alike. The first argument is the tab's label and the third the
    // key prefix, and these need not resemble each other: Video Loss uses "vloss1", with the
    // channel number in it.
    return {
        dwell("On Boot", "/event/onboot.php", "onboot"),
        dwell("Video Loss", "/event/loss.php", "vloss1"),
        dwell("Network Loss", "/event/netloss.php", "netloss"),
        dwell("PIR", "event/pir.php", "pir", {{"pir_level", "7"}}),
        dwell("Audio Detection", "event/audio_detection.php", "audio_detection",
              {{"audio_detection_level", "0"}}),
        dwell("Tampering", "/event/tampering.php", "tampering"),
        {"Event Out",
         "Event Push",
         "event/event_push.php",
         {{"event_push_enable", "7"},
          {"event_push_pre_time", "11"},
          {"event_push_post_time", "-1"},
          {"event_push_server", ""},
          {"event_push_port", "65535"},
          {"event_push_user", " u "},
          {"event_push_pass", ""}},
         Push::kIdPreTime,
         {{"event_push_pre_time", "5"}},
         kEventConfig},
        {"Event Out",
         "Event Notification",
         "event/notification.php",
         {{"event_noti_enable", "2"}, {"event_noti_server", "http://[::1]:1/n"}, {"event_noti_port", "0"}},
         Notification::kIdPort,
         {{"event_noti_port", "8080"}},
         kEventConfig},
    };
}

// Pages of lists and boxes only: a save without an edit.
std::vector<UntouchedRow> PardeenListRows() {
    // Control id 0 with an empty list of changed keys marks a row that has no edit step, so only
    // the untouched save is checked. The odd values still matter: a switch held as 2 or 3 must not
    // come back as the plain 1 that a ticked box would suggest.
    return {
        {"Network",
         "Zeroconf",
         "/system/zeroconf.php",
         {{"zeroconf_enable", "2"}, {"zeroconf_ip", "169.254.1.1"}},
         0,
         {}},
        {"Event Out",
         "Light",
         "event/light.php",
         {{"light_enable", "3"}, {"light_level", "0"}},
         0,
         {},
         kEventConfig},
    };
}

// The stream, mask and audio pages.
std::vector<UntouchedRow> PardeenVideoRows() {
    // These rows pass more of the optional fields. The pairs at the end, such as ch=1 or
    // method=save, are request parameters and stand apart from the held values because the device
    // did not report them. The second mask runs from left 10 to right 5.5, and its id is "03", so
    // a page that sorted the corners or rewrote the number would be caught. Audio has no tab,
    // hence the nullptr.
    return {
        // Codecs and resolutions no row carries, a fractional GOP and frame
        // rate, a quality past its range, stream 3 on as a 2.
        {"Stream",
         "Channel1",
         "/video/video.php",
         {{"ch1_strm1_codec", "H265"},
          {"ch1_strm1_res", "4K"},
          {"ch1_strm1_bitrate", "2.5"},
          {"ch1_strm1_ratecontrol", "abr"},
          {"ch1_strm1_fps", "0"},
          {"ch1_strm1_gov", "2.5"},
          {"ch1_strm1_maxbr", "0"},
          {"ch1_strm2_res", ""},
          {"ch1_strm2_fps", "31"},
          {"ch1_strm2_quality", "101"},
          {"ch1_strm3_enable", "2"},
          {"ch1_strm3_codec", ""},
          {"ch1_strm3_res", "stream9"},
          {"ch1_strm3_bitrate", "-1"},
          {"ch1_strm3_ratecontrol", "CBR"},
          {"ch1_strm3_fps", "7.5"},
          {"ch1_strm3_gov", "121"}},
         setup::CSetupVideo::kIdQuality2,
         {{"ch1_strm2_quality", "50"}},
         {},
         -1,
         true,
         {},
         {{"ch", "1"}}},
        {"Privacy Masking",
         "Channel 1",
         "/video/masking.php",
         {{"masking_enable", "1.5"},
          {"masking_max_width", "704"},
          {"masking_max_height", "480"},
          {"masking_count", "2"},
          {"masking1_id", "9"},
          {"masking1_name", " front door "},
          {"masking1_left", "-5"},
          {"masking1_top", "0.5"},
          {"masking1_right", "2147483647"},
          {"masking1_bottom", "480"},
          {"masking2_id", "03"},
          {"masking2_name", "x"},
          {"masking2_left", "10"},
          {"masking2_top", "10"},
          {"masking2_right", "5.5"},
          {"masking2_bottom", "5"}},
         0,
         {},
         {{"options", "MASK"}},
         -1,
         true,
         {},
         {{"method", "save"}, {"ch", "1"}}},
        // A codec, sample rate, input and volumes no row carries; switches
        // neither 0 nor 1; the automatic gain of a device without its box.
        {"Audio",
         nullptr,
         "/audio/audio.php",
         {{"snd1_enable", "2"},
          {"snd1_codec", "AAC"},
          {"snd1_samplerate", "16000"},
          {"snd1_bitrate", "48"},
          {"snd1_in_gain", "-13"},
          {"snd1_in_mute", "-1"},
          {"snd1_out_gain", "1.5"},
          {"snd1_out_mute", "0"},
          {"snd1_in", "2"},
          {"snd1_in_auto", "1"},
          {"snd1_2way", "3"}},
         setup::CSetupAudio::kIdInputVolume,
         {{"snd1_in_gain", "12"}},
         {{"options", "AUD_ALERT"}},
         0},
    };
}

// The further event pages: regions, clips, recording and the boost.
std::vector<UntouchedRow> PardeenMoreEventRows() {
    // Works on a copy, as kEventConfig is const and other rows depend on its word list staying as
    // it is.
    Values config = kEventConfig;
    // Relies on "options" being the first pair of kEventConfig: with the model first, the words
    // would be added to the model name instead. The leading space is needed too, because without
    // it the last word and the first new one would join into "EVENT_NOTIAUD_ALERT" and neither
    // option would be present.
    config[0].second += " AUD_ALERT RECORD BOOST AUD";
    // Motion and Audio Alert are saved without an edit, while Record and Boost also change one box
    // each. Boost holds keys of two families, boost_* and ch1_strm*, and its edit falls in the
    // second: ch1_strm2_quality goes from 101 to 60 while boost_quality must stay 0. Mixing up the
    // two quality keys would therefore show in the result.
    return {
        {"Event In",
         "Motion",
         "/event/motion.php",
         {{"md_enable", "2.5"},
          {"md_max_width", "44"},
          {"md_max_height", "30"},
          {"md_rgn_count", "1"},
          {"md_rgn1_id", "12"},
          {"md_rgn1_name", " gate "},
          {"md_rgn1_type", "2"},
          {"md_rgn1_thre", "0"},
          {"md_rgn1_sen", "99.5"},
          {"md_rgn1_time", "-1"},
          {"md_rgn1_rgntype", "grid"},
          {"md_rgn1_left", "0.25"},
          {"md_rgn1_top", "-2"},
          {"md_rgn1_right", "44"},
          {"md_rgn1_bottom", "31"}},
         0,
         {},
         config,
         -1,
         true,
         {},
         {{"method", "save"}, {"ch", "1"}}},
        {"Event Out",
         "Audio Alert",
         "/event/audio_alert.php",
         {{"audio_alert_enable", "2"}, {"audio_alert_file1", "chime.wav"}, {"audio_alert_size1", "-1"}},
         0,
         {},
         config,
         -1,
         true,
         {},
         {{"method", "save"}}},
        {"Event Out",
         "Record",
         "/event/record.php",
         {{"record_enable", "2"},
          {"record_overwrite", "-1"},
          {"record_continuous", "7"},
          {"record_stream", "4"},
          {"record_audio", "-1"},
          {"record_pre_time", "2.5"},
          {"record_post_time", "86401"},
          {"record_device_type", "3"},
          {"record_address", "//[fd00::9]/share"},
          {"record_id", ""},
          {"record_passwd", " p "},
          {"record_path", "/a b/"},
          {"record_size", "0"}},
         setup::CSetupEOutRecord::kIdPostTime,
         {{"record_post_time", "30"}},
         config},
        {"Event Out",
         "Boost",
         "/event/boost.php",
         {{"boost_enable", "2"},
          {"boost_stream", "2"},
          {"boost_framerate", "31"},
          {"boost_bitrate", "150"},
          {"boost_quality", "0"},
          {"ch1_strm1_maxfps", "30"},
          {"ch1_strm2_maxfps", "15"},
          {"ch1_strm2_fps", "7.5"},
          {"ch1_strm2_quality", "101"},
          {"ch1_strm1_maxbr", "4000"}},
         setup::CSetupEOutBoost::kIdQuality2,
         {{"ch1_strm2_quality", "60"}},
         config},
    };
}

// A tour of the grid's 42 steps: a preset, an unknown kind and empty ones.
std::string TourSteps() {
    // Two steps are already in this string, so the loop counts from 2 and adds forty more to reach
    // 42. A list of any other length would not come back as it was held, because the grid fills a
    // short one with empty steps.
    std::string steps = "1|5,9|2,";
    for (int n = 2; n < 42; ++n)
        steps += "0|255,";
    // Every step ends in a comma, the last one included, and that final comma is part of the text
    // the save is compared with.
    return steps;
}

// The PTZ device pages and the dome's tabs (a "T2?C" model).
std::vector<UntouchedRow> PardeenDeviceRows() {
    // Two device descriptions, since the tabs depend on different things: the Device pages on the
    // PTZ option word, the Dome Configuration tabs on the model type. A row given the wrong one
    // would not find its page.
    const Values ptz = {{"options", "PTZ"}};
    const Values dome = {{"model_type", "T2PC"}};
    // The two RS485 rows are different pages. The one under Device uses /device/rs485.php and
    // rs485_* keys, the one under Dome Configuration uses /ptz/comm.php and comm_* keys. Values
    // that are not numbers, such as the "x" in auto_scan_start_Z, or that are empty, such as
    // motor_turbo_tilt, must also come back as text and not turn into 0.
    return {
        {"Device",
         "PTZ",
         "/device/ptz.php",
         {{"ptz1_enable", "2"}, {"ptz1_protocol", "12"}, {"ptz1_device", "300"}},
         setup::CSetupDevicePTZ::kIdDevice,
         {{"ptz1_device", "7"}},
         ptz},
        {"Device",
         "RS485",
         "/device/rs485.php",
         {{"rs485_use", "NONE"},
          {"rs485_rate", "1200"},
          {"rs485_data", "9"},
          {"rs485_parity", "3"},
          {"rs485_stop", "0"}},
         setup::CSetupDeviceRS485::kIdRate,
         {{"rs485_rate", "2400"}},
         ptz,
         0},
        {"Dome Configuration",
         "RS485",
         "/ptz/comm.php",
         {{"comm_id", "1000"}, {"comm_protocol", "10"}, {"comm_baud", "-1"}, {"comm_parity", "2"}},
         setup::CSetupDomeRS485::kIdDomeId,
         {{"comm_id", "12"}},
         dome},
        {"Dome Configuration",
         "OSD",
         "/ptz/osd.php",
         {{"osd_display", "2"},
          {"osd_preset_title", "7"},
          {"osd_trace", "-1"},
          {"osd_line_color", "9"},
          {"osd_bounding_box", "0"},
          {"osd_view_a_title", "1"},
          {"osd_blending", "7"},
          {"osd_af_ae", "2"},
          {"osd_date_time", "1"},
          {"osd_view_direction", "0"},
          {"osd_cam_title", "Long camera title"}},
         setup::CSetupDomeOSD::kIdCameraTitle,
         {{"osd_cam_title", "DOOR"}},
         dome},
        {"Dome Configuration",
         "Motor",
         "/ptz/motor.php",
         {{"motor_pt", "2"},
          {"motor_mode", "-1"},
          {"motor_slow_pan", "99"},
          {"motor_slow_tilt", "0"},
          {"motor_normal_pan", "1.5"},
          {"motor_normal_tilt", "64"},
          {"motor_turbo_pan", "255"},
          {"motor_turbo_tilt", ""}},
         0,
         {},
         dome},
        {"Dome Configuration",
         "System Menu",
         "/ptz/system_menu.php",
         {{"sys_calibration", "2"},
          {"sys_menu_time_out", "-1"},
          {"sys_dome_answer", "17"},
          {"sys_passwd_use", "1"}},
         0,
         {},
         dome},
        {"Dome Configuration",
         "Home",
         "/ptz/home_function.php",
         {{"home_function", "9"},
          {"home_number", "300"},
          {"home_waiting_time", "-1"},
          {"home_function_use", "2"},
          {"home_boot_function", "0"},
          {"home_boot_function_number", "0"},
          {"home_boot_function_use", "1"}},
         0,
         {},
         dome},
        {"Dome Configuration",
         "View Angle",
         "/ptz/view_angle.php",
         {{"view_angle_flip", "3"},
          {"view_angle_tiltoverangle", "-1"},
          {"view_angle_pan_enable", "2"},
          {"view_angle_pan_swap", "0"},
          {"view_angle_pan_autopan", "1"},
          {"view_angle_pan_r_limit_angle", "359.5"},
          {"view_angle_pan_r_limit_pos1", "-1"},
          {"view_angle_pan_r_limit_pos2", "65535"},
          {"view_angle_pan_r_limit_pos3", ""},
          {"view_angle_pan_l_limit_angle", "-10"},
          {"view_angle_pan_l_limit_pos1", "0"},
          {"view_angle_pan_l_limit_pos2", "1"},
          {"view_angle_pan_l_limit_pos3", "2"}},
         0,
         {},
         dome},
        {"Dome Configuration",
         "Auto Scan",
         "/ptz/auto_scan.php",
         {{"auto_scan_sel_num", "1"},    {"auto_scan_title", " scan one "}, {"auto_scan_mode", "5"},
          {"auto_scan_direction", "-1"}, {"auto_scan_swap", "2"},           {"auto_scan_speed", "65"},
          {"auto_scan_dwell", "2.5"},    {"auto_scan_start_X", "359.9"},    {"auto_scan_start_Y", "-5"},
          {"auto_scan_start_Z", "x"},    {"auto_scan_end_X", "0"},          {"auto_scan_end_Y", "90"},
          {"auto_scan_end_Z", "1.5"},    {"start_pan_position", "-1"},      {"start_tilt_position", "65535"},
          {"start_zoom_position", ""},   {"start_focus_position", "7"},     {"end_pan_position", "1"},
          {"end_tilt_position", "2"},    {"end_zoom_position", "3"},        {"end_focus_position", "4"}},
         setup::CSetupDomeAutoScan::kIdTitle,
         {{"auto_scan_title", "Gate"}},
         dome},
        // The grid's 42 steps: a shorter list goes back filled with empty steps.
        {"Dome Configuration",
         "Tour",
         "/ptz/tour.php",
         {{"tour_number", "1"},
          {"tour_title", ""},
          {"tour_type", "4"},
          {"tour_speed", "18"},
          {"tour_event_enable", "2"},
          {"tour_tourlist", TourSteps()}},
         setup::CSetupDomeTour::kIdTitle,
         {{"tour_title", "Round"}},
         dome},
    };
}

// The system pages.
std::vector<UntouchedRow> PardeenSystemRows() {
    Values filter = {{"ipfilter_enable", "2"}};
    for (int i = 1; i <= 5; ++i) {
        const std::string p = "ipfilter" + std::to_string(i);
        filter.insert(filter.end(), {{p + "_enable", i == 1 ? "3" : "0"},
                                     {p + "_policy", i == 2 ? "7" : "1"},
                                     {p + "_startip", i == 3 ? "fd00::1" : "10.0.0." + std::to_string(i)},
                                     {p + "_endip", i == 4 ? "" : "10.0.1.300"}});
    }
    // The second IP Filtering row reports a single key, ipfilter2_startip, so the page has to cope
    // with the remaining rules and the main switch being absent. The Date / Time row holds a day
    // that does not exist, 2026-02-30, and edits only the time server's name. The Wireless rows
    // end with a second path, different from the one that names the page, and lose their meaning
    // if that last field is dropped or shifted.
    return {
        {"Security", "Users", "/system/user.php", {{"anonymous", "2"}, {"list", "admin:0:1"}}, 0, {}},
        {"Security",
         "HTTPS",
         "/system/https.php",
         {{"https_mode", "5"}, {"private_cert_name", ""}, {"private_cert_time", ""}},
         0,
         {}},
        {"Security", "IP Filtering", "/system/filtering.php", filter, 0, {}},
        {"Security", "IP Filtering", "/system/filtering.php", {{"ipfilter2_startip", "10.0.0.2"}}, 0, {}},
        // No mode reported: nothing goes out, and the window keeps its TLS.
        {"Security", "HTTPS", "/system/https.php", {{"private_cert_name", ""}}, 0, {}, {}, -1, false},
        // Synchronised by a time server: the device's clock is not the page's to send.
        {"Date / Time",
         nullptr,
         "/system/time.php",
         {{"tzone", "99"},
          {"dst_enable", "2"},
          {"dst_user_enable", "1"},
          {"dst_smonth", "13"},
          {"dst_sweek", "0"},
          {"dst_sdayofweek", "8"},
          {"dst_stm", "25:70"},
          {"dst_emonth", "0"},
          {"dst_eweek", "6"},
          {"dst_edayofweek", "-1"},
          {"dst_etm", "1:5"},
          {"dst_tm", "1.5"},
          {"tsyncmode", "2"},
          {"dt", "2026-02-30"},
          {"tm", "24:00:00"},
          {"ntp_server", " [fd00::123] "},
          {"ntp_interval", "7"},
          {"date_format", "3"},
          {"time_format", "-1"}},
         setup::CSetupSystemDateTime::kIdNtpServer,
         {{"ntp_server", "ntp.example"}}},
        {"Network",
         "Wireless",
         "/system/wireless.php",
         {{"wireless_dhcp", "2"},
          {"wireless_ip", "10.0.0.300"},
          {"wireless_mask", ""},
          {"wireless_gateway", "fd00::1"},
          {"wireless_dns", "1.2.3.4"}},
         0,
         {},
         {{"options", "WIRELESS"}},
         -1,
         true,
         {},
         {},
         "/system/wireless_setup.php"},
        {"Network",
         "Wireless",
         "/system/wireless.php",
         {{"wireless_ip", "192.168.10.20"}},
         0,
         {},
         {{"options", "WIRELESS"}},
         -1,
         true,
         {},
         {},
         "/system/wireless_setup.php"},
    };
}

// Adds no state of its own. GoogleTest makes a new fixture object for each test, so nothing held
// in it carries over from one test to another, though the rows inside one test share the same
// object.
class UntouchedSave : public setuptest::PardeenPageTest {};

TEST_F(UntouchedSave, EveryPageSendsWhatTheDeviceHeldAndAnEditChangesOnlyItsKey) {
    // The vector returned by the call lives until the loop ends, so row may safely be a reference
    // into it. The same holds for the other loops over these builders.
    for (const UntouchedRow& row : PardeenRows())
        ExpectUntouchedSave(row);
}

TEST_F(UntouchedSave, EveryEventPageSendsWhatTheDeviceHeldAndAnEditChangesOnlyItsKey) {
    // The shared event rows receive this build's configuration as an argument, because the option
    // words that bring up the tabs are not the helper's to know. The two loops after this one add
    // the pages declared above, first those with an edit and then those without.
    for (const UntouchedRow& row : untouched::EventRows(kEventConfig))
        ExpectUntouchedSave(row);
    for (const UntouchedRow& row : PardeenEventRows())
        ExpectUntouchedSave(row);
    for (const UntouchedRow& row : PardeenListRows())
        ExpectUntouchedSave(row);
}

TEST_F(UntouchedSave, EveryVideoAndAudioPageSendsWhatTheDeviceHeld) {
    for (const UntouchedRow& row : PardeenVideoRows())
        ExpectUntouchedSave(row);
}

TEST_F(UntouchedSave, EveryFurtherEventPageSendsWhatTheDeviceHeld) {
    // These rows stay out of the earlier event test because they need the longer option list built
    // in PardeenMoreEventRows.
    for (const UntouchedRow& row : PardeenMoreEventRows())
        ExpectUntouchedSave(row);
}

TEST_F(UntouchedSave, EveryDevicePageAndDomeTabSendsWhatTheDeviceHeld) {
    for (const UntouchedRow& row : PardeenDeviceRows())
        ExpectUntouchedSave(row);
}

TEST_F(UntouchedSave, EverySystemPageSendsWhatTheDeviceHeld) {
    for (const UntouchedRow& row : PardeenSystemRows())
        ExpectUntouchedSave(row);
}

// The event map saves through its rule dialog: Modify, then Save untouched,
// sends the rule as the device held it; a new name changes that key alone.
TEST_F(UntouchedSave, TheEventMapRuleDialogSendsWhatTheDeviceHeld) {
    using Pop = setup::CSetupEventMapPop;
    const char* const rulePath = "/event/event_pop.php";
    // This list plays two parts: it is turned into the device's reply, and later it is what the
    // sent values are compared with. The id "0500" keeps its leading zero and the name its outer
    // spaces, so a dialog that parsed or trimmed them would be noticed.
    Values rule = {{"event_in_id", "0500"},
                   {"event_name", " Hall "},
                   {"event_out_smtp", "2"},
                   {"event_out_smtp_title", ""},
                   {"event_out_smtp_msg", "See camera"},
                   {"event_out_ftp", "0"},
                   {"event_out_http", "7"},
                   {"event_out_http_msg", "x=y"},
                   {"event_out_alarm", "1"},
                   {"event_out_audio", "-1"},
                   {"event_out_audio_file", "4"},
                   {"event_out_preset", "1"},
                   {"event_out_preset_num", "17"},
                   {"event_out_preset_home", "3"},
                   {"event_out_record", "1"},
                   {"event_out_privacy_mask", "1"},
                   {"event_out_event_push", "0"},
                   {"event_out_light", "2"},
                   {"event_out_event_noti", "1"},
                   {"event_out_boost", "5"}};
    // Entry 3 gets -1, the other odd entries 1 and the even ones 0, which gives 1, 0, -1, 0, 1, 0,
    // 1, 0 for entries 1 to 8.
    for (int n = 1; n <= 8; ++n)
        rule.emplace_back("event_out_smtp_en" + std::to_string(n), n == 3 ? "-1" : n % 2 ? "1" : "0");
    // The status and event_in_name are given in the reply only. They are not in rule, so they are
    // not among the values a save is expected to return.
    std::string reply = "res=200&event_in_name=Motion";
    // Values are joined as they are, without escaping. The message "x=y" gives
    // "&event_out_http_msg=x=y", so only the first equals sign separates key from value. A value
    // containing "&" could not be added here, as it would read as the start of another pair.
    for (const auto& [key, value] : rule)
        reply += "&" + key + "=" + value;
    DeviceSpec spec;
    spec.Set("options", "AUD_ALERT PTZ ALARM_OUT EVENT_PUSH LIGHT RECORD EVENT_NOTI BOOST");
    // The list shows the name as "Hall" while the rule itself holds " Hall " with spaces. A dialog
    // that filled its name box from the list row would therefore send a different text from the
    // one expected.
    spec.Page("/event/map.php", {{"event_list", "0500|Hall|Motion|All"}});
    // One reply is scripted for each of the two times the dialog is opened below. Both are the
    // original rule, so the second round starts from the same values as the first.
    spec.Page(rulePath).Reply("app=get&method=modify", reply).Reply("app=get&method=modify", reply);
    ASSERT_NE(Open(spec), nullptr);
    Click("Event Map");
    ASSERT_NE(Shown<setup::CSetupEventMap>(), nullptr);
    // Added only now, after the reply was put together: the save sends method=modify, but the
    // device never reports it as a value. Moved above the loop, it would become part of the reply.
    rule.emplace_back("method", "modify");

    // Runs one round through the dialog and returns the point in the request log from which its
    // requests count. An empty name means that nothing is typed, so this helper cannot be used to
    // test clearing the name.
    const auto modify = [&](const QString& name) {
        // A save reloads the list, which ends the selection.
        SelectReportRow(setup::CSetupEventMap::kIdList, 0);
        // Taken after the row is selected and before Modify is clicked, so what is examined later
        // belongs to this round and not to the one before.
        const size_t mark = Mark();
        // The click that opens the dialog and the actions inside it are handed over together, as
        // the dialog is modal. This must be EXPECT_TRUE and not ASSERT_TRUE: a fatal assertion
        // returns without a value, which does not compile in a lambda that returns mark.
        EXPECT_TRUE(WithModal<Pop>([&] { ClickControl(setup::CSetupEventMap::kIdModify); },
                                   [&](Pop& pop) {
                                       if (!name.isEmpty()) TypeInto(pop.Item<QLineEdit>(Pop::kIdName), name);
                                       // Presses the dialog's own Save button; the page's Save()
                                       // used in the other tests plays no part in sending a rule.
                                       pop.Item<QAbstractButton>(Pop::kIdSave)->click();
                                   }));
        return mark;
    };
    size_t mark = modify({});
    // Guards the comparison that follows. If the dialog had sent nothing, there would be no pair
    // that could differ, and an empty list of differences would prove nothing.
    EXPECT_FALSE(SetPairsSince(mark, rulePath).empty());
    EXPECT_EQ(SentUnlikeHeld(mark, rulePath, rule), std::vector<std::string>());

    mark = modify(QStringLiteral("Gate"));
    // Changes the expected name in place and leaves the other entries, method included, as they
    // were. The check below thus covers both halves: the new name must be sent, and the remaining
    // keys must still match the first reply.
    setuptest::SetValue(rule, "event_name", "Gate");
    EXPECT_FALSE(SetPairsSince(mark, rulePath).empty());
    EXPECT_EQ(SentUnlikeHeld(mark, rulePath, rule), std::vector<std::string>());
}

// The analytic page saves a rule of a chosen preset only: a load shows none
// chosen, and a save without an edit sends nothing.
TEST_F(UntouchedSave, TheAnalyticPageSendsNothingWithoutAChosenRule) {
    DeviceSpec spec;
    spec.Set("model", "QN-2400A");
    // The held values are odd in the same way as on the other pages, and function_list has an
    // empty entry between 1 and 2. None of this may reach a save as long as no rule is chosen.
    spec.Page("event/analytic.php", {{"analytics_enable", "2"},
                                     {"analytics_function", "9"},
                                     {"max_width", "0"},
                                     {"sensitivity", "2.5"},
                                     {"return_time", "-4"},
                                     {"function_list", "1,,2,3"}});
    ASSERT_NE(Open(spec), nullptr);
    Click("Event In");
    SelectTab("Analytic");
    ASSERT_NE(Shown(), nullptr);
    // Set after the page has loaded and its tab is open, so only requests caused by the save are
    // looked at.
    const size_t mark = Mark();
    Save();
    // Here an empty result is the expected one, the opposite of the rule dialog test, where a save
    // without any pairs is a failure. Comparing with an empty list instead of just asking for its
    // size lets a failure print the pairs that were sent.
    EXPECT_EQ(SetPairsSince(mark, "event/analytic.php"),
              (std::vector<std::pair<std::string, std::string>>{}));
}

}  // namespace untouched_save_test
