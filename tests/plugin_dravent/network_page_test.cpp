// The network page against the simulated device: what it shows, the mask
// check, and the four writes with their order, values and failures.

#include "plugin/dravent/network_page.h"
#include "tests/plugin_dravent/dravent_fixture.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <regex>

namespace network_page_test {

using dravent::CSetupDeviceNetworkBasic;
using draventtest::DraventDialogTest;
using Page = CSetupDeviceNetworkBasic;

// Wraps the shared dialog fixture with lookups by control ID, so the tests below read and set the
// page as a user sees it. A typical test opens the page on a device configuration, edits controls,
// takes a Mark, presses Save, then checks three things: the requests sent since the mark, the
// prompts shown, and what the simulated device holds afterwards.
class NetworkPage : public DraventDialogTest {
protected:
    QString Address(int id) { return Control<ui::IpAddressCtrl>(id)->Text(); }
    // ASSERT_TRUE returns from this helper alone. When SetText refuses the text the test is marked
    // failed, but its body still runs on with the old address in the control.
    void SetAddress(int id, const char* text) { ASSERT_TRUE(Control<ui::IpAddressCtrl>(id)->SetText(text)); }
    bool Checked(int id) { return Control<QAbstractButton>(id)->isChecked(); }
    bool Enabled(int id) { return Control<QWidget>(id)->isEnabled(); }
    // Looks at the whole prompts list, not just what this save added, so a test that expected a
    // prompt earlier has to clear the list before it calls this. ADD_FAILURE does not stop the
    // test, so several prompts are all reported with their text.
    void SaveAndExpectNoPrompt() {
        PressButton(setup::CMainDialog::kIdSave);
        for (const auto& p : prompts)
            ADD_FAILURE() << p.mainInstruction.toStdString() << ": " << p.content.toStdString();
    }
};

// A save of every part: every read before the first write.
const char* kSaves[] = {"GetNetworkDefaultGateway", "GetDNS", "GetNetworkProtocols", "GetNetworkInterfaces",
                        "SetNetworkDefaultGateway", "SetDNS", "SetNetworkProtocols", "SetNetworkInterfaces"};

TEST_F(NetworkPage, ShowsWhatTheDeviceReports) {
    const struct {
        const char* name;
        std::string config;
        std::vector<std::string> options;
        bool dhcp;
        const char* address;
        const char* mask;
        bool ipv6Enabled, ipv6Checked;
        bool dnsDhcp;
        const char* dns1;
        const char* dns2;
        // The three columns differ on purpose. A protocol the device reports has a usable check
        // box, even when it is off. Its port edit is usable when the protocol is reported,
        // switched on and has a port: in the second case HTTP is off and shows a greyed 80, while
        // HTTPS is on without a port and shows a greyed blank.
        bool reported[3], checked[3], portEnabled[3];
        const char* ports[3];
        const char* wsdl;
    } cases[] = {
        {"the usual device (second DNS entry IPv6)",
         "",
         {},
         false,
         "192.168.0.20",
         "255.255.255.0",
         true,
         true,
         false,
         "192.168.0.2",
         "0.0.0.0",
         {true, true, true},
         {true, false, true},
         {true, false, true},
         {"8080", "8443", "8554"},
         "http://www.onvif.org/Documents/Specifications.aspx"},
        {"DHCP, prefix 0, no IPv6, first DNS entry IPv6, no RTSP, no WSDL URL",
         R"({"interfaces": [{"token": "eth1", "Enabled": true, "HwAddress": "00:1a:2b:3c:4d:5f",
             "IPv4": {"Enabled": true, "DHCP": true, "Manual": [["10.0.0.5", 0]]}}],
             "dns": {"FromDHCP": true, "SearchDomain": [], "DNSManual": [],
                     "DNSFromDHCP": [{"Type": "IPv6", "IPv6Address": "fd00::9"},
                                     {"Type": "IPv4", "IPv4Address": "10.0.0.53"}]},
             "protocols": [{"Name": "HTTP", "Enabled": false, "Port": [80]},
                           {"Name": "HTTPS", "Enabled": true, "Port": []}]})",
         {"--refuse", "GetWsdlUrl"},
         true,
         "10.0.0.5",
         "0.0.0.0",
         false,
         false,
         true,
         "0.0.0.0",
         "10.0.0.53",
         {true, true, false},
         {false, true, false},
         {false, false, false},
         {"80", "", ""},
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(Open(c.config, c.options), nullptr);
        EXPECT_EQ(Checked(Page::kIdDhcp), c.dhcp);
        EXPECT_EQ(Checked(Page::kIdManual), !c.dhcp);
        EXPECT_EQ(Address(Page::kIdAddress), c.address);
        EXPECT_EQ(Address(Page::kIdMask), c.mask);
        EXPECT_EQ(Enabled(Page::kIdIpv6), c.ipv6Enabled);
        EXPECT_EQ(Checked(Page::kIdIpv6), c.ipv6Checked);
        // The router is the same in both cases because neither configuration names a gateway; what
        // a configuration leaves out keeps the simulated device's usual value.
        EXPECT_EQ(Address(Page::kIdRouter), "192.168.0.1");
        EXPECT_EQ(Checked(Page::kIdDnsDhcp), c.dnsDhcp);
        EXPECT_EQ(Address(Page::kIdDns1), c.dns1);
        EXPECT_EQ(Address(Page::kIdDns2), c.dns2);
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(Enabled(Page::kIdEnable[i]), c.reported[i]);
            EXPECT_EQ(Checked(Page::kIdEnable[i]), c.checked[i]);
            EXPECT_EQ(Enabled(Page::kIdPort[i]), c.portEnabled[i]);
            EXPECT_EQ(Control<QLineEdit>(Page::kIdPort[i])->text(), c.ports[i]);
        }
        EXPECT_EQ(Control<QLabel>(Page::kIdWsdl)->text(), c.wsdl);
        // The link label is usable exactly when the table holds a non-empty URL. In the second
        // case GetWsdlUrl is refused, and the check after this one requires that this refusal
        // blanks the label without prompting the user.
        EXPECT_EQ(Enabled(Page::kIdWsdl), *c.wsdl != 0);
        EXPECT_TRUE(prompts.empty());
    }
}

// A device without a manual address shows none (not what the fields held before the load), and an
// untouched save leaves its interface as it is; an address the user types goes with DHCP as shown.
TEST_F(NetworkPage, AnInterfaceWithoutManualAddressShowsNoneAndIsWrittenOnlyOnceEdited) {
    ASSERT_NE(Open(R"({"interfaces": [{"token": "eth0", "Enabled": true, "HwAddress": "00:1a:2b:3c:4d:5e",
                       "IPv4": {"Enabled": true, "DHCP": true, "Manual": []}}]})"),
              nullptr);
    SetAddress(Page::kIdAddress, "10.1.1.1");
    SetAddress(Page::kIdMask, "255.255.0.0");
    PressButton(setup::CMainDialog::kIdCancel);
    EXPECT_EQ(Address(Page::kIdAddress), "0.0.0.0");
    EXPECT_EQ(Address(Page::kIdMask), "0.0.0.0");
    EXPECT_TRUE(Checked(Page::kIdDhcp));

    size_t mark = Mark();
    SaveAndExpectNoPrompt();
    EXPECT_EQ(CountSince(mark, "SetNetworkInterfaces"), 0u);
    EXPECT_EQ(Device().Dump("interfaces.0.IPv4"), R"({"DHCP": true, "Enabled": true, "Manual": []})");

    SetAddress(Page::kIdAddress, "10.1.1.1");
    SetAddress(Page::kIdMask, "255.255.0.0");
    mark = Mark();
    SaveAndExpectNoPrompt();
    EXPECT_EQ(CountSince(mark, "SetNetworkInterfaces"), 1u);
    EXPECT_EQ(Device().Dump("interfaces.0.IPv4"),
              R"({"DHCP": true, "Enabled": true, "Manual": [["10.1.1.1", 16]]})");
}

TEST_F(NetworkPage, ABrokenSubnetMaskIsRefusedBeforeAnythingIsSent) {
    const struct {
        const char* mask;
        bool accepted;
    } cases[] = {{"255.255.0.0", true}, {"0.0.0.0", true}, {"255.0.255.0", false}, {"255.255.255.1", false}};
    ASSERT_NE(Open(), nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mask);
        prompts.clear();
        SetAddress(Page::kIdMask, c.mask);
        const size_t mark = Mark();
        PressButton(setup::CMainDialog::kIdSave);
        if (c.accepted) {
            EXPECT_TRUE(prompts.empty());
            EXPECT_EQ(CountSince(mark, "SetNetworkInterfaces"), 1u);
            continue;
        }
        ASSERT_EQ(prompts.size(), 1u);
        EXPECT_EQ(prompts[0].title, "Error");
        EXPECT_EQ(prompts[0].mainInstruction, "Invalid subnet mask");
        EXPECT_EQ(prompts[0].content, "");
        EXPECT_EQ(prompts[0].type, 0x30u);
        // Not even a read goes out, so the mask check comes before the reads that open a save.
        EXPECT_TRUE(ActionsSince(mark).empty());
    }
}

// Edits all four parts, because a part left alone is not written and its action would be missing
// from the expected sequence in kSaves.
TEST_F(NetworkPage, SavesTheInterfaceLastAndReportsAnEmptyQueryToTheHost) {
    ASSERT_NE(Open(), nullptr);
    Control<QAbstractButton>(Page::kIdManual)->click();
    SetAddress(Page::kIdAddress, "192.168.0.21");
    SetAddress(Page::kIdMask, "255.255.0.0");
    SetAddress(Page::kIdRouter, "192.168.0.254");
    Type(Page::kIdDomain, "cams.lan");
    SetAddress(Page::kIdDns1, "10.0.0.53");
    SetAddress(Page::kIdDns2, "10.0.0.54");
    Type(Page::kIdPort[0], "8081");
    ClickControl(Page::kIdEnable[1]);  // HTTPS on: its port can be typed
    EXPECT_TRUE(Enabled(Page::kIdPort[1]));
    ClickControl(Page::kIdEnable[2]);  // RTSP off
    EXPECT_FALSE(Enabled(Page::kIdPort[2]));
    const size_t mark = Mark();
    SaveAndExpectNoPrompt();

    EXPECT_EQ(ActionsSince(mark), std::vector<std::string>(std::begin(kSaves), std::end(kSaves)));
    EXPECT_EQ(Device().Dump("gateway"), R"({"IPv4Address": ["192.168.0.254"], "IPv6Address": []})");
    EXPECT_EQ(
        Device().Dump("dns"),
        R"({"DNSFromDHCP": [], "DNSManual": [{"IPv4Address": "10.0.0.53", "Type": "IPv4"}, )"
        R"({"IPv4Address": "10.0.0.54", "Type": "IPv4"}, {"IPv6Address": "fd00::2", "Type": "IPv6"}, )"
        R"({"IPv4Address": "192.168.0.3", "Type": "IPv4"}], "FromDHCP": false, "SearchDomain": ["cams.lan"]})");
    // A protocol is sent with its port even when it is off. HTTPS goes with the 8443 it already
    // had, as only its box was clicked, and RTSP keeps 8554 while disabled.
    EXPECT_EQ(
        Device().Dump("protocols"),
        R"([{"Enabled": true, "Name": "HTTP", "Port": [8081]}, {"Enabled": true, "Name": "HTTPS", "Port": [8443]}, )"
        R"({"Enabled": false, "Name": "RTSP", "Port": [8554]}])");
    EXPECT_EQ(Device().Dump("interfaces.0.IPv4"),
              R"({"DHCP": false, "Enabled": true, "Manual": [["192.168.0.21", 16]]})");
    // Four writes went out, yet the host gets a single report for the whole save, with code 0 and
    // both strings empty.
    ASSERT_EQ(draventtest::reports.size(), 1u);
    EXPECT_EQ(draventtest::reports[0].code, 0);
    EXPECT_EQ(draventtest::reports[0].path, L"");
    EXPECT_EQ(draventtest::reports[0].query, L"");
}

TEST_F(NetworkPage, PlaceholderAddressesAndUnreportedProtocolsAreNotWritten) {
    ASSERT_NE(Open(R"({"protocols": [{"Name": "HTTP", "Enabled": true, "Port": [8080]}]})"), nullptr);
    // RTSP was not reported: its controls stay off and it is not sent, whatever its edit holds.
    EXPECT_FALSE(Enabled(Page::kIdEnable[2]));
    // Uses setText because a disabled edit takes no key events. The blank port must neither stop
    // the save nor bring RTSP into the request.
    Control<QLineEdit>(Page::kIdPort[2])->setText("");
    Type(Page::kIdPort[0], "8081");
    SetAddress(Page::kIdRouter, "0.0.0.0");
    SetAddress(Page::kIdDns1, "10.0.0.53");
    SetAddress(Page::kIdDns2, "0.0.0.0");
    SaveAndExpectNoPrompt();
    EXPECT_EQ(Device().Dump("gateway"), R"({"IPv4Address": [], "IPv6Address": []})");
    EXPECT_EQ(Device().Dump("dns.DNSManual"), R"([{"IPv4Address": "10.0.0.53", "Type": "IPv4"}, )"
                                              R"({"IPv6Address": "fd00::2", "Type": "IPv6"}, )"
                                              R"({"IPv4Address": "192.168.0.3", "Type": "IPv4"}])");
    const std::string protocols = Device().Last("SetNetworkProtocols").body;
    // The closing bracket is part of the search, because plain HTTP would also be found inside
    // HTTPS.
    EXPECT_TRUE(onvifla::Contains(protocols, "HTTP<")) << protocols;
    EXPECT_FALSE(onvifla::Contains(protocols, "RTSP")) << protocols;
    EXPECT_FALSE(onvifla::Contains(protocols, "HTTPS")) << protocols;
}

TEST_F(NetworkPage, DnsEntriesThePageCannotShowGoBackInTheirPlaces) {
    const std::string ipv6First =
        R"({"dns": {"FromDHCP": false, "SearchDomain": ["example.lan"], "DNSFromDHCP": [],
            "DNSManual": [{"Type": "IPv6", "IPv6Address": "fd00::9"}, {"Type": "IPv4", "IPv4Address": "10.0.0.53"},
                          {"Type": "IPv4", "IPv4Address": "10.0.0.54"}]}})";
    const std::string fromDhcp =
        R"({"dns": {"FromDHCP": true, "SearchDomain": [], "DNSManual": [{"Type": "IPv4", "IPv4Address": "10.9.9.9"}],
            "DNSFromDHCP": [{"Type": "IPv4", "IPv4Address": "10.0.0.1"}]}})";
    const struct {
        const char* name;
        std::string config;
        const char* dns1;  // nullptr: untouched
        const char* dns2;
        bool pickManual;
        const char* sentList;  // the SetDNS servers, in order, as the device got them
    } cases[] = {
        {"only the domain changes", "", nullptr, nullptr, false, "192.168.0.2 fd00::2 192.168.0.3"},
        {"the first server changes", "", "10.1.1.1", nullptr, false, "10.1.1.1 fd00::2 192.168.0.3"},
        {"the first server is cleared", "", "0.0.0.0", nullptr, false, "fd00::2 192.168.0.3"},
        {"a second server fills the box that showed nothing", "", nullptr, "10.2.2.2", false,
         "192.168.0.2 10.2.2.2 fd00::2 192.168.0.3"},
        {"an IPv6 first entry, untouched", ipv6First, nullptr, nullptr, false, "fd00::9 10.0.0.53 10.0.0.54"},
        {"an IPv6 first entry, second server changed", ipv6First, nullptr, "10.3.3.3", false,
         "fd00::9 10.3.3.3 10.0.0.54"},
        {"servers from DHCP leave the manual list alone", fromDhcp, nullptr, nullptr, false, "10.9.9.9"},
        {"servers from DHCP become manual on request", fromDhcp, nullptr, nullptr, true, "10.0.0.1 10.9.9.9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(Open(c.config), nullptr);
        // Edits the domain in every case so that SetDNS is sent even where the servers are
        // untouched; without it those cases would have no request to look at.
        Type(Page::kIdDomain, "cams.lan");
        if (c.dns1) SetAddress(Page::kIdDns1, c.dns1);
        if (c.dns2) SetAddress(Page::kIdDns2, c.dns2);
        if (c.pickManual) ClickControl(Page::kIdDnsManual);
        SaveAndExpectNoPrompt();
        const std::string body = Device().Last("SetDNS").body;
        EXPECT_TRUE(onvifla::Contains(body, "<tds:SearchDomain>cams.lan</tds:SearchDomain>")) << body;
        // Each entry as the device got it: its type tag and the address under the matching name.
        static const std::regex kEntry(
            "<tds:DNSManual><tt:Type>IPv([46])</tt:Type><tt:IPv\\1Address>([^<]*)</tt:IPv\\1Address></"
            "tds:DNSManual>");
        // Joins the second capture, the address, of each match in order. An entry whose address
        // tag does not fit its type fails the back reference, so it is missing from the joined
        // text and the comparison fails.
        std::string sent;
        for (auto it = std::sregex_iterator(body.begin(), body.end(), kEntry); it != std::sregex_iterator();
             ++it)
            sent += (sent.empty() ? "" : " ") + (*it)[2].str();
        EXPECT_EQ(sent, c.sentList) << body;
    }
}

// The page shows the first search domain alone. Emptying it removes that entry and moves the
// others up, from a.lan, b.lan, c.lan to b.lan, c.lan. A device without domains must stay at an
// empty list, not gain an empty name.
TEST_F(NetworkPage, SearchDomainsThePageDoesNotShowGoBackInTheirPlaces) {
    const std::string three = R"({"dns": {"FromDHCP": false, "SearchDomain": ["a.lan", "b.lan", "c.lan"],
        "DNSFromDHCP": [], "DNSManual": []}})";
    const std::string none =
        R"({"dns": {"FromDHCP": false, "SearchDomain": [], "DNSFromDHCP": [], "DNSManual": []}})";
    const struct {
        const char* name;
        std::string config;
        const char* typed;  // nullptr: untouched
        const char* kept;   // the device's domains after the save
    } cases[] = {
        {"untouched", three, nullptr, R"(["a.lan", "b.lan", "c.lan"])"},
        {"the shown one changed", three, "d.lan", R"(["d.lan", "b.lan", "c.lan"])"},
        {"the shown one emptied", three, "", R"(["b.lan", "c.lan"])"},
        {"none held, untouched", none, nullptr, "[]"},
        {"none held, one typed", none, "d.lan", R"(["d.lan"])"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(Open(c.config), nullptr);
        // A null pointer leaves the edit alone, while an empty string is typed and clears it; the
        // table relies on the two being different.
        if (c.typed) Type(Page::kIdDomain, c.typed);
        SaveAndExpectNoPrompt();
        EXPECT_EQ(Device().Dump("dns.SearchDomain"), c.kept);
    }
}

TEST_F(NetworkPage, TheIpv6BoxSwitchesIpv6OnOrOffOrLeavesIt) {
    // An interface without an IPv6 section gives a disabled box. The save must then leave the
    // section out instead of adding one that says false.
    const std::string noIpv6 =
        R"({"interfaces": [{"token": "eth0", "Enabled": true, "HwAddress": "00:1a:2b:3c:4d:5e",
        "IPv4": {"Enabled": true, "DHCP": false, "Manual": [["192.168.0.20", 24]]}}]})";
    const struct {
        const char* name;
        std::string config;
        bool check;
        const char* stored;  // the interface's IPv6 after the save
    } cases[] = {
        {"checked", R"({"interfaces": [{"token": "eth0", "Enabled": true, "HwAddress": "x",
            "IPv4": {"Enabled": true, "DHCP": false, "Manual": [["192.168.0.20", 24]]}, "IPv6": {"Enabled": false}}]})",
         true, R"({"Enabled": true})"},
        {"unchecked", "", false, R"({"Enabled": false})"},
        {"disabled", noIpv6, false, "null"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(Open(c.config), nullptr);
        // Clicks only when the box differs from the wanted state, since a click toggles it.
        if (Checked(Page::kIdIpv6) != c.check && Enabled(Page::kIdIpv6)) ClickControl(Page::kIdIpv6);
        SaveAndExpectNoPrompt();
        const std::string nic = Device().Dump("interfaces.0");
        // Cuts the IPv6 value out of the interface's text. The key with its colon and space is 8
        // characters long, so the value starts at + 8 and runs through the next closing brace,
        // giving for example {"Enabled": true}. This works because the value holds no nested
        // object. A missing key becomes null, which the disabled case expects.
        const size_t at = nic.find("\"IPv6\": ");
        const std::string ipv6 =
            at == std::string::npos ? "null" : nic.substr(at + 8, nic.find('}', at) + 1 - at - 8);
        EXPECT_EQ(ipv6, c.stored) << nic;
    }
}

// Refuses one write at a time while all four parts are edited. This shows that a refusal does not
// stop the later writes, and that one failed part is enough to withhold the report to the host.
TEST_F(NetworkPage, AFailedWriteIsNamedInOneBoxNoSaveIsReportedAndThePageReadsTheDeviceAgain) {
    const struct {
        const char* action;
        const char* setting;
    } cases[] = {{"SetNetworkDefaultGateway", "Default router"},
                 {"SetDNS", "DNS"},
                 {"SetNetworkProtocols", "Ports"},
                 {"SetNetworkInterfaces", "IP address"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        // Prompts and reports collected for the previous action are still in the lists when the
        // device is opened again, and would spoil the counts below.
        prompts.clear();
        draventtest::reports.clear();
        ASSERT_NE(Open("", {"--refuse", c.action}), nullptr);
        // Each part is written only once edited.
        SetAddress(Page::kIdRouter, "192.168.0.254");
        Type(Page::kIdDomain, "cams.lan");
        Type(Page::kIdPort[0], "8081");
        SetAddress(Page::kIdMask, "255.255.0.0");
        const size_t mark = Mark();
        PressButton(setup::CMainDialog::kIdSave);
        // The other writes still went out, and then the page read what the device holds.
        std::vector<std::string> sent(std::begin(kSaves), std::end(kSaves));
        // The reload reads in another order than the save does: it starts with the interfaces,
        // where a save starts with the gateway. It also reads the WSDL URL, which a save does not.
        sent.insert(sent.end(), {"GetNetworkInterfaces", "GetNetworkDefaultGateway", "GetDNS",
                                 "GetNetworkProtocols", "GetWsdlUrl"});
        EXPECT_EQ(ActionsSince(mark), sent);
        ASSERT_EQ(prompts.size(), 1u);
        EXPECT_EQ(prompts[0].title, "Error");
        EXPECT_EQ(prompts[0].type, 0x10u);
        EXPECT_TRUE(prompts[0].content.startsWith(QString::fromLatin1(c.setting) + ": "))
            << prompts[0].content.toStdString();
        EXPECT_TRUE(prompts[0].content.contains(QString::fromLatin1(c.action)))
            << prompts[0].content.toStdString();
        // Without a line break the box names a single part, so the three writes that succeeded are
        // not listed as failures.
        EXPECT_EQ(prompts[0].content.count(u'\n'), 0);
        EXPECT_TRUE(draventtest::reports.empty());
    }
}

// After a save the base is what the device took and the page shows the device's values: a second
// untouched save writes nothing over another client's later change.
TEST_F(NetworkPage, AfterASaveTheDevicesValuesAreTheBase) {
    ASSERT_NE(Open(), nullptr);
    Type(Page::kIdPort[0], "8081");
    SetAddress(Page::kIdRouter, "192.168.0.2");
    ClickControl(Page::kIdIpv6);  // off
    SaveAndExpectNoPrompt();
    EXPECT_EQ(Device().Dump("protocols.0.Port"), "[8081]");
    EXPECT_EQ(Device().Dump("interfaces.0.IPv6"), R"({"Enabled": false})");
    // Another client's changes after this save, and one it made to a part this save wrote.
    ASSERT_TRUE(Device().Replace(R"({"protocols.0.Port": [9090], "gateway.IPv4Address": ["192.168.0.99"],
        "interfaces.0.IPv6": {"Enabled": true}, "dns.SearchDomain": ["other.lan"]})"));
    // The page still has the values from its own save, such as port 8081, while the device now
    // holds 9090. Comparing the page with the device would see edits here; comparing it with the
    // base taken after the save sees none, so nothing is written.
    const size_t mark = Mark();
    PressButton(setup::CMainDialog::kIdSave);
    for (const std::string& action : ActionsSince(mark))
        EXPECT_TRUE(action.starts_with("Get")) << "an untouched save sent " << action;
    EXPECT_EQ(Device().Dump("protocols.0.Port"), "[9090]");
    EXPECT_EQ(Device().Dump("gateway.IPv4Address"), R"(["192.168.0.99"])");
    EXPECT_EQ(Device().Dump("interfaces.0.IPv6"), R"({"Enabled": true})");
    // The page showed what the device held after the save: the domain another client had set before it.
    ASSERT_TRUE(Device().Replace(R"({"dns.SearchDomain": ["mine.lan"]})"));
    Type(Page::kIdPort[2], "8555");
    // The save before this one was pressed without looking at its prompts, so they are dropped
    // before the helper that fails on any prompt in the list.
    prompts.clear();
    SaveAndExpectNoPrompt();
    EXPECT_EQ(Control<QLineEdit>(Page::kIdDomain)->text(), "mine.lan");
    EXPECT_EQ(Address(Page::kIdRouter), "192.168.0.99");
}

// Every read comes before the first write: a read that fails writes nothing and keeps the user's changes.
TEST_F(NetworkPage, AFailedReadBeforeTheSaveWritesNothing) {
    for (const char* kind : {"cut", "close", "500"}) {
        SCOPED_TRACE(kind);
        ASSERT_NE(Open(), nullptr);
        SetAddress(Page::kIdRouter, "192.168.0.254");
        Type(Page::kIdPort[0], "8081");
        // The count depends on which parts are edited. DNS is left alone, so its read is skipped
        // and the ports come second; editing DNS here as well would put GetDNS in that place.
        ASSERT_TRUE(Device().FailRead(kind, 2));  // the ports' read, after the gateway's
        const size_t mark = Mark();
        prompts.clear();
        draventtest::reports.clear();
        PressButton(setup::CMainDialog::kIdSave);
        for (const std::string& action : ActionsSince(mark))
            EXPECT_TRUE(action.starts_with("Get")) << "sent " << action;
        ASSERT_EQ(prompts.size(), 1u);
        EXPECT_EQ(prompts[0].mainInstruction, "Nothing was saved: the device could not be read.");
        EXPECT_TRUE(prompts[0].content.startsWith("Ports: ")) << prompts[0].content.toStdString();
        EXPECT_TRUE(draventtest::reports.empty());
        // The gateway was read without trouble, yet it is not written either: both edits stay on
        // the page for another try and the device keeps its old router.
        EXPECT_EQ(Address(Page::kIdRouter), "192.168.0.254");
        EXPECT_EQ(Control<QLineEdit>(Page::kIdPort[0])->text(), "8081");
        EXPECT_EQ(Device().Dump("gateway.IPv4Address"), R"(["192.168.0.1"])");
    }
}

// A failed save whose reload fails too says the page could not be loaded, and shows no value it did not read.
TEST_F(NetworkPage, AFailedSaveWhoseReloadFailsSaysSo) {
    ASSERT_NE(Open(), nullptr);
    SetAddress(Page::kIdRouter, "192.168.0.254");
    ASSERT_TRUE(Device().FailWrites("401"));
    ASSERT_TRUE(Device().FailRead("401", 3));  // after the save's gateway and interface reads: the reload's
    PressButton(setup::CMainDialog::kIdSave);
    ASSERT_EQ(prompts.size(), 2u);
    EXPECT_EQ(prompts[0].mainInstruction, "Some settings were not saved.");
    EXPECT_EQ(prompts[1].content, "Can not load setup information.\nTry again please.");
    EXPECT_EQ(Address(Page::kIdAddress), "192.168.0.20");
    EXPECT_EQ(Address(Page::kIdMask), "255.255.255.0");
    // Lets writes through again, so that a missing write in the next save is the page's own doing
    // and not the device's refusal.
    ASSERT_TRUE(Device().FailWrites("none"));
    // Until a load succeeds the page writes nothing.
    prompts.clear();
    const size_t mark = Mark();
    PressButton(setup::CMainDialog::kIdSave);
    for (const std::string& action : ActionsSince(mark))
        EXPECT_TRUE(action.starts_with("Get")) << "sent " << action;
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].content, "Can not load setup information.\nTry again please.");
}

// The DNS written and taken, the read after it never answered: Escape or the window's Reset there ends the
// wait alone, and the user hears that the device took the save though the page may not show it.
TEST_F(NetworkPage, AWaitGivenUpAfterATakenSaveTellsThatTheDeviceTookIt) {
    const struct {
        const char* name;
        // Plain function pointers are enough, as the lambdas capture nothing. The window is passed
        // in at the moment of giving up, because each pass opens the page anew.
        void (*giveUp)(setup::CMainDialog&);
    } ways[] = {
        {"Escape", [](setup::CMainDialog& w) { QTest::keyClick(w.Tree(), Qt::Key_Escape); }},
        {"Reset",
         [](setup::CMainDialog& w) {
             QTest::mouseClick(w.GetDlgItem(setup::CMainDialog::kIdCancel), Qt::LeftButton);
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        ASSERT_NE(Open(), nullptr);
        Type(Page::kIdDomain, "cams.lan");
        ASSERT_TRUE(Device().FailRead("silent", 2));  // after the DNS read: the reload's first read
        prompts.clear();
        // PressButton does not return until the save has ended, so the user's step has to come
        // from inside that wait. The timer is started beforehand and looks through the device's
        // requests every 10 ms for the one left unanswered.
        bool gaveUp = false;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            for (const onvifla::Seen& seen : Device().Requests())
                if (seen.answer == "fail-silent") {
                    // Stopped before giving up: that request stays in the list, so a further tick
                    // handled during the key press or click would give up a second time.
                    watch.stop();
                    gaveUp = true;
                    way.giveUp(Dialog());
                    return;
                }
        });
        watch.start(10);
        PressButton(setup::CMainDialog::kIdSave);
        // Covers a save that ended by itself: a late tick must not act on the window while the
        // checks below pump events.
        watch.stop();
        ASSERT_TRUE(gaveUp) << "the save ended before the user gave it up";
        ASSERT_TRUE(guitest::PumpUntil([&] { return !prompts.empty(); })) << "the user heard nothing";
        EXPECT_TRUE(Dialog().isVisible()) << way.name << " closed the window";
        ASSERT_EQ(prompts.size(), 1u);
        EXPECT_EQ(prompts[0].content, Dialog().SaveTakenUnreadText());
        EXPECT_EQ(Device().Dump("dns.SearchDomain"), R"(["cams.lan"])");
    }
}

// An address with its prefix and how it is got is one unit.
TEST_F(NetworkPage, AnAddressAndItsMaskAreOneUnit) {
    ASSERT_NE(Open(), nullptr);
    SetAddress(Page::kIdAddress, "192.168.0.30");
    // Another client changes the prefix from 24 to 16 while the user has edited only the address.
    // Sending the new address with the page's old mask would undo that change, so the save has to
    // stop although the two edits touch different fields.
    ASSERT_TRUE(Device().Replace(R"({"interfaces.0.IPv4.Manual": [["192.168.0.20", 16]]})"));
    const size_t mark = Mark();
    PressButton(setup::CMainDialog::kIdSave);
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].mainInstruction, "Not saved: another client changed these meanwhile.");
    EXPECT_TRUE(prompts[0].content.startsWith("Subnet mask: now 255.255.0.0"))
        << prompts[0].content.toStdString();
    EXPECT_EQ(CountSince(mark, "SetNetworkInterfaces"), 0u);
    // The device's mask shows where the user changed nothing; the user's address stays, marked.
    EXPECT_EQ(Address(Page::kIdAddress), "192.168.0.30");
    EXPECT_EQ(Address(Page::kIdMask), "255.255.0.0");
    EXPECT_EQ(MarkedControls(), ControlsOf({Page::kIdAddress}));
    // A second save writes the unit as the page shows it; the marks go.
    prompts.clear();
    // The first save took the device's prefix 16 as the new base, so there is no conflict left and
    // the user's address goes out with the mask now shown.
    SaveAndExpectNoPrompt();
    EXPECT_EQ(Device().Dump("interfaces.0.IPv4.Manual"), R"([["192.168.0.30", 16]])");
    EXPECT_TRUE(MarkedControls().empty());
}

}  // namespace network_page_test
