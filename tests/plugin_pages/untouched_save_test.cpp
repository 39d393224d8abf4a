// Every Pardeen page on a device holding unusual but valid values (matching no
// list row, out of a control's range, at a type's limit, empty): a save without
// an edit sends each key exactly as the device held it, and one edit changes
// that key alone.

#include "plugin/pages/setup_ein_alarm_in.h"
#include "plugin/pages/setup_ein_manual_trigger.h"
#include "plugin/pages/setup_ein_switch.h"
#include "plugin/pages/setup_eout_actions.h"
#include "plugin/pages/setup_eout_ftp.h"
#include "plugin/pages/setup_eout_http.h"
#include "plugin/pages/setup_eout_smtp.h"
#include "plugin/pages/setup_system_net_ddns.h"
#include "plugin/pages/setup_system_net_nat.h"
#include "plugin/pages/setup_system_net_network.h"
#include "plugin/pages/setup_system_net_push.h"
#include "plugin/pages/setup_system_net_qos.h"
#include "plugin/pages/setup_system_net_rtp.h"
#include "plugin/pages/setup_system_net_services.h"
#include "tests/plugin_pages/pages_fixture.h"

#include <gtest/gtest.h>

namespace untouched_save_test {

using setuptest::UntouchedRow;
using setuptest::Values;

std::vector<UntouchedRow> PardeenRows() {
    using Ddns = setup::CSetupSystemNetDDNS;
    using Nat = setup::CSetupSystemNetNAT;
    using Qos = setup::CSetupSystemNetQOS;
    using Rtp = setup::CSetupSystemNetRTP;
    using Named = setup::CSetupSystemNetNamedService;
    using Hole = setup::CSetupSystemNetHolePunching;
    Values push;
    for (int n = 1; n <= 3; ++n) {
        const std::string p = "live_push" + std::to_string(n);
        push.insert(push.end(),
                    {{p + "_enable", n == 2 ? "1" : "0"},
                     {p + "_server", n == 3 ? "" : "rtmp://push.example/live?k=" + std::to_string(n)},
                     {p + "_port", n == 1 ? "0" : "65535"},
                     {p + "_user", n == 2 ? " spaced user " : ""},
                     {p + "_pass", "pw" + std::to_string(n)}});
    }
    Values rtp = {{"rtp_start_port", "65000"}, {"rtp_end_port", "65535"}};
    for (int n = 1; n <= 3; ++n) {
        const std::string key = "rtp_mcast" + std::to_string(n);
        rtp.emplace_back(key + "_enable", n == 2 ? "0" : "1");
        rtp.emplace_back(key + "_ip", n == 1 ? "239.255.255.255" : n == 2 ? "" : "1.2.3");
        rtp.emplace_back(key + "_port", n == 1 ? "65535" : n == 2 ? "0" : "70000");
        rtp.emplace_back(key + "_ttl", n == 1 ? "255" : n == 2 ? "0" : "300");
        rtp.emplace_back(key + "_always_enable", n == 3 ? "0" : "1");
    }
    return {
        // Off-list radio values, an IPv6 DNS server and a short address the
        // fields cannot show, ports out of range, switches neither 0 nor 1.
        // The window follows a saved HTTP port: it stays the device's.
        {"Network",
         "Network",
         "/system/network.php",
         {{"net_dhcp", "2"},
          {"net_ip", "10.0.0.300"},
          {"net_mask", "255.255.255.255"},
          {"net_gateway", ""},
          {"dns_dhcp", "7"},
          {"dns_domain", ""},
          {"net_dns", "fd00::2"},
          {"net_dns2", "1.2.3"},
          {"http_port", "{port}"},
          {"https_port", "0"},
          {"rtsp_port", "70000"},
          {"net_ipv6", "2"},
          {"net_ipv6addr", "fe80::1/64"},
          {"net_arp", "-1"},
          {"net_hostname", " cam 1 "},
          {"net_limit", "1000"}},
         setup::CSetupSystemNetNetwork::kIdHostName,
         {{"net_hostname", "door"}}},
        {"Network",
         "QoS",
         "/system/qos.php",
         {{"dscp_stream", "63"},
          {"dscp_event", "0"},
          {"dscp_management", "64"},
          {"net_ctrl_enable", "1"},
          {"net_ctrl_mode", "7"},
          {"control_method", "9"},
          {"net_limit", "65536"}},
         Qos::kIdDscpStream,
         {{"dscp_stream", "10"}}},
        // The end port follows an edited start port.
        {"Network",
         "RTP",
         "/system/rtp.php",
         rtp,
         Rtp::kIdStartPort,
         {{"rtp_start_port", "30000"}, {"rtp_end_port", "30040"}},
         {{"total_strm", "3"}}},
        // Two streams: the third stream's group is covered.
        {"Network",
         "RTP",
         "/system/rtp.php",
         rtp,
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
        {"Network",
         "DDNS",
         "/system/ddns.php",
         {{"net_ddns", "1"},
          {"ddns_server", "other.example"},
          {"ddns_host", "gate.example.net"},
          {"ddns_user", " o w "},
          {"ddns_pwd", ""},
          {"ddns_interval", "7"},
          {"ddns_local", "0"},
          {"ddns_result", "Registered"}},
         Ddns::kIdHost,
         {{"ddns_host", "door"}}},
        {"Network",
         "uPnP",
         "/system/upnp.php",
         {{"net_upnp", "1"}, {"friendly_name", " Lobby cam (north) "}},
         Named::kIdName,
         {{"friendly_name", "Door"}}},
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
}

// Every option word that adds an event tab, and a model with the video-loss tab.
const Values kEventConfig = {{"options",
                              "ALARM_IN NETWORK_LOSS PIR AUD_DETECTION TAMPERING ALARM_OUT PTZ "
                              "EVENT_PUSH LIGHT EVENT_NOTI"},
                             {"model", "QE-1100"}};

std::vector<UntouchedRow> PardeenEventRows() {
    using Switch = setup::CSetupEINSwitch;
    using Trigger = setup::CSetupEINManualTrigger;
    using Smtp = setup::CSetupEOutSMTP;
    using Ftp = setup::CSetupEOutFTP;
    using Http = setup::CSetupEOutHTTP;
    using Push = setup::CSetupEOutEventPush;
    using Notification = setup::CSetupEOutEventNotification;
    const auto dwell = [](const char* tab, const char* path, const std::string& prefix, Values more = {}) {
        Values held = {{prefix + "_enable", "3"}, {prefix + "_time", "0"}};
        held.insert(held.end(), more.begin(), more.end());
        return UntouchedRow{"Event In",  tab, path, held, Switch::kIdTime, {{prefix + "_time", "20"}},
                            kEventConfig};
    };
    Values smtp = {{"smtp_enable", "2"},
                   {"smtp_auth_enable", "-1"},
                   {"smtp_server", " mail.example "},
                   {"smtp_server_port", "65536"},
                   {"smtp_user", ""},
                   {"smtp_pass", "p w"},
                   {"smtp_interval", "2.5"},
                   {"smtp_limit", "2147483647"},
                   {"smtp_auth_type", "7"},
                   {"smtp_use_server", "5"},
                   {"smtp_sender", "cam@example.net"}};
    for (int n = 1; n <= 8; ++n)
        smtp.emplace_back("smtp_receiver_list" + std::to_string(n), n == 8 ? "last@example.net" : "");
    return {
        dwell("On Boot", "/event/onboot.php", "onboot"),
        {"Event In",
         "Alarm In",
         "/event/alarm_in.php",
         {{"alarm_in_1_enable", "2"},
          {"alarm_in_1_type", "nc"},
          {"alarm_in_1_time", "181"},
          {"alarm_in_2_enable", "0"},
          {"alarm_in_2_type", "No"},
          {"alarm_in_2_time", "-1"},
          {"alarm_in_count", "1"}},
         setup::CSetupEINAlarmIN::kIdTime1,
         {{"alarm_in_1_time", "30"}},
         kEventConfig},
        {"Event In",
         "Manual Trigger",
         "/event/trigger.php",
         {{"trigger1_enable", "5"},
          {"trigger1_time", "2.5"},
          {"trigger2_enable", "0"},
          {"trigger2_time", "181"},
          {"trigger3_enable", "1"},
          {"trigger3_time", "2147483647"},
          {"trigger4_enable", "-1"},
          {"trigger4_time", "-4"}},
         Trigger::TimeId(3),
         {{"trigger3_time", "30"}},
         kEventConfig},
        dwell("Video Loss", "/event/loss.php", "vloss1"),
        dwell("Network Loss", "/event/netloss.php", "netloss"),
        dwell("PIR", "event/pir.php", "pir", {{"pir_level", "7"}}),
        dwell("Audio Detection", "event/audio_detection.php", "audio_detection",
              {{"audio_detection_level", "0"}}),
        dwell("Tampering", "/event/tampering.php", "tampering"),
        {"Event Out",
         "SMTP",
         "/event/smtp.php",
         smtp,
         Smtp::kIdSender,
         {{"smtp_sender", "door@example.net"}},
         kEventConfig},
        {"Event Out",
         "FTP && JPEG",
         "/event/ftp.php",
         {{"ftp_enable", "4"},
          {"ftp_server", "[fd00::5]"},
          {"ftp_port", "0"},
          {"ftp_mode", "2"},
          {"ftp_user", ""},
          {"ftp_pass", " "},
          {"ftp_path", "/a b/"},
          {"jpg_pre_timeout", "1.5"},
          {"jpg_pre_fps", "-1"},
          {"jpg_pst_timeout", "65536"},
          {"jpg_pst_fps", "31"},
          {"jpg_base_name", ""},
          {"ftp_anonymous", "9"},
          {"jpg_suffix_name", "3"},
          {"jpg_quality", "2.5"},
          {"jpg_size", "8K"}},
         Ftp::kIdPrefix,
         {{"jpg_base_name", "door"}},
         kEventConfig},
        {"Event Out",
         "HTTP Server",
         "/event/http_server.php",
         {{"http_nt_enable", "2"},
          {"http_nt_server", "http://[fd00::1]:8080/hook?a"},
          {"http_nt_user", ""},
          {"http_nt_pass", " pw "},
          {"http_nt_msg", "not sent"},
          {"http_nt_port", "65536"}},
         Http::kIdPort,
         {{"http_nt_port", "81"}},
         kEventConfig},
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
    return {
        {"Network",
         "Zeroconf",
         "/system/zeroconf.php",
         {{"zeroconf_enable", "2"}, {"zeroconf_ip", "169.254.1.1"}},
         0,
         {}},
        {"Event Out",
         "Alarm Out",
         "/event/alarm_out.php",
         {{"alarm_out_enable", "2"}, {"alarm_out_type", "nc"}},
         0,
         {},
         kEventConfig},
        {"Event Out",
         "PTZ Preset",
         "/event/ptz_preset.php",
         {{"preset_out_enable", "-1"}, {"preset_out_home", "256"}},
         0,
         {},
         kEventConfig},
        {"Event Out",
         "Light",
         "event/light.php",
         {{"light_enable", "3"}, {"light_level", "0"}},
         0,
         {},
         kEventConfig},
    };
}

class UntouchedSave : public setuptest::PardeenPageTest {};

TEST_F(UntouchedSave, EveryPageSendsWhatTheDeviceHeldAndAnEditChangesOnlyItsKey) {
    for (const UntouchedRow& row : PardeenRows())
        ExpectUntouchedSave(row);
}

TEST_F(UntouchedSave, EveryEventPageSendsWhatTheDeviceHeldAndAnEditChangesOnlyItsKey) {
    for (const UntouchedRow& row : PardeenEventRows())
        ExpectUntouchedSave(row);
    for (const UntouchedRow& row : PardeenListRows())
        ExpectUntouchedSave(row);
}

}  // namespace untouched_save_test
