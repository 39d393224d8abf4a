// End to end in network namespaces: restart, reset and factory default reach
// the simulated devices by MAC (after the account check over HTTP) or over
// ONVIF, and Assign IP changes what the devices report at the next probe.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/devices/assign_ip_worker.h"
#include "app/devices/device_maintenance.h"
#include "tests/discovery/vardex_lab.h"

namespace maintenance_network_test {

using namespace devices;
using namespace std::chrono_literals;
using testsupport::NetnsLab;

// Sends maintenance commands and address assignments to simulated devices in a separate network
// namespace and checks what reached them. The fixture links a client address to a device interface
// holding four more, where a packet responder, three HTTP fakes and one ONVIF fake run. A test
// first enters the client namespace, then starts discovery, because the sending calls take
// handle_. Results are read back from recorded packets, from the request logs the fakes write
// under dir_, and from the discovery reports collected in reports_. The addresses and MACs here
// must agree with those in SetUp and in the tests.
const char kDevices[] = R"([
 {"name": "One", "mac": "00:C7:F2:00:00:01", "ip": "10.31.1.1", "http_port": "80", "video_port": "554",
  "firmware": "2.4.1", "ssl": "0", "https_port": "443", "model": "VX-100"},
 {"name": "Two", "mac": "00:C7:F2:00:00:02", "ip": "10.31.1.3", "http_port": "80", "video_port": "554",
  "firmware": "2.4.1", "ssl": "0", "https_port": "443", "model": "VX-100"},
 {"name": "Three", "mac": "00:C7:F2:00:00:03", "ip": "10.31.1.4", "http_port": "80", "video_port": "554",
  "firmware": "2.4.1", "ssl": "0", "https_port": "443", "model": "VX-100"}
])";

// The ONVIF device's own view of its address, so an address change can find it.
const char kOnvifConfig[] = R"({"interfaces": [{"token": "eth0", "Enabled": true, "Name": "eth0",
  "HwAddress": "00:1a:2b:3c:4d:5e", "MTU": 1500,
  "IPv4": {"Enabled": true, "DHCP": false, "Manual": [["10.31.1.5", 24]]}, "IPv6": {"Enabled": true}}]})";

// Cuts a fixed-width text field out of a packet and ends it at the first NUL. A field with no NUL
// is returned at full width, since find then gives npos. An offset beyond the packet's end makes
// substr throw. At offset 132 with width 20, a MAC of 17 characters comes back without its
// padding.
std::string FieldAt(const std::string& packet, size_t offset, size_t width) {
    std::string raw = packet.substr(offset, width);
    return raw.substr(0, raw.find('\0'));
}

std::string FromHexField(const std::string& hex) {
    return vardexlab::FromHex(hex);
}

// One request the ONVIF device recorded.
struct OnvifRequest {
    // OnvifRequests fills these by position, so their order must stay the same as in its braces.
    std::string action, tokenUser, body;
};

// Builds the record a user would have selected. The password is what the client will try, not what
// the fake accepts, so passing the wrong one is how a test gets a refusal. checkState starts at 0
// so that a later -1 shows as a change.
DeviceCommonInfo VendorDevice(const std::wstring& mac, const std::wstring& ip, const char* password) {
    DeviceCommonInfo d;
    d.SetMacAddress(mac);
    d.modelName = L"VX-100";
    d.modelType = L"Pardeen";
    d.addresses[0] = ip;
    d.activeAddressIndex = 0;
    d.httpPort = 80;
    d.protocolFlags = 1;
    d.checkState = 0;
    d.SetUserName("admin");
    d.SetPassword(password);
    return d;
}

// The address must match the one the ONVIF fake binds and the one in kOnvifConfig. The MAC is the
// HwAddress from that config, written in upper case.
DeviceCommonInfo OnvifDevice() {
    DeviceCommonInfo d;
    d.SetMacAddress(L"00:1A:2B:3C:4D:5E");
    d.modelName = L"FC-2000";
    d.onvif = 1;
    d.onvifServiceUrl = L"http://10.31.1.5/onvif/device_service";
    d.addresses[0] = L"10.31.1.5";
    d.activeAddressIndex = 0;
    d.httpPort = 80;
    d.protocolFlags = 1;
    d.checkState = 0;
    d.SetUserName("admin");
    d.SetPassword("secret");
    return d;
}

// Owns the fakes, the discovery handle and the device database for one test. Fakes are started in
// SetUp, but discovery is left to the test, which must be in the client namespace first.
class MaintenanceNetwork : public vardexlab::VardexLab {
protected:
    void SetUp() override {
        VardexLab::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it has to
        // be checked here before the lab is used.
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(Lab().AddLink("c0", {"10.31.1.2/24"}, "d0", "10.31.1.1/24")) << Lab().Error();
        // Each fake binds port 80, so each needs an address of its own on the shared interface.
        for (const char* extra : {"10.31.1.3/24", "10.31.1.4/24", "10.31.1.5/24"})
            ASSERT_TRUE(Lab().IpInDevice({"addr", "add", extra, "dev", "d0"}));
        StartResponder("d0", kDevices);
        // Devices One and Three take the account admin/secret; Two has another one.
        StartHttp("10.31.1.1", "secret");
        StartHttp("10.31.1.3", "other");
        StartHttp("10.31.1.4", "secret");
        // Written before the process starts, because the fake is given this path on its command
        // line.
        testsupport::WriteFile(dir_.File("onvif.json"), kOnvifConfig);
        StartInDevice(
            onvif_, {testsupport::SourcePath("tests/fakes/onvif_device.py"), "--bind", "10.31.1.5", "--port",
                     "80", "--record", dir_.File("onvif.txt"), "--config", dir_.File("onvif.json")});
    }
    void TearDown() override {
        // Null when the test was skipped or failed before StartDiscovery. reports_ is still alive
        // at this point, as members are destroyed only after TearDown has returned.
        if (handle_) {
            Scoutline_Stop(handle_);
            Scoutline_Destroy(handle_);
        }
        // The fakes run inside the device namespace, so they are released before the base class
        // takes its turn.
        http_.clear();
        onvif_.reset();
        VardexLab::TearDown();
    }

    // Runs a Python script in the device namespace and returns once its log shows the ready word.
    // The assertion leaves only this helper: a caller carries on after a failure, with the child
    // still stored for TearDown to release.
    void StartInDevice(std::unique_ptr<testsupport::ChildProcess>& child, std::vector<std::string> args,
                       const char* ready = "ready") {
        std::vector<std::string> argv = {"ip", "netns", "exec", Lab().DeviceNs(), vardexlab::Python()};
        argv.insert(argv.end(), args.begin(), args.end());
        child = std::make_unique<testsupport::ChildProcess>(argv);
        ASSERT_TRUE(testsupport::WaitForLog(*child, ready)) << child->Log();
    }
    // Each fake records under a name made from its address, which is where HttpBodies looks. The
    // child is kept in http_ even if it never got ready, so its lifetime ends in TearDown.
    void StartHttp(const std::string& ip, const std::string& password) {
        std::unique_ptr<testsupport::ChildProcess> child;
        StartInDevice(child,
                      {testsupport::SourcePath("tests/fakes/cgi_device.py"), "--bind", ip, "--port", "80",
                       "--record", dir_.File("http-" + ip), "--user", "admin", "--password", password},
                      "listening");
        http_.push_back(std::move(child));
    }

    // Discovery of the maker's devices and the ONVIF search, so that ONVIF requests are allowed.
    void StartDiscovery() {
        // Stored in the member before anything is asserted, so TearDown can release the handle
        // even if the start fails.
        handle_ = Scoutline_Initialize();
        ASSERT_NE(handle_, nullptr);
        ASSERT_EQ(Scoutline_Start(handle_, DiscoveryVardex | DiscoveryOnvif, vardexlab::Reports::Callback,
                                  10000, reports_.User()),
                  0);
    }

    // Bodies of the requests one simulated HTTP device received, in order.
    std::vector<std::string> HttpBodies(const std::string& ip, const std::string& path) {
        std::vector<std::string> out;
        std::istringstream lines(testsupport::ReadFile(dir_.File("http-" + ip + "/requests.jsonl")));
        std::string line;
        std::smatch m;
        // The path must come before the body on the line, and each value ends at the next quote.
        // The raw string needs its own delimiter because the pattern itself contains a parenthesis
        // followed by a quote.
        static const std::regex kEntry(R"re("path": "([^"]*)".*"body": "([^"]*)")re");
        while (std::getline(lines, line))
            if (std::regex_search(line, m, kEntry) && m[1] == path) out.push_back(m[2]);
        return out;
    }

    // Splits each recorded line at white space into a kind and up to nine fields, then decodes the
    // three that the tests use. Hex holds no spaces or line breaks, so a request body stays in one
    // field. Fields absent at the end of a line stay empty.
    std::vector<OnvifRequest> OnvifRequests() {
        std::vector<OnvifRequest> out;
        std::istringstream lines(testsupport::ReadFile(dir_.File("onvif.txt")));
        std::string line;
        while (std::getline(lines, line)) {
            std::istringstream words(line);
            std::string kind, f[9];
            words >> kind;
            for (std::string& field : f)
                words >> field;
            if (kind == "REQ") out.push_back({FromHexField(f[1]), FromHexField(f[4]), FromHexField(f[8])});
        }
        return out;
    }

    // MACs of the maker's command packets with this code, in arrival order (each packet goes out twice).
    std::vector<std::string> MacsWithCode(uint32_t code) {
        std::vector<std::string> out;
        // The MAC is a text field of 20 bytes at offset 132. Repeats are kept, so a test can count
        // both copies of a packet.
        for (const vardexlab::Received& r : PacketsWithCode(code))
            out.push_back(FieldAt(r.bytes, 132, 20));
        return out;
    }

    // The address each MAC reported in the reports that arrived after the given count.
    std::map<std::string, std::string> ReportedAddresses(size_t from) {
        // Keyed by MAC, so a later report from the same device replaces the earlier address.
        // Passing an earlier reports_.Count() as the start leaves out what was known before that
        // moment.
        std::map<std::string, std::string> out;
        // The space before ip keeps the pattern from matching an attribute whose name merely ends
        // in those letters.
        static const std::regex kMac(R"re(mac="([^"]*)")re"), kIp(R"re( ip="([^"]*)")re");
        // A local copy, so the loop and the match results, which point into its text, do not
        // depend on reports that arrive meanwhile.
        std::vector<vardexlab::Reports::Item> items = reports_.Items();
        for (size_t i = from; i < items.size(); ++i) {
            std::smatch mac, ip;
            if (items[i].type == DiscoveryVardex && std::regex_search(items[i].text, mac, kMac) &&
                std::regex_search(items[i].text, ip, kIp))
                out[mac[1]] = ip[1];
        }
        return out;
    }

    // Returns -100 for a device that is not in the database, which no test expects, so a missing
    // record cannot pass for state 0 or -1.
    int CheckStateOf(const DeviceCommonInfo& d) {
        DeviceCommonInfo out;
        return db_.Find(d, out) ? out.checkState : -100;
    }

    // Stays null until StartDiscovery; TearDown relies on that.
    CScoutline* handle_ = nullptr;
    vardexlab::Reports reports_;
    DeviceInfoDB db_;
    std::vector<std::unique_ptr<testsupport::ChildProcess>> http_;
    std::unique_ptr<testsupport::ChildProcess> onvif_;
};

// Sends all three commands to the same four devices. One and Three accept the account, Two refuses
// it, and the fourth goes over ONVIF.
TEST_F(MaintenanceNetwork, EachCommandReachesAcceptingDevicesByMacAndOnvifDevicesOverOnvif) {
    NetnsLab::ClientScope scope(Lab());
    // Checked before anything is sent, because these commands restart and reset whatever they
    // reach.
    ASSERT_TRUE(scope.Entered() && testsupport::InsideTestNamespace());
    StartDiscovery();
    // Two is listed with "secret" while its fake takes "other". The state checks below index this
    // list, so its order matters.
    const DeviceList devices = {VendorDevice(L"00:C7:F2:00:00:01", L"10.31.1.1", "secret"),
                                VendorDevice(L"00:C7:F2:00:00:02", L"10.31.1.3", "secret"),
                                VendorDevice(L"00:C7:F2:00:00:03", L"10.31.1.4", "secret"), OnvifDevice()};
    DeviceCtrler ctrler(&db_);

    struct Case {
        int code;
        const char* onvifAction;
        const char* onvifBody;  // part of the request body
    };
    // Reset and factory default share one ONVIF action and differ only in the body, so both
    // strings are needed to tell them apart.
    const Case cases[] = {{kRestartCode, "SystemReboot", "SystemReboot"},
                          {kResetCode, "SetSystemFactoryDefault", "Soft"},
                          {kFactoryDefaultCode, "SetSystemFactoryDefault", "Hard"}};
    // The ONVIF log grows over all cases. Without this mark the factory default case would also
    // read the "Soft" request of the reset case and fail on its body.
    size_t onvifSeen = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        for (const DeviceCommonInfo& d : devices)
            db_.Add(d);
        // The previous command left -1 in the records of the devices it reached. Setting 0 again
        // makes the state checks speak for this command alone.
        for (DeviceCommonInfo d : devices) {
            d.checkState = 0;
            db_.Update(d);
        }
        MaintenanceOutcome outcome = SendMaintenance(handle_, &ctrler, devices, c.code, "admin", "secret",
                                                     MaintenanceRoute::kByDeviceKind);
        // Four devices make 2 by MAC, 1 over ONVIF and 1 skipped.
        EXPECT_EQ(outcome.byMac, 2);
        EXPECT_EQ(outcome.onvif, 1);
        EXPECT_EQ(outcome.skipped, 1);

        // Device Two refused the account: no packet, and it keeps its state.
        ASSERT_TRUE(WaitUntil([&] { return MacsWithCode(c.code).size() >= 4; }, testsupport::kWorkEnds));
        // Two accepting devices at two copies each give the 4 packets awaited above. The extra
        // pause lets a surplus packet, or one for Two, arrive before the exact counts are taken.
        std::this_thread::sleep_for(100ms);
        std::vector<std::string> macs = MacsWithCode(c.code);
        EXPECT_EQ(std::count(macs.begin(), macs.end(), "00:C7:F2:00:00:01"), 2);
        EXPECT_EQ(std::count(macs.begin(), macs.end(), "00:C7:F2:00:00:03"), 2);
        EXPECT_EQ(std::count(macs.begin(), macs.end(), "00:C7:F2:00:00:02"), 0);
        for (const vardexlab::Received& r : PacketsWithCode(c.code)) {
            // The last field read in these tests starts at 708 and is 32 wide, which ends at
            // exactly 740.
            EXPECT_EQ(r.length, 740u);
            std::string mac = FieldAt(r.bytes, 132, 20);
            // The counts above leave only One and Three, so any MAC other than One's must carry
            // Three's address.
            EXPECT_EQ(FieldAt(r.bytes, 152, 32), mac == "00:C7:F2:00:00:01" ? "10.31.1.1" : "10.31.1.4");
        }
        // -1 marks a device the command went to. Two still has the 0 that was set before the call.
        EXPECT_EQ(CheckStateOf(devices[0]), -1);
        EXPECT_EQ(CheckStateOf(devices[1]), 0);
        EXPECT_EQ(CheckStateOf(devices[2]), -1);
        EXPECT_EQ(CheckStateOf(devices[3]), -1);

        std::vector<OnvifRequest> onvif = OnvifRequests();
        ASSERT_GT(onvif.size(), onvifSeen);
        bool found = false;
        for (size_t i = onvifSeen; i < onvif.size(); ++i) {
            // Requests with other actions may lie in between, so they are passed over, and found
            // demands at least one match.
            if (onvif[i].action != c.onvifAction) continue;
            found = true;
            EXPECT_EQ(onvif[i].tokenUser, "admin");
            EXPECT_NE(onvif[i].body.find(c.onvifBody), std::string::npos) << onvif[i].body;
        }
        EXPECT_TRUE(found) << c.onvifAction;
        onvifSeen = onvif.size();
    }
    // The account check asked each of the maker's devices with "app=get".
    EXPECT_EQ(HttpBodies("10.31.1.1", "/system/network.php"),
              (std::vector<std::string>{"app=get", "app=get", "app=get"}));
    // One account check for each of the three commands, although every one was refused.
    EXPECT_EQ(HttpBodies("10.31.1.3", "/system/network.php").size(), 3u);
}

// No controller is passed, so no account is checked. The first two sends use one device and differ
// in route, which decides the address written into the packet.
TEST_F(MaintenanceNetwork, ModelNodeSendsByMacWithTheActiveAddressAndOnvifNodeWithoutAccountCheck) {
    NetnsLab::ClientScope scope(Lab());
    ASSERT_TRUE(scope.Entered());
    StartDiscovery();
    // The wired address is stale; the device is reached at its link-local slot, the one in use.
    DeviceCommonInfo moved = VendorDevice(L"00:C7:F2:00:00:01", L"10.31.1.99", "secret");
    moved.addresses[2] = L"10.31.1.1";
    moved.activeAddressIndex = 2;
    MaintenanceOutcome outcome =
        SendMaintenance(handle_, nullptr, {moved}, kRestartCode, "admin", "secret", MaintenanceRoute::kByMac);
    EXPECT_EQ(outcome.byMac, 1);
    ASSERT_TRUE(WaitUntil([&] { return !PacketsWithCode(kRestartCode).empty(); }, testsupport::kWorkEnds));
    EXPECT_EQ(FieldAt(PacketsWithCode(kRestartCode)[0].bytes, 152, 32), "10.31.1.1");

    // The list names the wired address in the packet.
    outcome = SendMaintenance(handle_, nullptr, {moved}, kResetCode, "admin", "secret",
                              MaintenanceRoute::kByDeviceKind);
    EXPECT_EQ(outcome.byMac, 1);
    ASSERT_TRUE(WaitUntil([&] { return !PacketsWithCode(kResetCode).empty(); }, testsupport::kWorkEnds));
    // A different command code from the first send keeps the earlier packets out of this result.
    EXPECT_EQ(FieldAt(PacketsWithCode(kResetCode)[0].bytes, 152, 32), "10.31.1.99");

    // An empty account still reaches the ONVIF device, which refuses it; no UDP goes out.
    outcome = SendMaintenance(handle_, nullptr, {OnvifDevice()}, kFactoryDefaultCode, "", "",
                              MaintenanceRoute::kOnvif);
    EXPECT_EQ(outcome.onvif, 1);
    std::vector<OnvifRequest> onvif = OnvifRequests();
    // Must be fatal, because back() on an empty vector is undefined.
    ASSERT_FALSE(onvif.empty());
    EXPECT_EQ(onvif.back().action, "SetSystemFactoryDefault");
    // This code was not sent earlier in the test, so a single packet would mean the ONVIF route
    // also used the maker's protocol.
    EXPECT_TRUE(PacketsWithCode(kFactoryDefaultCode).empty());
}

// Follows an assignment through each stage: the steps the job reports, the packets, the stored
// state, the HTTP request and finally the addresses in later discovery reports.
TEST_F(MaintenanceNetwork, AssignedAddressesShowAtTheNextProbe) {
    NetnsLab::ClientScope scope(Lab());
    ASSERT_TRUE(scope.Entered());
    StartDiscovery();
    // Waits for the first reports so that the old address is on record before it is changed.
    ASSERT_TRUE(reports_.WaitFor(3, testsupport::kWorkEnds));
    std::map<std::string, std::string> before = ReportedAddresses(0);
    EXPECT_EQ(before["00:C7:F2:00:00:01"], "10.31.1.1");

    // Selection order Three, One, with Two's own account this time; the range counts down.
    DeviceCommonInfo two = VendorDevice(L"00:C7:F2:00:00:02", L"10.31.1.3", "other");
    DeviceList selection = {VendorDevice(L"00:C7:F2:00:00:03", L"10.31.1.4", "secret"),
                            VendorDevice(L"00:C7:F2:00:00:01", L"10.31.1.1", "secret"), two};
    // CheckStateOf reads from the database, and a device that is not there would give -100.
    for (const DeviceCommonInfo& d : selection)
        db_.Add(d);
    DeviceCtrler ctrler(&db_);
    auto job = std::make_unique<AssignIpJob>();
    job->devices = selection;
    job->controller = &ctrler;
    job->discovery = handle_;
    job->network[0] = 10, job->network[1] = 31, job->network[2] = 1;
    // Both ends of the range are used: 60, 59 and 58 with step -1, exactly one address for each of
    // the three devices. Together with network, 60 becomes 10.31.1.60.
    job->nextHost = 60;
    job->lastHost = 58;
    job->step = -1;
    job->subnetMaskSet = 1;
    // Only the first three octets are set; the packet check below expects the fourth to be 0.
    job->subnetMask[0] = job->subnetMask[1] = job->subnetMask[2] = 255;
    job->gatewaySet = 1;
    job->gateway[0] = 10, job->gateway[1] = 31, job->gateway[2] = 1, job->gateway[3] = 254;
    job->pauseMs = 100;
    std::vector<AssignIpStep> steps;
    auto started = vardexlab::Clock::now();
    // Called directly on this thread, so steps is complete when the call returns. The job is moved
    // in and must not be used afterwards.
    EXPECT_EQ(AssignIpThreadProc(std::move(job), nullptr, &steps), 1);
    // Three devices have two gaps between them, so the least time is 2 x 100 ms.
    EXPECT_GE(vardexlab::Clock::now() - started, 200ms) << "100 ms between devices";
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[0].newAddress, "10.31.1.60");
    EXPECT_EQ(steps[1].newAddress, "10.31.1.59");
    EXPECT_EQ(steps[2].newAddress, "10.31.1.58");

    std::vector<vardexlab::Received> packets = PacketsWithCode(1004);
    ASSERT_GE(packets.size(), 3u);
    EXPECT_EQ(FieldAt(packets[0].bytes, 132, 20), "00:C7:F2:00:00:03");
    // The packet carries the current address at 152 and the new one at 368. The mask follows at
    // 676 and the gateway at 708.
    EXPECT_EQ(FieldAt(packets[0].bytes, 152, 32), "10.31.1.4");
    EXPECT_EQ(FieldAt(packets[0].bytes, 368, 32), "10.31.1.60");
    EXPECT_EQ(FieldAt(packets[0].bytes, 676, 32), "255.255.255.0");
    EXPECT_EQ(FieldAt(packets[0].bytes, 708, 32), "10.31.1.254");
    for (const DeviceCommonInfo& d : selection)
        EXPECT_EQ(CheckStateOf(d), -1);
    // Each device was told over HTTP first, with its own account.
    EXPECT_EQ(HttpBodies("10.31.1.3", "/system/network.php"),
              (std::vector<std::string>{"app=set&net_dhcp=0"}));

    // Taken after the job, so reports already received with the old addresses cannot satisfy the
    // wait.
    size_t seen = reports_.Count();
    std::map<std::string, std::string> after;
    EXPECT_TRUE(WaitUntil(
        [&] {
            // Rebuilt at each poll until all three MACs have reported again. It is captured by
            // reference, so the last result is what the checks below read.
            after = ReportedAddresses(seen);
            return after.size() == 3;
        },
        8s));
    EXPECT_EQ(after["00:C7:F2:00:00:03"], "10.31.1.60");
    EXPECT_EQ(after["00:C7:F2:00:00:01"], "10.31.1.59");
    EXPECT_EQ(after["00:C7:F2:00:00:02"], "10.31.1.58");
}

// Shows that a refusing device still uses up an address, and that the job ends when the range
// does.
TEST_F(MaintenanceNetwork, AssignSkipsDevicesThatRefuseStopsAtTheRangeEndAndReachesOnvifDevices) {
    NetnsLab::ClientScope scope(Lab());
    ASSERT_TRUE(scope.Entered());
    StartDiscovery();
    DeviceCommonInfo refusing = VendorDevice(L"00:C7:F2:00:00:02", L"10.31.1.3", "secret");
    auto job = std::make_unique<AssignIpJob>();
    job->devices = {refusing, VendorDevice(L"00:C7:F2:00:00:01", L"10.31.1.1", "secret"),
                    VendorDevice(L"00:C7:F2:00:00:03", L"10.31.1.4", "secret")};
    job->discovery = handle_;
    job->network[0] = 10, job->network[1] = 31, job->network[2] = 1;
    // Two addresses for three devices: the refusing one takes 70, One gets 71, and nothing is left
    // for Three.
    job->nextHost = 70;
    job->lastHost = 71;
    job->step = 1;
    job->pauseMs = 0;
    std::vector<AssignIpStep> steps;
    AssignIpThreadProc(std::move(job), nullptr, &steps);
    ASSERT_EQ(steps.size(), 2u) << "the range holds two addresses";
    EXPECT_FALSE(steps[0].accepted);
    EXPECT_FALSE(steps[0].sent);
    EXPECT_TRUE(steps[1].sent);
    EXPECT_EQ(steps[1].newAddress, "10.31.1.71");
    ASSERT_TRUE(WaitUntil([&] { return MacsWithCode(1004).size() >= 2; }, testsupport::kWorkEnds));
    // Gives a stray packet for another device time to arrive before the exact list is compared.
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(MacsWithCode(1004), (std::vector<std::string>{"00:C7:F2:00:00:01", "00:C7:F2:00:00:01"}));
    // Three's account would have been accepted; an empty log shows the job stopped before asking
    // it.
    EXPECT_TRUE(HttpBodies("10.31.1.4", "/system/network.php").empty());

    // An ONVIF device does not serve the maker's page; its own request carries the account.
    job = std::make_unique<AssignIpJob>();
    job->devices = {OnvifDevice()};
    job->discovery = handle_;
    job->network[0] = 10, job->network[1] = 31, job->network[2] = 1;
    job->nextHost = job->lastHost = 80;
    job->step = -1;
    // Cleared so that the size below counts the second job alone.
    steps.clear();
    AssignIpThreadProc(std::move(job), nullptr, &steps);
    ASSERT_EQ(steps.size(), 1u);
    // Not accepted and yet sent: for an ONVIF device, accepted does not decide whether the request
    // goes out.
    EXPECT_FALSE(steps[0].accepted);
    EXPECT_TRUE(steps[0].sent);
    bool set = false;
    // The whole log can be searched, since the first job held none but the maker's devices.
    for (const OnvifRequest& r : OnvifRequests()) {
        if (r.action != "SetNetworkInterfaces") continue;
        set = true;
        EXPECT_NE(r.body.find("10.31.1.80"), std::string::npos) << r.body;
    }
    EXPECT_TRUE(set);
}

// With DHCP on, each device gets just the HTTP request and no address packet.
TEST_F(MaintenanceNetwork, DhcpSendsOnlyTheNetworkRequest) {
    NetnsLab::ClientScope scope(Lab());
    ASSERT_TRUE(scope.Entered());
    StartDiscovery();
    auto job = std::make_unique<AssignIpJob>();
    job->devices = {VendorDevice(L"00:C7:F2:00:00:01", L"10.31.1.1", "secret"),
                    VendorDevice(L"00:C7:F2:00:00:03", L"10.31.1.4", "secret")};
    job->discovery = handle_;
    job->dhcp = 1;
    // The range holds one address for two devices, yet both steps are expected, so the range does
    // not limit a DHCP job.
    job->nextHost = job->lastHost = 5;
    job->step = -1;
    std::vector<AssignIpStep> steps;
    AssignIpThreadProc(std::move(job), nullptr, &steps);
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_TRUE(steps[0].accepted && steps[1].accepted);
    EXPECT_EQ(HttpBodies("10.31.1.1", "/system/network.php"),
              (std::vector<std::string>{"app=set&net_dhcp=1"}));
    EXPECT_EQ(HttpBodies("10.31.1.4", "/system/network.php"),
              (std::vector<std::string>{"app=set&net_dhcp=1"}));
    // Absence can only be judged after a wait, since a packet might still be on its way.
    std::this_thread::sleep_for(200ms);
    EXPECT_TRUE(PacketsWithCode(1004).empty());
}

}  // namespace maintenance_network_test
