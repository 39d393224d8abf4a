// The "Network" tab of the network group: "/system/network.php", its enable
// rules, the address fields, the hidden bandwidth group, and the window
// following the device to the address and port just saved.

#include "plugin/framework/edit_controls.h"
#include "plugin/pages/setup_system_net_network.h"
#include "tests/plugin_pages/net_pages_fixture.h"

#include <QComboBox>
#include <QLabel>

#include <gtest/gtest.h>

namespace network_test {

using Page = setup::CSetupSystemNetNetwork;
using setuptest::DeviceSpec;
using setuptest::SimulatedDevice;
using setuptest::Values;

// Exercises the network tab from load to save: OpenNetwork gives a simulated device the page's
// values and opens the dialog, the tests edit controls and save, and SentQuery returns what the
// device received in a form comparable with kFixedQuery. Most expected queries are made from that
// one text with Replaced, so a changed key and the untouched ones are checked at once. The
// NetworkFollowUp tests go on to the connection the dialog keeps after a save. Saves not meant to
// move the window must therefore keep the device's real address and port, which Fixed() and its
// {port} mark provide.
constexpr const char* kPath = "/system/network.php";

// The device's own address and port, so that a save leaves the window where it is.
Values Fixed() {
    // {port} stands for the port the simulated device listens on, and the page shows that number.
    // net_ipv6addr and net_limit are for display: the save query has fourteen of these sixteen
    // keys.
    return {{"net_dhcp", "0"},
            {"net_ip", "127.0.0.1"},
            {"net_mask", "255.255.255.0"},
            {"net_gateway", "192.168.1.1"},
            {"dns_dhcp", "0"},
            {"dns_domain", "lan.example"},
            {"net_dns", "192.168.1.2"},
            {"net_dns2", "8.8.4.4"},
            {"http_port", "{port}"},
            {"https_port", "443"},
            {"rtsp_port", "554"},
            {"net_ipv6", "1"},
            {"net_ipv6addr", "fe80::21a:2bff:fe3c:4d5e"},
            {"net_arp", "1"},
            {"net_hostname", "lobby-cam"},
            {"net_limit", "0"}};
}

// The query of Fixed(), with {port} for the device's port.
const std::string kFixedQuery =
    "app=set&net_dhcp=0&net_ip=127.0.0.1&net_mask=255.255.255.0&net_gateway=192.168.1.1&dns_dhcp=0"
    "&dns_domain=lan.example&net_dns=192.168.1.2&net_dns2=8.8.4.4&http_port={port}&https_port=443&rtsp_port="
    "554"
    "&net_ipv6=1&net_arp=1&net_hostname=lobby-cam";

// Changes the first match only, so from needs enough of the key to be unambiguous. It must also be
// present: replace throws std::out_of_range when find returned npos, and the test fails instead of
// comparing an unedited query.
std::string Replaced(std::string query, const std::string& from, const std::string& to) {
    query.replace(query.find(from), from.size(), to);
    return query;
}

class NetworkPage : public setuptest::NetPageTest {
protected:
    // The Network tab is the group's first, so the click on the group already shows it and no tab
    // is selected. prepare is handed to Open and works on the dialog; follow-up tests use it to
    // reach the device as localhost.
    Page* OpenNetwork(const Values& values, DeviceSpec spec = {},
                      const std::function<void(setup::CMainDialog&)>& prepare = {}) {
        spec.Page(kPath, values);
        if (!Open(spec, prepare)) return nullptr;
        Click("Network");
        return Shown<Page>();
    }
    // The last query the device received, with "{port}" for its own port.
    std::string SentQuery() {
        // Searching for the port between = and & avoids matching digits inside a longer number.
        // The replacement starts after = and is two characters shorter than the pattern, so
        // =40123& turns into ={port}&. A query with no such value, as after a save to another
        // port, is returned unchanged.
        std::string query = LastSet(kPath);
        const std::string port = "=" + std::to_string(Device().Port()) + "&";
        if (const size_t at = query.find(port); at != std::string::npos)
            query.replace(at + 1, port.size() - 2, "{port}");
        return query;
    }
    setup::CNumEdit* Bandwidth() const { return Control<setup::CNumEdit>(Page::kIdBandwidth); }
    QComboBox* Unit() const { return Control<QComboBox>(Page::kIdBandwidthUnit); }
};

TEST_F(NetworkPage, LoadsEveryKeyAndSavesTheQueryByteForByte) {
    Page* page = OpenNetwork(Fixed());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->PageId(), setup::pageid::kNetwork);
    EXPECT_EQ(page->GetCheckedRadioButton(Page::kIdFixedIp, Page::kIdDhcpIp), Page::kIdFixedIp);
    EXPECT_EQ(AddressText(Page::kIdIp), "127.0.0.1");
    EXPECT_EQ(AddressText(Page::kIdMask), "255.255.255.0");
    EXPECT_EQ(AddressText(Page::kIdGateway), "192.168.1.1");
    EXPECT_EQ(page->GetCheckedRadioButton(Page::kIdFixedDns, Page::kIdDhcpDns), Page::kIdFixedDns);
    EXPECT_EQ(page->GetDlgItemText(Page::kIdDomain), "lan.example");
    EXPECT_EQ(AddressText(Page::kIdDns), "192.168.1.2");
    EXPECT_EQ(AddressText(Page::kIdDns2), "8.8.4.4");
    EXPECT_EQ(page->GetDlgItemText(Page::kIdHttpPort), QString::number(Device().Port()));
    EXPECT_EQ(page->GetDlgItemText(Page::kIdHttpsPort), "443");
    EXPECT_EQ(page->GetDlgItemText(Page::kIdRtspPort), "554");
    EXPECT_EQ(page->IsDlgButtonChecked(Page::kIdIpv6), 1);
    EXPECT_EQ(page->GetDlgItemText(Page::kIdIpv6Address), "fe80::21a:2bff:fe3c:4d5e");
    EXPECT_EQ(page->IsDlgButtonChecked(Page::kIdArp), 1);
    EXPECT_EQ(page->GetDlgItemText(Page::kIdHostName), "lobby-cam");
    // The edits themselves let 0 in; the lower limit of 1 for typed ports is applied at the save,
    // as the refusal test further down shows.
    for (int id : {Page::kIdHttpPort, Page::kIdHttpsPort, Page::kIdRtspPort}) {
        EXPECT_EQ(Control<setup::CNumEdit>(id)->Minimum(), 0) << id;
        EXPECT_EQ(Control<setup::CNumEdit>(id)->Maximum(), 65535) << id;
    }
    Save();
    EXPECT_EQ(SentQuery(), kFixedQuery);

    ClickControl(Page::kIdIpv6);
    ClickControl(Page::kIdArp);
    Type(Page::kIdHostName, "gate-7");
    Type(Page::kIdDomain, "corp.example");
    Type(Page::kIdRtspPort, "8554x");  // digits only
    TypeAddress(Page::kIdDns2, "1.1.1.1");
    Save();
    // The three keys stand side by side in the query, so one replacement covers them; net_ipv6addr
    // does not come between them, since it is not sent.
    std::string edited = Replaced(kFixedQuery, "net_ipv6=1&net_arp=1&net_hostname=lobby-cam",
                                  "net_ipv6=0&net_arp=0&net_hostname=gate-7");
    edited = Replaced(edited, "lan.example", "corp.example");
    edited = Replaced(edited, "rtsp_port=554", "rtsp_port=8554");
    edited = Replaced(edited, "net_dns2=8.8.4.4", "net_dns2=1.1.1.1");
    EXPECT_EQ(SentQuery(), edited);
    EXPECT_TRUE(prompts.empty());
}

// The page sends its texts as they stand and the device decodes what it receives: a text it holds
// that would decode into another goes unsent while untouched, and stays as the device holds it.
TEST_F(NetworkPage, AnUntouchedTextTheDeviceWouldDecodeGoesUnsent) {
    // %41 would decode to A, making camA-2. In HALL%EAST-2 the escape is %EA, because E and A are
    // both hexadecimal digits.
    for (const char* name : {"cam%41-2", "HALL%EAST-2"}) {
        SCOPED_TRACE(name);
        Values values = Fixed();
        setuptest::SetValue(values, "net_hostname", name);
        ASSERT_NE(OpenNetwork(values), nullptr);
        ClickControl(Page::kIdArp);
        Save();
        const std::string sent = LastSet(kPath);
        EXPECT_NE(sent.find("&net_arp=0"), std::string::npos) << sent;
        EXPECT_EQ(sent.find("net_hostname"), std::string::npos) << sent;
        EXPECT_EQ(setuptest::ValueOf(Device().Held(kPath), "net_hostname"), name);
    }
}

TEST_F(NetworkPage, AnAbsentIpv6AddressShowsNothing) {
    Values values = Fixed();
    std::erase_if(values, [](const auto& pair) { return pair.first == "net_ipv6addr"; });
    Page* page = OpenNetwork(values);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetDlgItemText(Page::kIdIpv6Address), "");
}

// The radio pairs, their enable rules and device values that select neither radio.
TEST_F(NetworkPage, TheRadioPairsEnableTheirFieldsAndAnUnknownValueGoesBackUntilPicked) {
    // The first two rows set the pairs to opposite modes, which shows that each pair governs its
    // own fields only. Values 2 and 7 match no radio: none is checked and the fields are greyed,
    // as for DHCP.
    struct Case {
        const char* dhcp;
        int ipRadio;  // 0: none
        bool addresses;
        const char* dnsDhcp;
        int dnsRadio;
        bool dns;
    } cases[] = {
        {"0", Page::kIdFixedIp, true, "1", Page::kIdDhcpDns, false},
        {"1", Page::kIdDhcpIp, false, "0", Page::kIdFixedDns, true},
        {"2", 0, false, "7", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("net_dhcp=") + c.dhcp + " dns_dhcp=" + c.dnsDhcp);
        Values values = Fixed();
        setuptest::SetValue(values, "net_dhcp", c.dhcp);
        setuptest::SetValue(values, "dns_dhcp", c.dnsDhcp);
        Page* page = OpenNetwork(values);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->GetCheckedRadioButton(Page::kIdFixedIp, Page::kIdDhcpIp), c.ipRadio);
        EXPECT_EQ(page->GetCheckedRadioButton(Page::kIdFixedDns, Page::kIdDhcpDns), c.dnsRadio);
        for (int id : {Page::kIdIp, Page::kIdMask, Page::kIdGateway})
            EXPECT_EQ(Enabled(id), c.addresses) << id;
        for (int id : {Page::kIdDomain, Page::kIdDns, Page::kIdDns2})
            EXPECT_EQ(Enabled(id), c.dns) << id;
        // Disabled fields are sent like enabled ones; the device's values go back as they came.
        Save();
        // In the last row the query carries net_dhcp=2 and dns_dhcp=7: the page sends the raw
        // value back as long as no radio was clicked.
        std::string sent = Replaced(kFixedQuery, "net_dhcp=0", std::string("net_dhcp=") + c.dhcp);
        sent = Replaced(sent, "dns_dhcp=0", std::string("dns_dhcp=") + c.dnsDhcp);
        EXPECT_EQ(SentQuery(), sent);

        // From here each row takes the same path whatever it was loaded with, so a click must
        // replace even an unknown value. dns_dhcp ends at 0, as in kFixedQuery, which leaves
        // net_dhcp as the single difference.
        ClickControl(Page::kIdDhcpIp);
        ClickControl(Page::kIdFixedDns);
        for (int id : {Page::kIdIp, Page::kIdMask, Page::kIdGateway})
            EXPECT_FALSE(Enabled(id)) << id;
        for (int id : {Page::kIdDomain, Page::kIdDns, Page::kIdDns2})
            EXPECT_TRUE(Enabled(id)) << id;
        Save();
        EXPECT_EQ(SentQuery(), Replaced(kFixedQuery, "net_dhcp=0", "net_dhcp=1"));
        ClickControl(Page::kIdFixedIp);
        ClickControl(Page::kIdDhcpDns);
        EXPECT_TRUE(Enabled(Page::kIdIp));
        EXPECT_FALSE(Enabled(Page::kIdDns));
        Save();
        EXPECT_EQ(SentQuery(), Replaced(kFixedQuery, "dns_dhcp=0", "dns_dhcp=1"));
    }
}

// Each save of this page waits for the device to take its address: the filter
// page's test goes through the rest of the rule.
TEST_F(NetworkPage, AddressFieldsNeverMakeUpAnAddress) {
    for (const setuptest::AddressCase& c : setuptest::AddressCases()) {
        SCOPED_TRACE("net_gateway " + setuptest::Describe(c));
        ASSERT_NE(OpenNetwork(setuptest::WithValue(Fixed(), "net_gateway", c.device)), nullptr);
        EXPECT_EQ(AddressText(Page::kIdGateway), c.shown);
        Save();
        EXPECT_EQ(SentQuery(), c.untouched ? Replaced(kFixedQuery, "net_gateway=192.168.1.1",
                                                      "net_gateway=" + *c.untouched)
                                           : Replaced(kFixedQuery, "&net_gateway=192.168.1.1", ""));
        TypeAddress(Page::kIdGateway, "10.0.0.254");
        Save();
        EXPECT_EQ(SentQuery(), Replaced(kFixedQuery, "net_gateway=192.168.1.1", "net_gateway=10.0.0.254"));
        EXPECT_TRUE(prompts.empty());
    }
}

TEST_F(NetworkPage, APartlyTypedAddressIsRefusedAndNothingIsSent) {
    Page* page = OpenNetwork(Fixed());
    ASSERT_NE(page, nullptr);
    // Splitting at the dots gives 10, 1 and two empty parts, so two of the four boxes are filled:
    // neither a whole address nor a blank field.
    TypeAddress(Page::kIdDns, "10.1..");
    const size_t requests = Device().Requests().size();
    Save();
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].title, "Message");
    EXPECT_EQ(prompts[0].content, "Enter the whole IP address, or leave the field empty.");
    EXPECT_EQ(prompts[0].type, 0x30u);
    EXPECT_EQ(prompts[0].owner, page);
    EXPECT_EQ(Device().Requests().size(), requests);

    TypeAddress(Page::kIdDns, "10.1.0.9");
    Save();
    EXPECT_EQ(SentQuery(), Replaced(kFixedQuery, "net_dns=192.168.1.2", "net_dns=10.1.0.9"));
}

// A port the user typed outside 1..65535 stops the save with a message; a
// port the device reported goes back as it came, whatever it is.
TEST_F(NetworkPage, APortTypedOutsideItsRangeIsRefusedAndNothingIsSent) {
    const struct {
        int id;
        const char* typed;
        const char* content;
    } cases[] = {
        {Page::kIdHttpPort, "0", "The HTTP port must be a number from 1 to 65535."},
        {Page::kIdHttpsPort, "", "The HTTPS port must be a number from 1 to 65535."},
        {Page::kIdRtspPort, "00", "The RTSP port must be a number from 1 to 65535."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        Values values = Fixed();
        // Both loaded ports lie outside 1..65535 and neither may block the save while untouched,
        // since the range applies to what the user typed.
        setuptest::SetValue(values, "https_port", "0");
        setuptest::SetValue(values, "rtsp_port", "70000");
        Page* page = OpenNetwork(values);
        ASSERT_NE(page, nullptr);
        Type(c.id, QString::fromLatin1(c.typed));
        ASSERT_NO_FATAL_FAILURE(ExpectSaveRefused(c.content));

        // The HTTP port gets the device's real port again, because the window follows a saved HTTP
        // port and would look for the device at 8554.
        Type(c.id, c.id == Page::kIdHttpPort ? QString::number(Device().Port()) : QStringLiteral("8554"));
        Type(Page::kIdHostName, "door");
        Save();
        EXPECT_TRUE(prompts.empty());
        // The base text keeps both out-of-range values; a row that typed 8554 then swaps its own
        // key. In the HTTP row 0 and 70000 both go back.
        std::string want = Replaced(Replaced(Replaced(kFixedQuery, "https_port=443", "https_port=0"),
                                             "rtsp_port=554", "rtsp_port=70000"),
                                    "net_hostname=lobby-cam", "net_hostname=door");
        if (c.id == Page::kIdHttpsPort) want = Replaced(want, "https_port=0", "https_port=8554");
        if (c.id == Page::kIdRtspPort) want = Replaced(want, "rtsp_port=70000", "rtsp_port=8554");
        EXPECT_EQ(SentQuery(), want) << "untouched ports go back as the device reported them";
    }
}

TEST_F(NetworkPage, TheHiddenBandwidthGroupShowsNetLimitAndIsNeverSent) {
    // 2048 is 2 times 1024 and shows as 2 Mbit/s, while 1000 stays in Kbit/s. 10 lies below the
    // Kbit/s minimum and is raised to 30. 0 selects the unlimited radio: number and unit are
    // greyed, and no unit is selected.
    struct Case {
        const char* limit;
        int radio;
        const char* unit;  // nullptr: as before the load (none)
        const char* shown;
        const char* range;
        int minimum, maximum;
        bool enabled;
    } cases[] = {
        {"2048", Page::kIdLimited, "Mbit/s", "2", "[1 ...100]", 1, 100, true},
        {"1000", Page::kIdLimited, "Kbit/s", "1000", "[30 ...102400]", 30, 102400, true},
        {"10", Page::kIdLimited, "Kbit/s", "30", "[30 ...102400]", 30, 102400, true},
        {"0", Page::kIdUnlimited, nullptr, "0", "[10 ...102400]", 1, 102400, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("net_limit=") + c.limit);
        Values values = Fixed();
        setuptest::SetValue(values, "net_limit", c.limit);
        Page* page = OpenNetwork(values);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->GetCheckedRadioButton(Page::kIdUnlimited, Page::kIdLimited), c.radio);
        EXPECT_EQ(Unit()->currentText(), c.unit ? QString(c.unit) : QString());
        EXPECT_EQ(Bandwidth()->text(), c.shown);
        EXPECT_EQ(page->GetDlgItemText(Page::kIdBandwidthRange), c.range);
        EXPECT_EQ(Bandwidth()->Minimum(), c.minimum);
        EXPECT_EQ(Bandwidth()->Maximum(), c.maximum);
        EXPECT_EQ(Enabled(Page::kIdBandwidth), c.enabled);
        EXPECT_EQ(Enabled(Page::kIdBandwidthUnit), c.enabled);
        for (int id : {Page::kIdUnlimited, Page::kIdLimited, Page::kIdBandwidth, Page::kIdBandwidthUnit,
                       Page::kIdBandwidthRange})
            EXPECT_FALSE(Control(id)->isVisible()) << id;
        Save();
        // The expected query is the same for every row, so a limit of 10 that is shown as 30 does
        // not reach the device.
        EXPECT_EQ(SentQuery(), kFixedQuery);
    }
}

TEST_F(NetworkPage, AUnitChangeRelabelsAndClampsTheBandwidth) {
    Values values = Fixed();
    setuptest::SetValue(values, "net_limit", "2047");
    Page* page = OpenNetwork(values);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(Unit()->currentText(), "Kbit/s");
    page->SetDlgItemText(Page::kIdBandwidth, "2048");
    // The selection is set before the command is sent, so that the handler finds the new unit.
    // Numbers are not converted: 2048 is cut to 100, the Mbit/s maximum, and does not become 2.
    ui::SetCurSel(Unit(), 1);
    page->SendCommand(Page::kIdBandwidthUnit, ui::kSelChange);
    EXPECT_EQ(Bandwidth()->text(), "100");
    EXPECT_EQ(page->GetDlgItemText(Page::kIdBandwidthRange), "[1 ...100]");
    page->SetDlgItemText(Page::kIdBandwidth, "5");
    ui::SetCurSel(Unit(), 0);
    page->SendCommand(Page::kIdBandwidthUnit, ui::kSelChange);
    // On the way back 5 is below the Kbit/s minimum and is raised to 30; a conversion would have
    // given 5120.
    EXPECT_EQ(Bandwidth()->text(), "30");
    EXPECT_EQ(page->GetDlgItemText(Page::kIdBandwidthRange), "[30 ...102400]");
    // The "Unlimited" radio greys the number and the unit.
    page->CheckRadioButton(Page::kIdUnlimited, Page::kIdLimited, Page::kIdUnlimited);
    page->SendCommand(Page::kIdUnlimited);
    EXPECT_FALSE(Enabled(Page::kIdBandwidth));
    EXPECT_FALSE(Enabled(Page::kIdBandwidthUnit));
}

TEST_F(NetworkPage, TheHostNameAndDomainRefuseWhatWouldBreakTheQuery) {
    ASSERT_NE(OpenNetwork(Fixed()), nullptr);
    // Both edits drop & = % and +, without which the typed &net_ip=1 would add a pair of its own
    // to the query. The host name keeps <, > and |, while the domain loses them too, which leaves
    // xyzwv.
    Type(Page::kIdHostName, "a&net_ip=1%2+b<c>|d");
    Type(Page::kIdDomain, "x&y=z%+<w>|v");
    EXPECT_EQ(Control<QLineEdit>(Page::kIdHostName)->text(), "anet_ip12b<c>|d");
    EXPECT_EQ(Control<QLineEdit>(Page::kIdDomain)->text(), "xyzwv");
    // A device text is shown and sent whole.
    Values values = Fixed();
    setuptest::SetValue(values, "net_hostname", "cam<1>");
    ASSERT_NE(OpenNetwork(values), nullptr);
    Save();
    EXPECT_EQ(SentQuery(), Replaced(kFixedQuery, "lobby-cam", "cam<1>"));
}

class NetworkFollowUp : public NetworkPage {
protected:
    // Saves the page with net_ip 127.0.0.1, http_port port and https_port 8443, as typed.
    void SaveMovedTo(uint16_t port) {
        TypeAddress(Page::kIdIp, "127.0.0.1");
        Type(Page::kIdHttpPort, QString::number(port));
        Type(Page::kIdHttpsPort, "8443");
        Save();
    }
};

TEST_F(NetworkFollowUp, TheWindowFollowsTheDeviceToItsNewAddressAndPort) {
    if (!setuptest::LocalhostIsIpv4()) GTEST_SKIP() << "localhost does not resolve to 127.0.0.1 first here";
    DeviceSpec movedSpec;
    movedSpec.Page(kPath, Fixed());
    movedSpec.Page("/system/ddns.php", {{"net_ddns", "0"}});
    // A second device on a port of its own plays the place the first one moved to. It needs both
    // pages that are read after the move.
    SimulatedDevice moved(Dir(), movedSpec);
    ASSERT_NE(OpenNetwork(Fixed(), {}, setuptest::ReachAsLocalhost), nullptr);
    ASSERT_EQ(Dialog().Connection().nat, 0);
    SaveMovedTo(moved.Port());
    const std::string sent = SentQuery();
    EXPECT_NE(sent.find("&net_ip=127.0.0.1&"), std::string::npos) << sent;
    EXPECT_NE(sent.find("&http_port=" + std::to_string(moved.Port()) + "&https_port=8443&"),
              std::string::npos)
        << sent;
    const setup::DeviceConnection& c = Dialog().Connection();
    EXPECT_EQ(c.host, "127.0.0.1");
    EXPECT_EQ(c.activePort, moved.Port());
    EXPECT_EQ(c.secondPort, moved.Port());
    EXPECT_EQ(c.httpsPort, 8443);
    // Every later request of every page goes to the moved device.
    const size_t before = Device().Requests().size();
    Cancel();
    SelectTab("DDNS");
    EXPECT_EQ(moved.Bodies(kPath, "app=get").size(), 1u);
    EXPECT_EQ(moved.Bodies("/system/ddns.php", "app=get").size(), 1u);
    EXPECT_EQ(Device().Requests().size(), before);
}

TEST_F(NetworkFollowUp, BehindNatOnlyTheHostChanges) {
    if (!setuptest::LocalhostIsIpv4()) GTEST_SKIP() << "localhost does not resolve to 127.0.0.1 first here";
    DeviceSpec spec;
    // The device reports an address other than the one it is reached by, and the dialog takes this
    // as NAT, which the check of nat confirms.
    spec.Set("ipv4", "10.9.8.7");
    ASSERT_NE(OpenNetwork(Fixed(), spec, setuptest::ReachAsLocalhost), nullptr);
    ASSERT_EQ(Dialog().Connection().nat, 1);
    // Nothing has to listen on port 81: behind NAT the window does not take over the saved port,
    // so activePort and secondPort stay.
    SaveMovedTo(81);
    const setup::DeviceConnection& c = Dialog().Connection();
    EXPECT_EQ(c.host, "127.0.0.1");
    EXPECT_EQ(c.activePort, Device().Port());
    EXPECT_EQ(c.secondPort, Device().Port());
    Cancel();
    // The load, the read just before the save, the Cancel's.
    EXPECT_EQ(Count(kPath, "app=get"), 3u);
}

TEST_F(NetworkFollowUp, AnAddressTheDeviceDidNotGiveKeepsTheWindowOnItsHost) {
    if (!setuptest::LocalhostIsIpv4()) GTEST_SKIP() << "localhost does not resolve to 127.0.0.1 first here";
    for (const char* ip : {"", "1.2.3"}) {
        SCOPED_TRACE(std::string("net_ip=") + ip);
        Values values = Fixed();
        setuptest::SetValue(values, "net_ip", ip);
        ASSERT_NE(OpenNetwork(values, {}, setuptest::ReachAsLocalhost), nullptr);
        Type(Page::kIdHttpPort, QString::number(Device().Port()));
        Save();
        EXPECT_NE(SentQuery().find(std::string("&net_ip=") + ip + "&"), std::string::npos);
        // Neither an empty text nor 1.2.3 is a complete address, so there is no host to follow,
        // although the text itself was sent back.
        EXPECT_EQ(Dialog().Connection().host, "localhost");
        Cancel();
        EXPECT_EQ(Count(kPath, "app=get"), 3u);
    }
}

// A device that did not report its ports: a save of the host name alone
// leaves the window on the port it reaches the device at.
TEST_F(NetworkFollowUp, PortsTheDeviceDidNotReportLeaveTheWindowOnItsPorts) {
    ASSERT_NE(OpenNetwork({{"net_hostname", "lobby-cam"}}), nullptr);
    // A copy, not a reference: the save may alter the dialog's connection, and the comparison
    // needs its earlier state.
    const setup::DeviceConnection before = Dialog().Connection();
    Type(Page::kIdHostName, "door");
    Save();
    // Keys the device did not report are left out of the query, and port edits without a reported
    // value must not be taken for new ports.
    EXPECT_EQ(LastSet(kPath), "app=set&net_hostname=door");
    EXPECT_EQ(Dialog().Connection().httpPort, before.httpPort);
    EXPECT_EQ(Dialog().Connection().httpsPort, before.httpsPort);
    EXPECT_EQ(Dialog().Connection().activePort, before.activePort);
    Cancel();
    EXPECT_EQ(Count(kPath, "app=get"), 3u) << "the device is still reached";
}

}  // namespace network_test
