// Every Wistra page on a device holding unusual but valid values: a save
// without an edit sends each key exactly as the device held it, and one edit
// changes that key alone.

#include "plugin/wistra/setup_sys_net_basic.h"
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
    };
}

class UntouchedSave : public setuptest::WistraPageTest {};

TEST_F(UntouchedSave, EveryPageSendsWhatTheDeviceHeldAndAnEditChangesOnlyItsKey) {
    for (const UntouchedRow& row : WistraRows())
        ExpectUntouchedSave(row, setuptest::WistraSpec(), kAccountPairs);
}

}  // namespace untouched_save_test
