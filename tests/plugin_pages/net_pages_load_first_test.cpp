// The network and security tabs: none saves
// before its load succeeded, and the user is told why; a later good load
// lets the save through with the device's values.

#include "tests/plugin_pages/net_pages_fixture.h"
#include "tests/support/case_name.h"

#include <gtest/gtest.h>

#include <iterator>

namespace net_pages_load_first_test {

using setuptest::DeviceSpec;
using setuptest::Values;

struct LoadFirstCase {
    const char* group;
    const char* tab;  // nullptr: the group's first tab
    const char* path;
    Values values;
    const char* saved;  // once a load succeeded, Save without a change
    Values config = {};
    const char* savedAt = nullptr;  // the path the page saves to when it is not path
};

const LoadFirstCase kCases[] = {
    {"Network", nullptr, "/system/network.php", {{"net_dhcp", "0"}, {"net_ip", "192.168.1.20"}}, nullptr},
    {"Network", "DDNS", "/system/ddns.php", {{"net_ddns", "1"}, {"ddns_host", "cam.example.net"}}, nullptr},
    {"Network",
     "NAT",
     "/system/nat.php",
     {{"enable_nat", "1"}, {"nat_auto", "0"}, {"nat_port", "8080"}},
     "app=set&enable_nat=1&nat_auto=0&nat_port=8080"},
    {"Network", "QoS", "/system/qos.php", {{"dscp_stream", "46"}, {"dscp_event", "10"}}, nullptr},
    {"Network", "RTP", "/system/rtp.php", {{"rtp_start_port", "5000"}, {"rtp_end_port", "5999"}}, nullptr},
    {"Security", "IP Filtering", "/system/filtering.php", {{"ipfilter_enable", "1"}}, nullptr},
    {"Network",
     "uPnP",
     "/system/upnp.php",
     {{"net_upnp", "1"}, {"friendly_name", "Lobby"}},
     "app=set&net_upnp=1&friendly_name=Lobby"},
    {"Network",
     "Bonjour",
     "/system/bonjour.php",
     {{"bonjour_enable", "1"}, {"bonjour_friendly_name", "Lobby"}},
     nullptr},
    {"Network", "Zeroconf", "/system/zeroconf.php", {{"zeroconf_enable", "1"}}, "app=set&zeroconf_enable=1"},
    {"Network",
     "Hole Punching",
     "/system/hole_punching.php",
     {{"hole_punching_enable", "1"}, {"hole_punching_server", "rv.example.net"}},
     nullptr,
     {{"options", "HOLE_PUNCHING"}}},
    {"Network",
     "Live Push",
     "/system/live_push.php",
     {{"live_push1_enable", "1"}, {"live_push1_port", "1935"}},
     nullptr,
     {{"options", "LIVE_PUSH"}}},
    {"Network",
     "Wireless",
     "/system/wireless.php",
     {{"wireless_dhcp", "0"}, {"wireless_ip", "192.168.10.20"}},
     nullptr,
     {{"options", "WIRELESS"}},
     "/system/wireless_setup.php"},
    {"Security", "HTTPS", "/system/https.php", {{"https_mode", "2"}}, "app=set&https_mode=2"},
};

// One test per tab, so that each tab's limit is its own.
class NetPagesLoadFirst : public setuptest::NetPageTest, public ::testing::WithParamInterface<size_t> {};

TEST_P(NetPagesLoadFirst, TheTabSavesNothingBeforeALoadSucceeded) {
    const LoadFirstCase& c = kCases[GetParam()];
    DeviceSpec spec;
    for (const auto& [key, value] : c.config)
        spec.Set(key, value);
    const std::string saved = c.savedAt ? c.savedAt : c.path;
    if (c.savedAt) spec.Page(saved, {});
    // The first load is refused; the device answers every later one.
    spec.Page(c.path, c.values).Reply("app=get", "res=500");
    ASSERT_TRUE(Open(spec));
    Click(c.group);
    if (c.tab) SelectTab(c.tab);
    ASSERT_NE(Shown(), nullptr);
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].content, "Can not load setup information.\nTry again please.");
    prompts.clear();

    Save();
    EXPECT_TRUE(Device().Bodies(c.path, "app=set").empty()) << "blank or default controls went out";
    EXPECT_TRUE(Device().Bodies(saved, "app=set").empty()) << "blank or default controls went out";
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].title, "Message");
    EXPECT_EQ(prompts[0].content, "Can not load setup information.\nTry again please.");
    prompts.clear();

    // A load that succeeds lets the save through.
    ASSERT_TRUE(Shown()->Load());
    Save();
    const std::vector<std::string> sets = Device().Bodies(saved, "app=set");
    ASSERT_EQ(sets.size(), 1u);
    if (c.saved) {
        EXPECT_EQ(sets[0], c.saved);
    }
    for (const auto& [key, value] : c.values)
        EXPECT_NE(sets[0].find("&" + key + "=" + value), std::string::npos) << key << " in " << sets[0];
    EXPECT_TRUE(prompts.empty());
}

INSTANTIATE_TEST_SUITE_P(Tabs, NetPagesLoadFirst, ::testing::Range<size_t>(0, std::size(kCases)),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             const LoadFirstCase& c = kCases[info.param];
                             return testsupport::CaseName(info.param, c.tab ? c.tab : c.group);
                         });

}  // namespace net_pages_load_first_test
