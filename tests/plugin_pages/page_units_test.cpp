// Another client changes a page between its load and the user's save. Keys that belong together (an
// address with its mask and router, a multicast destination, a DDNS account, a DST start, a codec
// with its rates) are one unit: a change of the user's and another client's in one unit is told and
// writes nothing. Settings that change apart merge: both are kept. Judged on what the device holds.

#include "plugin/pages/setup_system_date_time.h"
#include "plugin/pages/setup_system_net_ddns.h"
#include "plugin/pages/setup_system_net_network.h"
#include "plugin/pages/setup_system_net_rtp.h"
#include "plugin/pages/setup_video.h"
#include "tests/plugin_framework/held_state.h"
#include "tests/plugin_pages/net_pages_fixture.h"
#include "tests/support/case_name.h"

#include <gtest/gtest.h>

namespace page_units_test {

using setuptest::DeviceSpec;
using setuptest::Values;
using Network = setup::CSetupSystemNetNetwork;
using Rtp = setup::CSetupSystemNetRTP;
using Ddns = setup::CSetupSystemNetDDNS;
using DateTime = setup::CSetupSystemDateTime;
using Stream = setup::CSetupVideo;

// The page's keys as the device first serves them, in the form the cases compare with. "{port}"
// stands for the simulated device's own port, which is known only once it runs. The test body puts
// the number in before it hands values to HoldPage, and HeldNow turns it back, so expected values
// can keep the placeholder.
Values NetworkValues() {
    return {{"net_dhcp", "0"},
            {"net_ip", "127.0.0.1"},
            {"net_mask", "255.255.255.0"},
            {"net_gateway", "127.0.0.254"},
            {"dns_dhcp", "0"},
            {"dns_domain", "lan.example"},
            {"net_dns", "192.168.1.2"},
            {"net_dns2", "8.8.4.4"},
            {"http_port", "{port}"},
            {"https_port", "443"},
            {"rtsp_port", "554"},
            {"net_ipv6", "1"},
            {"net_arp", "1"},
            {"net_hostname", "lobby-cam"}};
}

// Builds three multicast groups whose address, port and TTL differ by stream, so a value written
// under the wrong stream's key shows up in the comparison.
Values RtpValues() {
    Values values = {{"rtp_start_port", "30000"}, {"rtp_end_port", "30040"}};
    for (int n = 1; n <= 3; ++n) {
        const std::string key = "rtp_mcast" + std::to_string(n);
        values.insert(values.end(), {{key + "_enable", "1"},
                                     {key + "_ip", "239.0.0." + std::to_string(n)},
                                     {key + "_port", std::to_string(5000 + 2 * n)},
                                     {key + "_ttl", std::to_string(16 * n)},
                                     {key + "_always_enable", "0"}});
    }
    return values;
}

// The interval is held in seconds: 3600 here, and the case that picks "6 hour" expects 6 x 3600 =
// 21600.
Values DdnsValues() {
    return {{"net_ddns", "1"},      {"ddns_server", "dyn.zelvo.com"}, {"ddns_host", "gate.example.net"},
            {"ddns_user", "alice"}, {"ddns_pwd", "alicepw"},          {"ddns_interval", "3600"},
            {"ddns_local", "1"}};
}

// The DST start is spread over four keys (dst_smonth, dst_sweek, dst_sdayofweek, dst_stm). The
// conflict case has the user change the week alone and the other client the remaining three, so no
// single key is changed by both.
Values ClockValues() {
    return {{"tzone", "13"},          {"dst_enable", "1"},
            {"dst_user_enable", "1"}, {"dst_smonth", "3"},
            {"dst_sweek", "2"},       {"dst_sdayofweek", "0"},
            {"dst_stm", "02:00"},     {"dst_emonth", "11"},
            {"dst_eweek", "1"},       {"dst_edayofweek", "0"},
            {"dst_etm", "03:00"},     {"dst_tm", "60"},
            {"tsyncmode", "2"},       {"ntp_server", "pool.example.org"},
            {"ntp_interval", "1440"}, {"date_format", "1"},
            {"time_format", "1"},     {"dt", "2026-12-18"},
            {"tm", "08:00:00"}};
}

// Stream 1 starts at constant bit rate with 3000 as its rate, so picking VBR touches the mode
// while the other client changes the number that goes with it.
Values StreamValues() {
    return {{"ch1_strm1_codec", "H264HP"}, {"ch1_strm1_res", "1080P"},       {"ch1_strm1_bitrate", "3000"},
            {"ch1_strm1_maxbr", "6000"},   {"ch1_strm1_ratecontrol", "cbr"}, {"ch1_strm1_fps", "25"},
            {"ch1_strm1_gov", "50"},       {"ch1_strm2_res", "VGA"},         {"ch1_strm2_fps", "15"},
            {"ch1_strm2_quality", "80"},   {"ch1_strm3_enable", "0"}};
}

// One thing the user does on the page.
struct Edit {
    // Selects the fixture call that carries out the edit: Type, Pick or TypeAddress. For kPick the
    // text is the item as the list shows it, not the device's value: " 4" has a leading blank, and
    // "VBR" is held as "vbr".
    enum Kind { kType, kPick, kAddress } kind;
    int id;
    QString text;
};

// One row of the table. loaded is what the page reads on opening, theirs is laid over it on the
// device after the user's edits, and conflict selects which of the two outcomes is checked.
struct UnitCase {
    const char* name;
    const char* tree;  // nullptr: the page the window opens on
    const char* tab;   // nullptr: none
    std::string path;
    Values loaded;
    std::vector<Edit> edits;
    Values theirs;  // what another client changed meanwhile
    // Compared only when conflict is false. A conflict case returns before reading it, and there
    // it just records what the edit would have written.
    Values mine;    // what the user's edits make of the device's keys
    bool conflict;  // told and nothing written; else both kept
};

// GoogleTest finds this by the argument's namespace and prints the case's name on a failure
// instead of the raw bytes of the struct.
void PrintTo(const UnitCase& c, std::ostream* out) {
    *out << c.name;
}

// Each of the five pages has two rows: first a change inside one unit, which must be refused, then
// changes in separate units, which must merge. When adding a unit, add both, since the first alone
// would also pass on a page that refused every concurrent change.
std::vector<UnitCase> Cases() {
    using E = Edit;
    const std::string net = "/system/network.php", rtp = "/system/rtp.php", ddns = "/system/ddns.php",
                      time = "/system/time.php", video = "/video/video.php";
    // The two sides need not touch the same key to conflict. In the DDNS row the user changes only
    // ddns_pwd and the other client only ddns_user; merging them would leave alice's new password
    // on bob's account.
    return {
        {"a mask under another client's new subnet",
         "Network",
         nullptr,
         net,
         NetworkValues(),
         {{E::kAddress, Network::kIdMask, "255.255.255.128"}},
         {{"net_mask", "255.255.0.0"}, {"net_gateway", "127.0.0.1"}},
         {{"net_mask", "255.255.255.128"}},
         true},
        {"a host name beside another client's router",
         "Network",
         nullptr,
         net,
         NetworkValues(),
         {{E::kType, Network::kIdHostName, "gate-7"}},
         {{"net_gateway", "127.0.0.253"}, {"net_dns2", "1.1.1.1"}},
         {{"net_hostname", "gate-7"}},
         false},
        {"a port under another client's multicast group",
         "Network",
         "RTP",
         rtp,
         RtpValues(),
         {{E::kType, Rtp::kStreams[0].port, "6000"}},
         {{"rtp_mcast1_ip", "239.3.3.3"}, {"rtp_mcast1_port", "6100"}},
         {{"rtp_mcast1_port", "6000"}},
         true},
        {"a TTL beside another client's TTL of another stream",
         "Network",
         "RTP",
         rtp,
         RtpValues(),
         {{E::kType, Rtp::kStreams[0].ttl, "64"}},
         {{"rtp_mcast2_ttl", "99"}, {"rtp_mcast3_enable", "0"}},
         {{"rtp_mcast1_ttl", "64"}},
         false},
        {"a password for the account another client replaced",
         "Network",
         "DDNS",
         ddns,
         DdnsValues(),
         {{E::kType, Ddns::kIdPassword, "newpw"}, {E::kType, Ddns::kIdConfirm, "newpw"}},
         {{"ddns_user", "bob"}},
         {{"ddns_pwd", "newpw"}},
         true},
        {"an interval beside another client's account",
         "Network",
         "DDNS",
         ddns,
         DdnsValues(),
         {{E::kPick, Ddns::kIdInterval, "6 hour"}},
         {{"ddns_user", "bob"}, {"ddns_pwd", "bobpw"}},
         {{"ddns_interval", "21600"}},
         false},
        {"a DST start week under another client's start",
         "Date / Time",
         nullptr,
         time,
         ClockValues(),
         {{E::kPick, DateTime::kIdStartWeek, " 4"}},
         {{"dst_smonth", "10"}, {"dst_sdayofweek", "5"}, {"dst_stm", "01:00"}},
         {{"dst_sweek", "4"}},
         true},
        {"a date format beside another client's zone, server and DST start",
         "Date / Time",
         nullptr,
         time,
         ClockValues(),
         {{E::kPick, DateTime::kIdDateFormat, "MM-DD-YYYY"}},
         {{"tzone", "40"}, {"ntp_server", "ntp.other.example"}, {"dst_smonth", "4"}, {"dst_eweek", "3"}},
         {{"date_format", "2"}},
         false},
        {"a rate control under another client's bit rate",
         nullptr,
         nullptr,
         video,
         StreamValues(),
         {{E::kPick, Stream::kIdRateControl1, "VBR"}},
         {{"ch1_strm1_bitrate", "2000"}},
         {{"ch1_strm1_ratecontrol", "vbr"}},
         true},
        {"a GOP beside another client's stream 2 and resolution",
         nullptr,
         nullptr,
         video,
         StreamValues(),
         {{E::kType, Stream::kIdGop1, "30"}},
         {{"ch1_strm2_quality", "60"}, {"ch1_strm1_res", "720P"}},
         {{"ch1_strm1_gov", "30"}},
         false},
    };
}

class PageUnits : public setuptest::NetPageTest, public ::testing::WithParamInterface<UnitCase> {
protected:
    // What the device holds now at path, with "{port}" for its own port.
    Values HeldNow(const std::string& path) {
        // Reads the device's present reply rather than the page's controls, so the checks see what
        // was really stored. Without a reply the result is empty.
        const std::optional<std::string> reply = setuptest::HeldReply(Device(), path);
        if (!reply) return {};
        Values held = setuptest::ReplyPairs(*reply);
        // The port is recognised by its value, not by its key, so http_port comes back as "{port}"
        // and equals the entry in NetworkValues.
        for (auto& pair : held)
            if (pair.second == std::to_string(Device().Port())) pair.second = "{port}";
        return held;
    }
    // Checks just the keys in want; further keys on the device are not looked at. A mismatch names
    // its key and the loop goes on, so one run lists all the differing keys.
    void ExpectHeld(const std::string& path, const Values& want) {
        const Values held = HeldNow(path);
        for (const auto& [key, value] : want)
            EXPECT_EQ(setuptest::ValueOf(held, key), value) << key;
    }
};

// The order is the point of the test: the page loads the old values, the user edits, the device's
// values change underneath, and then the user saves. Changing the device before the page opens
// would leave nothing to conflict with.
TEST_P(PageUnits, AUnitBothChangedIsToldAndIndependentSettingsMerge) {
    const UnitCase& c = GetParam();
    DeviceSpec spec;
    spec.Set("total_strm", "3").Set("customer", "ZELVO");
    spec.Page(c.path, c.loaded);
    ASSERT_NE(Open(spec), nullptr);
    if (c.tree) Click(c.tree);
    if (c.tab) SelectTab(c.tab);
    ASSERT_NE(Shown(), nullptr);
    // Edits run in the order of the table, which lets the DDNS row type the password and then its
    // confirmation.
    for (const Edit& edit : c.edits) {
        if (edit.kind == Edit::kType) Type(edit.id, edit.text);
        if (edit.kind == Edit::kPick) Pick(edit.id, edit.text);
        if (edit.kind == Edit::kAddress) TypeAddress(edit.id, edit.text);
    }
    // theirs keeps "{port}" for the later comparison, while held is a copy with the real number,
    // as the device is to hold it.
    const Values theirs = setuptest::With(c.loaded, c.theirs);
    Values held = theirs;
    for (auto& pair : held)
        if (pair.second == "{port}") pair.second = std::to_string(Device().Port());
    Device().HoldPage(c.path, held);
    // Prompts shown while opening or editing must not count as the answer to the save, so the list
    // is emptied just before it.
    prompts.clear();
    // Counted before the save, so that the conflict check is on the difference and not on a total
    // of zero.
    const size_t sets = Count(c.path, "app=set");
    Save();
    if (c.conflict) {
        EXPECT_EQ(Count(c.path, "app=set"), sets) << "nothing written";
        // Exactly one prompt is wanted: silence would hide the conflict, and a second would tell
        // it twice.
        ASSERT_EQ(prompts.size(), 1u) << "the conflict is told";
        EXPECT_FALSE(Shown()->MarkedControls().empty());
        // The other client's values must stand whole, including keys the user never touched.
        ExpectHeld(c.path, theirs);
        return;
    }
    EXPECT_TRUE(prompts.empty()) << (prompts.empty() ? QString() : prompts[0].content).toStdString();
    // The user's keys are laid over the other client's. In the GOP row the device must end with
    // ch1_strm1_gov 30 from the user, and ch1_strm2_quality 60 and ch1_strm1_res 720P from the
    // other client.
    ExpectHeld(c.path, setuptest::With(theirs, c.mine));
}

INSTANTIATE_TEST_SUITE_P(Pages, PageUnits, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<UnitCase>& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names and needs them unique, while the case names contain blanks
                             // and commas; hence the helper, which also gets the index.
                             return testsupport::CaseName(info.index, info.param.name);
                         });

}  // namespace page_units_test
