// An edit is judged by the text it leaves: a digit typed and deleted again in a
// box that shows a device text it cannot show as it came (an address written
// "010.0.0.1" or "300.1.1.1", a port written "05000" outside the box's range)
// changes nothing, so an untouched save leaves the device as another client
// set it, and a port the page derives from that box stays the device's.

#include "plugin/pages/setup_system_net_network.h"
#include "plugin/pages/setup_system_net_rtp.h"
#include "plugin/pages/setup_system_sec_ip_filter.h"
#include "tests/plugin_framework/held_state.h"
#include "tests/plugin_pages/net_pages_fixture.h"

#include <gtest/gtest.h>

namespace typed_back_test {

using setuptest::DeviceSpec;
using setuptest::HeldValue;
using setuptest::TypeAndTakeBack;
using setuptest::Values;

Values FilterRules(const std::string& firstStart) {
    Values values = {{"ipfilter_enable", "1"}};
    for (int n = 1; n <= 5; ++n) {
        const std::string row = "ipfilter" + std::to_string(n);
        values.emplace_back(row + "_enable", "1");
        values.emplace_back(row + "_policy", "1");
        values.emplace_back(row + "_startip", n == 1 ? firstStart : "10.0." + std::to_string(n) + ".1");
        values.emplace_back(row + "_endip", "10.0." + std::to_string(n) + ".254");
    }
    return values;
}

class TypedBack : public setuptest::NetPageTest {
protected:
    bool OpenOn(const std::string& path, const Values& values, const char* tree, const char* tab) {
        DeviceSpec spec;
        spec.Set("total_strm", "3");
        spec.Page(path, values);
        if (!Open(spec)) return false;
        Click(tree);
        if (tab) SelectTab(tab);
        return Shown() != nullptr;
    }
};

TEST_F(TypedBack, AnAddressFieldTypedBackKeepsWhatTheDeviceHolds) {
    const std::string path = "/system/filtering.php";
    ASSERT_TRUE(OpenOn(path, FilterRules("010.0.0.1"), "Security", "IP Filtering"));
    ui::IpAddressCtrl* start = Address(setup::CSetupSystemSecIPFilter::kIdStart[0]);
    ASSERT_EQ(AddressText(setup::CSetupSystemSecIPFilter::kIdStart[0]), "10.0.0.1");
    TypeAndTakeBack(start->Field(3));
    // Another client moves the rule meanwhile: the user left it, so the device keeps that.
    Device().HoldPage(path, FilterRules("10.5.5.1"));
    Save();
    EXPECT_TRUE(prompts.empty());
    EXPECT_EQ(HeldValue(Device(), path, "ipfilter1_startip"), "10.5.5.1");

    // Another address typed is an edit.
    TypeAddress(setup::CSetupSystemSecIPFilter::kIdStart[0], "10.0.0.9");
    Save();
    EXPECT_EQ(HeldValue(Device(), path, "ipfilter1_startip"), "10.0.0.9");
}

TEST_F(TypedBack, AnAddressTheFieldCannotShowIsKeptUntilAnotherIsEntered) {
    const std::string path = "/system/network.php";
    const Values held = {{"net_dhcp", "0"},
                         {"net_ip", "127.0.0.1"},
                         {"net_mask", "255.255.255.0"},
                         {"net_gateway", "300.1.1.1"},
                         {"dns_dhcp", "0"},
                         {"net_dns", "192.168.1.2"},
                         {"http_port", "{port}"},
                         {"https_port", "443"},
                         {"rtsp_port", "554"}};
    ASSERT_TRUE(OpenOn(path, held, "Network", nullptr));
    const int gateway = setup::CSetupSystemNetNetwork::kIdGateway;
    ASSERT_EQ(AddressText(gateway), "");
    TypeAndTakeBack(Address(gateway)->Field(0));
    Save();
    EXPECT_TRUE(prompts.empty());
    EXPECT_EQ(HeldValue(Device(), path, "net_gateway"), "300.1.1.1");
    TypeAddress(gateway, "10.0.0.254");
    Save();
    EXPECT_EQ(HeldValue(Device(), path, "net_gateway"), "10.0.0.254");
    // Emptied after that save: the address the device now holds is taken away.
    TypeAddress(gateway, "");
    Save();
    EXPECT_EQ(HeldValue(Device(), path, "net_gateway"), "");
}

TEST_F(TypedBack, APortTypedBackIsNotCorrectedAndTheEndPortStaysTheDevices) {
    const std::string path = "/system/rtp.php";
    Values held = {{"rtp_start_port", "05000"}, {"rtp_end_port", "5999"}};
    for (int n = 1; n <= 3; ++n) {
        const std::string key = "rtp_mcast" + std::to_string(n);
        held.insert(held.end(), {{key + "_enable", "1"},
                                 {key + "_ip", "239.0.0." + std::to_string(n)},
                                 {key + "_port", std::to_string(5000 + 2 * n)},
                                 {key + "_ttl", "16"},
                                 {key + "_always_enable", "0"}});
    }
    ASSERT_TRUE(OpenOn(path, held, "Network", "RTP"));
    const int start = setup::CSetupSystemNetRTP::kIdStartPort, end = setup::CSetupSystemNetRTP::kIdEndPort;
    TypeAndTakeBack(Control<QLineEdit>(start));
    EXPECT_EQ(Shown()->GetDlgItemText(start), "05000");
    EXPECT_EQ(Shown()->GetDlgItemText(end), "5999");
    Save();
    EXPECT_TRUE(prompts.empty());
    EXPECT_EQ(HeldValue(Device(), path, "rtp_start_port"), "05000");
    EXPECT_EQ(HeldValue(Device(), path, "rtp_end_port"), "5999");

    // Another start port moves the end port; the same value again brings the device's back.
    Type(start, "30100");
    EXPECT_EQ(Shown()->GetDlgItemText(end), "30140");
    Type(start, "5000");
    EXPECT_EQ(Shown()->GetDlgItemText(end), "5999");
}

}  // namespace typed_back_test
