// Every Wistra page on a device holding unusual but valid values: a save
// without an edit sends each key exactly as the device held it, and one edit
// changes that key alone.

#include "plugin/wistra/setup_alarm_in.h"
#include "plugin/wistra/setup_alarm_out_ftp.h"
#include "plugin/wistra/setup_sys_date_time.h"
#include "plugin/wistra/setup_sys_net_basic.h"
#include "plugin/wistra/setup_sys_net_ddns.h"
#include "plugin/wistra/setup_sys_net_rtp.h"
#include "tests/plugin_wistra/wistra_fixture.h"

#include <gtest/gtest.h>

namespace untouched_save_test {

using setuptest::UntouchedRow;

// The account pairs ("user", "pwd") that lead every Wistra body.
constexpr size_t kAccountPairs = 2;

std::vector<UntouchedRow> WistraRows() {
    using Basic = wistra::CSetupSysNetBasic;
    using Rtp = wistra::CSetupSysNetRTP;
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
        // "service-type". A password waits for its confirmation first.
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

class UntouchedSave : public setuptest::WistraPageTest {};

TEST_F(UntouchedSave, EveryPageSendsWhatTheDeviceHeldAndAnEditChangesOnlyItsKey) {
    for (const UntouchedRow& row : WistraRows())
        ExpectUntouchedSave(row, setuptest::WistraSpec(), kAccountPairs);
}

}  // namespace untouched_save_test
