// Every shared page of the Ostrel window (audio, event, system and network
// pages with the Ostrel tables) on a device holding unusual but valid values
// (matching no list row, out of range, fractional, negative, at a type's
// limit, empty): a save without an edit sends each key exactly as the device
// held it, and one edit changes that key alone. "Event Map" and "Maintenance"
// have no Save; their rules and uploads are requests of their own.

#include "plugin/pages/setup_audio.h"
#include "plugin/pages/setup_eout_record.h"
#include "plugin/pages/setup_system_date_time.h"
#include "plugin/pages/setup_system_info.h"
#include "plugin/pages/setup_system_net_rtp.h"
#include "tests/doubles/live_calls_double.h"
#include "tests/plugin_framework/untouched_values.h"
#include "tests/plugin_ostrel/ostrel_fixture.h"

#include <gtest/gtest.h>

namespace untouched_shared_save_test {

using setuptest::UntouchedRow;
using setuptest::Values;
namespace untouched = setuptest::untouched;

// Every option word that adds a page or tab of the Ostrel window.
const Values kOptions = {{"options", "AEAWB PTZ HTTP_NOTIFY AUD_ALERT RECORD AUD"}};

// The event pages of the Ostrel build alone.
std::vector<UntouchedRow> OstrelEventRows() {
    return {
        {"Event Out",
         "Record",
         "/event/record.php",
         {{"record_enable", "2"},
          {"record_overwrite", "-1"},
          {"record_continuous", "1"},
          {"record_stream", "2"},
          {"record_audio", "3"},
          {"record_pre_time", "1.5"},
          {"record_post_time", "-1"},
          {"record_device_type", "7"},
          {"record_id", " u "},
          {"record_passwd", ""},
          {"record_path", "/a b/"},
          {"record_size", "2.5"},
          {"record_address", "[fd00::1]"}},
         setup::CSetupEOutRecord::kIdPreTime,
         {{"record_pre_time", "5"}},
         kOptions},
        // "method" names the request, not a value.
        {"Event Out",
         "Audio Alert",
         "/event/audio_alert.php",
         {{"method", "save"}, {"audio_alert_enable", "2"}},
         0,
         {},
         kOptions},
    };
}

std::vector<UntouchedRow> SystemRows() {
    Values filter = {{"ipfilter_enable", "2"}};
    for (int n = 1; n <= 5; ++n) {
        const std::string key = "ipfilter" + std::to_string(n);
        filter.emplace_back(key + "_enable", n == 1 ? "3" : "1");
        filter.emplace_back(key + "_policy", n == 2 ? "2" : "1");
        filter.emplace_back(key + "_startip", n == 3 ? "10.0.0.300" : "10.0.0." + std::to_string(n));
        filter.emplace_back(key + "_endip", n == 4 ? "" : "10.0.1." + std::to_string(n));
    }
    return {
        {"Audio",
         nullptr,
         "/audio/audio.php",
         {{"snd1_enable", "2"},
          {"snd1_codec", "G726"},
          {"snd1_samplerate", "16000"},
          {"snd1_in_gain", "5.20"},
          {"snd1_in_mute", "-1"},
          {"snd1_out_gain", "7.0"},
          {"snd1_out_mute", "2"},
          {"snd1_2way", "3"}},
         setup::CSetupAudio::kIdInputVolume,
         {{"snd1_in_gain", "-21.00"}},
         kOptions,
         0},
        {"Information",
         nullptr,
         "/system/information.php",
         {{"device_name", " Dock 1 "},
          {"location1", ""},
          {"location2", "Hall 2"},
          {"location3", "x"},
          {"location4", "  "}},
         setup::CSetupSystemInfo::kIdLocation1,
         {{"location1", "Gate"}}},
        {"Date / Time",
         nullptr,
         "/system/time.php",
         {{"tzone", "75"},
          {"dst_enable", "2"},
          {"dst_user_enable", "1"},
          {"dst_smonth", "13"},
          {"dst_sweek", "0"},
          {"dst_sdayofweek", "7"},
          {"dst_stm", "02:30"},
          {"dst_emonth", "11"},
          {"dst_eweek", "5"},
          {"dst_edayofweek", "6"},
          {"dst_etm", "23:59"},
          {"dst_tm", "1.5"},
          {"tsyncmode", "2"},
          {"ntp_server", " pool.example.org "},
          {"ntp_interval", "7"},
          {"date_format", "4"},
          {"time_format", "0"},
          {"dt", "2026-12-31"},
          {"tm", "23:59:58"}},
         setup::CSetupSystemDateTime::kIdNtpServer,
         {{"ntp_server", "ntp.example.org"}}},
        {"Security", "IP Filtering", "/system/filtering.php", filter, 0, {}},
        {"Network",
         "RTP",
         "/system/rtp.php",
         untouched::Rtp(4),
         setup::CSetupSystemNetRTP::kIdStartPort,
         {{"rtp_start_port", "30000"}}},
    };
}

class UntouchedSharedSave : public setuptest::OstrelPageTest {
protected:
    doubles::LiveCallsRecorder live_;
};

TEST_F(UntouchedSharedSave, EveryEventPageSendsWhatTheDeviceHeldAndAnEditChangesOnlyItsKey) {
    for (const UntouchedRow& row : untouched::EventRows(kOptions))
        ExpectUntouchedSave(row, setuptest::OstrelSpec());
    for (const UntouchedRow& row : OstrelEventRows())
        ExpectUntouchedSave(row, setuptest::OstrelSpec());
    // The motion tabs' bodies lead with the method and the stream's channel.
    for (const char* tab : {"Motion Stream1", "Motion Stream4"})
        ExpectUntouchedSave({"Event In",
                             tab,
                             "/event/motion.php",
                             {{"md_enable", "2"},
                              {"md_down_fps", "3"},
                              {"md_max_width", "20"},
                              {"md_max_height", "10"},
                              {"md_rgn_count", "1"},
                              {"md_rgn1_id", "5"},
                              {"md_rgn1_name", " Gate 1 "},
                              {"md_rgn1_type", "2"},
                              {"md_rgn1_thre", "101"},
                              {"md_rgn1_sen", "-1"},
                              {"md_rgn1_time", "-1"},
                              {"md_rgn1_rgntype", "roi"},
                              {"md_rgn1_left", "40"},
                              {"md_rgn1_top", "30"},
                              {"md_rgn1_right", "120"},
                              {"md_rgn1_bottom", "90"}},
                             0,
                             {}},
                            setuptest::OstrelSpec(), 2);
}

TEST_F(UntouchedSharedSave, EverySystemPageSendsWhatTheDeviceHeldAndAnEditChangesOnlyItsKey) {
    for (const UntouchedRow& row : untouched::NetworkRows())
        ExpectUntouchedSave(row, setuptest::OstrelSpec());
    for (const UntouchedRow& row : SystemRows())
        ExpectUntouchedSave(row, setuptest::OstrelSpec());
    // Accounts change at once; Save sends the anonymous switch alone, the certificate page its mode.
    ExpectUntouchedSave({"Security", "Users", "/system/user.php", {{"anonymous", "2"}}, 0, {}},
                        setuptest::OstrelSpec());
    ExpectUntouchedSave({"Security",
                         "HTTPS",
                         "/system/https.php",
                         {{"https_mode", "0"}, {"private_cert_name", " my cert "}},
                         0,
                         {}},
                        setuptest::OstrelSpec());
}

}  // namespace untouched_shared_save_test
