#pragma once
// The load-then-save rows of the pages both CGI builds show alike (Pardeen and
// Ostrel), on unusual but valid device values (off every list, out of range,
// fractional, negative, at a type's limit, empty, spaced): each build's table
// opens its own window on them.

#include "plugin/pages/setup_ein_alarm_in.h"
#include "plugin/pages/setup_ein_manual_trigger.h"
#include "plugin/pages/setup_eout_ftp.h"
#include "plugin/pages/setup_eout_http.h"
#include "plugin/pages/setup_eout_smtp.h"
#include "plugin/pages/setup_system_net_ddns.h"
#include "plugin/pages/setup_system_net_network.h"
#include "plugin/pages/setup_system_net_qos.h"
#include "plugin/pages/setup_system_net_services.h"
#include "tests/plugin_framework/setup_fixture.h"

#include <string>
#include <vector>

namespace setuptest::untouched {

inline Values AlarmIn() {
    return {{"alarm_in_1_enable", "2"}, {"alarm_in_1_type", "nc"}, {"alarm_in_1_time", "181"},
            {"alarm_in_2_enable", "0"}, {"alarm_in_2_type", "No"}, {"alarm_in_2_time", "-1"},
            {"alarm_in_count", "1"}};
}

inline Values ManualTrigger() {
    return {{"trigger1_enable", "5"},  {"trigger1_time", "2.5"}, {"trigger2_enable", "0"},
            {"trigger2_time", "181"},  {"trigger3_enable", "1"}, {"trigger3_time", "2147483647"},
            {"trigger4_enable", "-1"}, {"trigger4_time", "-4"}};
}

inline Values Smtp() {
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
    return smtp;
}

inline Values Ftp() {
    // function_enable switches the Ostrel build's "Enable FTP" box itself.
    return {{"function_enable", "1"},
            {"ftp_enable", "4"},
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
            {"jpg_size", "8K"}};
}

inline Values AlarmOut() {
    return {{"alarm_out_enable", "2"}, {"alarm_out_type", "nc"}};
}

inline Values PtzPreset() {
    return {{"preset_out_enable", "-1"}, {"preset_out_home", "256"}};
}

inline Values HttpServer() {
    return {{"http_nt_enable", "2"},     {"http_nt_server", "http://[fd00::1]:8080/hook?a"},
            {"http_nt_user", ""},        {"http_nt_pass", " pw "},
            {"http_nt_msg", "not sent"}, {"http_nt_port", "65536"}};
}

// Off-list radio values, an IPv6 DNS server and a short address the fields
// cannot show, ports out of range, switches neither 0 nor 1. The window
// follows a saved HTTP port: it stays the device's.
inline Values Network() {
    return {{"net_dhcp", "2"},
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
            {"net_limit", "1000"}};
}

inline Values Ddns() {
    return {{"net_ddns", "1"},
            {"ddns_server", "other.example"},
            {"ddns_host", "gate.example.net"},
            {"ddns_user", " o w "},
            {"ddns_pwd", ""},
            {"ddns_interval", "7"},
            {"ddns_local", "0"},
            {"ddns_result", "Registered"}};
}

inline Values Upnp() {
    return {{"net_upnp", "1"}, {"friendly_name", " Lobby cam (north) "}};
}

inline Values Qos() {
    return {{"dscp_stream", "63"},    {"dscp_event", "0"},    {"dscp_management", "64"},
            {"net_ctrl_enable", "1"}, {"net_ctrl_mode", "7"}, {"control_method", "9"},
            {"net_limit", "65536"}};
}

// The RTP ports and the multicast groups 1 to groups.
inline Values Rtp(int groups) {
    Values rtp = {{"rtp_start_port", "65000"}, {"rtp_end_port", "65535"}};
    for (int n = 1; n <= groups; ++n) {
        const std::string key = "rtp_mcast" + std::to_string(n);
        rtp.emplace_back(key + "_enable", n == 2 ? "0" : "1");
        rtp.emplace_back(key + "_ip", n == 1 ? "239.255.255.255" : n == 2 ? "" : "1.2.3");
        rtp.emplace_back(key + "_port", n == 1 ? "65535" : n == 2 ? "0" : "70000");
        rtp.emplace_back(key + "_ttl", n == 1 ? "255" : n == 2 ? "0" : "300");
        rtp.emplace_back(key + "_always_enable", n == 3 ? "0" : "1");
    }
    return rtp;
}

// "Network", "QoS", "DDNS" and "uPnP" of the "Network" group, and the first
// three on devices that leave keys out of their reply: a key the device did
// not send goes out only when the user edited its control.
inline std::vector<UntouchedRow> NetworkRows() {
    return {
        {"Network",
         "Network",
         "/system/network.php",
         {{"net_dhcp", "1"}, {"http_port", "{port}"}},
         setup::CSetupSystemNetNetwork::kIdHostName,
         {{"net_hostname", "door"}}},
        {"Network",
         "QoS",
         "/system/qos.php",
         {{"dscp_event", "0"}},
         setup::CSetupSystemNetQOS::kIdDscpStream,
         {{"dscp_stream", "10"}}},
        {"Network",
         "DDNS",
         "/system/ddns.php",
         {{"net_ddns", "1"}},
         setup::CSetupSystemNetDDNS::kIdHost,
         {{"ddns_host", "door"}}},
        {"Network",
         "Network",
         "/system/network.php",
         Network(),
         setup::CSetupSystemNetNetwork::kIdHostName,
         {{"net_hostname", "door"}}},
        {"Network",
         "QoS",
         "/system/qos.php",
         Qos(),
         setup::CSetupSystemNetQOS::kIdDscpStream,
         {{"dscp_stream", "10"}}},
        {"Network",
         "DDNS",
         "/system/ddns.php",
         Ddns(),
         setup::CSetupSystemNetDDNS::kIdHost,
         {{"ddns_host", "door"}}},
        // Switches neither 0 nor 1 go back as the device wrote them.
        {"Network",
         "DDNS",
         "/system/ddns.php",
         {{"net_ddns", "2"}, {"ddns_local", "on"}, {"ddns_host", "gate.example.net"}},
         setup::CSetupSystemNetDDNS::kIdHost,
         {{"ddns_host", "door"}}},
        {"Network",
         "uPnP",
         "/system/upnp.php",
         Upnp(),
         setup::CSetupSystemNetNamedService::kIdName,
         {{"friendly_name", "Door"}}},
    };
}

// The event pages both builds have, in a window whose "/config.txt" adds config.
inline std::vector<UntouchedRow> EventRows(const Values& config) {
    return {
        {"Event In",
         "Alarm In",
         "/event/alarm_in.php",
         AlarmIn(),
         setup::CSetupEINAlarmIN::kIdTime1,
         {{"alarm_in_1_time", "30"}},
         config},
        {"Event In",
         "Manual Trigger",
         "/event/trigger.php",
         ManualTrigger(),
         setup::CSetupEINManualTrigger::TimeId(3),
         {{"trigger3_time", "30"}},
         config},
        {"Event Out",
         "SMTP",
         "/event/smtp.php",
         Smtp(),
         setup::CSetupEOutSMTP::kIdSender,
         {{"smtp_sender", "door@example.net"}},
         config},
        {"Event Out",
         "FTP && JPEG",
         "/event/ftp.php",
         Ftp(),
         setup::CSetupEOutFTP::kIdPrefix,
         {{"jpg_base_name", "door"}},
         config},
        {"Event Out",
         "HTTP Server",
         "/event/http_server.php",
         HttpServer(),
         setup::CSetupEOutHTTP::kIdPort,
         {{"http_nt_port", "81"}},
         config},
        // Pages of lists and boxes only.
        {"Event Out", "Alarm Out", "/event/alarm_out.php", AlarmOut(), 0, {}, config},
        {"Event Out", "PTZ Preset", "/event/ptz_preset.php", PtzPreset(), 0, {}, config},
    };
}

}  // namespace setuptest::untouched
