// The Ostrel build of the shared network group: Network, DDNS, RTP, uPnP and
// QoS, each against the simulated device with the bodies it received.

#include "plugin/framework/edit_controls.h"
#include "plugin/pages/setup_system_net_ddns.h"
#include "plugin/pages/setup_system_net_network.h"
#include "plugin/pages/setup_system_net_qos.h"
#include "plugin/pages/setup_system_net_rtp.h"
#include "plugin/pages/setup_system_net_services.h"
#include "tests/plugin_ostrel/ostrel_fixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <ctime>

namespace network_pages_test {

using setup::CSetupSystemNetDDNS;
using setup::CSetupSystemNetNetwork;
using setup::CSetupSystemNetQOS;
using setup::CSetupSystemNetRTP;
using setup::CSetupSystemNetUPNP;
using setuptest::DeviceSpec;
using setuptest::OstrelSpec;
using setuptest::Values;

// The tests use these paths twice: to give the simulated device a page to serve, and to find the
// requests the device received for that page.
constexpr const char* kNetworkPath = "/system/network.php";
constexpr const char* kRtpPath = "/system/rtp.php";

// The device's own address and port, so that a save leaves the window where it is.
Values NetworkKeys() {
    // The "{port}" text has to reach the page as the simulated device's real port, because the
    // save test expects Port() in the http_port place. The set also holds keys the page ignores or
    // never sends back, such as net_arp and net_limit, so that a save that leaves them out proves
    // something.
    return {{"net_dhcp", "0"},           {"net_ip", "127.0.0.1"},  {"net_mask", "255.255.255.0"},
            {"net_gateway", "10.0.0.1"}, {"dns_dhcp", "1"},        {"dns_domain", "lan.example"},
            {"net_dns", "10.0.0.2"},     {"net_dns2", "10.0.0.3"}, {"http_port", "{port}"},
            {"https_port", "443"},       {"rtsp_port", "554"},     {"net_ipv6", "1"},
            {"net_ipv6addr", "fe80::1"}, {"net_arp", "1"},         {"net_hostname", "dock"},
            {"net_limit", "600"}};
}

// Stream n: on for streams 1 and 4, 239.0.0.n, port 5000 + 2n, TTL 16n, always on for stream 2.
Values RtpKeys() {
    // The order of the pairs matters: QueryOf joins them as they stand, and the RTP test compares
    // the result with the saved body character by character.
    Values values = {{"rtp_start_port", "2000"}, {"rtp_end_port", "2100"}};
    for (int n = 1; n <= 4; ++n) {
        const std::string key = "rtp_mcast" + std::to_string(n);
        values.emplace_back(key + "_enable", n == 1 || n == 4 ? "1" : "0");
        values.emplace_back(key + "_ip", "239.0.0." + std::to_string(n));
        values.emplace_back(key + "_port", std::to_string(5000 + 2 * n));
        values.emplace_back(key + "_ttl", std::to_string(16 * n));
        values.emplace_back(key + "_always_enable", n == 2 ? "1" : "0");
    }
    return values;
}

// Builds the body a save should send: "app=set" followed by "&key=value" for each pair in order.
// Nothing is escaped, so it suits only values that need no URL encoding. An empty list gives just
// "app=set".
std::string QueryOf(const Values& values) {
    std::string query = "app=set";
    for (const auto& [key, value] : values)
        query += "&" + key + "=" + value;
    return query;
}

// Opens one tab of the Network group for each test. A test fills spec with its page first and then
// calls OpenTab, which hands spec to Open; the fixture's other helpers then work on the page that
// is shown.
class OstrelNetworkPages : public setuptest::OstrelPageTest {
protected:
    DeviceSpec spec = OstrelSpec();

    // Null means that the window did not open or no page is shown. Callers cast the result with
    // dynamic_cast, which also gives null for a page of another class, so their one ASSERT_NE
    // covers both cases.
    setup::CSetupInterface* OpenTab(const char* tab) {
        if (!Open(spec)) return nullptr;
        Click("Network");
        SelectTab(tab);
        return Shown();
    }
    // The control must exist on the shown page, since the pointer is used without a check. The
    // same holds for Visible.
    bool Enabled(int id) const { return Control(id)->isEnabled(); }
    // isVisibleTo asks whether the control would be seen if the page itself were shown, so the
    // result depends on what was hidden inside the page and not on the state of the window around
    // it.
    bool Visible(int id) const { return Control(id)->isVisibleTo(Shown()); }
    std::string Port() { return std::to_string(Device().Port()); }
};

TEST_F(OstrelNetworkPages, TheGroupHasFiveTabsInOrder) {
    ASSERT_NE(OpenTab("Network"), nullptr);
    // TabText gives the tab titles as one comma-separated string, so this single comparison fixes
    // the titles, their number and their order.
    EXPECT_EQ(TabText(Group()), "Network,DDNS,RTP,uPnP,QoS");
    const struct {
        const char* tab;
        int pageId;
    } tabs[] = {{"Network", 62}, {"DDNS", 63}, {"RTP", 64}, {"uPnP", 65}, {"QoS", 66}};
    for (const auto& t : tabs) {
        SelectTab(t.tab);
        ASSERT_NE(Shown(), nullptr) << t.tab;
        EXPECT_EQ(Shown()->PageId(), t.pageId) << t.tab;
    }
}

// The page is loaded with every key and then saved after two edits. The controls show what was
// read, and the exact body shows what is sent.
TEST_F(OstrelNetworkPages, NetworkShowsTheTrafficGroupAndSendsNeitherIpv6NorArp) {
    spec.Page(kNetworkPath, NetworkKeys());
    auto* page = dynamic_cast<CSetupSystemNetNetwork*>(OpenTab("Network"));
    ASSERT_NE(page, nullptr);
    for (int id : {CSetupSystemNetNetwork::kIdUnlimited, CSetupSystemNetNetwork::kIdLimited,
                   CSetupSystemNetNetwork::kIdBandwidth, CSetupSystemNetNetwork::kIdBandwidthUnit,
                   CSetupSystemNetNetwork::kIdBandwidthRange})
        EXPECT_TRUE(Visible(id)) << id;
    EXPECT_FALSE(Visible(CSetupSystemNetNetwork::kIdArp));
    EXPECT_EQ(page->IsDlgButtonChecked(CSetupSystemNetNetwork::kIdArp), 0);  // net_arp is not read
    EXPECT_TRUE(Enabled(CSetupSystemNetNetwork::kIdIpv6));
    EXPECT_EQ(page->GetDlgItemText(CSetupSystemNetNetwork::kIdIpv6Address), "fe80::1");
    // The loaded net_limit of 600 appears unconverted, with Kbit/s as its unit.
    EXPECT_EQ(Selected(CSetupSystemNetNetwork::kIdBandwidthUnit), "Kbit/s");
    EXPECT_EQ(page->GetDlgItemText(CSetupSystemNetNetwork::kIdBandwidth), "600");
    EXPECT_EQ(page->GetDlgItemText(CSetupSystemNetNetwork::kIdBandwidthRange), "[500 ...102400]");
    auto* bandwidth = Control<setup::CNumEdit>(CSetupSystemNetNetwork::kIdBandwidth);
    EXPECT_EQ(bandwidth->Minimum(), 500);
    EXPECT_EQ(bandwidth->Maximum(), 102400);
    // The range follows the unit. The upper limit is the same rate in both, 102400 / 1024 = 100,
    // while the lower one is 500 in Kbit/s and 1 in Mbit/s. Switching back must restore the edit's
    // own minimum as well as the text.
    Pick(CSetupSystemNetNetwork::kIdBandwidthUnit, "Mbit/s");
    EXPECT_EQ(page->GetDlgItemText(CSetupSystemNetNetwork::kIdBandwidthRange), "[1 ...100]");
    Pick(CSetupSystemNetNetwork::kIdBandwidthUnit, "Kbit/s");
    EXPECT_EQ(page->GetDlgItemText(CSetupSystemNetNetwork::kIdBandwidthRange), "[500 ...102400]");
    EXPECT_EQ(bandwidth->Minimum(), 500);

    // The IPv6 switch is changed on purpose: the body below has no net_ipv6 key even though the
    // user touched it, while the new host name does arrive.
    ClickControl(CSetupSystemNetNetwork::kIdIpv6);
    Type(CSetupSystemNetNetwork::kIdHostName, "gate");
    Save();
    // Comparing the whole body also proves what is absent: net_ipv6, net_ipv6addr, net_arp and
    // net_limit were all loaded, and none of them is sent.
    EXPECT_EQ(LastSet(kNetworkPath),
              "app=set&net_dhcp=0&net_ip=127.0.0.1&net_mask=255.255.255.0&net_gateway=10.0.0.1&dns_dhcp=1"
              "&dns_domain=lan.example&net_dns=10.0.0.2&net_dns2=10.0.0.3&http_port=" +
                  Port() + "&https_port=443&rtsp_port=554&net_hostname=gate");
    EXPECT_TRUE(prompts.empty());
}

TEST_F(OstrelNetworkPages, WithoutAnIpv6AddressTheSwitchIsDisabled) {
    Values keys = NetworkKeys();
    // Only the address is removed and net_ipv6 stays "1", so the disabled switch must come from
    // the missing address and not from the loaded state.
    std::erase_if(keys, [](const auto& pair) { return pair.first == "net_ipv6addr"; });
    spec.Page(kNetworkPath, keys);
    auto* page = dynamic_cast<CSetupSystemNetNetwork*>(OpenTab("Network"));
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(Enabled(CSetupSystemNetNetwork::kIdIpv6));
    EXPECT_EQ(page->GetDlgItemText(CSetupSystemNetNetwork::kIdIpv6Address), "");
}

TEST_F(OstrelNetworkPages, NetworkReadsTheDeviceAtMostOnceASecond) {
    spec.Page(kNetworkPath, NetworkKeys());
    auto* page = dynamic_cast<CSetupSystemNetNetwork*>(OpenTab("Network"));
    ASSERT_NE(page, nullptr);
    // Two loads inside one second make one request; a load of a later second makes its own.
    bool sameSecond = false;
    // The clock can pass into a new second between the two loads, and then the request count says
    // nothing. Such an attempt is dropped and repeated, up to 20 times.
    for (int attempt = 0; attempt < 20 && !sameSecond; ++attempt) {
        const size_t before = Count(kNetworkPath, "app=get");
        // Waits until the clock has left the second of the last load. Otherwise the first
        // LoadSetup below could itself be skipped and the count would not rise by one.
        while (std::time(nullptr) == page->LastLoadTime())
            QTest::qWait(20);
        const std::time_t start = std::time(nullptr);
        // Both calls return 1, so a caller cannot tell from the result whether a request was made.
        // If the last load was in second 100, both of these might run in second 101 and add one
        // request together.
        EXPECT_EQ(page->LoadSetup(), 1);
        EXPECT_EQ(page->LoadSetup(), 1);
        sameSecond = std::time(nullptr) == start;
        if (sameSecond) {
            EXPECT_EQ(Count(kNetworkPath, "app=get"), before + 1);
        }
    }
    // Fails when no attempt kept both loads within one second, so the test cannot pass without
    // having checked the count.
    EXPECT_TRUE(sameSecond);
}

TEST_F(OstrelNetworkPages, DdnsHasNoCustomerFormAndNoResult) {
    // With a customer set on the device, the page must still show its ordinary user, password and
    // interval fields.
    spec.Set("customer", "TOLEK");
    spec.Page("/system/ddns.php", {{"net_ddns", "1"},
                                   {"ddns_server", "dyn.zelvo.com"},
                                   {"ddns_host", "gate.example.net"},
                                   {"ddns_user", "owner"},
                                   {"ddns_pwd", "s3cret"},
                                   {"ddns_interval", "3600"},
                                   {"ddns_local", "1"},
                                   {"ddns_result", "Registered"}});
    auto* page = dynamic_cast<CSetupSystemNetDDNS*>(OpenTab("DDNS"));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Rows(CSetupSystemNetDDNS::kIdServer), (QStringList{"ddns.zelvo.net", "dyn.zelvo.com"}));
    EXPECT_EQ(Selected(CSetupSystemNetDDNS::kIdServer), "dyn.zelvo.com");
    // A null item means that the control does not exist at all, which is stronger than hidden. The
    // device did report ddns_result, and the save below does not return it.
    EXPECT_EQ(page->GetDlgItem(CSetupSystemNetDDNS::kIdResult), nullptr);
    for (int id :
         {CSetupSystemNetDDNS::kIdUser, CSetupSystemNetDDNS::kIdPassword, CSetupSystemNetDDNS::kIdInterval})
        EXPECT_TRUE(Visible(id)) << id;
    Save();
    EXPECT_EQ(LastSet("/system/ddns.php"),
              "app=set&net_ddns=1&ddns_server=dyn.zelvo.com&ddns_host=gate.example.net&ddns_user=owner"
              "&ddns_pwd=s3cret&ddns_interval=3600&ddns_local=1");

    // The first save went through with the confirmation untouched. Changing that field alone makes
    // it differ from the loaded password.
    Type(CSetupSystemNetDDNS::kIdConfirm, "other");
    // Counting all requests, not only saves to this page, shows that the refused save does not
    // contact the device in any way.
    const size_t requests = Device().Requests().size();
    Save();
    ExpectPrompts({{"Message", "Error",
                    "The 'Password' and 'Confirm password' do not match. Please enter again.", 0x10}});
    EXPECT_EQ(Device().Requests().size(), requests);
}

TEST_F(OstrelNetworkPages, RtpHasFourStreamsAndTheUsersPortRange) {
    spec.Page(kRtpPath, RtpKeys());
    auto* page = dynamic_cast<CSetupSystemNetRTP*>(OpenTab("RTP"));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Cover(), nullptr);
    EXPECT_EQ(page->GetDlgItemText(CSetupSystemNetRTP::kIdEndPort), "2100");
    EXPECT_TRUE(Enabled(CSetupSystemNetRTP::kIdEndPort));
    for (int id : {CSetupSystemNetRTP::kIdStartPort, CSetupSystemNetRTP::kIdEndPort}) {
        EXPECT_EQ(Control<setup::CNumEdit>(id)->Minimum(), 1024) << id;
        EXPECT_EQ(Control<setup::CNumEdit>(id)->Maximum(), 65532) << id;
    }
    // The switch ids are written out as numbers so that a change in the page's own stream table is
    // noticed here.
    const int enables[] = {2269, 2270, 2271, 2272};
    // The table counts from 0 and the device's keys from 1, so i stands for stream i + 1. For i =
    // 3 the port is 5002 + 6 = 5008 and the TTL is 64, as RtpKeys made them.
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i + 1);
        const CSetupSystemNetRTP::Multicast& s = CSetupSystemNetRTP::kOstrelStreams[i];
        EXPECT_EQ(s.enable, enables[i]);
        EXPECT_EQ(page->IsDlgButtonChecked(s.enable), i == 0 || i == 3 ? 1 : 0);
        EXPECT_EQ(page->GetDlgItemText(s.address), QStringLiteral("239.0.0.%1").arg(i + 1));
        EXPECT_EQ(page->GetDlgItemText(s.port), QString::number(5002 + 2 * i));
        EXPECT_EQ(page->GetDlgItemText(s.ttl), QString::number(16 * (i + 1)));
        EXPECT_EQ(page->IsDlgButtonChecked(s.always), i == 1 ? 1 : 0);
        // An address can be edited only while its stream is switched on, here streams 1 and 4.
        EXPECT_EQ(Enabled(s.address), i == 0 || i == 3);
        EXPECT_EQ(Control<setup::CNumEdit>(s.port)->Minimum(), 1024);
        EXPECT_EQ(Control<setup::CNumEdit>(s.port)->Maximum(), 65532);
        EXPECT_EQ(Control<setup::CNumEdit>(s.ttl)->Minimum(), 1);
        EXPECT_EQ(Control<setup::CNumEdit>(s.ttl)->Maximum(), 255);
    }
    // Stream 1's rule covers the hidden audio port too.
    EXPECT_TRUE(Enabled(CSetupSystemNetRTP::kIdAudioPort));
    ClickControl(CSetupSystemNetRTP::kOstrelStreams[0].enable);
    EXPECT_FALSE(Enabled(CSetupSystemNetRTP::kIdAudioPort));
    // The second click switches stream 1 on again, so that the saved body differs from the loaded
    // keys only in the two values typed below.
    ClickControl(CSetupSystemNetRTP::kOstrelStreams[0].enable);

    // The end port stays where it was when the start port moves.
    Type(CSetupSystemNetRTP::kIdStartPort, "3000");
    EXPECT_EQ(page->GetDlgItemText(CSetupSystemNetRTP::kIdEndPort), "2100");
    Type(CSetupSystemNetRTP::kOstrelStreams[3].ttl, "9");
    Save();
    // The expected body is the loaded set with those two edits. It still holds the end port 2100,
    // so the save confirms that moving the start port left it alone.
    Values sent = RtpKeys();
    setuptest::SetValue(sent, "rtp_start_port", "3000");
    setuptest::SetValue(sent, "rtp_mcast4_ttl", "9");
    EXPECT_EQ(LastSet(kRtpPath), QueryOf(sent));
}

TEST_F(OstrelNetworkPages, UpnpTakesANameOfAnyLength) {
    spec.Page("/system/upnp.php", {{"net_upnp", "1"}, {"friendly_name", "dock"}});
    ASSERT_NE(dynamic_cast<CSetupSystemNetUPNP*>(OpenTab("uPnP")), nullptr);
    // The text is checked twice, in the edit and in the saved body, so a limit on typing and a cut
    // made while saving would both show up.
    const QString name(40, u'n');
    Type(CSetupSystemNetUPNP::kIdName, name);
    EXPECT_EQ(Control<QLineEdit>(CSetupSystemNetUPNP::kIdName)->text(), name);
    Save();
    EXPECT_EQ(LastSet("/system/upnp.php"), "app=set&net_upnp=1&friendly_name=" + name.toStdString());
}

TEST_F(OstrelNetworkPages, QosSendsOnlyTheStreamAndEventDscp) {
    spec.Page("/system/qos.php", {{"dscp_stream", "10"},
                                  {"dscp_event", "20"},
                                  {"dscp_management", "30"},
                                  {"net_ctrl_enable", "1"},
                                  {"net_ctrl_mode", "1"},
                                  {"control_method", "2"},
                                  {"net_limit", "800"}});
    auto* page = dynamic_cast<CSetupSystemNetQOS*>(OpenTab("QoS"));
    ASSERT_NE(page, nullptr);
    for (int id : {CSetupSystemNetQOS::kIdDscpStream, CSetupSystemNetQOS::kIdDscpEvent})
        EXPECT_TRUE(Visible(id)) << id;
    // These controls exist but are hidden. The method list is even filled with its three rows, as
    // the next check shows.
    for (int id : {CSetupSystemNetQOS::kIdDscpManagement, CSetupSystemNetQOS::kIdTrafficControl,
                   CSetupSystemNetQOS::kIdMaximumBandwidth, CSetupSystemNetQOS::kIdAutoFramerate,
                   CSetupSystemNetQOS::kIdBandwidth, CSetupSystemNetQOS::kIdMethod})
        EXPECT_FALSE(Visible(id)) << id;
    EXPECT_EQ(Rows(CSetupSystemNetQOS::kIdMethod), (QStringList{"Bitrate", "Framerate", "Both"}));
    EXPECT_EQ(page->GetDlgItemText(CSetupSystemNetQOS::kIdDscpStream), "10");
    // The device reported 30 here and 1 for net_ctrl_enable, yet the field is empty and the box is
    // clear: the page does not load values into these hidden controls.
    EXPECT_EQ(page->GetDlgItemText(CSetupSystemNetQOS::kIdDscpManagement), "");
    EXPECT_EQ(page->IsDlgButtonChecked(CSetupSystemNetQOS::kIdTrafficControl), 0);
    Type(CSetupSystemNetQOS::kIdDscpEvent, "46");
    Save();
    // The stream value goes back as loaded and the event value as typed. The other five keys the
    // device reported are left out.
    EXPECT_EQ(LastSet("/system/qos.php"), "app=set&dscp_stream=10&dscp_event=46");
}

}  // namespace network_pages_test
