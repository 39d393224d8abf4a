// Another client changes a Wistra page between its load and the user's save. A destination's mode,
// address and port, an address with its mask and router, a DDNS account are one unit each: a change
// of the user's and another client's in one unit is told and writes nothing; settings that change
// apart merge. Judged on what the device holds.

#include "platform/ui/controls.h"
#include "plugin/wistra/setup_sys_net_basic.h"
#include "plugin/wistra/setup_sys_net_ddns.h"
#include "plugin/wistra/setup_sys_net_rtp.h"
#include "tests/plugin_wistra/wistra_fixture.h"
#include "tests/support/case_name.h"

#include <gtest/gtest.h>

namespace page_units_test {

using Basic = wistra::CSetupSysNetBasic;
using Ddns = wistra::CSetupSysNetDDNS;
using Rtp = wistra::CSetupSysNetRTP;
using setuptest::Values;

// A case names only the keys that differ from these loaded values, so every key left out of theirs
// and mine is expected to stay as it stands here.
const Values kBasicValues = {
    {"net_dhcp", "0"},           {"net_ip", "192.168.0.20"},  {"net_mask", "255.255.255.0"},
    {"net_gate", "192.168.0.1"}, {"DNS_FromDHCP", "0"},       {"net_domain", "lan.example"},
    {"net_dns", "192.168.0.2"},  {"net_dns2", "192.168.0.3"}, {"Name_FromDHCP", "0"},
    {"net_name", "gate-cam"},    {"rtsp_port", "554"},        {"http_port", "80"},
    {"https_port", "8443"},      {"ptz_port", "7001"},        {"httphttps", "1"},
    {"net_limit", "0"},
};
const Values kRtpValues = {
    {"rtp_start", "1"},        {"rtp_ip", "10.0.0.5"},     {"rtp_port", "5000"},
    {"rtp2_start", "1"},       {"rtp2_ip", "10.0.0.6"},    {"rtp2_port", "5002"},
    {"rtp2_fps", "15"},        {"rtsp_rtp_ip_mcast", "1"}, {"rtsp_rtp_dest_ip", "239.1.2.3"},
    {"rtsp_rtp_port", "6000"}, {"rtp_ttl", "16"},          {"net_dhcp", "1"},
};
// The key is spelt "sevice-type" because that is how the device reads its service back; correcting
// the spelling here would leave the page without the key.
const Values kDdnsValues = {{"DDNS_enable", "1"}, {"sevice-type", "zazavu"}, {"host", "gate.zazavu.example"},
                            {"user", "alice"},    {"pwd", "alicepw"},        {"max_interval", "3600"},
                            {"local", "1"}};

// One action of the user on the shown page. The kind picks the fixture call that carries it out,
// and text is the typed text, the caption of the row to pick, or a whole dotted address.
struct Edit {
    enum Kind { kType, kPick, kAddress } kind;
    int id;
    QString text;
};

// One race between two clients. The page loads the loaded values, the user makes the edits, and
// the device then moves to loaded overlaid with theirs before the save.
struct UnitCase {
    const char* name;
    const char* tab;
    std::string path;
    Values loaded;
    std::vector<Edit> edits;
    Values theirs;  // what another client changed meanwhile
    // Compared only in cases that merge. A conflict returns before the comparison, so there it
    // merely records what the refused edit would have written.
    Values mine;    // what the user's edits make of the device's keys
    bool conflict;  // told and nothing written; else both kept
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// UnitCase. Without it a failing case is printed as raw bytes.
void PrintTo(const UnitCase& c, std::ostream* out) {
    *out << c.name;
}

// Each tab has at least one case that clashes and one that merges. In the secondary port case the
// user sets rtp2_port to 5004 while the other client sets rtp_ttl to 32 and rtp_port to 5008, and
// all three must be held afterwards. The password is typed into two boxes because a typed one
// needs its confirmation, and "6 Hours" becomes 6 x 3600 = 21600 seconds.
std::vector<UnitCase> Cases() {
    using E = Edit;
    const std::string basic = "/admin/network.html", rtp = "/admin/rtp.html", ddns = "/admin/ddns.html";
    return {
        {"a port under another client's client address",
         "RTP",
         rtp,
         kRtpValues,
         {{E::kType, Rtp::kIdClientPort, "5010"}},
         {{"rtp_ip", "10.0.0.77"}},
         {{"rtp_port", "5010"}},
         true},
        {"a multicast port under another client's group",
         "RTP",
         rtp,
         kRtpValues,
         {{E::kType, Rtp::kIdMulticastPort, "6002"}},
         {{"rtsp_rtp_dest_ip", "239.7.7.7"}},
         {{"rtsp_rtp_port", "6002"}},
         true},
        {"a secondary port beside another client's multicast TTL",
         "RTP",
         rtp,
         kRtpValues,
         {{E::kType, Rtp::kIdSecondPort, "5004"}},
         {{"rtp_ttl", "32"}, {"rtp_port", "5008"}},
         {{"rtp2_port", "5004"}},
         false},
        {"a mask under another client's router",
         "Basic",
         basic,
         kBasicValues,
         {{E::kAddress, Basic::kIdMask, "255.255.255.128"}},
         {{"net_mask", "255.255.0.0"}, {"net_gate", "192.168.0.254"}},
         {{"net_mask", "255.255.255.128"}},
         true},
        {"a host name beside another client's router",
         "Basic",
         basic,
         kBasicValues,
         {{E::kType, Basic::kIdHostName, "yard-cam"}},
         {{"net_gate", "192.168.0.254"}},
         {{"net_name", "yard-cam"}},
         false},
        {"a password for the account another client replaced",
         "DDNS",
         ddns,
         kDdnsValues,
         {{E::kType, Ddns::kIdPassword, "newpw"}, {E::kType, Ddns::kIdConfirm, "newpw"}},
         {{"user", "bob"}},
         {{"pwd", "newpw"}},
         true},
        {"an interval beside another client's account",
         "DDNS",
         ddns,
         kDdnsValues,
         {{E::kPick, Ddns::kIdInterval, "6 Hours"}},
         {{"user", "bob"}, {"pwd", "bobpw"}},
         {{"max_interval", "21600"}},
         false},
    };
}

class WistraUnits : public setuptest::WistraPageTest, public ::testing::WithParamInterface<UnitCase> {};

TEST_P(WistraUnits, AUnitBothChangedIsToldAndIndependentSettingsMerge) {
    const UnitCase& c = GetParam();
    setuptest::WistraSpec spec;
    spec.Page(c.path, c.loaded);
    ASSERT_TRUE(Open(spec));
    Click("Network");
    // A click on "Network" already shows "Basic", so only the other tabs are selected by caption.
    if (std::string(c.tab) != "Basic") SelectTab(QString::fromLatin1(c.tab));
    ASSERT_NE(Shown(), nullptr);
    for (const Edit& edit : c.edits) {
        if (edit.kind == Edit::kType) Type(edit.id, edit.text);
        if (edit.kind == Edit::kPick) Pick(edit.id, edit.text);
        // An address control takes its text as a whole. The result is asserted because a refused
        // address would leave the page without an edit, and the case would then test nothing.
        if (edit.kind == Edit::kAddress) {
            ASSERT_TRUE(Control<ui::IpAddressCtrl>(edit.id)->SetText(edit.text));
        }
    }
    // The device changes only after the edits and before the save, so the page still rests on the
    // values it loaded. Moving this above Open would load the other client's values and remove the
    // race.
    const Values theirs = setuptest::With(c.loaded, c.theirs);
    Device().HoldPage(c.path, theirs);
    // Dropped here so that the counts below cover only what the save itself tells.
    prompts.clear();
    Save();
    if (c.conflict) {
        // Loads go out as "app=get" and writes as "app=set", so reads made during the save do not
        // disturb this count.
        EXPECT_EQ(Count(c.path, "app=set"), 0u) << "nothing written";
        ASSERT_EQ(prompts.size(), 1u) << "the conflict is told";
        EXPECT_FALSE(Shown()->MarkedControls().empty());
        return;
    }
    EXPECT_TRUE(prompts.empty());
    const Values held = Device().Held(c.path);
    for (const auto& [key, value] : setuptest::With(theirs, c.mine))
        EXPECT_EQ(setuptest::ValueOf(held, key), value) << key;
}

INSTANTIATE_TEST_SUITE_P(Pages, WistraUnits, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<UnitCase>& info) {
                             // The case names hold blanks and apostrophes, which GoogleTest does
                             // not accept in a test name, so they go through CaseName together
                             // with the index.
                             return testsupport::CaseName(info.index, info.param.name);
                         });

}  // namespace page_units_test
