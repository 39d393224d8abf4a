// Every Pardeen page on a device holding unusual but valid values (matching no
// list row, out of a control's range, at a type's limit, empty): a save without
// an edit sends each key exactly as the device held it, and one edit changes
// that key alone.

#include "plugin/pages/setup_system_net_ddns.h"
#include "plugin/pages/setup_system_net_nat.h"
#include "plugin/pages/setup_system_net_qos.h"
#include "plugin/pages/setup_system_net_rtp.h"
#include "tests/plugin_pages/pages_fixture.h"

#include <gtest/gtest.h>

namespace untouched_save_test {

using setuptest::DeviceSpec;
using setuptest::Values;

// One page: where it is, what the device holds (switches 0 or 1, texts without
// the "& = % +" the protocol cannot carry), and one edit typed into an edit
// with the keys it changes (the typed one first).
struct UntouchedRow {
    const char* tree;
    const char* tab;  // null: the tree item shows the page itself
    const char* path;
    Values held;
    int edit;
    Values changed;
    setuptest::Values config = {};  // device configuration beside the defaults
};

std::vector<UntouchedRow> PardeenRows() {
    using Ddns = setup::CSetupSystemNetDDNS;
    using Nat = setup::CSetupSystemNetNAT;
    using Qos = setup::CSetupSystemNetQOS;
    using Rtp = setup::CSetupSystemNetRTP;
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
    };
}

class UntouchedSave : public setuptest::PardeenPageTest {};

TEST_F(UntouchedSave, EveryPageSendsWhatTheDeviceHeldAndAnEditChangesOnlyItsKey) {
    for (const UntouchedRow& row : PardeenRows()) {
        SCOPED_TRACE(std::string(row.tree) + " / " + (row.tab ? row.tab : "") + " " + row.path);
        DeviceSpec spec;
        for (const auto& [key, value] : row.config)
            spec.Set(key, value);
        spec.Page(row.path, row.held);
        ASSERT_NE(Open(spec), nullptr);
        Click(row.tree);
        if (row.tab) SelectTab(row.tab);
        ASSERT_NE(Shown(), nullptr);
        prompts.clear();
        size_t mark = Mark();
        Save();
        EXPECT_TRUE(prompts.empty()) << prompts[0].mainInstruction.toStdString();
        EXPECT_FALSE(SetPairsSince(mark, row.path).empty());
        EXPECT_EQ(SentUnlikeHeld(mark, row.path, row.held), std::vector<std::string>());

        Type(row.edit, QString::fromStdString(row.changed.front().second));
        mark = Mark();
        Save();
        Values edited = row.held;
        for (const auto& [key, value] : row.changed)
            setuptest::SetValue(edited, key, value);
        EXPECT_EQ(SentUnlikeHeld(mark, row.path, edited), std::vector<std::string>());
        const auto sent = SetPairsSince(mark, row.path);
        for (const auto& change : row.changed)
            EXPECT_NE(std::find(sent.begin(), sent.end(), change), sent.end()) << change.first;
    }
}

}  // namespace untouched_save_test
