// Every Pardeen page on a device holding unusual but valid values (matching no
// list row, out of a control's range, at a type's limit, empty): a save without
// an edit sends each key exactly as the device held it, and one edit changes
// that key alone.

#include "plugin/pages/setup_system_net_ddns.h"
#include "plugin/pages/setup_system_net_nat.h"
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
         {{"enable_nat", "1"},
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

class UntouchedSave : public setuptest::PardeenPageTest {};

TEST_F(UntouchedSave, EveryPageSendsWhatTheDeviceHeldAndAnEditChangesOnlyItsKey) {
    for (const UntouchedRow& row : PardeenRows())
        ExpectUntouchedSave(row);
}

}  // namespace untouched_save_test
