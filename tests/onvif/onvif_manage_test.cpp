// COnvifManage against the simulated ONVIF device on loopback: what each
// operation sends, what it reads, the account and clock rules, and the limits.

#include "onvif/onvif_manage.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "onvif/ws_security.h"
#include "tests/onvif/onvif_lab.h"

namespace onvif_manage_test {

using namespace std::chrono_literals;
using onvifla::FakeDevice;
using onvifla::Seen;

// Prefix of the SOAP action for the device service. The tests append a recorded action name to it,
// so GetHostname gives the prefix followed by GetHostname, and compare the result with the
// Content-Type the device received.
const char kDeviceAction[] = "http://www.onvif.org/ver10/device/wsdl/";

// Shared start for the tests below. A test launches a simulated device, opens a COnvifManage
// session on it, calls operations, and then compares two sides: the result code and response the
// caller got, and the requests the device recorded. Known clock offsets live outside the sessions,
// so they are the one state that can leak from one test, or one round of a loop, into the next.
class OnvifManage : public ::testing::Test {
protected:
    // An offset left over from an earlier test could let a session skip its first clock read, and
    // the tests that compare the whole list of requests count on seeing that read.
    void SetUp() override { onvif::ForgetClockOffsets(); }

    // A device that started, and a session opened on it with the given account.
    std::unique_ptr<FakeDevice> Start(std::vector<std::string> options = {}) {
        auto device = std::make_unique<FakeDevice>(std::move(options));
        // A failed start is reported with EXPECT because ASSERT returns without a value, which a
        // function returning a pointer cannot do. The test therefore goes on with the device it
        // got, and its later checks fail too.
        EXPECT_TRUE(device->Ok()) << device->Error();
        return device;
    }
    // Opening contacts nobody: it gives 0 for a wrong password as well, and the account is first
    // tested by the operation that follows. The password comes before the user here, the reverse
    // of COnvifManage::Open, so that a test can change the password alone.
    static int Open(COnvifManage& onvif, const FakeDevice& device, const char* password = "secret",
                    const char* user = "admin") {
        return onvif.Open(device.Url().c_str(), user, password, nullptr, 8080, nullptr, nullptr);
    }
    // Gives the first match, or null when there is none. The pointer leads into the caller's
    // vector, so keep that vector in a named variable: Requests() returns a copy, and a pointer
    // into the temporary would dangle.
    static const Seen* Find(const std::vector<Seen>& seen, const std::string& action) {
        for (const Seen& s : seen)
            if (s.action == action) return &s;
        return nullptr;
    }
};

// Reads one response after another through a single session and deletes none of them: the pointers
// belong to the session. The expected values are the state the simulated device starts with, so
// changing its defaults means changing them here.
TEST_F(OnvifManage, DeviceReadsReturnWhatTheDeviceReports) {
    auto device = Start();
    COnvifManage onvif(10);
    ASSERT_EQ(Open(onvif, *device), 0);

    _tds__GetDeviceInformationResponse* info = nullptr;
    ASSERT_EQ(onvif.GetDeviceInformation(info), 0) << onvif.GetLastErrorText();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->Manufacturer, "Fakecam");
    EXPECT_EQ(info->Model, "FC-2000");
    EXPECT_EQ(info->FirmwareVersion, "1.2.3");
    EXPECT_EQ(info->SerialNumber, "SN0001");
    EXPECT_EQ(info->HardwareId, "HW-7");

    _tds__GetNetworkInterfacesResponse* nics = nullptr;
    ASSERT_EQ(onvif.GetNetworkInterfaces(nics), 0) << onvif.GetLastErrorText();
    // The size is asserted before the element is taken, because indexing an empty vector is
    // undefined and would crash the run instead of failing this test.
    ASSERT_EQ(nics->NetworkInterfaces.size(), 1u);
    const tt__NetworkInterface& nic = nics->NetworkInterfaces[0];
    EXPECT_EQ(nic.token, "eth0");
    EXPECT_TRUE(nic.Enabled);
    // Optional elements of the schema arrive as pointers that are empty when the device left them
    // out. Each is asserted before it is followed, here and for IPv4, IPv6, HostnameInformation,
    // TimeZone and the capabilities.
    ASSERT_TRUE(nic.Info);
    EXPECT_EQ(nic.Info->HwAddress, "00:1a:2b:3c:4d:5e");
    EXPECT_EQ(nic.Info->MTU, 1500);
    ASSERT_TRUE(nic.IPv4 && nic.IPv4->Config);
    EXPECT_TRUE(nic.IPv4->Enabled);
    EXPECT_FALSE(nic.IPv4->Config->DHCP);
    ASSERT_EQ(nic.IPv4->Config->Manual.size(), 1u);
    EXPECT_EQ(nic.IPv4->Config->Manual[0].Address, "192.168.0.20");
    EXPECT_EQ(nic.IPv4->Config->Manual[0].PrefixLength, 24);
    ASSERT_TRUE(nic.IPv6);
    EXPECT_TRUE(nic.IPv6->Enabled);

    _tds__GetNetworkProtocolsResponse* protocols = nullptr;
    ASSERT_EQ(onvif.GetNetworkProtocols(protocols), 0) << onvif.GetLastErrorText();
    ASSERT_EQ(protocols->NetworkProtocols.size(), 3u);
    EXPECT_EQ(protocols->NetworkProtocols[0].Name, tt__NetworkProtocolType__HTTP);
    EXPECT_EQ(protocols->NetworkProtocols[0].Port, std::vector<int>{8080});
    EXPECT_EQ(protocols->NetworkProtocols[1].Name, tt__NetworkProtocolType__HTTPS);
    EXPECT_FALSE(protocols->NetworkProtocols[1].Enabled);
    EXPECT_EQ(protocols->NetworkProtocols[2].Name, tt__NetworkProtocolType__RTSP);
    EXPECT_EQ(protocols->NetworkProtocols[2].Port, std::vector<int>{8554});

    _tds__GetHostnameResponse* host = nullptr;
    ASSERT_EQ(onvif.GetHostname(host), 0) << onvif.GetLastErrorText();
    ASSERT_TRUE(host->HostnameInformation && host->HostnameInformation->Name);
    EXPECT_EQ(*host->HostnameInformation->Name, "fakecam");

    _tds__GetSystemDateAndTimeResponse* clock = nullptr;
    // The device's clock is this computer's: read on both sides of the request.
    const std::time_t asked = std::time(nullptr);
    ASSERT_EQ(onvif.GetSystemDateAndTime(clock), 0) << onvif.GetLastErrorText();
    const std::time_t answered = std::time(nullptr);
    std::time_t deviceNow = 0;
    ASSERT_TRUE(onvif::DeviceTime(clock->SystemDateAndTime, deviceNow));
    // Both bounds are inclusive because the times are whole seconds. If the request starts in
    // second 100 and ends in second 101, the device may truthfully report either one.
    EXPECT_GE(deviceNow, asked);
    EXPECT_LE(deviceNow, answered);
    ASSERT_TRUE(clock->SystemDateAndTime.TimeZone);
    EXPECT_EQ(clock->SystemDateAndTime.TimeZone->TZ, "UTC0");

    _tds__GetCapabilitiesResponse* caps = nullptr;
    ASSERT_EQ(onvif.GetCapabilities(tt__CapabilityCategory__All, caps), 0) << onvif.GetLastErrorText();
    ASSERT_TRUE(caps->Capabilities.Media);
    // The device picks a free port at each start, so the expected address has to be built from
    // Port() and cannot be a constant.
    EXPECT_EQ(caps->Capabilities.Media->XAddr,
              "http://127.0.0.1:" + std::to_string(device->Port()) + "/onvif/media_service");
    ASSERT_TRUE(caps->Capabilities.PTZ);
    EXPECT_EQ(caps->Capabilities.PTZ->XAddr,
              "http://127.0.0.1:" + std::to_string(device->Port()) + "/onvif/ptz_service");

    _tds__GetServicesResponse* services = nullptr;
    ASSERT_EQ(onvif.GetServices(services), 0) << onvif.GetLastErrorText();
    ASSERT_EQ(services->Service.size(), 4u);
    EXPECT_EQ(services->Service[1].Namespace, "http://www.onvif.org/ver10/media/wsdl");
    EXPECT_EQ(services->Service[1].Version.Minor, 60);

    // Earlier responses stay valid while the session lives.
    EXPECT_EQ(info->Model, "FC-2000");
    EXPECT_EQ(nics->NetworkInterfaces[0].token, "eth0");

    // The clock is asked first and without the account; everything else carries the token.
    auto seen = device->Requests();
    // At least two entries are needed for the loop below to check anything: with only the clock
    // read recorded, it would pass without looking at a single authenticated request.
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[0].action, "GetSystemDateAndTime");
    EXPECT_EQ(seen[0].tokenUser, "");
    for (size_t i = 1; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].answer, "200") << seen[i].action;
        EXPECT_EQ(seen[i].path, "/onvif/device_service");
        // SOAP 1.2 carries the action as a parameter of the Content-Type instead of in a header of
        // its own, so the whole value is compared, quotes included.
        EXPECT_EQ(seen[i].contentType, "application/soap+xml; charset=utf-8; action=\"" +
                                           std::string(kDeviceAction) + seen[i].action + "\"");
        // The test also called GetSystemDateAndTime itself, so that action turns up again after
        // the first entry and has to be left out of the account check.
        if (seen[i].action != "GetSystemDateAndTime") {
            EXPECT_EQ(seen[i].tokenUser, "admin") << seen[i].action;
        }
    }
}

// Compares the complete list of bodies, so an extra, missing or reordered request fails as surely
// as a wrong element. The calls must stay in the order of the expected list.
TEST_F(OnvifManage, RequestBodiesAreTheSchemasElements) {
    auto device = Start();
    COnvifManage onvif(10);
    ASSERT_EQ(Open(onvif, *device), 0);
    _tds__GetDeviceInformationResponse* info = nullptr;
    _tds__GetCapabilitiesResponse* caps = nullptr;
    _tds__GetServicesResponse* services = nullptr;
    _tds__SystemRebootResponse* reboot = nullptr;
    ASSERT_EQ(onvif.GetDeviceInformation(info), 0);
    ASSERT_EQ(onvif.GetCapabilities(tt__CapabilityCategory__Media, caps), 0);
    ASSERT_EQ(onvif.GetServices(services), 0);
    ASSERT_EQ(onvif.SetSystemFactoryDefault(tt__FactoryDefaultType__Hard), 0) << onvif.GetLastErrorText();
    ASSERT_EQ(onvif.SetSystemFactoryDefault(tt__FactoryDefaultType__Soft), 0);
    ASSERT_EQ(onvif.SystemReboot(reboot), 0);
    EXPECT_EQ(reboot->Message, "Rebooting in 30 seconds");

    std::vector<std::string> bodies;
    for (const Seen& s : device->Requests())
        bodies.push_back(s.body);
    // Seven bodies for six calls: the first is the clock read that the session makes on its own
    // before it can date a token.
    EXPECT_EQ(bodies,
              (std::vector<std::string>{
                  "<tds:GetSystemDateAndTime/>",
                  "<tds:GetDeviceInformation/>",
                  "<tds:GetCapabilities><tds:Category>Media</tds:Category></tds:GetCapabilities>",
                  "<tds:GetServices><tds:IncludeCapability>false</tds:IncludeCapability></tds:GetServices>",
                  "<tds:SetSystemFactoryDefault><tds:FactoryDefault>Hard</tds:FactoryDefault>"
                  "</tds:SetSystemFactoryDefault>",
                  "<tds:SetSystemFactoryDefault><tds:FactoryDefault>Soft</tds:FactoryDefault>"
                  "</tds:SetSystemFactoryDefault>",
                  "<tds:SystemReboot/>",
              }));
}

TEST_F(OnvifManage, SetNetworkInterfacesSendsThePrefixOfTheMask) {
    auto device = Start();
    COnvifManage onvif(10);
    ASSERT_EQ(Open(onvif, *device), 0);
    struct Case {
        const char* address;
        const char* mask;
        int dhcp;
        int ipv6;
        std::string body;
    } cases[] = {
        {"192.168.5.9", "255.255.255.0", 0, kIPv6Unchanged,
         "<tt:IPv4><tt:Enabled>true</tt:Enabled><tt:Manual><tt:Address>192.168.5.9</tt:Address>"
         "<tt:PrefixLength>24</tt:PrefixLength></tt:Manual><tt:DHCP>false</tt:DHCP></tt:IPv4>"},
        {"10.1.2.3", "0.0.0.0", 0, kIPv6Disable,
         "<tt:IPv4><tt:Enabled>true</tt:Enabled><tt:Manual><tt:Address>10.1.2.3</tt:Address>"
         "<tt:PrefixLength>0</tt:PrefixLength></tt:Manual><tt:DHCP>false</tt:DHCP></tt:IPv4>"
         "<tt:IPv6><tt:Enabled>false</tt:Enabled></tt:IPv6>"},
        {"10.1.2.4", "255.255.255.255", 1, kIPv6Enable,
         "<tt:IPv4><tt:Enabled>true</tt:Enabled><tt:Manual><tt:Address>10.1.2.4</tt:Address>"
         "<tt:PrefixLength>32</tt:PrefixLength></tt:Manual><tt:DHCP>true</tt:DHCP></tt:IPv4>"
         "<tt:IPv6><tt:Enabled>true</tt:Enabled></tt:IPv6>"},
        {"", "", 1, kIPv6Unchanged,
         "<tt:IPv4><tt:Enabled>true</tt:Enabled><tt:DHCP>true</tt:DHCP></tt:IPv4>"},
        {"172.16.0.1", "255.240.0.0", 0, kIPv6Unchanged,
         "<tt:IPv4><tt:Enabled>true</tt:Enabled><tt:Manual><tt:Address>172.16.0.1</tt:Address>"
         "<tt:PrefixLength>12</tt:PrefixLength></tt:Manual><tt:DHCP>false</tt:DHCP></tt:IPv4>"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(onvif.SetNetworkInterfaces("eth0", c.dhcp, c.address, c.mask, c.ipv6), 0)
            << c.address << ": " << onvif.GetLastErrorText();
        // Copied on purpose: Requests() returns a temporary vector, so a reference to its last
        // element would dangle after this statement.
        Seen last = device->Requests().back();
        EXPECT_EQ(last.body,
                  "<tds:SetNetworkInterfaces><tds:InterfaceToken>eth0</tds:InterfaceToken>"
                  "<tds:NetworkInterface>" +
                      c.body + "</tds:NetworkInterface></tds:SetNetworkInterfaces>")
            << c.address;
    }
    // The device took the last address.
    _tds__GetNetworkInterfacesResponse* nics = nullptr;
    // Reading the address back shows that the device understood the request and stored it, which
    // comparing the sent text alone cannot show.
    ASSERT_EQ(onvif.GetNetworkInterfaces(nics), 0);
    EXPECT_EQ(nics->NetworkInterfaces[0].IPv4->Config->Manual[0].Address, "172.16.0.1");
    EXPECT_EQ(nics->NetworkInterfaces[0].IPv4->Config->Manual[0].PrefixLength, 12);

    // A token the device does not know is its fault, not a refusal.
    EXPECT_EQ(onvif.SetNetworkInterfaces("wlan9", 0, "10.0.0.2", "255.0.0.0", 0), kOnvifFault);
    EXPECT_NE(std::strstr(onvif.GetLastErrorText(), "InvalidNetworkInterface"), nullptr)
        << onvif.GetLastErrorText();
}

// Arguments are checked before anything goes out, and that includes the session's own clock read:
// one request of whatever kind would make the last check fail.
TEST_F(OnvifManage, ArgumentsThatCannotBeSentSendNothing) {
    auto device = Start();
    for (const char* address : {"", "ftp://127.0.0.1/onvif", "127.0.0.1 no url", "rtsp://127.0.0.1/x"}) {
        // A new session for each address, so that kOnvifNotOpen below results from this failed
        // Open and not from an earlier round.
        COnvifManage onvif(10);
        EXPECT_EQ(onvif.Open(address, "admin", "secret", nullptr, 0, nullptr, nullptr), kOnvifBadArgument)
            << address;
        _tds__GetDeviceInformationResponse* info = nullptr;
        EXPECT_EQ(onvif.GetDeviceInformation(info), kOnvifNotOpen) << address;
        EXPECT_EQ(info, nullptr);
    }
    COnvifManage nothing(10);
    EXPECT_EQ(nothing.Open(nullptr, nullptr, nullptr, nullptr, 0, nullptr, nullptr), kOnvifBadArgument);

    COnvifManage onvif(10);
    ASSERT_EQ(Open(onvif, *device), 0);
    struct Case {
        const char* token;
        const char* address;
        const char* mask;
        int ipv6;
    } cases[] = {
        {"eth0", "192.168.0.30", "255.0.255.0", 0},     // holes in the mask
        {"eth0", "192.168.0.30", "255.255.255.1", 0},   // likewise
        {"eth0", "192.168.0.30", "", 0},                // no mask
        {"eth0", "192.168.0.300", "255.255.255.0", 0},  // no address
        {"eth0", "fe80::1", "255.255.255.0", 0},        // not IPv4
        {"", "192.168.0.30", "255.255.255.0", 0},       // no token
        {nullptr, "192.168.0.30", "255.255.255.0", 0},  // likewise
        {"eth0", "192.168.0.30", "255.255.255.0", 7},   // no such IPv6 choice
    };
    for (const Case& c : cases) {
        EXPECT_EQ(onvif.SetNetworkInterfaces(c.token, 0, c.address, c.mask, c.ipv6), kOnvifBadArgument)
            << c.address << " " << c.mask;
    }
    _trt__GetStreamUriResponse* uri = nullptr;
    EXPECT_EQ(onvif.GetStreamUri("", tt__StreamType__RTP_Unicast, tt__TransportProtocol__UDP, uri),
              kOnvifBadArgument);
    // Numbers outside the enumeration have no schema text to send, so they are refused like any
    // other bad argument. The factory default below follows the same rule.
    EXPECT_EQ(
        onvif.GetStreamUri("prof0", tt__StreamType__RTP_Unicast, static_cast<tt__TransportProtocol>(9), uri),
        kOnvifBadArgument);
    EXPECT_EQ(onvif.SetSystemFactoryDefault(static_cast<tt__FactoryDefaultType>(5)), kOnvifBadArgument);
    // The session was opened with a good address and account, so an empty record comes from the
    // argument checks and not from a session that could not send.
    EXPECT_TRUE(device->Requests().empty());
}

// An unknown user, a wrong password and an empty account all end in the same result. The error
// text still carries the device's own reason, which is how a caller can show more than the code.
TEST_F(OnvifManage, RefusedAccountsGiveTen) {
    auto device = Start();
    struct Case {
        const char* user;
        const char* password;
    } cases[] = {{"admin", "wrong"}, {"intruder", "secret"}, {"", ""}};
    for (const Case& c : cases) {
        COnvifManage onvif(10);
        ASSERT_EQ(Open(onvif, *device, c.password, c.user), 0);
        _tds__GetNetworkInterfacesResponse* nics = nullptr;
        EXPECT_EQ(onvif.GetNetworkInterfaces(nics), kOnvifNotAuthorized) << c.user;
        EXPECT_EQ(nics, nullptr);
        EXPECT_NE(std::strstr(onvif.GetLastErrorText(), "NotAuthorized"), nullptr)
            << onvif.GetLastErrorText();
    }
    // The device's clock did not move, so no refused request was sent twice.
    int attempts = 0;
    // The comparison adds 1 or 0 for each request. Three accounts with one attempt each make 3; a
    // hidden retry for just one of them would make it 4.
    for (const Seen& s : device->Requests())
        attempts += s.action == "GetNetworkInterfaces";
    EXPECT_EQ(attempts, 3);
    // No password ever crossed the wire.
    for (const Seen& s : device->Requests())
        EXPECT_EQ(s.body.find("secret"), std::string::npos);
}

// Cameras lock an account after a few failed log-ins: a refused account costs
// one authenticated request per call, whichever way the device checks it, and
// the device's clock is read once even when it was not known before.
TEST_F(OnvifManage, ARefusedAccountCostsOneAuthenticatedRequest) {
    // A wrong password, an empty password and an unknown user are kept apart, because the session
    // could treat them differently before it sends anything.
    struct Account {
        const char* user;
        const char* password;
    } accounts[] = {{"admin", "wrong"}, {"admin", ""}, {"intruder", "secret"}};
    for (bool httpDigest : {false, true}) {
        for (const Account& a : accounts) {
            // SetUp runs once per test, not once per round. Without this call, a later round could
            // find an offset already known and make no clock read, while the check below expects
            // exactly one.
            onvif::ForgetClockOffsets();
            // A new device for each round starts with an empty record, so the counts below belong
            // to this account alone.
            auto device =
                Start(httpDigest ? std::vector<std::string>{"--http-digest"} : std::vector<std::string>{});
            COnvifManage onvif(10);
            ASSERT_EQ(Open(onvif, *device, a.password, a.user), 0);
            _tds__GetNetworkInterfacesResponse* nics = nullptr;
            std::string what =
                std::string(httpDigest ? "HTTP Digest, " : "WS-Security, ") + a.user + "/" + a.password;
            EXPECT_EQ(onvif.GetNetworkInterfaces(nics), kOnvifNotAuthorized) << what;
            // With HTTP Digest the device checks only the Authorization line.
            int clockReads = 0, attempts = 0;
            std::string seen;
            for (const Seen& s : device->Requests()) {
                clockReads += s.action == "GetSystemDateAndTime";
                // Only requests that carry a proof of the account count. With HTTP Digest, the
                // first request that merely fetches the challenge has no Authorization and is not
                // an attempt; rfind at position 0 tests whether the line starts with "Digest ".
                // With WS-Security, a token with a user name is the attempt.
                attempts += httpDigest ? s.authorization.rfind("Digest ", 0) == 0 : !s.tokenUser.empty();
                // A trace of the whole exchange, printed when a count is wrong, since the count
                // alone would not show which request was the extra one.
                seen +=
                    s.action + " " + s.answer + (s.authorization.empty() ? "" : " " + s.authorization) + "\n";
            }
            EXPECT_EQ(clockReads, 1) << what << "\n" << seen;
            EXPECT_EQ(attempts, 1) << what << "\n" << seen;
        }
    }
}

// The token's creation time has to follow the device's clock, not this computer's. Success on the
// first try shows that the offset was read and applied before the token was made.
TEST_F(OnvifManage, TokensAreDatedByTheDevicesClock) {
    // Offsets are in seconds: -94608000 is 3 x 365 x 86400, three years back. The last row leaves
    // out the UTC time, so the session has to work from the local time in the reply.
    struct Case {
        std::vector<std::string> options;
        const char* why;
    } cases[] = {
        {{"--clock-offset", "3600"}, "an hour ahead"},
        {{"--clock-offset", "-94608000"}, "three years behind"},
        {{"--clock-offset", "-7200", "--utc-missing"}, "only local time, two hours off"},
    };
    for (const Case& c : cases) {
        onvif::ForgetClockOffsets();
        auto device = Start(c.options);
        COnvifManage onvif(10);
        ASSERT_EQ(Open(onvif, *device), 0);
        _tds__GetDeviceInformationResponse* info = nullptr;
        EXPECT_EQ(onvif.GetDeviceInformation(info), 0) << c.why << ": " << onvif.GetLastErrorText();
        // Exactly two requests: a token dated wrongly would show up here as a refused request
        // followed by another clock read, even if the call succeeded in the end.
        EXPECT_EQ(device->Actions(),
                  (std::vector<std::string>{"GetSystemDateAndTime", "GetDeviceInformation"}))
            << c.why;
    }
}

// Follows a clock that moves after its offset was learned. The second session dates its token with
// the old offset, two hours off; the device answers 400, the session reads the clock again and
// repeats the request once with a new token.
TEST_F(OnvifManage, AMovedClockIsReadAgainAndTheRequestTriedOnce) {
    auto device = Start();
    {
        // The block destroys the first session before the clock moves, so whatever the second one
        // knows about the offset was kept outside any session.
        COnvifManage onvif(10);
        ASSERT_EQ(Open(onvif, *device), 0);
        _tds__GetDeviceInformationResponse* info = nullptr;
        ASSERT_EQ(onvif.GetDeviceInformation(info), 0);
    }
    // Another session with the same device uses the clock already known.
    device->SetClock(7200);
    COnvifManage onvif(10);
    ASSERT_EQ(Open(onvif, *device), 0);
    _tds__GetHostnameResponse* host = nullptr;
    EXPECT_EQ(onvif.GetHostname(host), 0) << onvif.GetLastErrorText();
    std::vector<std::string> answers;
    for (const Seen& s : device->Requests())
        answers.push_back(s.action + " " + s.answer);
    // No clock read comes before the first GetHostname, which shows that the stored offset was
    // used. The caller sees only the final 0, not the refusal in between.
    EXPECT_EQ(answers,
              (std::vector<std::string>{"GetSystemDateAndTime 200", "GetDeviceInformation 200",
                                        "GetHostname 400", "GetSystemDateAndTime 200", "GetHostname 200"}));
}

TEST_F(OnvifManage, HttpDigestIsAnsweredWhenTheDeviceAsksForIt) {
    auto device = Start({"--http-digest"});
    COnvifManage onvif(10);
    ASSERT_EQ(Open(onvif, *device), 0);
    _tds__GetDeviceInformationResponse* info = nullptr;
    ASSERT_EQ(onvif.GetDeviceInformation(info), 0) << onvif.GetLastErrorText();
    EXPECT_EQ(info->Model, "FC-2000");
    auto seen = device->Requests();
    // The clock read, the challenged request and its repeat make three. The check also guards the
    // access to the last but one entry below.
    ASSERT_GE(seen.size(), 3u);
    const Seen& last = seen.back();
    EXPECT_EQ(last.answer, "200");
    EXPECT_EQ(last.authorization.rfind("Digest username=\"admin\"", 0), 0u) << last.authorization;
    EXPECT_EQ(seen[seen.size() - 2].answer, "401");
    // Once asked, the session answers the challenge of later requests by itself.
    _tds__GetHostnameResponse* host = nullptr;
    ASSERT_EQ(onvif.GetHostname(host), 0) << onvif.GetLastErrorText();
    std::vector<std::string> later;
    // The copy in seen was taken before GetHostname, so its size is the index of the first request
    // made since.
    for (size_t i = seen.size(); i < device->Requests().size(); ++i)
        later.push_back(device->Requests()[i].answer);
    // A single 200 means that the second operation sent its digest at once. Had the session
    // forgotten the challenge, a 401 would stand before it.
    EXPECT_EQ(later, std::vector<std::string>{"200"});

    COnvifManage wrong(10);
    ASSERT_EQ(Open(wrong, *device, "nope"), 0);
    EXPECT_EQ(wrong.GetDeviceInformation(info), kOnvifNotAuthorized);
    // Here info still pointed to the earlier good response. A failed call sets it to null, so a
    // caller cannot mistake old data for a new answer.
    EXPECT_EQ(info, nullptr);
}

// In HTTP Digest, a stale answer means that the password was right and only the nonce had expired,
// so repeating with the new nonce is no second log-in attempt. That sets it apart from a plain
// refusal, which must not be repeated.
TEST_F(OnvifManage, AStaleDigestNonceIsAnsweredOnceMore) {
    // Each nonce serves one request; the right answer to a used one is "stale".
    auto device = Start({"--http-digest", "--digest-nonce-uses", "1"});
    COnvifManage onvif(10);
    ASSERT_EQ(Open(onvif, *device), 0);
    _tds__GetDeviceInformationResponse* info = nullptr;
    ASSERT_EQ(onvif.GetDeviceInformation(info), 0) << onvif.GetLastErrorText();
    size_t before = device->Requests().size();
    _tds__GetHostnameResponse* host = nullptr;
    ASSERT_EQ(onvif.GetHostname(host), 0) << onvif.GetLastErrorText();
    std::vector<std::string> later;
    auto seen = device->Requests();
    for (size_t i = before; i < seen.size(); ++i)
        later.push_back(seen[i].action + " " + seen[i].answer +
                        (seen[i].authorization.empty() ? "" : " Digest"));
    // Both requests carry a digest: the first uses the nonce already spent on GetDeviceInformation
    // and gets 401, the second uses the nonce that came with that answer.
    EXPECT_EQ(later, (std::vector<std::string>{"GetHostname 401 Digest", "GetHostname 200 Digest"}));
}

// Media operations need one step more than device ones: the session first has to learn where the
// media service is, and then sends GetProfiles and GetStreamUri to that path.
TEST_F(OnvifManage, ProfilesAndStreamUrisComeFromTheMediaService) {
    auto device = Start();
    COnvifManage onvif(10);
    ASSERT_EQ(Open(onvif, *device), 0);
    _trt__GetProfilesResponse* profiles = nullptr;
    ASSERT_EQ(onvif.GetProfiles(profiles), 0) << onvif.GetLastErrorText();
    ASSERT_EQ(profiles->Profiles.size(), 3u);

    const tt__Profile& main = profiles->Profiles[0];
    EXPECT_EQ(main.token, "prof0");
    EXPECT_EQ(main.Name, "Main");
    EXPECT_EQ(main.fixed, true);
    ASSERT_TRUE(main.VideoSourceConfiguration);
    EXPECT_EQ(main.VideoSourceConfiguration->SourceToken, "vs0");
    EXPECT_EQ(main.VideoSourceConfiguration->Bounds.width, 1920);
    ASSERT_TRUE(main.VideoEncoderConfiguration);
    const tt__VideoEncoderConfiguration& vec = *main.VideoEncoderConfiguration;
    EXPECT_EQ(vec.token, "vec0");
    EXPECT_EQ(vec.Encoding, tt__VideoEncoding__H264);
    ASSERT_TRUE(vec.Resolution);
    EXPECT_EQ(vec.Resolution->Width, 1920);
    EXPECT_EQ(vec.Resolution->Height, 1080);
    EXPECT_FLOAT_EQ(vec.Quality, 4.5f);
    ASSERT_TRUE(vec.RateControl);
    EXPECT_EQ(vec.RateControl->FrameRateLimit, 25);
    EXPECT_EQ(vec.RateControl->BitrateLimit, 4096);
    ASSERT_TRUE(vec.H264);
    EXPECT_EQ(vec.H264->H264Profile, tt__H264Profile__High);
    EXPECT_EQ(vec.H264->GovLength, 50);
    EXPECT_EQ(vec.Multicast.Address.IPv4Address, "239.0.0.10");
    EXPECT_EQ(vec.SessionTimeout, "PT60S");
    ASSERT_TRUE(main.AudioEncoderConfiguration);
    EXPECT_EQ(main.AudioEncoderConfiguration->Encoding, tt__AudioEncoding__G711);

    // The second profile lacks several parts. They must read as empty pointers and not as default
    // values, so that a caller can tell "not reported" from "zero".
    const tt__Profile& sub = profiles->Profiles[1];
    EXPECT_FALSE(sub.fixed);
    ASSERT_TRUE(sub.VideoEncoderConfiguration);
    EXPECT_EQ(sub.VideoEncoderConfiguration->Encoding, tt__VideoEncoding__JPEG);
    EXPECT_FALSE(sub.VideoEncoderConfiguration->H264);
    EXPECT_FALSE(sub.VideoSourceConfiguration);
    // An encoding this schema version cannot name reads as -1 with the device's text.
    ASSERT_TRUE(profiles->Profiles[2].VideoEncoderConfiguration);
    EXPECT_EQ(profiles->Profiles[2].VideoEncoderConfiguration->token, "vec2");
    EXPECT_EQ(profiles->Profiles[2].VideoEncoderConfiguration->Encoding, -1);
    EXPECT_EQ(profiles->Profiles[2].VideoEncoderConfiguration->EncodingText, "H265");

    // Pairs each enumeration value with its schema text. The protocol text is checked twice, in
    // the request body and at the end of the URI, because the simulated device builds the URI from
    // the protocol it was asked for.
    struct Case {
        tt__StreamType stream;
        tt__TransportProtocol protocol;
        const char* streamText;
        const char* protocolText;
    } cases[] = {
        {tt__StreamType__RTP_Unicast, tt__TransportProtocol__UDP, "RTP-Unicast", "UDP"},
        {tt__StreamType__RTP_Unicast, tt__TransportProtocol__TCP, "RTP-Unicast", "TCP"},
        {tt__StreamType__RTP_Unicast, tt__TransportProtocol__HTTP, "RTP-Unicast", "HTTP"},
        {tt__StreamType__RTP_Multicast, tt__TransportProtocol__RTSP, "RTP-Multicast", "RTSP"},
    };
    for (const Case& c : cases) {
        _trt__GetStreamUriResponse* uri = nullptr;
        ASSERT_EQ(onvif.GetStreamUri("prof0", c.stream, c.protocol, uri), 0) << onvif.GetLastErrorText();
        EXPECT_EQ(uri->MediaUri.Uri, std::string("rtsp://192.168.0.20:8554/prof0/") + c.protocolText);
        EXPECT_TRUE(uri->MediaUri.InvalidAfterReboot);
        // The last request recorded is the GetStreamUri itself: GetProfiles above has already
        // found the service address, so no lookup comes in between.
        EXPECT_EQ(
            device->Requests().back().body,
            std::string("<trt:GetStreamUri><trt:StreamSetup><tt:Stream>") + c.streamText +
                "</tt:Stream><tt:Transport><tt:Protocol>" + c.protocolText +
                "</tt:Protocol></tt:Transport></trt:StreamSetup><trt:ProfileToken>prof0</trt:ProfileToken>"
                "</trt:GetStreamUri>");
    }
    _trt__GetStreamUriResponse* none = nullptr;
    // The unknown token passes the argument check, since it is not empty, and so the fault comes
    // from the device.
    EXPECT_EQ(onvif.GetStreamUri("gone", tt__StreamType__RTP_Unicast, tt__TransportProtocol__UDP, none),
              kOnvifFault);
    EXPECT_EQ(none, nullptr);
    EXPECT_NE(std::strstr(onvif.GetLastErrorText(), "NoProfile"), nullptr) << onvif.GetLastErrorText();

    // The media service's address is asked once per session.
    auto seen = device->Requests();
    int asked = 0;
    for (const Seen& s : seen) {
        asked += s.action == "GetServices";
        if (s.action == "GetProfiles" || s.action == "GetStreamUri") {
            EXPECT_EQ(s.path, "/onvif/media_service");
        }
    }
    // One GetProfiles and five GetStreamUri calls share a single lookup, including the call that
    // ended in a fault.
    EXPECT_EQ(asked, 1);
}

TEST_F(OnvifManage, MediaAddressFromCapabilitiesAndOnlyOnTheGivenHost) {
    // An older device without GetServices; its service addresses name another
    // loopback host, where nothing listens: the session keeps to the host it was given.
    auto device = Start({"--no-services", "--service-host", "127.0.0.2"});
    COnvifManage onvif(10);
    ASSERT_EQ(Open(onvif, *device), 0);
    _trt__GetProfilesResponse* profiles = nullptr;
    ASSERT_EQ(onvif.GetProfiles(profiles), 0) << onvif.GetLastErrorText();
    EXPECT_EQ(profiles->Profiles.size(), 3u);
    // The exact order shows the fallback: GetServices is tried first, its failure leads to
    // GetCapabilities, and GetProfiles then goes out once, with no failed try at the other host.
    EXPECT_EQ(device->Actions(), (std::vector<std::string>{"GetSystemDateAndTime", "GetServices",
                                                           "GetCapabilities", "GetProfiles"}));
    auto seen = device->Requests();
    const Seen* media = Find(seen, "GetProfiles");
    ASSERT_NE(media, nullptr);
    // The Host line names the address the session was opened with, not the one the device
    // reported. Following the reported one would carry the account to a host the caller never
    // named.
    EXPECT_EQ(media->host, "127.0.0.1:" + std::to_string(device->Port()));
}

// Devices tell of a missing service in two ways, with a fault or with a normal answer that lacks
// the section. Both must give kOnvifNoService and no response, so that callers need to handle one
// case only.
TEST_F(OnvifManage, CapabilitiesOfAMissingServiceGiveTwelve) {
    for (bool fault : {true, false}) {
        std::vector<std::string> options = {"--no-imaging", "--no-ptz"};
        if (!fault) options.push_back("--capabilities-without-fault");
        auto device = Start(options);
        COnvifManage onvif(10);
        ASSERT_EQ(Open(onvif, *device), 0);
        const char* how = fault ? "as a fault" : "as an answer without it";
        for (tt__CapabilityCategory missing :
             {tt__CapabilityCategory__PTZ, tt__CapabilityCategory__Imaging}) {
            _tds__GetCapabilitiesResponse* caps = nullptr;
            EXPECT_EQ(onvif.GetCapabilities(missing, caps), kOnvifNoService)
                << how << ": " << onvif.GetLastErrorText();
            EXPECT_EQ(caps, nullptr);
        }
        _tds__GetCapabilitiesResponse* caps = nullptr;
        // A category the device does have still succeeds on the same session, so kOnvifNoService
        // speaks of the category asked for and not of the device.
        ASSERT_EQ(onvif.GetCapabilities(tt__CapabilityCategory__Media, caps), 0) << how;
        EXPECT_TRUE(caps->Capabilities.Media);
    }
}

TEST_F(OnvifManage, LimitsEndOperationsWithTheirOwnResults) {
    // The delay of 8 lies between the two time limits used below, 10 and 1. The first session can
    // therefore end early only by being aborted, and the second only by running out of time.
    auto device = Start({"--huge", "GetHostname", "--delay", "GetNetworkInterfaces=8"});
    COnvifManage onvif(10);
    ASSERT_EQ(Open(onvif, *device), 0);
    _tds__GetHostnameResponse* host = nullptr;
    EXPECT_EQ(onvif.GetHostname(host), kOnvifReplyTooLarge);
    EXPECT_EQ(host, nullptr);

    // CloseSocket from another thread ends the operation in progress at once.
    auto started = std::chrono::steady_clock::now();
    // The async policy matters: a deferred task would run only at get(), after the call it is
    // meant to interrupt had already ended. The pause gives the operation time to be in progress
    // when the socket is closed.
    auto aborter = std::async(std::launch::async, [&] {
        std::this_thread::sleep_for(300ms);
        onvif.CloseSocket();
    });
    _tds__GetNetworkInterfacesResponse* nics = nullptr;
    EXPECT_EQ(onvif.GetNetworkInterfaces(nics), kOnvifAborted);
    // Waits for the helper thread to finish with the session before the test goes on using it.
    aborter.get();
    EXPECT_LT(std::chrono::steady_clock::now() - started, 3s);
    // ... and the session goes on with a new connection.
    _tds__GetDeviceInformationResponse* info = nullptr;
    EXPECT_EQ(onvif.GetDeviceInformation(info), 0) << onvif.GetLastErrorText();

    // Close ends the session until it is opened again.
    onvif.Close();
    // Unlike CloseSocket, after which the session went on, Close leaves it refusing operations
    // until the next Open.
    EXPECT_EQ(onvif.GetDeviceInformation(info), kOnvifNotOpen);
    ASSERT_EQ(Open(onvif, *device), 0);
    EXPECT_EQ(onvif.GetDeviceInformation(info), 0);

    // The session's time limit.
    COnvifManage impatient(1);
    ASSERT_EQ(Open(impatient, *device), 0);
    started = std::chrono::steady_clock::now();
    EXPECT_EQ(impatient.GetNetworkInterfaces(nics), kOnvifTimeout);
    // Leaves room for a slow machine beyond the limit of 1, yet stays well below the device's
    // delay, so waiting for the real answer would fail.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 3s);
}

// A read is whole or failed: a body shorter than announced, a chunked one without its last chunk, or one
// the close cut short is told and gives no response; the next read goes on.
TEST_F(OnvifManage, ACutReplyIsAFailedRead) {
    auto device = Start();
    COnvifManage onvif(10);
    ASSERT_EQ(Open(onvif, *device), 0);
    for (const char* kind : {"cut", "chunked-cut", "close-cut"}) {
        SCOPED_TRACE(kind);
        // Arms a failure for the next read only. Clock reads are not counted, so the one the
        // session makes before its first GetUsers does not use the failure up.
        ASSERT_TRUE(device->FailRead(kind, 1));
        _tds__GetUsersResponse* users = nullptr;
        // The device fails just once, so a silent retry inside the session would return 0 here.
        // The error has to reach the caller.
        EXPECT_EQ(onvif.GetUsers(users), kOnvifBadReply);
        EXPECT_EQ(users, nullptr);
        EXPECT_TRUE(std::string(onvif.GetLastErrorText()).find("cut") != std::string::npos)
            << onvif.GetLastErrorText();
        // The same session reads the full list without being opened again, so the broken
        // connection leaves nothing behind that spoils the next exchange.
        ASSERT_EQ(onvif.GetUsers(users), 0) << onvif.GetLastErrorText();
        EXPECT_EQ(users->User.size(), 2u);
    }
}

// The caller's wait runs every exchange (here on a worker, as a window does),
// and its give-up ends the operation, even one given up before its worker began.
TEST_F(OnvifManage, TheCallersWaitRunsEachExchangeAndItsGiveUpEndsTheOperation) {
    auto device = Start({"--delay", "GetNetworkInterfaces=8"});
    COnvifManage onvif(10);
    ASSERT_EQ(Open(onvif, *device), 0);
    // Selects what the wait below does. The callback holds it by reference, so the test changes
    // the behaviour between calls without installing a new callback.
    enum class GiveUp { kNever, kBeforeTheWorker, kWhileItWaits };
    GiveUp when = GiveUp::kNever;
    int waits = 0;
    // The session hands over the exchange to run and a function to cancel it; the callback returns
    // true when the exchange was waited out and false when it was given up.
    onvif.SetExchangeWait([&](const std::function<void()>& exchange, const std::function<void()>& giveUp) {
        ++waits;
        // The exchange still runs on the worker afterwards, so it has to notice by itself that it
        // was cancelled and end without sending.
        if (when == GiveUp::kBeforeTheWorker) giveUp();
        std::thread worker(exchange);
        if (when == GiveUp::kWhileItWaits) {
            std::this_thread::sleep_for(300ms);
            giveUp();
        }
        // Joining comes before the return in each case: destroying a joinable std::thread ends the
        // program, and the exchange must not still be running when the session goes on.
        worker.join();
        return when == GiveUp::kNever;
    });

    _tds__GetHostnameResponse* host = nullptr;
    ASSERT_EQ(onvif.GetHostname(host), 0) << onvif.GetLastErrorText();
    // One operation can take several exchanges, here a clock read and then the request itself, so
    // the number is not fixed.
    EXPECT_GE(waits, 1);
    const size_t asked = device->Requests().size();

    when = GiveUp::kBeforeTheWorker;
    EXPECT_EQ(onvif.GetHostname(host), kOnvifAborted);
    EXPECT_EQ(host, nullptr);
    // The record is compared with its size before the call, so even a clock read sent for the
    // cancelled operation would show.
    EXPECT_EQ(device->Requests().size(), asked) << "a request given up before it began was sent";

    when = GiveUp::kWhileItWaits;
    const auto started = std::chrono::steady_clock::now();
    _tds__GetNetworkInterfacesResponse* nics = nullptr;
    EXPECT_EQ(onvif.GetNetworkInterfaces(nics), kOnvifAborted);
    // The worker is joined after the give-up, so this time includes the end of the exchange. It
    // stays below the delay of 8 only if giving up really breaks off the wait for the answer.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 6s) << "the give-up waited for the device";

    when = GiveUp::kNever;
    // Two operations given up in a row do not close the session: the next one works without a new
    // Open.
    EXPECT_EQ(onvif.GetHostname(host), 0) << onvif.GetLastErrorText();
}

TEST_F(OnvifManage, AnUnreachableDeviceIsAskedOnce) {
    // Nothing listens on a port that was just found free, so connecting fails at once and no
    // device has to be started.
    uint16_t closed = testsupport::FreeTcpPort();
    COnvifManage onvif(10);
    std::string url = "http://127.0.0.1:" + std::to_string(closed) + "/onvif/device_service";
    // Succeeds although nobody answers there, because Open only takes the settings; the first
    // operation is what reports the failure.
    ASSERT_EQ(onvif.Open(url.c_str(), "admin", "secret", nullptr, 0, nullptr, nullptr), 0);
    _tds__GetNetworkInterfacesResponse* nics = nullptr;
    EXPECT_EQ(onvif.GetNetworkInterfaces(nics), kOnvifConnectFailed);
    // The text names the address that was tried, so a user with several devices can see which one
    // did not answer.
    EXPECT_NE(std::string(onvif.GetLastErrorText()).find(url), std::string::npos) << onvif.GetLastErrorText();
    // STRNE compares the characters and not the pointers: the two failures must read differently,
    // since one calls for checking the network and the other the account.
    EXPECT_STRNE(COnvifManage::ErrorText(kOnvifConnectFailed), COnvifManage::ErrorText(kOnvifNotAuthorized));
}

}  // namespace onvif_manage_test
