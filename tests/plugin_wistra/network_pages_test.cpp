// The "Network" tabs: the basic page's addresses, DHCP choices, ports and
// traffic limit with its refusals, the DDNS registration and the RTP
// destinations, read and written byte for byte.

#include "platform/ui/controls.h"
#include "plugin/wistra/setup_sys_net_basic.h"
#include "plugin/wistra/setup_sys_net_ddns.h"
#include "plugin/wistra/setup_sys_net_rtp.h"
#include "tests/plugin_wistra/wistra_fixture.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace network_pages_test {

using Basic = wistra::CSetupSysNetBasic;
using Ddns = wistra::CSetupSysNetDDNS;
using Rtp = wistra::CSetupSysNetRTP;
using setuptest::Values;
using setuptest::WistraSpec;

// Drives three network settings tabs against a simulated device and compares the request body each
// save sends with the expected text. A test opens a tab through OpenTab, which gives the device a
// table of keys with a few changed, then works the controls, saves, and reads the last set request
// back. Expected bodies are joined from the string constants below, so those constants have to
// agree with the tables in both value and order. Message boxes collect in the shared prompts list,
// which has to be empty before a save whose boxes are to be counted.
const Values kNetwork = {
    {"net_dhcp", "0"},           {"net_ip", "192.168.0.20"},  {"net_mask", "255.255.255.0"},
    {"net_gate", "192.168.0.1"}, {"DNS_FromDHCP", "0"},       {"net_domain", "lan.example"},
    {"net_dns", "192.168.0.2"},  {"net_dns2", "192.168.0.3"}, {"Name_FromDHCP", "0"},
    {"net_name", "gate-cam"},    {"rtsp_port", "554"},        {"http_port", "80"},
    {"https_port", "8443"},      {"ptz_port", "7001"},        {"httphttps", "1"},
    {"net_limit", "0"},
};
// Each piece starts with '&' so that it can follow the account part SetBody puts in front, or
// another piece. The values repeat kNetwork, so a change there has to be made here as well.
const std::string kNetworkFixed =
    "&net_dhcp=0&net_ip=192.168.0.20&net_mask=255.255.255.0&net_gate=192.168.0.1";
// The three texts go out only with a fixed choice; a body with DNS_FromDHCP=1 carries that key
// alone.
const std::string kDnsFixed =
    "&DNS_FromDHCP=0&net_domain=lan.example&net_dns=192.168.0.2&net_dns2=192.168.0.3";
// The same rule for the host name: Name_FromDHCP=1 goes without net_name.
const std::string kNameFixed = "&Name_FromDHCP=0&net_name=gate-cam";
// The ports go whatever the address choice is. A test whose device lacks ptz_port has to spell its
// own list.
const std::string kPorts = "&rtsp_port=554&http_port=80&https_port=8443&ptz_port=7001";

// Two of these keys are read but not sent back: rtp2_fps feeds a label, and net_dhcp decides
// whether the DHCP server button can be used. It is "1" here so that the button starts enabled.
const Values kRtp = {
    {"rtp_start", "1"},        {"rtp_ip", "10.0.0.5"},     {"rtp_port", "5000"},
    {"rtp2_start", "1"},       {"rtp2_ip", "10.0.0.6"},    {"rtp2_port", "5002"},
    {"rtp2_fps", "15"},        {"rtsp_rtp_ip_mcast", "1"}, {"rtsp_rtp_dest_ip", "239.1.2.3"},
    {"rtsp_rtp_port", "6000"}, {"rtp_ttl", "16"},          {"net_dhcp", "1"},
};

// The helpers ask the page now shown, and the id constants belong to one page class each, so the
// matching tab has to be open before a helper is used.
class WistraNetwork : public setuptest::WistraPageTest {
protected:
    // Opens the device with page path holding base with changes (a value "<none>" leaves the key out),
    // and shows the tab.
    void OpenTab(const char* tab, const char* path, const Values& base, const Values& changes = {}) {
        // A test may open the dialog several times, and boxes left from an earlier round would
        // spoil the counts of the next.
        prompts.clear();
        WistraSpec spec;
        Values values;
        for (auto [key, value] : base) {
            for (const auto& [k, v] : changes)
                if (k == key) value = v;
            if (value != "<none>") values.emplace_back(key, value);
        }
        // The first pass replaces only keys that base already has. This one appends the others at
        // the end, so a change can also add a key.
        for (const auto& [k, v] : changes) {
            bool known = false;
            for (const auto& [key, value] : base)
                known = known || key == k;
            if (!known) values.emplace_back(k, v);
        }
        spec.Page(path, values);
        // A fatal assertion in a helper returns from the helper alone. The tests therefore wrap
        // their calls in ASSERT_NO_FATAL_FAILURE, or they would go on with no page open.
        ASSERT_TRUE(Open(spec));
        Click("Network");
        ASSERT_EQ(TabText(Group()), "Basic,DDNS,RTP");
        // Basic is the tab that Network opens on, so it needs no selecting.
        if (std::string(tab) != "Basic") SelectTab(QString::fromLatin1(tab));
    }
    void OpenBasic(const Values& changes = {}) { OpenTab("Basic", "/admin/network.html", kNetwork, changes); }
    void OpenRtp(const Values& changes = {}) { OpenTab("RTP", "/admin/rtp.html", kRtp, changes); }

    // The call answers with a number for the button's state, and only 1 counts as checked.
    bool Checked(int id) { return Shown()->IsDlgButtonChecked(id) == 1; }
    bool Enabled(int id) { return Control(id)->isEnabled(); }
    QString Text(int id) { return Shown()->GetDlgItemText(id); }
    void SetAddress(int id, const char* dotted) {
        // The control reports whether it took the text. Without the check a mistyped address in a
        // test would leave the old value and the test would judge the wrong one.
        ASSERT_TRUE(Control<ui::IpAddressCtrl>(id)->SetText(QString::fromLatin1(dotted)));
    }
    std::string NetworkSet() { return LastSet("/admin/network.html"); }
    std::string RtpSet() { return LastSet("/admin/rtp.html"); }
    // Expects one box (title, main instruction, warning icon) and no set request since sets.
    void ExpectRefused(const char* path, size_t sets, const char* title, const QString& instruction) {
        // Fatal on purpose: with no box, prompts[0] below would read past the end of the list.
        ASSERT_EQ(prompts.size(), 1u);
        EXPECT_EQ(prompts[0].title, title);
        EXPECT_EQ(prompts[0].mainInstruction, instruction);
        EXPECT_EQ(prompts[0].type, ui::kMbOk | ui::kMbIconWarning);
        // The caller has to take sets before it saves. An equal count afterwards shows that the
        // refusal came before any request was sent.
        EXPECT_EQ(Count(path, "app=set"), sets);
        // Emptied so that a following save in the same test can expect no box, or exactly one of
        // its own.
        prompts.clear();
    }
};

// Nothing is touched between load and save, so a difference in the body would be the page's own
// doing.
TEST_F(WistraNetwork, TheBasicPageLoadsAndSendsBackEveryValue) {
    ASSERT_NO_FATAL_FAILURE(OpenBasic());
    ASSERT_NE(Shown<Basic>(), nullptr);
    // The load request carries nothing beyond the account part that GetBody builds.
    EXPECT_EQ(Device().Bodies("/admin/network.html", "app=get").back(), GetBody());
    EXPECT_TRUE(Checked(Basic::kIdFixedAddress));
    EXPECT_EQ(Text(Basic::kIdAddress), "192.168.0.20");
    EXPECT_EQ(Text(Basic::kIdMask), "255.255.255.0");
    EXPECT_EQ(Text(Basic::kIdRouter), "192.168.0.1");
    EXPECT_TRUE(Checked(Basic::kIdFixedDns));
    // With a fixed address there is no DHCP answer to take DNS servers from, so that choice is
    // greyed.
    EXPECT_FALSE(Enabled(Basic::kIdDhcpDns));
    EXPECT_EQ(Text(Basic::kIdDns2), "192.168.0.3");
    EXPECT_TRUE(Checked(Basic::kIdFixedName));
    EXPECT_EQ(Text(Basic::kIdHostName), "gate-cam");
    EXPECT_EQ(Text(Basic::kIdHttpsPort), "8443");
    EXPECT_TRUE(Enabled(Basic::kIdHttpsPort));
    EXPECT_TRUE(Enabled(Basic::kIdPtzPort));
    EXPECT_TRUE(Checked(Basic::kIdHttp));
    // The order of the rows matters as well as their texts: the comparison is of whole lists.
    EXPECT_EQ(Rows(Basic::kIdUnit), QStringList({"MBit/s", "KBit/s"}));
    Save();
    EXPECT_EQ(NetworkSet(),
              SetBody(kNetworkFixed + kDnsFixed + kNameFixed + kPorts + "&httphttps=1&net_limit=0"));
}

// The device holds the limit in kilobits, and 1024 of them make a megabit here. A multiple of 1024
// is shown in megabits, and the rest stay in kilobits.
TEST_F(WistraNetwork, TheLimitShowsWholeMegabitsOrKilobitsAndGoesBackInKilobits) {
    struct Case {
        const char* limit;
        const char* shown;
        const char* unit;
        bool limited;
        const char* sent;
    };
    // 2048 / 1024 is 2 with nothing over, so it shows as 2 MBit/s; 1536 would be 1.5, so it stays
    // 1536 KBit/s. Zero and the negative value both show as unlimited with an empty field.
    const Case cases[] = {
        {"2048", "2", "MBit/s", true, "2048"}, {"1536", "1536", "KBit/s", true, "1536"},
        {"512", "512", "KBit/s", true, "512"}, {"102400", "100", "MBit/s", true, "102400"},
        {"0", "", "MBit/s", false, "0"},       {"-5", "", "MBit/s", false, "-5"},  // untouched: as held
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limit);
        ASSERT_NO_FATAL_FAILURE(OpenBasic({{"net_limit", c.limit}}));
        EXPECT_EQ(Text(Basic::kIdLimit), c.shown);
        EXPECT_EQ(Selected(Basic::kIdUnit), c.unit);
        EXPECT_EQ(Checked(Basic::kIdLimited), c.limited);
        // Both buttons are checked, so a page that left neither or both of them set would fail.
        EXPECT_EQ(Checked(Basic::kIdUnlimited), !c.limited);
        EXPECT_EQ(Enabled(Basic::kIdLimit), c.limited);
        EXPECT_EQ(Enabled(Basic::kIdUnit), c.limited);
        Save();
        // The sent text equals the held one in every case, so going to megabits and back loses
        // nothing: 2 becomes 2048 again.
        EXPECT_EQ(NetworkSet(), SetBody(kNetworkFixed + kDnsFixed + kNameFixed + kPorts +
                                        "&httphttps=1&net_limit=" + c.sent));
    }
}

// Two keys are missing here. Without ptz_port its box shows 7000, and without httphttps the HTTPS
// box shows 443 although the device holds 8443.
TEST_F(WistraNetwork, WithoutPtzPortOrPortChoiceTheBoxesHoldTheirDefaultsGreyed) {
    ASSERT_NO_FATAL_FAILURE(OpenBasic({{"ptz_port", "<none>"}, {"httphttps", "<none>"}}));
    EXPECT_EQ(Text(Basic::kIdPtzPort), "7000");
    EXPECT_FALSE(Enabled(Basic::kIdPtzPort));
    EXPECT_EQ(Text(Basic::kIdHttpsPort), "443");
    EXPECT_FALSE(Enabled(Basic::kIdHttpsPort));
    EXPECT_FALSE(Enabled(Basic::kIdHttps));
    EXPECT_TRUE(Checked(Basic::kIdHttp));
    // The greyed defaults are not the device's: the keys it left out are not sent, its HTTPS port goes
    // back as it holds it.
    Save();
    EXPECT_EQ(NetworkSet(), SetBody(kNetworkFixed + kDnsFixed + kNameFixed +
                                    "&rtsp_port=554&http_port=80&https_port=8443&net_limit=0"));
}

TEST_F(WistraNetwork, ThePortChoiceFollowsHttphttpsAndAnUnknownOneGoesBack) {
    struct Case {
        const char* value;
        int checked;  // 0: none
    };
    // The value "0" stands for the HTTPS button and "1" for the HTTP one; "2" belongs to neither
    // and leaves both clear.
    for (const Case& c : {Case{"0", Basic::kIdHttps}, Case{"1", Basic::kIdHttp}, Case{"2", 0}}) {
        SCOPED_TRACE(c.value);
        ASSERT_NO_FATAL_FAILURE(OpenBasic({{"httphttps", c.value}}));
        // The call returns the id of the checked button within the range, or 0 when none is, which
        // is why the table uses 0 for the unknown value.
        EXPECT_EQ(Shown()->GetCheckedRadioButton(Basic::kIdHttp, Basic::kIdHttps), c.checked);
        EXPECT_TRUE(Enabled(Basic::kIdHttps));
        EXPECT_TRUE(Enabled(Basic::kIdHttpsPort));
        EXPECT_EQ(Text(Basic::kIdHttpsPort), "8443");
        Save();
        // The closing '&' makes the match exact: a value that merely begins with the expected one
        // would not pass.
        EXPECT_NE(NetworkSet().find(kPorts + "&httphttps=" + c.value + "&"), std::string::npos)
            << NetworkSet();
    }
    // The page of the last case, with the unknown "2", is still open. A click gives the page a
    // known choice, and "0" replaces the held value.
    ClickControl(Basic::kIdHttps);
    Save();
    EXPECT_NE(NetworkSet().find("&httphttps=0&"), std::string::npos) << NetworkSet();
}

// Loading differs from clicking here. A device that has a DHCP address with fixed DNS and a fixed
// name keeps both, whereas a click on the DHCP address button moves them to DHCP.
TEST_F(WistraNetwork, ADhcpAddressKeepsTheDevicesOwnDnsAndHostNameChoices) {
    ASSERT_NO_FATAL_FAILURE(OpenBasic({{"net_dhcp", "1"}}));
    EXPECT_TRUE(Checked(Basic::kIdDhcpAddress));
    EXPECT_TRUE(Checked(Basic::kIdFixedDns));
    EXPECT_TRUE(Checked(Basic::kIdFixedName));
    EXPECT_TRUE(Enabled(Basic::kIdDhcpDns));
    EXPECT_TRUE(Enabled(Basic::kIdDhcpName));
    for (int id : {Basic::kIdDomain, Basic::kIdDns, Basic::kIdDns2, Basic::kIdHostName})
        EXPECT_TRUE(Enabled(id)) << id;
    for (int id : {Basic::kIdAddress, Basic::kIdMask, Basic::kIdRouter})
        EXPECT_FALSE(Enabled(id)) << id;
    Save();
    // The address, mask and router are left out for a DHCP address, while the DNS and name texts
    // still go because their own choices are fixed.
    EXPECT_EQ(NetworkSet(),
              SetBody("&net_dhcp=1" + kDnsFixed + kNameFixed + kPorts + "&httphttps=1&net_limit=0"));

    // A fixed address cannot take DHCP choices: both become fixed.
    ASSERT_NO_FATAL_FAILURE(OpenBasic({{"DNS_FromDHCP", "1"}, {"Name_FromDHCP", "1"}}));
    EXPECT_TRUE(Checked(Basic::kIdFixedDns));
    EXPECT_TRUE(Checked(Basic::kIdFixedName));
    EXPECT_FALSE(Enabled(Basic::kIdDhcpDns));
    EXPECT_FALSE(Enabled(Basic::kIdDhcpName));
}

TEST_F(WistraNetwork, UnknownDhcpChoicesCheckNoButtonAndGoBackUntilOneIsPicked) {
    // Each of the three choices gets a value that neither of its buttons stands for, and a
    // different one, so a mix-up between the keys would show in the body.
    ASSERT_NO_FATAL_FAILURE(OpenBasic({{"net_dhcp", "3"}, {"DNS_FromDHCP", "7"}, {"Name_FromDHCP", "9"}}));
    EXPECT_EQ(Shown()->GetCheckedRadioButton(Basic::kIdFixedAddress, Basic::kIdDhcpAddress), 0);
    EXPECT_EQ(Shown()->GetCheckedRadioButton(Basic::kIdFixedDns, Basic::kIdDhcpDns), 0);
    EXPECT_EQ(Shown()->GetCheckedRadioButton(Basic::kIdFixedName, Basic::kIdDhcpName), 0);
    Save();
    // An unknown choice goes back as a bare key, with none of the texts that a fixed choice would
    // bring along.
    EXPECT_EQ(NetworkSet(),
              SetBody("&net_dhcp=3&DNS_FromDHCP=7&Name_FromDHCP=9" + kPorts + "&httphttps=1&net_limit=0"));
    // One click is enough for all three: choosing a DHCP address also moves DNS and host name to
    // DHCP, so 3, 7 and 9 all become 1.
    ClickControl(Basic::kIdDhcpAddress);
    Save();
    EXPECT_EQ(NetworkSet(),
              SetBody("&net_dhcp=1&DNS_FromDHCP=1&Name_FromDHCP=1" + kPorts + "&httphttps=1&net_limit=0"));
}

TEST_F(WistraNetwork, AnAddressTextThatIsNoAddressShowsAllOnesAndGoesBackUnchanged) {
    // An octet of 300 is above 255 and "gateway" has no digits at all. Both fail as addresses,
    // while the mask beside them still loads normally.
    ASSERT_NO_FATAL_FAILURE(OpenBasic({{"net_ip", "192.168.0.300"}, {"net_gate", "gateway"}}));
    EXPECT_EQ(Text(Basic::kIdAddress), "255.255.255.255");
    EXPECT_EQ(Text(Basic::kIdRouter), "255.255.255.255");
    EXPECT_EQ(Text(Basic::kIdMask), "255.255.255.0");
    // Left alone, the fields send the device's own texts back.
    Save();
    EXPECT_NE(NetworkSet().find("&net_ip=192.168.0.300&net_mask=255.255.255.0&net_gate=gateway&"),
              std::string::npos)
        << NetworkSet();
}

TEST_F(WistraNetwork, TheAddressRuleMovesTheDnsAndHostNameChoicesBothWays) {
    ASSERT_NO_FATAL_FAILURE(OpenBasic());
    // The page starts with everything fixed. This click alone has to check both DHCP choices, free
    // their buttons and grey all seven text fields.
    ClickControl(Basic::kIdDhcpAddress);
    EXPECT_TRUE(Checked(Basic::kIdDhcpDns));
    EXPECT_TRUE(Checked(Basic::kIdDhcpName));
    EXPECT_TRUE(Enabled(Basic::kIdDhcpDns));
    EXPECT_TRUE(Enabled(Basic::kIdDhcpName));
    for (int id : {Basic::kIdDomain, Basic::kIdDns, Basic::kIdDns2, Basic::kIdHostName, Basic::kIdAddress,
                   Basic::kIdMask, Basic::kIdRouter})
        EXPECT_FALSE(Enabled(id)) << id;
    Save();
    EXPECT_EQ(NetworkSet(),
              SetBody("&net_dhcp=1&DNS_FromDHCP=1&Name_FromDHCP=1" + kPorts + "&httphttps=1&net_limit=0"));

    // The address stays on DHCP, so a fixed DNS choice is allowed. It frees the DNS fields and
    // leaves the host name greyed.
    ClickControl(Basic::kIdFixedDns);  // the DNS rule alone
    EXPECT_TRUE(Enabled(Basic::kIdDns));
    EXPECT_FALSE(Enabled(Basic::kIdHostName));

    // The way back: fixed is forced on both choices, and their DHCP buttons are greyed because a
    // fixed address rules them out.
    ClickControl(Basic::kIdFixedAddress);
    EXPECT_TRUE(Checked(Basic::kIdFixedDns));
    EXPECT_TRUE(Checked(Basic::kIdFixedName));
    EXPECT_FALSE(Enabled(Basic::kIdDhcpDns));
    EXPECT_FALSE(Enabled(Basic::kIdDhcpName));
    for (int id : {Basic::kIdDomain, Basic::kIdDns, Basic::kIdDns2, Basic::kIdHostName, Basic::kIdAddress,
                   Basic::kIdMask, Basic::kIdRouter})
        EXPECT_TRUE(Enabled(id)) << id;

    // The held limit is 0, so the page opened as unlimited with the number and its unit greyed.
    ClickControl(Basic::kIdLimited);
    EXPECT_TRUE(Enabled(Basic::kIdLimit));
    EXPECT_TRUE(Enabled(Basic::kIdUnit));
    ClickControl(Basic::kIdUnlimited);
    EXPECT_FALSE(Enabled(Basic::kIdLimit));
    EXPECT_FALSE(Enabled(Basic::kIdUnit));
}

TEST_F(WistraNetwork, ALimitOutOfItsUnitsRangeIsRefused) {
    struct Case {
        const char* typed;
        const char* unit;
        const char* sent;  // null: refused
    };
    // Megabits run from 1 to 100 and kilobits from 10 to 102400, and 100 * 1024 = 102400, so both
    // units end at the same limit. The eleven-digit number is beyond 32 bits and has to be
    // refused, not wrapped into the range.
    const Case cases[] = {
        {"100", "MBit/s", "102400"},        {"1", "MBit/s", "1024"},  {"101", "MBit/s", nullptr},
        {"0", "MBit/s", nullptr},           {"", "MBit/s", nullptr},  {"10", "KBit/s", "10"},
        {"102400", "KBit/s", "102400"},     {"5", "KBit/s", nullptr}, {"102401", "KBit/s", nullptr},
        {"99999999999", "KBit/s", nullptr},
    };
    // The page is opened once for all cases, so a refused entry must leave it usable for the next
    // one.
    ASSERT_NO_FATAL_FAILURE(OpenBasic());
    ClickControl(Basic::kIdLimited);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " " + c.unit);
        // Accepted cases add requests, so the count is taken afresh for each case.
        const size_t sets = Count("/admin/network.html", "app=set");
        Type(Basic::kIdLimit, QString::fromLatin1(c.typed));
        Pick(Basic::kIdUnit, QString::fromLatin1(c.unit));
        Save();
        if (c.sent) {
            EXPECT_TRUE(prompts.empty());
            EXPECT_EQ(NetworkSet(), SetBody(kNetworkFixed + kDnsFixed + kNameFixed + kPorts +
                                            "&httphttps=1&net_limit=" + c.sent));
            continue;
        }
        // The message names the range of the unit picked, not one common range.
        const bool mbits = std::string(c.unit) == "MBit/s";
        ExpectRefused(
            "/admin/network.html", sets, "Error",
            mbits ? QStringLiteral("Invalid Network Limit number.\nEnter a value between 1 and 100")
                  : QStringLiteral("Invalid Network Limit number.\nEnter a value between 10 and 102400"));
        // The refused text stays in the field, so the user can correct it.
        EXPECT_EQ(Text(Basic::kIdLimit), c.typed);
    }
}

TEST_F(WistraNetwork, AMaskMustBeOneRunOfOnesFromTheTop) {
    struct Case {
        const char* mask;
        bool valid;
    };
    const Case cases[] = {{"255.255.0.255", false}, {"255.0.255.0", false},  {"0.0.0.1", false},
                          {"0.0.0.0", true},        {"255.255.255.0", true}, {"255.255.255.255", true},
                          {"128.0.0.0", true}};
    ASSERT_NO_FATAL_FAILURE(OpenBasic());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        const size_t sets = Count("/admin/network.html", "app=set");
        SetAddress(Basic::kIdMask, c.mask);
        Save();
        // An accepted mask is also looked for in the request, so a save that shows no box but
        // sends another mask would fail.
        if (c.valid) {
            EXPECT_TRUE(prompts.empty());
            EXPECT_NE(NetworkSet().find(std::string("&net_mask=") + c.mask + "&"), std::string::npos);
        } else {
            ExpectRefused("/admin/network.html", sets, "Error", QStringLiteral("Invalid subnet mask"));
            EXPECT_EQ(Text(Basic::kIdMask), c.mask);
        }
    }
    // A DHCP address has no mask to check.
    SetAddress(Basic::kIdMask, "255.0.255.0");
    ClickControl(Basic::kIdDhcpAddress);
    Save();
    EXPECT_TRUE(prompts.empty());
    // rfind from position 0 can match only at the very start, so this tests a prefix and ignores
    // the rest of the body.
    EXPECT_EQ(NetworkSet().rfind(SetBody("&net_dhcp=1&"), 0), 0u);
}

// The page reads the service under "sevice-type" and sends it as "service-type", so the two
// spellings must not be made alike. The interval is in seconds: 3600 is the "1 Hour" row.
const Values kDdns = {{"DDNS_enable", "1"}, {"sevice-type", "zazavu"}, {"host", "gate.zazavu.example"},
                      {"user", "bob"},      {"pwd", "s3cret"},         {"max_interval", "3600"},
                      {"local", "1"}};

// In this request user and pwd are the DDNS account, so the bodies are spelled out in full and
// SetBody is not used.
TEST_F(WistraNetwork, DdnsLoadsAndSendsItsOwnAccountATypedPasswordOnceTheConfirmationMatches) {
    ASSERT_NO_FATAL_FAILURE(OpenTab("DDNS", "/admin/ddns.html", kDdns));
    ASSERT_NE(Shown<Ddns>(), nullptr);
    EXPECT_EQ(Device().Bodies("/admin/ddns.html", "app=get").back(), GetBody());
    EXPECT_EQ(Rows(Ddns::kIdServer).size(), 2);
    EXPECT_EQ(Rows(Ddns::kIdInterval), QStringList({"10 Min", "30 Min", "1 Hour", "6 Hours", "24 Hours"}));
    EXPECT_TRUE(Checked(Ddns::kIdEnable));
    EXPECT_EQ(Control<QComboBox>(Ddns::kIdServer)->currentIndex(), 0);
    EXPECT_EQ(Text(Ddns::kIdHost), "gate.zazavu.example");
    EXPECT_EQ(Text(Ddns::kIdUser), "bob");
    EXPECT_EQ(Text(Ddns::kIdPassword), "s3cret");
    // The password is filled in from the device but the confirmation is not, so the two differ
    // right after loading. That alone must not block a save.
    EXPECT_EQ(Text(Ddns::kIdConfirm), "");
    EXPECT_EQ(Control<QLineEdit>(Ddns::kIdPassword)->echoMode(), QLineEdit::Password);
    EXPECT_EQ(Control<QLineEdit>(Ddns::kIdConfirm)->echoMode(), QLineEdit::Password);
    EXPECT_EQ(Selected(Ddns::kIdInterval), "1 Hour");
    EXPECT_TRUE(Checked(Ddns::kIdLocal));

    // The device's password, untouched, goes back without a confirmation.
    Save();
    EXPECT_TRUE(prompts.empty());
    EXPECT_EQ(LastSet("/admin/ddns.html"),
              "app=set&DDNS_enable=1&service-type=zazavu&host=gate.zazavu.example&user=bob&pwd=s3cret"
              "&max_interval=3600&local=1");
    // A typed one waits for its confirmation.
    Type(Ddns::kIdPassword, QStringLiteral("n3w"));
    // Taken after the first save, which has already sent one request.
    const size_t sets = Count("/admin/ddns.html", "app=set");
    Save();
    ExpectRefused(
        "/admin/ddns.html", sets, "Warning",
        QStringLiteral("The password and the confirmation password do not match.\nPlease type the same "
                       "password."));
    // Only the confirmation is typed: the new password has to survive the refusal.
    Type(Ddns::kIdConfirm, QStringLiteral("n3w"));
    Save();
    EXPECT_TRUE(prompts.empty());
    EXPECT_EQ(LastSet("/admin/ddns.html"),
              "app=set&DDNS_enable=1&service-type=zazavu&host=gate.zazavu.example&user=bob&pwd=n3w"
              "&max_interval=3600&local=1");

    // Without a password there is nothing to confirm.
    ASSERT_NO_FATAL_FAILURE(
        OpenTab("DDNS", "/admin/ddns.html", kDdns, {{"pwd", ""}, {"DDNS_enable", "0"}, {"local", "0"}}));
    Save();
    EXPECT_TRUE(prompts.empty());
    // With DDNS off the other fields are greyed, yet every key still goes, including the empty
    // password.
    EXPECT_EQ(LastSet("/admin/ddns.html"),
              "app=set&DDNS_enable=0&service-type=zazavu&host=gate.zazavu.example&user=bob&pwd="
              "&max_interval=3600&local=0");
}

// A password is judged by the text it is left with: typed over and typed back to the one shown, it is
// untouched. It asks for no confirmation, nor whether to save on leaving, and goes as the device holds it
// then (another client's new one); nothing typed goes.
TEST_F(WistraNetwork, DdnsAPasswordTypedAndTakenBackIsUntouched) {
    for (const bool leave : {false, true}) {
        SCOPED_TRACE(leave ? "the page left" : "saved");
        ASSERT_NO_FATAL_FAILURE(OpenTab("DDNS", "/admin/ddns.html", kDdns));
        // The device's password changes after the page has loaded. The page shows s3cret while the
        // device holds 0ther, so the body tells which of the two was sent.
        Device().HoldPage("/admin/ddns.html", setuptest::With(kDdns, {{"pwd", "0ther"}}));
        Type(Ddns::kIdPassword, QStringLiteral("n3w"));
        Type(Ddns::kIdPassword, QStringLiteral("s3cret"));
        const size_t sets = Count("/admin/ddns.html", "app=set");
        if (leave) {
            // Leaving is allowed at once, with no question and no request, because the text is
            // back to what was loaded.
            EXPECT_TRUE(Dialog().MayLeaveShownPage());
            EXPECT_TRUE(prompts.empty());
            EXPECT_EQ(Count("/admin/ddns.html", "app=set"), sets);
            continue;
        }
        Save();
        EXPECT_TRUE(prompts.empty());
        // Sending 0ther shows that an untouched password is taken from the device at save time.
        // Sending the shown s3cret would undo the other client's change.
        EXPECT_EQ(LastSet("/admin/ddns.html"),
                  "app=set&DDNS_enable=1&service-type=zazavu&host=gate.zazavu.example&user=bob&pwd=0ther"
                  "&max_interval=3600&local=1");
    }
}

TEST_F(WistraNetwork, DdnsAServiceOffTheListGoesBackAsNamedAndNoneIsThePublicOne) {
    struct Case {
        const char* type;
        int row;
        const char* sent;
    };
    // Row -1 means that nothing is selected, and the unknown name is kept for the save. An empty
    // or missing service selects row 1 and is sent as dyndns.
    const Case cases[] = {{"zazavu", 0, "zazavu"},
                          {"dyndns", 1, "dyndns"},
                          {"noip", -1, "noip"},
                          {"", 1, "dyndns"},
                          {"<none>", 1, "dyndns"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        ASSERT_NO_FATAL_FAILURE(
            OpenTab("DDNS", "/admin/ddns.html", kDdns, {{"sevice-type", c.type}, {"pwd", ""}}));
        EXPECT_EQ(Control<QComboBox>(Ddns::kIdServer)->currentIndex(), c.row);
        Save();
        EXPECT_NE(LastSet("/admin/ddns.html").find(std::string("&service-type=") + c.sent + "&"),
                  std::string::npos);
    }
    // The page of the last case is still open on row 1, so this is a real change of selection.
    Control<QComboBox>(Ddns::kIdServer)->setCurrentIndex(0);
    Save();
    EXPECT_NE(LastSet("/admin/ddns.html").find("&service-type=zazavu&"), std::string::npos);
}

TEST_F(WistraNetwork, DdnsAnIntervalNoRowCarriesGoesBackUntilOneIsPicked) {
    ASSERT_NO_FATAL_FAILURE(
        OpenTab("DDNS", "/admin/ddns.html", kDdns, {{"max_interval", "900"}, {"pwd", ""}}));
    EXPECT_EQ(Selected(Ddns::kIdInterval), "");
    Save();
    EXPECT_NE(LastSet("/admin/ddns.html").find("&max_interval=900&"), std::string::npos);
    Pick(Ddns::kIdInterval, "6 Hours");
    Save();
    // Six hours are 6 * 3600 = 21600 seconds.
    EXPECT_NE(LastSet("/admin/ddns.html").find("&max_interval=21600&"), std::string::npos);
}

TEST_F(WistraNetwork, DdnsEnableRuleFollowsTheCheckBox) {
    // Every control of the tab that the check box governs; the check box itself has to stay
    // usable.
    const int others[] = {Ddns::kIdServer,  Ddns::kIdHost,     Ddns::kIdUser, Ddns::kIdPassword,
                          Ddns::kIdConfirm, Ddns::kIdInterval, Ddns::kIdLocal};
    ASSERT_NO_FATAL_FAILURE(OpenTab("DDNS", "/admin/ddns.html", kDdns, {{"DDNS_enable", "0"}}));
    for (int id : others)
        EXPECT_FALSE(Enabled(id)) << id;
    // Each click flips the box, so the page goes from off to on and back without a reload or a
    // save.
    ClickControl(Ddns::kIdEnable);
    for (int id : others)
        EXPECT_TRUE(Enabled(id)) << id;
    ClickControl(Ddns::kIdEnable);
    for (int id : others)
        EXPECT_FALSE(Enabled(id)) << id;
}

// The second stream's keys go out in every mode of the first one, which is why they stand apart.
const std::string kRtpTail = "&rtp2_start=1&rtp2_ip=10.0.0.6&rtp2_port=5002";
// This is the full group for multicast on. Switched off, the port and the TTL are left out and the
// address becomes 0.0.0.0.
const std::string kMulticast =
    "&rtsp_rtp_ip_mcast=1&rtsp_rtp_dest_ip=239.1.2.3&rtsp_rtp_port=6000&rtp_ttl=16";

TEST_F(WistraNetwork, RtpLoadsAndSendsBackEveryValue) {
    ASSERT_NO_FATAL_FAILURE(OpenRtp());
    ASSERT_NE(Shown<Rtp>(), nullptr);
    EXPECT_EQ(Device().Bodies("/admin/rtp.html", "app=get").back(), GetBody());
    EXPECT_TRUE(Checked(Rtp::kIdSendToClient));
    EXPECT_EQ(Text(Rtp::kIdClientAddress), "10.0.0.5");
    EXPECT_TRUE(Enabled(Rtp::kIdClientAddress));
    EXPECT_TRUE(Checked(Rtp::kIdMultiStream));
    EXPECT_EQ(Text(Rtp::kIdSecondAddress), "10.0.0.6");
    EXPECT_EQ(Control<QLabel>(Rtp::kIdFrameRate)->text(), "15 fps");
    EXPECT_TRUE(Checked(Rtp::kIdMulticast));
    EXPECT_EQ(Text(Rtp::kIdMulticastAddress), "239.1.2.3");
    EXPECT_TRUE(Enabled(Rtp::kIdSendToDhcp));
    Save();
    EXPECT_EQ(RtpSet(), SetBody("&rtp_start=1&rtp_ip=10.0.0.5&rtp_port=5000" + kRtpTail + kMulticast));

    // Not sending greys the client's address and port, and the body below then has rtp_start=0
    // without either.
    ClickControl(Rtp::kIdDoNotSend);
    EXPECT_FALSE(Enabled(Rtp::kIdClientAddress));
    EXPECT_FALSE(Enabled(Rtp::kIdClientPort));
    ClickControl(Rtp::kIdNoMulticast);
    for (int id : {Rtp::kIdMulticastAddress, Rtp::kIdMulticastPort, Rtp::kIdMulticastTtl})
        EXPECT_FALSE(Enabled(id)) << id;
    Save();
    EXPECT_EQ(RtpSet(), SetBody("&rtp_start=0" + kRtpTail + "&rtsp_rtp_ip_mcast=0&rtsp_rtp_dest_ip=0.0.0.0"));
    // Mode 2 frees the address field again, but the request still carries only the mode.
    ClickControl(Rtp::kIdSendToDhcp);
    EXPECT_TRUE(Enabled(Rtp::kIdClientAddress));
    Save();
    EXPECT_EQ(RtpSet(), SetBody("&rtp_start=2" + kRtpTail + "&rtsp_rtp_ip_mcast=0&rtsp_rtp_dest_ip=0.0.0.0"));
}

TEST_F(WistraNetwork, RtpMulticastToAnEmptyAddressGoesToTheBaseGroup) {
    ASSERT_NO_FATAL_FAILURE(OpenRtp({{"rtsp_rtp_ip_mcast", "0"}, {"rtsp_rtp_dest_ip", "0.0.0.0"}}));
    EXPECT_FALSE(Enabled(Rtp::kIdMulticastAddress));
    ClickControl(Rtp::kIdMulticast);
    EXPECT_TRUE(Enabled(Rtp::kIdMulticastAddress));
    Save();
    EXPECT_NE(RtpSet().find("&rtsp_rtp_ip_mcast=1&rtsp_rtp_dest_ip=224.0.0.0&rtsp_rtp_port=6000&rtp_ttl=16"),
              std::string::npos)
        << RtpSet();
    Control<ui::IpAddressCtrl>(Rtp::kIdMulticastAddress)->ClearAddress();
    SetAddress(Rtp::kIdMulticastAddress, "239.0.0.9");
    Save();
    EXPECT_NE(RtpSet().find("&rtsp_rtp_dest_ip=239.0.0.9&"), std::string::npos) << RtpSet();
    // A cleared field is a second way to have no address and gets the same replacement. The real
    // address saved in between shows that only an empty one is replaced.
    Control<ui::IpAddressCtrl>(Rtp::kIdMulticastAddress)->ClearAddress();
    Save();
    EXPECT_NE(RtpSet().find("&rtsp_rtp_dest_ip=224.0.0.0&"), std::string::npos) << RtpSet();
}

TEST_F(WistraNetwork, RtpUnknownModesGoBackUntilAButtonIsChecked) {
    ASSERT_NO_FATAL_FAILURE(OpenRtp({{"rtp_start", "5"}, {"rtsp_rtp_ip_mcast", "5"}}));
    EXPECT_EQ(Shown()->GetCheckedRadioButton(Rtp::kIdDoNotSend, Rtp::kIdSendToDhcp), 0);
    EXPECT_EQ(Shown()->GetCheckedRadioButton(Rtp::kIdNoMulticast, Rtp::kIdMulticast), 0);
    Save();
    // The two unknown modes are treated differently: rtp_start=5 goes without a client address,
    // while multicast mode 5 keeps its address, port and TTL.
    EXPECT_EQ(RtpSet(),
              SetBody("&rtp_start=5" + kRtpTail +
                      "&rtsp_rtp_ip_mcast=5&rtsp_rtp_dest_ip=239.1.2.3&rtsp_rtp_port=6000&rtp_ttl=16"));
    // The held client address comes back into the body once its button is checked, though the save
    // before left it out.
    ClickControl(Rtp::kIdSendToClient);
    ClickControl(Rtp::kIdMulticast);
    Save();
    EXPECT_EQ(RtpSet(), SetBody("&rtp_start=1&rtp_ip=10.0.0.5&rtp_port=5000" + kRtpTail + kMulticast));
}

TEST_F(WistraNetwork, RtpDhcpServerNeedsADhcpAddressAndTheSecondStreamItsCheckBox) {
    ASSERT_NO_FATAL_FAILURE(OpenRtp({{"net_dhcp", "0"}, {"rtp2_start", "0"}}));
    EXPECT_FALSE(Enabled(Rtp::kIdSendToDhcp));
    EXPECT_FALSE(Checked(Rtp::kIdMultiStream));
    EXPECT_FALSE(Enabled(Rtp::kIdSecondAddress));
    EXPECT_FALSE(Enabled(Rtp::kIdSecondPort));
    Save();
    // With the second stream off its fields are greyed, but its address and port still go, so the
    // device does not lose them.
    EXPECT_NE(RtpSet().find("&rtp2_start=0&rtp2_ip=10.0.0.6&rtp2_port=5002&"), std::string::npos) << RtpSet();
    ClickControl(Rtp::kIdMultiStream);
    EXPECT_TRUE(Enabled(Rtp::kIdSecondAddress));
    EXPECT_TRUE(Enabled(Rtp::kIdSecondPort));
    Save();
    EXPECT_NE(RtpSet().find(kRtpTail + "&"), std::string::npos) << RtpSet();

    // A missing net_dhcp counts as a fixed address, just like "0". The value "2" below enables the
    // button as "1" does.
    ASSERT_NO_FATAL_FAILURE(OpenRtp({{"net_dhcp", "<none>"}}));
    EXPECT_FALSE(Enabled(Rtp::kIdSendToDhcp));
    ASSERT_NO_FATAL_FAILURE(OpenRtp({{"net_dhcp", "2"}}));
    EXPECT_TRUE(Enabled(Rtp::kIdSendToDhcp));
}

}  // namespace network_pages_test
