// The ONVIF searcher without probing: the Probe texts, which replies pass, the
// direct query and the maintenance exports against the simulated ONVIF device
// on loopback. Probing itself is tested in onvif_network_test, in namespaces.

#include "discovery/onvif_device.h"

#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "discovery/scoutline.h"
#include "tests/onvif/onvif_lab.h"

namespace onvif_searcher_test {

using onvifla::FakeDevice;
using scoutline::ProbeReplyFilter;

// Written out from the protocol, one line each.
std::string ExpectedProbe(const std::string& declaration, const std::string& type, const std::string& id) {
    // The result is one unbroken line, because the test compares it with the library's text byte
    // for byte: attribute order, the repeated wsa declaration and the blank in the empty Scopes
    // element all count. The caller's namespace declaration stands before the default one, and its
    // prefix must be the one used in type.
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><Envelope " + declaration +
           " xmlns=\"http://www.w3.org/2003/05/soap-envelope\"><Header><wsa:MessageID "
           "xmlns:wsa=\"http://schemas.xmlsoap.org/ws/2004/08/addressing\">" +
           id +
           "</wsa:MessageID><wsa:To "
           "xmlns:wsa=\"http://schemas.xmlsoap.org/ws/2004/08/addressing\">urn:schemas-"
           "xmlsoap-org:ws:2005:04:discovery</wsa:To><wsa:Action "
           "xmlns:wsa=\"http://schemas.xmlsoap.org/ws/2004/08/"
           "addressing\">http://schemas.xmlsoap.org/ws/2005/04/discovery/Probe</wsa:Action></"
           "Header><Body><Probe "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
           "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
           "xmlns=\"http://schemas.xmlsoap.org/ws/2005/04/discovery\"><Types>" +
           type + "</Types><Scopes /></Probe></Body></Envelope>";
}

// A known identifier is put into both probes, so every other byte of the two texts can be
// compared. The identifiers the library makes itself are then checked for form and for repeats.
TEST(OnvifSearcher, ProbesAreTheFixedTextsWithAFreshIdentifier) {
    const std::string id = "uuid:0f8fad5b-d9cb-469f-a165-70867728950e";
    EXPECT_EQ(scoutline::FormatDeviceProbe(id),
              ExpectedProbe("xmlns:tds=\"http://www.onvif.org/ver10/device/wsdl\"", "tds:Device", id));
    EXPECT_EQ(scoutline::FormatTransmitterProbe(id),
              ExpectedProbe("xmlns:dn=\"http://www.onvif.org/ver10/network/wsdl\"",
                            "dn:NetworkVideoTransmitter", id));

    // This is the form of a random UUID in lower case: the third group begins with the version
    // digit 4 and the fourth with 8, 9, a or b. regex_match needs the whole string to fit, so text
    // before or after the identifier fails too.
    const std::regex form("uuid:[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i) {
        std::string made = scoutline::NewMessageId();
        EXPECT_TRUE(std::regex_match(made, form)) << made;
        seen.insert(made);
    }
    // A repeated identifier would be swallowed by the set and leave it smaller than 100.
    EXPECT_EQ(seen.size(), 100u);
}

// Builds a reply whose RelatesTo names the given probe. The blanks around the identifier are
// deliberate input: the accepted cases also show that the filter ignores white space there. The
// two namespaces can be replaced one at a time, so a refused case differs from the passing one in
// a single point.
std::string Match(const std::string& relatesTo,
                  const std::string& envelopeNs = "http://www.w3.org/2003/05/soap-envelope",
                  const std::string& addressingNs = "http://schemas.xmlsoap.org/ws/2004/08/addressing") {
    return "<s:Envelope xmlns:s=\"" + envelopeNs + "\"><s:Header><RelatesTo xmlns=\"" + addressingNs +
           "\"> " + relatesTo + " </RelatesTo></s:Header><s:Body/></s:Envelope>";
}

// One filter runs through the whole test, so the order of the steps matters: nothing sent, one
// probe sent, then newer probes until the first is forgotten.
TEST(OnvifSearcher, OnlyAnswersToOurLastProbesPass) {
    ProbeReplyFilter filter;
    const std::string ours = "uuid:11111111-2222-4333-8444-555555555555";
    // Data and size come from two separate temporaries. Both live to the end of the statement and
    // have the same length, since they are built from the same text.
    EXPECT_FALSE(filter.Accept(Match(ours).data(), Match(ours).size()));  // not sent yet
    filter.Sent(ours);
    struct Case {
        std::string datagram;
        bool passes;
        const char* why;
    } cases[] = {
        {Match(ours), true, "answers our probe"},
        {Match(ours, "http://schemas.xmlsoap.org/soap/envelope/"), true, "SOAP 1.1 envelope"},
        {Match("uuid:99999999-2222-4333-8444-555555555555"), false, "answers another probe"},
        {Match(ours, "http://www.w3.org/2003/05/soap-envelope", "http://www.w3.org/2005/08/addressing"),
         false, "RelatesTo of another addressing version"},
        {Match(ours, "urn:not-soap"), false, "not a SOAP envelope"},
        {"<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\"><s:Body/></s:Envelope>", false,
         "no RelatesTo"},
        {"not XML at all " + ours, false, "not XML"},
        {Match(ours).substr(0, 60), false, "cut short"},
        {Match(ours) + std::string(1, '\0') + "10.0.0.9", false, "a zero byte inside"},
    };
    // Two of these cases pass and so use up two of the answers allowed to this probe. The check
    // further down needs a third, so the limit for each probe has to stay above two.
    for (const Case& c : cases)
        EXPECT_EQ(filter.Accept(c.datagram.data(), c.datagram.size()), c.passes) << c.why;

    // Each probe takes a bounded number of answers.
    ProbeReplyFilter flood;
    // A filter of its own keeps the flood from using up the answers that the first filter must
    // still accept below.
    flood.Sent(ours);
    std::string m = Match(ours);
    int passed = 0;
    // The loop offers 50 replies more than the limit. Each accepted one adds 1 and each refused
    // one 0, so the sum has to stop exactly at the limit.
    for (int i = 0; i < ProbeReplyFilter::kMaxRepliesPerProbe + 50; ++i)
        passed += flood.Accept(m.data(), m.size());
    EXPECT_EQ(passed, ProbeReplyFilter::kMaxRepliesPerProbe);

    // The probes of this cycle and the one before are remembered, no older ones.
    for (int i = 0; i < 3; ++i)
        filter.Sent(scoutline::NewMessageId());
    // Two probes a cycle over two cycles make four identifiers. Ours and the three new ones fill
    // that, so ours is now the oldest one still known.
    EXPECT_TRUE(filter.Accept(m.data(), m.size()));
    // The fifth identifier pushes out the oldest, and the same reply that passed a moment ago is
    // refused.
    filter.Sent(scoutline::NewMessageId());
    EXPECT_FALSE(filter.Accept(m.data(), m.size()));
}

class OnvifQuery : public ::testing::Test {
protected:
    // Starts the simulated device and then makes the handle. An empty config leaves the device
    // with its own defaults; other text is written to the test's directory and passed by path.
    // Tests call this first, since Url and Query need both objects.
    void Start(const std::string& config = "") {
        std::vector<std::string> options;
        if (!config.empty()) {
            testsupport::WriteFile(dir_.File("config.json"), config);
            options = {"--config", dir_.File("config.json")};
        }
        device_ = std::make_unique<FakeDevice>(options);
        ASSERT_TRUE(device_->Ok()) << device_->Error();
        handle_ = Scoutline_Initialize();
        ASSERT_NE(handle_, nullptr);
    }
    // Runs before the fixture's members are destroyed, so the handle and any searcher in it are
    // gone while the device is still there. The handle is null if Start did not get that far.
    void TearDown() override { Scoutline_Destroy(handle_); }

    // Widens char by char, which is right for plain ASCII such as these URLs but would break up
    // multibyte text.
    std::wstring Url(const char* suffix = "") {
        std::string url = device_->Url() + suffix;
        return std::wstring(url.begin(), url.end());
    }
    // Queries kind 6, the ONVIF slot of params. The host argument takes the whole URL, so the port
    // argument stays 0. The result is not cleared here: what a test puts into it beforehand is
    // what the query finds.
    int Query(DeviceQueryResult& result, const wchar_t* password = L"secret", const char* suffix = "") {
        return Scoutline_GetDeviceInfoW(handle_, 6, Url(suffix).c_str(), 0, L"admin", password, 0, 0,
                                        &result);
    }

    // Declared before the device, so it is destroyed after it and the config file lasts as long as
    // the device does.
    testsupport::TempDir dir_;
    std::unique_ptr<FakeDevice> device_;
    CScoutline* handle_ = nullptr;
};

TEST_F(OnvifQuery, DirectQueryFillsTheRecordFromTheDevice) {
    Start();
    auto* result = new DeviceQueryResult{};
    // The query part is added to show that it is kept in streamPath below.
    ASSERT_EQ(Query(*result, L"secret", "?a=1"), 0);
    EXPECT_STREQ(result->macText, L"001a2b3c4d5e");
    // The text 001a2b3c4d5e gives six bytes, 00 1A 2B 3C 4D 5E. The field has eight, and the
    // comparison includes the last two, which stay 0.
    const uint8_t mac[8] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E, 0, 0};
    EXPECT_EQ(std::memcmp(result->macBytes, mac, 8), 0);
    EXPECT_EQ(result->httpPort, 8080);
    EXPECT_EQ(result->httpsPort, 8443);
    EXPECT_EQ(result->rtspPort, 8554);
    EXPECT_STREQ(result->model, L"FC-2000");
    EXPECT_STREQ(result->address, L"127.0.0.1");
    EXPECT_STREQ(result->streamPath, L"/onvif/device_service?a=1");
    EXPECT_EQ(result->https, 0);
    EXPECT_STREQ(result->user, L"admin");
    EXPECT_STREQ(result->password, L"secret");
    ASSERT_NE(handle_->params[6].searcher, nullptr);  // made, not started
    EXPECT_EQ(handle_->params[6].searcher->kindIndex, 6);
    // The searcher was made by the query but not started, and asking it for its device list
    // answers 120.
    std::string probeList;
    EXPECT_EQ(handle_->params[6].searcher->GetDeviceList(probeList), 120);

    // Refused account, and a device that cannot be reached.
    *result = DeviceQueryResult{};
    EXPECT_EQ(Query(*result, L"wrong"), 103);
    std::wstring closed =
        L"http://127.0.0.1:" + std::to_wstring(testsupport::FreeTcpPort()) + L"/onvif/device_service";
    // The port was free when it was picked, so nothing listens there and the connection fails:
    // 102, as against 103 for a refused account.
    EXPECT_EQ(Scoutline_GetDeviceInfoW(handle_, 6, closed.c_str(), 0, L"admin", L"secret", 0, 0, result),
              102);
    delete result;
}

// The device lists HTTP alone, with an empty port list, and has a hardware address of three bytes.
// The query still succeeds and leaves alone what it has no value for.
TEST_F(OnvifQuery, PortsOfUnlistedProtocolsStayAndShortAddressesLeaveTheBytes) {
    Start(R"({"protocols": [{"Name": "HTTP", "Enabled": true, "Port": []}],
              "interfaces": [{"token": "eth0", "Enabled": true, "HwAddress": "1a:2b:3c",
                              "IPv4": {"Enabled": true, "DHCP": false, "Manual": [["192.168.0.20", 24]]}}]})");
    auto* result = new DeviceQueryResult{};
    result->httpsPort = 1443;
    result->rtspPort = 1554;
    // A pattern other than zero tells bytes that were left alone from bytes that were cleared.
    std::memset(result->macBytes, 0x77, sizeof result->macBytes);
    ASSERT_EQ(Query(*result), 0);
    // HTTP is listed without a port number, which gives 80. HTTPS and RTSP are not listed, so the
    // values set above stay.
    EXPECT_EQ(result->httpPort, 80);
    EXPECT_EQ(result->httpsPort, 1443);
    EXPECT_EQ(result->rtspPort, 1554);
    EXPECT_STREQ(result->macText, L"1a2b3c");
    for (uint8_t b : result->macBytes)
        EXPECT_EQ(b, 0x77);
    delete result;
}

TEST_F(OnvifQuery, ADeviceWithoutInterfaceInformationAnswers100) {
    Start(R"({"interfaces": [{"token": "eth0", "Enabled": true, "HwAddress": null}]})");
    auto* result = new DeviceQueryResult{};
    EXPECT_EQ(Query(*result), 100);
    delete result;
}

// Follows the maintenance calls through the life of the searcher: refused before it exists,
// carried out while it does, refused again after the stop.
TEST_F(OnvifQuery, MaintenanceGoesToTheDeviceWhileTheSearcherExists) {
    Start(R"({"interfaces": [
        {"token": "off", "Enabled": false, "HwAddress": "00:00:00:00:00:01",
         "IPv4": {"Enabled": true, "Manual": [["172.20.0.2", 8]]}},
        {"token": "eth0", "Enabled": true, "HwAddress": "00:1a:2b:3c:4d:5e",
         "IPv4": {"Enabled": true, "DHCP": false, "Manual": [["192.168.0.2", 16], ["192.168.0.20", 24]]}},
        {"token": "eth1", "Enabled": true, "HwAddress": "00:1a:2b:3c:4d:5f",
         "IPv4": {"Enabled": true, "DHCP": false, "Manual": [["10.9.0.1", 0]]}},
        {"token": "eth2", "Enabled": true, "HwAddress": "00:1a:2b:3c:4d:60",
         "IPv4": {"Enabled": true, "DHCP": false, "Manual": [["10.9.0.2", 32]]}},
        {"token": "eth3", "Enabled": true, "HwAddress": "00:1a:2b:3c:4d:61",
         "IPv4": {"Enabled": true, "DHCP": false, "Manual": [["172.20.0.2", 16]]}}]})");
    const std::string url = device_->Url();
    const char* u = url.c_str();
    // Refused until the ONVIF searcher exists; a direct query makes it.
    EXPECT_EQ(Scoutline_Device_Reboot(handle_, DiscoveryOnvif, u, "admin", "secret"), 6);
    auto* result = new DeviceQueryResult{};
    ASSERT_EQ(Query(*result), 0);
    delete result;

    EXPECT_EQ(Scoutline_Device_Reboot(handle_, DiscoveryOnvif, u, "admin", "secret"), 0);
    EXPECT_EQ(Scoutline_Device_FactoryDefault(handle_, DiscoveryOnvif, u, "admin", "secret"), 0);
    EXPECT_EQ(Scoutline_Device_Reset(handle_, DiscoveryOnvif, u, "admin", "secret"), 0);
    EXPECT_EQ(Scoutline_Device_Reboot(handle_, DiscoveryOnvif, u, "admin", "wrong"), 10);
    EXPECT_EQ(Scoutline_Device_Reboot(handle_, DiscoveryVardex, u, "admin", "secret"), 50);
    std::vector<std::string> bodies;
    // The direct query's requests are recorded too, so the list is narrowed to the two maintenance
    // actions.
    for (const auto& seen : device_->Requests())
        if (seen.action == "SystemReboot" || seen.action == "SetSystemFactoryDefault")
            bodies.push_back(seen.body);
    // FactoryDefault asks for Hard and Reset for Soft. The last entry is the reboot with the wrong
    // password: the device records it although it refuses it. The calls answered with 6 and 50
    // left no entry.
    EXPECT_EQ(bodies, (std::vector<std::string>{
                          "<tds:SystemReboot/>",
                          "<tds:SetSystemFactoryDefault><tds:FactoryDefault>Hard</tds:FactoryDefault>"
                          "</tds:SetSystemFactoryDefault>",
                          "<tds:SetSystemFactoryDefault><tds:FactoryDefault>Soft</tds:FactoryDefault>"
                          "</tds:SetSystemFactoryDefault>",
                          "<tds:SystemReboot/>",
                      }));

    // The whole present address picks the interface and its prefix; a disabled interface is passed over.
    struct Case {
        const char* present;
        const char* next;
        int result;
        const char* token;
        int prefix;
    } cases[] = {
        // Addresses that share only their beginning with one of the device's match none.
        {"192.168.0.200", "192.168.0.97", scoutline::kNoMatchingAddress, nullptr, 0},
        {"192.", "192.168.0.96", scoutline::kNoMatchingAddress, nullptr, 0},
        {"", "192.168.0.95", scoutline::kNoMatchingAddress, nullptr, 0},
        // The device takes each new address, so every case names another interface.
        {"192.168.0.20", "192.168.0.99", 0, "eth0", 24},
        {"10.9.0.1", "10.9.0.5", 0, "eth1", 0},
        {"10.9.0.2", "10.9.0.6", 0, "eth2", 32},
        {"172.20.0.2", "172.20.0.9", 0, "eth3", 16},
    };
    for (const Case& c : cases) {
        // The device's record keeps growing, so the count taken before the call marks where this
        // case's requests begin.
        size_t before = device_->Requests().size();
        EXPECT_EQ(Scoutline_Device_AssignIP(handle_, DiscoveryOnvif, u, c.present, c.next, "admin", "secret"),
                  c.result)
            << c.present;
        std::vector<onvifla::Seen> sets;
        auto seen = device_->Requests();
        for (size_t i = before; i < seen.size(); ++i)
            if (seen[i].action == "SetNetworkInterfaces") sets.push_back(seen[i]);
        // A null token marks a case in which nothing may be changed: the answer alone is not
        // enough, no SetNetworkInterfaces may have gone out either.
        if (!c.token) {
            EXPECT_TRUE(sets.empty()) << c.present;
            continue;
        }
        ASSERT_EQ(sets.size(), 1u) << c.present;
        EXPECT_EQ(sets[0].body, std::string("<tds:SetNetworkInterfaces><tds:InterfaceToken>") + c.token +
                                    "</tds:InterfaceToken><tds:NetworkInterface><tt:IPv4><tt:Enabled>true"
                                    "</tt:Enabled><tt:Manual><tt:Address>" +
                                    c.next + "</tt:Address><tt:PrefixLength>" + std::to_string(c.prefix) +
                                    "</tt:PrefixLength></tt:Manual><tt:DHCP>false</tt:DHCP></tt:IPv4>"
                                    "</tds:NetworkInterface></tds:SetNetworkInterfaces>")
            << c.present;
    }
    EXPECT_EQ(
        Scoutline_Device_AssignIP(handle_, DiscoveryOnvif, u, "192.168.0.99", "192.168.0.1", "admin", "no"),
        10);

    // Stopping the kind removes the searcher, and with it the operations.
    EXPECT_EQ(Scoutline_Stop2(handle_, DiscoveryOnvif), 0);
    EXPECT_EQ(handle_->params[6].searcher, nullptr);
    EXPECT_EQ(Scoutline_Device_Reset(handle_, DiscoveryOnvif, u, "admin", "secret"), 6);
}

}  // namespace onvif_searcher_test
