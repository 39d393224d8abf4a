// Every Wistra page on a device holding unusual but valid values: a save
// without an edit sends each key exactly as the device held it, and one edit
// changes that key alone.

#include "plugin/wistra/setup_alarm_in.h"
#include "plugin/wistra/setup_alarm_out_ftp.h"
#include "plugin/wistra/setup_alarm_out_smtp.h"
#include "plugin/wistra/setup_sys_date_time.h"
#include "plugin/wistra/setup_sys_net_basic.h"
#include "plugin/wistra/setup_sys_net_ddns.h"
#include "plugin/wistra/setup_sys_net_rtp.h"
#include "plugin/wistra/setup_video.h"
#include "plugin/wistra/setup_video_4ch.h"
#include "plugin/wistra/setup_video_ae_awb.h"
#include "tests/plugin_wistra/wistra_fixture.h"

#include <gtest/gtest.h>

namespace untouched_save_test {

using setuptest::UntouchedRow;

// The account pairs ("user", "pwd") that lead every Wistra body.
constexpr size_t kAccountPairs = 2;

// A row names the tree item, the tab (null where none is selected), the page's path, the values
// the device holds, the control to edit and the pairs that this edit changes. The fields are given
// by position, so a new one has to go in the order of UntouchedRow.
std::vector<UntouchedRow> WistraRows() {
    using Basic = wistra::CSetupSysNetBasic;
    using Rtp = wistra::CSetupSysNetRTP;
    // The values are ones that a parse and rewrite would alter: net_dns "1.2.3" is no whole
    // address, ptz_port 70000 lies above 65535, and net_name "gate cam " ends in a blank. The edit
    // of one control must leave them alone, so the host name row may change net_name to "door" and
    // nothing else.
    return {
        {"Network",
         nullptr,
         "/admin/network.html",
         {{"net_dhcp", "0"},
          {"net_ip", "10.255.255.254"},
          {"net_mask", "255.254.0.0"},
          {"net_gate", ""},
          {"DNS_FromDHCP", "0"},
          {"net_domain", ""},
          {"net_dns", "1.2.3"},
          {"net_dns2", "0.0.0.0"},
          {"Name_FromDHCP", "0"},
          {"net_name", "gate cam "},
          {"rtsp_port", "65535"},
          {"http_port", "1"},
          {"https_port", "0"},
          {"ptz_port", "70000"},
          {"httphttps", "1"},
          {"net_limit", "1000"}},
         Basic::kIdHostName,
         {{"net_name", "door"}}},
        {"Network",
         "RTP",
         "/admin/rtp.html",
         {{"rtp_start", "1"},
          {"rtp_ip", "1.2.3"},
          {"rtp_port", "65535"},
          {"rtp2_start", "0"},
          {"rtp2_ip", ""},
          {"rtp2_port", "0"},
          {"rtp2_fps", "7"},
          {"rtsp_rtp_ip_mcast", "1"},
          {"rtsp_rtp_dest_ip", "239.255.255.255"},
          {"rtsp_rtp_port", "1"},
          {"rtp_ttl", "255"},
          {"net_dhcp", "1"}},
         Rtp::kIdClientPort,
         {{"rtp_port", "5004"}}},
        // The device reads its service back as "sevice-type" and takes it as
        // "service-type". Only a typed password waits for its confirmation.
        {"Network",
         "DDNS",
         "/admin/ddns.html",
         {{"DDNS_enable", "2"},
          {"sevice-type", "noip"},
          {"service-type", "noip"},
          {"host", " gate.example "},
          {"user", ""},
          {"pwd", ""},
          {"max_interval", "900"},
          {"local", "-1"}},
         wistra::CSetupSysNetDDNS::kIdHost,
         {{"host", "door.example"}}},
        {"Alarm",
         "Alarm IN",
         "/admin/alarm.html",
         {{"alarm_in_1_enable", "3"},
          {"alarm_in_1_type", "7"},
          {"alarm_in_1_time", "181"},
          {"alarm_in_2_enable", "0"},
          {"alarm_in_2_type", ""},
          {"alarm_in_2_time", "-1"}},
         wistra::CSetupAlarmIN::kIdDwell1,
         {{"alarm_in_1_time", "30"}}},
        {"Alarm",
         "Alarm OUT - FTP",
         "/admin/alarm_out.html",
         {{"ftp_enable", "2"},
          {"ftp_server", "[fd00::5]"},
          {"ftp_port", "0"},
          {"ftp_path", "/a b/"},
          {"ftp_user", "anonymous"},
          {"ftp_pass", ""},
          {"ftp_mode", "-1"},
          {"jpg_pre_timeout", "1.5"},
          {"jpg_pre_fps", "31"},
          {"jpg_pst_timeout", "65536"},
          {"jpg_pst_fps", "0"},
          {"jpg_size", "9"},
          {"jpg_color", "-2"},
          {"jpg_base_name", ""},
          {"jpg_suffix_name", "3"}},
         wistra::CSetupAlarmOutFtp::kIdBaseName,
         {{"jpg_base_name", "door"}}},
        {"Date & Time",
         nullptr,
         "/admin/time.html",
         {{"tzone", "GMT3,5"}, {"dst", "2"}, {"tsync", "2"}, {"tsrv", ""}},
         wistra::CSetupSysDateTime::kIdServer,
         {{"tsrv", "ntp.example"}}},
    };
}

// The receiver list longer than the page's ten rows, with CR LF, CR and LF line ends.
std::string LongReceiverList() {
    std::string list;
    for (int n = 1; n <= 11; ++n)
        list += (n % 2 ? "1:r" : "0:r") + std::to_string(n) + "@example.net" + (n == 4 ? "\r" : "\r\n");
    // This is the twelfth receiver, so two lie beyond the ten rows shown, and it is the only one
    // ended by a bare LF.
    return list + "1:tail@example.net\n";
}

// Rows with control 0 and no changed pairs name no edit. The pairs after the edit set up the
// device, such as its model and options, for pages that need a certain kind.
std::vector<UntouchedRow> WistraMoreRows() {
    using Smtp = wistra::CSetupAlarmOutSmtp;
    // Numeric texts are chosen so that a round trip through a number shows: "070" would come back
    // as "70", and a md_period of 1500 shown in whole seconds would lose its half second. The
    // expected text is the device's own, whatever the box displays.
    return {
        // Texts no row carries, a bit rate between the rows, a fractional frame rate.
        {"Video",
         "Basic",
         "/admin/mpeg4.html",
         {{"size", "1280x720"},
          {"mpeg4_br", "1500500"},
          {"mpeg4_filter", "soft"},
          {"mpeg4_fps", "7.5"},
          {"mpeg4_rc", "abr"},
          {"mpeg4_gov", "0"},
          {"mpeg4_pf", "hp"},
          {"enable_limit_bw", "1"},
          {"v_in_brightness", "256"},
          {"v_in_contrast", "-1"},
          {"v_in_saturation", "070"}},
         wistra::CSetupVideo::kIdBrightness,
         {{"v_in_brightness", "100"}}},
        {"Audio",
         nullptr,
         "/admin/sound.html",
         {{"snd_enable", "2"},
          {"snd_compress", "3"},
          {"snd_sr", "7"},
          {"snd_in", "5"},
          {"snd_in_gain", "300"},
          {"snd_out_gain", "-1"}},
         0,
         {},
         {{"options", "ALRM,AUD"}}},
        // A period the box shows in whole seconds, a mask in another form than the page writes.
        {"Alarm",
         "Motion",
         "/admin/alarm.html?ch=1",
         {{"md_enable", "2"},
          {"md_threshold", "2.5"},
          {"md_period", "1500"},
          {"md_down_fps", "3"},
          {"md_mask", "0xFF"}},
         0,
         {},
         {},
         -1,
         true,
         {},
         {{"ch", "1"}},
         "/admin/alarm.html"},
        {"Alarm",
         "Alarm OUT - SMTP",
         "/admin/alarm_out.html",
         {{"smtp_enable", "2"},
          {"smtp_auth_enable", "-1"},
          {"smtp_server", " mail.example "},
          {"smtp_server_port", "0"},
          {"smtp_auth_type", "5"},
          {"smtp_id", ""},
          {"smtp_pw", "p w"},
          {"fromEmail", "cam@example.net"},
          {"smtp_list", LongReceiverList()}},
         Smtp::kIdServer,
         {{"smtp_server", "smtp.example"}}},
        {"Alarm",
         "Event",
         "/admin/event.html",
         {{"motion_out_enable", "2"},
          {"motion_smtp_enable", "-1"},
          {"motion_ftp_enable", "0"},
          {"alarm_in_1_out_enable", "1"},
          {"alarm_in_1_smtp_enable", "3"},
          {"alarm_in_1_ftp_enable", "0"},
          {"alarm_in_1_preset_enable", "9"},
          {"alarm_in_2_out_enable", "0"},
          {"alarm_in_2_smtp_enable", "1"},
          {"alarm_in_2_ftp_enable", "2"},
          {"alarm_in_2_preset_enable", "0"},
          {"mandatory_out_enable", "5"},
          {"mandatory_out_mode", "9"}},
         0,
         {}},
        // A video server, whose PTZ switch the page shows.
        {"PTZ",
         "Channel 1",
         "/admin/ptz.html?ch=1",
         {{"ptz_enable", "2"},
          {"ptz_protocol", "9"},
          {"ptz_device", "31"},
          {"ptz_rate", "1200"},
          {"ptz_data", "6"},
          {"ptz_parity", "3"},
          {"ptz_stop", "0"}},
         0,
         {},
         {{"model", "eSorn"}, {"options", "ALRM,PTZ"}},
         -1,
         true,
         {},
         {{"ch", "1"}},
         "/admin/ptz.html"},
        {"Live View",
         "Source",
         "/admin/live_source.html",
         {{"live", "5"}, {"sequence_enable", "0"}, {"sync", "2"}, {"bnc", "-1"}},
         0,
         {},
         {{"model", "eSorn4CH"}}},
        // Source bits no row shows, in upper-case hexadecimal.
        {"Live View",
         "Sequence Mode",
         "/admin/live_sequence.html",
         {{"enable", "2"},
          {"type", "4"},
          {"source", "0xFF"},
          {"time0", "0"},
          {"time1", "2.5"},
          {"time2", ""},
          {"time3", "65536"},
          {"time4", "-1"}},
         0,
         {},
         {{"model", "eSorn4CH"}}},
    };
}

// The stream keys every video page reads: a GOV above twice a rate the list
// holds, or a rate the list lacks; a bit rate above the list.
setuptest::Values Stream(const char* size, const char* fps, const char* gov) {
    // Only the size, rate and GOV vary between callers; the rest is fixed.
    return {{"size", size},      {"mpeg4_br", "4000000"}, {"mpeg4_filter", "medium"},
            {"mpeg4_fps", fps},  {"mpeg4_rc", "vbr"},     {"mpeg4_gov", gov},
            {"mpeg4_pf", "asp"}, {"enable_limit_bw", "2"}};
}

// The eMIR2 camera's two tabs and the six of the 4-channel server (each on
// its own channel, a PAL input whose list stops at 25).
std::vector<UntouchedRow> WistraVideoRows() {
    using Exposure = wistra::CSetupVideoEMIR2AEAWB;
    using Stream4 = wistra::CVideoStreamPage;
    // With a rate of 30 the GOV goes up to 60, so 61 is the first value above the range. The page
    // must send it back unchanged until the GOV box itself is edited.
    setuptest::Values emir2 = Stream("720x480", "30", "61");
    emir2.emplace_back("ae_bright", "101");
    // The two rows give the model in two spellings, "eMIR2" and "e-MIR2". The doubled ampersand in
    // the second caption is the escape for a single one in a tab's text.
    std::vector<UntouchedRow> rows = {
        {"Video",
         "Basic",
         "/admin/mpeg4.html",
         emir2,
         Stream4::kIdGov,
         {{"mpeg4_gov", "10"}},
         {{"model", "eMIR2"}}},
        {"Video",
         "AE && AWB",
         "/admin/ae_awb.html",
         {{"wb", "7"}, {"wb_range", "auto"}, {"ae_ls", "2"}, {"ae_pr", "dc"}},
         Exposure::kIdRange,
         {{"wb_range", "wide"}},
         {{"model", "e-MIR2"}},
         1},
    };
    const setuptest::Values fourChannels = {{"model", "eSorn4CH"}, {"input", "pal"}};
    // Indexed by channel number, not by the order of the tabs on screen: Quad is channel 0 and
    // Sequence channel 5. The paths below use the same index, so the two arrays must stay in step.
    const char* captions[] = {"Quad", "Channel 1", "Channel 2", "Channel 3", "Channel 4", "Sequence"};
    const char* paths[] = {"/admin/mpeg4.html?ch=0", "/admin/mpeg4.html?ch=1", "/admin/mpeg4.html?ch=2",
                           "/admin/mpeg4.html?ch=3", "/admin/mpeg4.html?ch=4", "/admin/mpeg4.html?ch=5"};
    for (int channel = 0; channel <= 5; ++channel) {
        // Channels 1 to 4 have image and overlay settings; Quad and Sequence carry the stream
        // alone.
        const bool image = channel >= 1 && channel <= 4;
        // Odd channels hold 25, the top rate of a PAL input, and even ones hold 30, which that
        // list lacks. A GOV of 65535 is above twice either rate, and the capital X in "720X480"
        // has to survive as well.
        setuptest::Values held = Stream("720X480", channel % 2 ? "25" : "30", "65535");
        // The extra keys are given only to tabs with controls for them. Brightness 256 lies one
        // above the box's range of 0 to 255, contrast -1 one below it, and the blanks around "Gate
        // 1" would be lost to trimming.
        if (image)
            held.insert(held.end(), {{"v_in_brightness", "256"},
                                     {"v_in_contrast", "-1"},
                                     {"v_in_saturation", "070"},
                                     {"v_in_hue", "255"},
                                     {"t_enable", "2"},
                                     {"t_content", " Gate 1 "},
                                     {"t_location", "2"}});
        // The device holds a channel under a path with "?ch=", while the page's requests go to the
        // bare path and carry the channel as a pair in the body. The row therefore needs both
        // paths and the "ch" pair. The edit is the overlay text where there is one, else the GOV;
        // value_type is spelt out because a conditional expression cannot choose between two
        // braced lists.
        rows.push_back({"Video",
                        captions[channel],
                        paths[channel],
                        held,
                        image ? wistra::CSetup4CHVideo::kIdContent : Stream4::kIdGov,
                        {image ? setuptest::Values::value_type{"t_content", "Door"}
                               : setuptest::Values::value_type{"mpeg4_gov", "9"}},
                        fourChannels,
                        -1,
                        true,
                        {},
                        {{"ch", std::to_string(channel)}},
                        "/admin/mpeg4.html"});
    }
    return rows;
}

class UntouchedSave : public setuptest::WistraPageTest {};

// Each row starts from a default specification, so nothing set up for one page carries over to the
// next. The count of account pairs tells the check how many leading pairs of the body are not
// settings of the page.
TEST_F(UntouchedSave, EveryPageSendsWhatTheDeviceHeldAndAnEditChangesOnlyItsKey) {
    for (const UntouchedRow& row : WistraRows())
        ExpectUntouchedSave(row, setuptest::WistraSpec(), kAccountPairs);
}

// These rows are split off from the first set, and only some of them carry an edit.
TEST_F(UntouchedSave, EveryFurtherPageSendsWhatTheDeviceHeld) {
    for (const UntouchedRow& row : WistraMoreRows())
        ExpectUntouchedSave(row, setuptest::WistraSpec(), kAccountPairs);
}

// The rows bring their own model and input, so one test covers both kinds of device: two tabs of
// the camera, then channels 0 to 5 of the server.
TEST_F(UntouchedSave, EveryVideoPageOfTheCameraAndTheFourChannelServerSendsWhatTheDeviceHeld) {
    for (const UntouchedRow& row : WistraVideoRows())
        ExpectUntouchedSave(row, setuptest::WistraSpec(), kAccountPairs);
}

}  // namespace untouched_save_test
