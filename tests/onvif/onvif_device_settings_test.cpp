// COnvifManage's network and user operations against the simulated ONVIF
// device: what they read, what they send, what the device keeps afterwards.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "onvif/onvif_manage.h"
#include "tests/onvif/onvif_lab.h"

namespace onvif_device_settings_test {

using onvifla::Contains;
using onvifla::Lab;

// Each read hands back its response through a pointer that starts as null, so the return code is
// asserted before the pointer is followed.
TEST(OnvifDeviceSettings, NetworkReadsGiveGatewayDnsAndWsdlAddress) {
    Lab lab;
    _tds__GetNetworkDefaultGatewayResponse* gateway = nullptr;
    ASSERT_EQ(lab.onvif.GetNetworkDefaultGateway(gateway), 0) << lab.onvif.GetLastErrorText();
    // Comparing the whole vector also proves that there is exactly one gateway address.
    EXPECT_EQ(gateway->NetworkGateway.IPv4Address, std::vector<std::string>{"192.168.0.1"});
    EXPECT_TRUE(gateway->NetworkGateway.IPv6Address.empty());

    _tds__GetDNSResponse* dns = nullptr;
    ASSERT_EQ(lab.onvif.GetDNS(dns), 0) << lab.onvif.GetLastErrorText();
    const tt__DNSInformation& d = dns->DNSInformation;
    EXPECT_FALSE(d.FromDHCP);
    EXPECT_EQ(d.SearchDomain, std::vector<std::string>{"example.lan"});
    EXPECT_TRUE(d.DNSFromDHCP.empty());
    // The size is asserted, not just expected, because the lines below index into the list.
    ASSERT_EQ(d.DNSManual.size(), 3u);
    EXPECT_EQ(d.DNSManual[0].IPv4Address, "192.168.0.2");
    EXPECT_EQ(d.DNSManual[1].Type, tt__IPType__IPv6);
    EXPECT_EQ(d.DNSManual[1].IPv6Address, "fd00::2");
    // An IPv6 entry leaves its IPv4 field absent instead of giving an empty address.
    EXPECT_FALSE(d.DNSManual[1].IPv4Address);

    _tds__GetWsdlUrlResponse* wsdl = nullptr;
    ASSERT_EQ(lab.onvif.GetWsdlUrl(wsdl), 0) << lab.onvif.GetLastErrorText();
    EXPECT_EQ(wsdl->WsdlUrl, "http://www.onvif.org/Documents/Specifications.aspx");
    // A request without arguments goes out as one self-closing element.
    EXPECT_EQ(lab.device.Last("GetWsdlUrl").body, "<tds:GetWsdlUrl/>");
}

TEST(OnvifDeviceSettings, GatewayWritesLeaveUnsetAddressesOut) {
    Lab lab;
    struct Case {
        const char* address;
        std::string body;
        std::string kept;
    } cases[] = {
        {"10.0.0.1",
         "<tds:SetNetworkDefaultGateway><tds:IPv4Address>10.0.0.1</tds:IPv4Address>"
         "</tds:SetNetworkDefaultGateway>",
         "[\"10.0.0.1\"]"},
        {"0.0.0.0", "<tds:SetNetworkDefaultGateway/>", "[]"},
        {"", "<tds:SetNetworkDefaultGateway/>", "[]"},
        {nullptr, "<tds:SetNetworkDefaultGateway/>", "[]"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(lab.onvif.SetNetworkDefaultGateWay(c.address), 0) << lab.onvif.GetLastErrorText();
        EXPECT_EQ(lab.device.Last("SetNetworkDefaultGateway").body, c.body);
        EXPECT_EQ(lab.device.Dump("gateway.IPv4Address"), c.kept);
    }
    // The request count is taken before the bad addresses and compared after them, which proves
    // that they are refused before anything is sent. The IPv6 address is among them: this call
    // accepts only IPv4.
    size_t sent = lab.device.Requests().size();
    for (const char* refused : {"10.0.0.300", "router", "fd00::1"})
        EXPECT_EQ(lab.onvif.SetNetworkDefaultGateWay(refused), kOnvifBadArgument) << refused;
    EXPECT_EQ(lab.device.Requests().size(), sent);
}

TEST(OnvifDeviceSettings, DnsWritesSendOnlyRealServersAndDomains) {
    Lab lab;
    struct Case {
        int fromDhcp;
        std::vector<std::string> domains;
        std::vector<std::string> servers;
        std::string body;
        std::string kept;
    } cases[] = {
        {0,
         {"corp.lan", "", "lab.lan"},
         {"10.0.0.53", "0.0.0.0"},
         "<tds:SetDNS><tds:FromDHCP>false</tds:FromDHCP><tds:SearchDomain>corp.lan</tds:SearchDomain>"
         "<tds:SearchDomain>lab.lan</tds:SearchDomain><tds:DNSManual><tt:Type>IPv4</tt:Type>"
         "<tt:IPv4Address>10.0.0.53</tt:IPv4Address></tds:DNSManual></tds:SetDNS>",
         "{\"DNSFromDHCP\": [], \"DNSManual\": [{\"IPv4Address\": \"10.0.0.53\", \"Type\": \"IPv4\"}], "
         "\"FromDHCP\": false, \"SearchDomain\": [\"corp.lan\", \"lab.lan\"]}"},
        {1,
         {""},
         {"", "0.0.0.0"},
         "<tds:SetDNS><tds:FromDHCP>true</tds:FromDHCP></tds:SetDNS>",
         "{\"DNSFromDHCP\": [], \"DNSManual\": [], \"FromDHCP\": true, \"SearchDomain\": []}"},
        {0,
         {},
         {"10.0.0.53", "fd00::53"},
         "<tds:SetDNS><tds:FromDHCP>false</tds:FromDHCP><tds:DNSManual><tt:Type>IPv4</tt:Type>"
         "<tt:IPv4Address>10.0.0.53</tt:IPv4Address></tds:DNSManual><tds:DNSManual><tt:Type>IPv6</tt:Type>"
         "<tt:IPv6Address>fd00::53</tt:IPv6Address></tds:DNSManual></tds:SetDNS>",
         "{\"DNSFromDHCP\": [], \"DNSManual\": [{\"IPv4Address\": \"10.0.0.53\", \"Type\": \"IPv4\"}, "
         "{\"IPv6Address\": \"fd00::53\", \"Type\": \"IPv6\"}], \"FromDHCP\": false, \"SearchDomain\": []}"},
    };
    // Each write replaces the device's whole DNS record. The second case sends neither domains nor
    // servers, and the lists stored by the first are empty afterwards.
    for (const Case& c : cases) {
        ASSERT_EQ(lab.onvif.SetDNS(c.fromDhcp, c.domains, c.servers), 0) << lab.onvif.GetLastErrorText();
        EXPECT_EQ(lab.device.Last("SetDNS").body, c.body);
        EXPECT_EQ(lab.device.Dump("dns"), c.kept);
    }
    size_t sent = lab.device.Requests().size();
    // One bad address refuses the whole call, even after a good one, so the device never gets half
    // a server list.
    EXPECT_EQ(lab.onvif.SetDNS(0, {"x"}, {"10.0.0.1", "not an address"}), kOnvifBadArgument);
    EXPECT_EQ(lab.device.Requests().size(), sent);
}

// The device merges by protocol name: a write that names only RTSP changes that entry and leaves
// HTTP and HTTPS as they were. The rest of the test builds on this state.
TEST(OnvifDeviceSettings, ProtocolWritesSendOnlyTheProtocolsGiven) {
    Lab lab;
    std::vector<tt__NetworkProtocol> rtspOnly(1);
    rtspOnly[0].Name = tt__NetworkProtocolType__RTSP;
    rtspOnly[0].Enabled = false;
    rtspOnly[0].Port = {9554};
    ASSERT_EQ(lab.onvif.SetNetworkProtocols(rtspOnly), 0) << lab.onvif.GetLastErrorText();
    EXPECT_EQ(
        lab.device.Last("SetNetworkProtocols").body,
        "<tds:SetNetworkProtocols><tds:NetworkProtocols><tt:Name>RTSP</tt:Name><tt:Enabled>false</tt:Enabled>"
        "<tt:Port>9554</tt:Port></tds:NetworkProtocols></tds:SetNetworkProtocols>");
    EXPECT_EQ(lab.device.Dump("protocols"),
              "[{\"Enabled\": true, \"Name\": \"HTTP\", \"Port\": [8080]}, "
              "{\"Enabled\": false, \"Name\": \"HTTPS\", \"Port\": [8443]}, "
              "{\"Enabled\": false, \"Name\": \"RTSP\", \"Port\": [9554]}]");

    _tds__GetNetworkProtocolsResponse* read = nullptr;
    ASSERT_EQ(lab.onvif.GetNetworkProtocols(read), 0);
    // The list is copied out of the response so that one entry can be edited and all of them sent
    // back. Index 1 is HTTPS, as the order in the dump above shows; its port 8443 must survive the
    // change of Enabled.
    std::vector<tt__NetworkProtocol> all = read->NetworkProtocols;
    all[1].Enabled = true;
    ASSERT_EQ(lab.onvif.SetNetworkProtocols(all), 0) << lab.onvif.GetLastErrorText();
    EXPECT_TRUE(
        Contains(lab.device.Dump("protocols"), "{\"Enabled\": true, \"Name\": \"HTTPS\", \"Port\": [8443]}"));

    // A protocol the device does not offer fails the whole write there.
    auto withPorts = [](int port) {
        std::vector<tt__NetworkProtocol> p(1);
        p[0].Name = tt__NetworkProtocolType__HTTP;
        p[0].Port = {port};
        return p;
    };
    // The port 70000 is above the 16-bit limit of 65535, yet the result is a fault and not a bad
    // argument: the client does not check the range itself. The count below is taken after this
    // call, so that it measures only the unknown name.
    EXPECT_EQ(lab.onvif.SetNetworkProtocols(withPorts(70000)), kOnvifFault);
    size_t sent = lab.device.Requests().size();
    std::vector<tt__NetworkProtocol> unknown(1);
    // The value -1 has no protocol name to write into the request, so the call must stop before
    // sending.
    unknown[0].Name = static_cast<tt__NetworkProtocolType>(-1);
    EXPECT_EQ(lab.onvif.SetNetworkProtocols(unknown), kOnvifBadArgument);
    EXPECT_EQ(lab.device.Requests().size(), sent);
}

// The steps depend on each other: the account created here is changed, used to log in and deleted
// further down, and the final dump expects just the two accounts the device began with.
TEST(OnvifDeviceSettings, UsersAreListedCreatedChangedAndDeleted) {
    Lab lab;
    _tds__GetUsersResponse* users = nullptr;
    ASSERT_EQ(lab.onvif.GetUsers(users), 0) << lab.onvif.GetLastErrorText();
    ASSERT_EQ(users->User.size(), 2u);
    EXPECT_EQ(users->User[0].Username, "admin");
    EXPECT_EQ(users->User[0].UserLevel, tt__UserLevel__Administrator);
    // By default the device does not report passwords, and the field is then absent, not empty.
    EXPECT_FALSE(users->User[0].Password);
    // A level outside the list reads as -1, with the device's text.
    EXPECT_EQ(users->User[1].UserLevel, -1);
    EXPECT_EQ(users->User[1].UserLevelText, "Guest");

    ASSERT_EQ(lab.onvif.CreateUser("op<1>", "pa&ss", tt__UserLevel__Operator), 0)
        << lab.onvif.GetLastErrorText();
    // The name and password hold characters that XML reserves. They must be escaped on the wire, <
    // as &lt; and & as &amp;, and the device must store them unescaped again.
    EXPECT_EQ(lab.device.Last("CreateUsers").body,
              "<tds:CreateUsers><tds:User><tt:Username>op&lt;1&gt;</tt:Username><tt:Password>pa&amp;ss</"
              "tt:Password>"
              "<tt:UserLevel>Operator</tt:UserLevel></tds:User></tds:CreateUsers>");
    struct Case {
        const char* password;
        int level;
        std::string body;
        std::string password_kept;
        std::string level_kept;
    } cases[] = {
        // No password: the user keeps the one it has.
        {"", tt__UserLevel__User,
         "<tds:SetUser><tds:User><tt:Username>op&lt;1&gt;</tt:Username><tt:UserLevel>User</tt:UserLevel>"
         "</tds:User></tds:SetUser>",
         "\"pa&ss\"", "\"User\""},
        {"new", tt__UserLevel__Extended,
         "<tds:SetUser><tds:User><tt:Username>op&lt;1&gt;</tt:Username><tt:Password>new</tt:Password>"
         "<tt:UserLevel>Extended</tt:UserLevel></tds:User></tds:SetUser>",
         "\"new\"", "\"Extended\""},
    };
    // The order matters for the kept values: the first case changes only the level and must still
    // find "pa&ss", which the second then replaces with "new".
    for (const Case& c : cases) {
        ASSERT_EQ(lab.onvif.SetUser("op<1>", c.password, c.level), 0) << lab.onvif.GetLastErrorText();
        EXPECT_EQ(lab.device.Last("SetUser").body, c.body);
        EXPECT_EQ(lab.device.Dump("users.op<1>"), c.password_kept);
        EXPECT_EQ(lab.device.Dump("user_levels.op<1>"), c.level_kept);
    }
    // The device checks tokens against the passwords it now has.
    for (const auto& [password, result] :
         {std::pair{"new", 0}, std::pair{"pa&ss", int(kOnvifNotAuthorized)}}) {
        // A separate client carries the changed account, so that lab.onvif stays logged in as
        // admin for the steps below.
        COnvifManage as(10);
        // Open succeeds with the old password too; the refusal shows only in the first operation
        // that follows.
        ASSERT_EQ(as.Open(lab.device.Url().c_str(), "op<1>", password, nullptr, 0, nullptr, nullptr), 0);
        _tds__GetWsdlUrlResponse* wsdl = nullptr;
        EXPECT_EQ(as.GetWsdlUrl(wsdl), result) << password << ": " << as.GetLastErrorText();
    }

    // An untouched level the list does not name goes back as the device named it.
    ASSERT_EQ(lab.onvif.SetUser("visitor", "", -1), 0) << lab.onvif.GetLastErrorText();
    // The -1 that GetUsers gave for this account is accepted by SetUser, which sends "Guest" and
    // not a number. CreateUser refuses the same -1 below, since a new account has no earlier level
    // to keep.
    EXPECT_TRUE(Contains(lab.device.Last("SetUser").body, "<tt:UserLevel>Guest</tt:UserLevel>"));
    EXPECT_EQ(lab.device.Dump("user_levels.visitor"), "\"Guest\"");

    ASSERT_EQ(lab.onvif.DeleteUser("op<1>"), 0) << lab.onvif.GetLastErrorText();
    EXPECT_EQ(lab.device.Last("DeleteUsers").body,
              "<tds:DeleteUsers><tds:Username>op&lt;1&gt;</tds:Username></tds:DeleteUsers>");
    // The visitor's password is still "guest", so the write above with an empty password and level
    // -1 did not touch it.
    EXPECT_EQ(lab.device.Dump("users"), "{\"admin\": \"secret\", \"visitor\": \"guest\"}");

    // The device's refusals, with their texts.
    struct Refused {
        // The three calls run while the array is being initialised, in the order written, and only
        // their results are stored.
        int result;
        const char* subcode;
    } refused[] = {
        {lab.onvif.CreateUser("admin", "x", tt__UserLevel__User), "UsernameClash"},
        {lab.onvif.SetUser("nobody", "x", tt__UserLevel__User), "UsernameMissing"},
        {lab.onvif.DeleteUser("nobody"), "UsernameMissing"},
    };
    // The subcode only labels a failed check here. The error text holds the last failure alone, so
    // the line after the loop tests the text of the DeleteUser call.
    for (const Refused& r : refused)
        EXPECT_EQ(r.result, kOnvifFault) << r.subcode;
    EXPECT_TRUE(Contains(lab.onvif.GetLastErrorText(), "UsernameMissing")) << lab.onvif.GetLastErrorText();
    // An empty or null name and a level outside the list are refused by the client itself, as the
    // unchanged request count shows.
    size_t sent = lab.device.Requests().size();
    EXPECT_EQ(lab.onvif.CreateUser("", "x", tt__UserLevel__User), kOnvifBadArgument);
    EXPECT_EQ(lab.onvif.CreateUser("x", "x", -1), kOnvifBadArgument);
    EXPECT_EQ(lab.onvif.CreateUser("x", "x", 5), kOnvifBadArgument);
    EXPECT_EQ(lab.onvif.DeleteUser(nullptr), kOnvifBadArgument);
    EXPECT_EQ(lab.device.Requests().size(), sent);
}

// A user name is an xs:string: " sp " and "sp" are two accounts, and each call names its own.
TEST(OnvifDeviceSettings, UserNamesKeepTheirSpaces) {
    onvifla::FakeDevice probe;  // only for a place to write the configuration
    // The probe is declared before the lab and therefore destroyed after it, so its folder
    // outlasts the device that was given this path.
    const std::string config = probe.Dir().File("config.json");
    testsupport::WriteFile(config, R"({"users": {"admin": "secret", " sp ": "a b ", "sp": "c"},
        "user_levels": {"admin": "Administrator", " sp ": "User", "sp": "Operator"}, "report_passwords": true})");
    Lab lab({"--config", config});
    _tds__GetUsersResponse* users = nullptr;
    ASSERT_EQ(lab.onvif.GetUsers(users), 0) << lab.onvif.GetLastErrorText();
    ASSERT_EQ(users->User.size(), 3u);
    // The padded name must come back with both spaces; a trimmed one would equal the next entry
    // and the two accounts could not be told apart.
    EXPECT_EQ(users->User[1].Username, " sp ");
    // The password is optional and is present only because the configuration turns on
    // report_passwords, so its presence is asserted before it is read.
    ASSERT_TRUE(users->User[1].Password);
    EXPECT_EQ(*users->User[1].Password, "a b ");
    EXPECT_EQ(users->User[2].Username, "sp");
    ASSERT_EQ(lab.onvif.DeleteUser(users->User[1].Username.c_str()), 0) << lab.onvif.GetLastErrorText();
    // The dump tells which account went. Had the name been trimmed on its way, "sp" would be gone
    // and " sp " left.
    EXPECT_EQ(lab.device.Dump("user_levels"), R"({"admin": "Administrator", "sp": "Operator"})");
}

TEST(OnvifDeviceSettings, PasswordsAreReadWhereTheDeviceTellsThem) {
    onvifla::FakeDevice probe;  // only for a place to write the configuration
    std::string config = probe.Dir().File("config.json");
    // The file sets one key only. The admin account and its password are still there below, so
    // keys left out keep the device's defaults.
    testsupport::WriteFile(config, "{\"report_passwords\": true}");
    Lab lab({"--config", config});
    _tds__GetUsersResponse* users = nullptr;
    ASSERT_EQ(lab.onvif.GetUsers(users), 0) << lab.onvif.GetLastErrorText();
    ASSERT_TRUE(users->User[0].Password);
    EXPECT_EQ(*users->User[0].Password, "secret");
}

TEST(OnvifDeviceSettings, ARefusedAccountGivesTenForEveryKindOfOperation) {
    onvifla::FakeDevice device;
    ASSERT_TRUE(device.Ok()) << device.Error();
    COnvifManage onvif(10);
    // Opening with a wrong password gives 0, so a caller cannot take a successful Open as proof
    // that the account is accepted.
    ASSERT_EQ(onvif.Open(device.Url().c_str(), "admin", "wrong", nullptr, 0, nullptr, nullptr), 0);
    _tds__GetUsersResponse* users = nullptr;
    _trt__GetVideoEncoderConfigurationsResponse* encoders = nullptr;
    _tptz__GetNodesResponse* nodes = nullptr;
    // The calls cover reads and writes on the device, media, imaging and PTZ services. Their
    // arguments pass the client's own checks, so that the refusal is what decides each result.
    int results[] = {
        onvif.GetUsers(users),
        onvif.SetDNS(1, {}, {}),
        onvif.CreateUser("x", "y", tt__UserLevel__User),
        onvif.GetVideoEncoderConfigurations(encoders),
        onvif.SetImagingSettings("vs0", tt__ImagingSettings20{}),
        onvif.PTZ_GetNodes(nodes),
    };
    for (int result : results)
        EXPECT_EQ(result, kOnvifNotAuthorized);
    // The output pointers must stay null after a refusal, so a caller can tell that there is no
    // response to read.
    EXPECT_EQ(users, nullptr);
    EXPECT_EQ(encoders, nullptr);
    EXPECT_EQ(nodes, nullptr);
}

}  // namespace onvif_device_settings_test
