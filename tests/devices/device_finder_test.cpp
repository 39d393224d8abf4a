// The discovery client without probing: reports are queued as the library
// would deliver them, parsed by the pool and written to the table. ONVIF
// devices are played by the simulated device on loopback.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "app/devices/device_finder.h"
#include "discovery/scoutline.h"
#include "tests/support/process.h"

namespace device_finder_test {

using namespace devices;
using namespace std::chrono_literals;

// Wraps one device's attributes in the maker's reply format. The string is pasted in as it stands,
// so the caller supplies quoted attributes, and leaving one out tests how the parser treats it as
// missing.
std::string Vendor(const std::string& attributes) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><discovery ver=\"1.0\"><info mf=\"Vardex\" " +
           attributes + " /></discovery>";
}

// Both arguments go into the XML unescaped. xaddrs may hold several addresses separated by spaces,
// as the element allows, or only blanks.
std::string ProbeMatch(const std::string& endpoint, const std::string& xaddrs) {
    // Prefixes of its own, so the reader must go by the declared namespaces.
    return "<?xml version=\"1.0\"?><s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\" "
           "xmlns:a=\"http://schemas.xmlsoap.org/ws/2004/08/addressing\" "
           "xmlns:q=\"http://schemas.xmlsoap.org/ws/2005/04/discovery\"><s:Header>"
           "<a:RelatesTo>uuid:1</a:RelatesTo></s:Header><s:Body><q:ProbeMatches><q:ProbeMatch>"
           "<a:EndpointReference><a:Address>" +
           endpoint + "</a:Address></a:EndpointReference><q:XAddrs>" + xaddrs +
           "</q:XAddrs></q:ProbeMatch></q:ProbeMatches></s:Body></s:Envelope>";
}

// Polls on the calling thread and returns false on timeout instead of failing, so the caller
// chooses between EXPECT and ASSERT and can add its own message.
bool WaitUntilFound(const std::function<bool()>& done,
                    std::chrono::milliseconds within = testsupport::kWorkEnds) {
    auto deadline = std::chrono::steady_clock::now() + within;
    // The condition is asked before the clock, so one that comes true during the last sleep still
    // counts, and one that holds at the start returns without waiting.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// The finder keeps working on db_ through the pointer it is given, so db_ is declared first and
// destroyed last.
class Finder : public ::testing::Test {
protected:
    void SetUp() override {
        // The path is widened character by character, which suits a path in plain ASCII.
        std::string models = testsupport::SourcePath("resources/ModelList.xml");
        finder_ = std::make_unique<DeviceFinder>(&db_, DeviceSettings{},
                                                 std::wstring(models.begin(), models.end()));
        // A kind without a searcher: the finder runs, nothing is probed.
        ASSERT_TRUE(finder_->Start(DiscoveryReserved));
    }
    // A test may already have stopped the finder itself, so Stop has to bear a second call.
    void TearDown() override { finder_->Stop(); }

    // Looks a record up by MAC alone. The result of Find is not checked: if the device is absent
    // the caller gets a default record, and its expectations fail on the fields. The case of the
    // letters does not matter, because SetMacAddress stores upper case.
    DeviceCommonInfo Stored(const std::wstring& mac) {
        DeviceCommonInfo key, out;
        key.SetMacAddress(mac);
        db_.Find(key, out);
        return out;
    }

    DeviceInfoDB db_;
    std::unique_ptr<DeviceFinder> finder_;
};

// One reply covers several conversions. The lower-case MAC is found in upper case, cam_name wins
// over name, "80x" is read up to its last digit as 80, ssl="1" becomes protocol flag 2, and the
// empty customer_model lets the model serve as the display name.
TEST_F(Finder, VendorRecordBecomesATableRecord) {
    finder_->ParseVendorInfoReply(
        Vendor(
            "ip=\"10.0.0.5\" mac=\"00:c7:f2:00:00:01\" name=\"dev\" cam_name=\"Front door\" "
            "model=\"QV-7202\" "
            "customer_model=\"\" video_port=\"554\" http_port=\"80x\" https_port=\"\" ssl=\"1\" fw=\"2.1\" "
            "linklocal_ip=\"169.254.1.1\" wireless_ip=\"\""),
        db_.Generation());
    DeviceCommonInfo d = Stored(L"00:C7:F2:00:00:01");
    EXPECT_EQ(d.GetAddress(0), L"10.0.0.5");
    // Slot 2 is the link-local address; slot 0 is the wired one and slot 1 the wireless one.
    EXPECT_EQ(d.GetAddress(2), L"169.254.1.1");
    EXPECT_EQ(d.name, L"Front door");
    EXPECT_EQ(d.modelType, L"Quorrin2");
    EXPECT_EQ(d.classKey, L"Quorrin2");
    EXPECT_EQ(d.displayModelName, L"QV-7202");
    EXPECT_EQ(d.httpPort, 80);
    EXPECT_EQ(d.protocolFlags, 2);
    EXPECT_EQ(d.GetUserName(), "admin");  // the maker's default account, from the settings
    EXPECT_EQ(d.GetPassword(), "qwilt");
}

// A reply without an ip is dropped even though its MAC is good, which is why the same MAC can be
// added as a new device right after it.
TEST_F(Finder, ModelsAndFlagsEdgeCases) {
    int g = db_.Generation();
    finder_->ParseVendorInfoReply(Vendor("mac=\"00:C7:F2:00:00:02\" model=\"VX-100\""), g);  // no ip
    EXPECT_EQ(db_.Count(), 0u);
    finder_->ParseVendorInfoReply(
        Vendor("ip=\"10.0.0.6\" mac=\"00:C7:F2:00:00:02\" ssl=\"7\" model=\"vx-100\""), g);
    DeviceCommonInfo d = Stored(L"00:C7:F2:00:00:02");
    // Model names are matched with their case: "VX-100" is a known model in other tests, "vx-100"
    // is not. An ssl value outside the expected ones, here 7, leaves the flags at 0.
    EXPECT_EQ(d.modelType, L"UnknownModel");
    EXPECT_EQ(d.protocolFlags, 0);
    finder_->ParseVendorInfoReply(
        Vendor("ip=\"10.0.0.7\" mac=\"00:C7:F2:00:00:03\" customer_model=\"OEM-1\""), g);
    d = Stored(L"00:C7:F2:00:00:03");
    // Without a model attribute the record gets a placeholder name, while the customer's model
    // name is still used for display.
    EXPECT_EQ(d.modelName, L"Unknown Device");
    EXPECT_EQ(d.displayModelName, L"OEM-1");
    // Text that cannot be parsed must leave the two records already stored as they are.
    finder_->ParseVendorInfoReply("not xml", g);
    EXPECT_EQ(db_.Count(), 2u);
}

// The customer attribute selects an account from the settings, but only while nothing is
// remembered for the device. The same reply is parsed twice, before and after the user enters an
// account, to show both outcomes.
TEST_F(Finder, OemAccountOnlyForNewDevicesWithoutRememberedOnes) {
    int g = db_.Generation();
    std::string tolek =
        Vendor("ip=\"10.0.0.8\" mac=\"00:C7:F2:00:00:08\" model=\"VX-100\" customer=\"TOLEK\"");
    finder_->ParseVendorInfoReply(tolek, g);
    DeviceCommonInfo d = Stored(L"00:C7:F2:00:00:08");
    EXPECT_EQ(d.GetUserName(), "admin");
    EXPECT_EQ(d.GetPassword(), "5807");
    EXPECT_EQ(d.customer, L"TOLEK");

    DeviceCtrler(&db_).SetCredentials(d, L"me", L"mine");
    // The argument lists the devices to keep, so an empty list clears the table. The entered
    // account has to survive this, because it is remembered apart from the record.
    db_.RemoveAll({});
    finder_->ParseVendorInfoReply(tolek, g);
    d = Stored(L"00:C7:F2:00:00:08");
    EXPECT_EQ(d.GetUserName(), "me");
    EXPECT_EQ(d.GetPassword(), "mine");
    // With a remembered account the customer is not recorded either, so the OEM account cannot
    // replace what the user entered.
    EXPECT_EQ(d.customer, L"");
}

TEST_F(Finder, ChangedDeviceIsUpdatedAndCheckedAgain) {
    struct Recorder : IObserver {
        std::vector<int> events;
        void Update(int event, const DeviceList*) override { events.push_back(event); }
    } recorder;
    // The recorder is a local object and the table outlives it, so it is detached again at the end
    // of the test.
    db_.Attach(&recorder);
    int g = db_.Generation();
    std::string first = Vendor("ip=\"10.0.0.9\" mac=\"00:C7:F2:00:00:09\" model=\"VX-100\" fw=\"1\"");
    finder_->ParseVendorInfoReply(first, g);
    DeviceCommonInfo d = Stored(L"00:C7:F2:00:00:09");
    // Puts the record in the state a finished check leaves, so that a later checkPending of true
    // can only come from the changed reply. The event of this update is cleared before counting
    // starts.
    d.checkPending = false;
    d.checkState = 0;
    db_.Update(d);
    recorder.events.clear();
    finder_->ParseVendorInfoReply(first, g);  // nothing changed
    EXPECT_TRUE(recorder.events.empty());
    finder_->ParseVendorInfoReply(
        Vendor("ip=\"10.0.0.9\" mac=\"00:C7:F2:00:00:09\" model=\"VX-102\" fw=\"2\""), g);
    // A single changed reply produces two update events, and afterwards the record is waiting for
    // a check again.
    EXPECT_EQ(recorder.events, (std::vector<int>{kDeviceUpdated, kDeviceUpdated}));
    d = Stored(L"00:C7:F2:00:00:09");
    EXPECT_TRUE(d.checkPending);
    EXPECT_EQ(d.modelType, L"Pardeen");  // looked up once, kept
    db_.Detach(&recorder);
}

// A reply carries the generation that was current when it was taken. Once the table has moved on
// by one, the older number no longer matches and the reply is discarded, so a cleared table is not
// refilled by late answers.
TEST_F(Finder, RepliesOfAnOlderGenerationLeaveNoTrace) {
    int old = db_.Generation();
    db_.IncrementGeneration();
    finder_->ParseVendorInfoReply(Vendor("ip=\"10.0.0.10\" mac=\"00:C7:F2:00:00:10\""), old);
    EXPECT_EQ(db_.Count(), 0u);
}

TEST_F(Finder, QueueDropsATextStillWaiting) {
    // The fixture's finder plays no part here; the test uses one with a table of its own.
    finder_->Stop();
    // Running, but with no thread taking from the queue.
    DeviceInfoDB db;
    DeviceFinder idle(&db, DeviceSettings{});
    ASSERT_TRUE(idle.Start(DiscoveryReserved));
    std::string text = Vendor("ip=\"10.0.0.11\"");
    // The thread may take one at once; what matters is that a duplicate never waits twice.
    int queued = 0;
    // The same text is offered 50 times. How many are accepted depends on how fast the finder
    // takes them, so only bounds are tested: at least one refusal, and at most one copy waiting.
    for (int i = 0; i < 50; ++i)
        queued += idle.QueueReply(text.c_str(), DiscoveryVardex, 0) ? 1 : 0;
    EXPECT_LT(queued, 50);
    EXPECT_LE(idle.QueueLength(), 1u);
    idle.Stop();
    EXPECT_FALSE(idle.QueueReply(text.c_str(), DiscoveryVardex, 0));  // stopped
}

// Goes through the static callback, where the finder travels as a long. That needs a long as wide
// as a pointer, as on 64-bit Linux.
TEST_F(Finder, QueuedRepliesReachTheTableThroughThePool) {
    for (int i = 0; i < 40; ++i) {
        std::string text =
            Vendor("ip=\"10.1.0." + std::to_string(i) + "\" mac=\"00:C7:F2:01:00:" + (i < 16 ? "0" : "") +
                   [&] {
                       // Two hex digits and the terminator fit in the buffer. Values below 16 get
                       // a leading zero outside the lambda, so 10 gives "0A" and 39 gives "27",
                       // and the 40 MACs are distinct.
                       char b[4];
                       snprintf(b, sizeof b, "%X", i);
                       return std::string(b);
                   }() +
                   "\" model=\"VX-101\"");
        // The text dies at the end of each pass, so the callback must have taken its content
        // before it returns.
        char* raw = text.data();
        DeviceFinder::OnScoutlineReply(DiscoveryVardex, raw, reinterpret_cast<long>(finder_.get()));
    }
    // Parsing happens on pool threads, so the count is polled; the message shows how many records
    // did arrive.
    EXPECT_TRUE(WaitUntilFound([&] { return db_.Count() == 40; })) << db_.Count();
}

TEST(ProbeMatchReading, SenderMustOwnTheServiceAddress) {
    ProbeMatchInfo m;
    std::string text =
        ProbeMatch("urn:uuid:1", "http://10.9.9.9/onvif/device_service http://10.0.0.2:8080/x");
    EXPECT_TRUE(ReadProbeMatch(text, "10.0.0.2", m));
    EXPECT_EQ(m.serviceUrl, "http://10.0.0.2:8080/x");
    EXPECT_EQ(m.endpoint, "urn:uuid:1");
    EXPECT_FALSE(ReadProbeMatch(text, "10.0.0.3", m));
    EXPECT_FALSE(ReadProbeMatch(text, "", m));
    EXPECT_FALSE(ReadProbeMatch(ProbeMatch("urn:uuid:1", "  "), "10.0.0.2", m));
    EXPECT_FALSE(ReadProbeMatch("<broken", "10.0.0.2", m));
}

// The maker is recognized by the first six of the last twelve hex digits, here 00C7F2 against
// 001A2B. The third endpoint has the right digits but is only 19 characters long.
TEST(ProbeMatchReading, VendorEndpoints) {
    EXPECT_TRUE(IsVendorEndpoint("urn:uuid:4a8b0000-1111-2222-3333-00C7F2A1B2C3"));
    EXPECT_FALSE(IsVendorEndpoint("urn:uuid:4a8b0000-1111-2222-3333-001A2BA1B2C3"));
    EXPECT_FALSE(IsVendorEndpoint("uuid:1-00c7f2a1b2c3"));  // shorter than 35
}

// The device is started by the test and not in SetUp, because one of the tests must run without
// it. dir_ is declared before device_, so the process ends before the directory it records into is
// removed.
class OnvifFinder : public Finder {
protected:
    // Port 0 lets the system choose a free port, so parallel runs do not collide. The device
    // reports the chosen port in its log, which is why the log is awaited and then parsed.
    void StartDevice() {
        device_ = std::make_unique<testsupport::ChildProcess>(std::vector<std::string>{
            testsupport::Python(), testsupport::SourcePath("tests/fakes/onvif_device.py"), "--port", "0",
            "--record", dir_.File("record.txt")});
        ASSERT_TRUE(WaitUntilFound([&] { return device_->Log().find("port=") != std::string::npos; }, 10s))
            << device_->Log();
        std::string log = device_->Log();
        // Skips the five characters of "port=" and reads digits up to the first other character,
        // so "port=40123" gives 40123.
        port_ = std::stoi(log.substr(log.find("port=") + 5));
    }
    // Meaningful only after StartDevice, since port_ is 0 until then.
    std::string Url() { return "http://127.0.0.1:" + std::to_string(port_) + "/onvif/device_service"; }

    testsupport::TempDir dir_;
    std::unique_ptr<testsupport::ChildProcess> device_;
    int port_ = 0;
};

TEST_F(OnvifFinder, UnknownDeviceGetsItsMacOverOnvifWithARememberedAccountOnly) {
    StartDevice();
    std::string text = ProbeMatch("urn:uuid:0000f4c0-0000-0000-0000-000000000000", Url());
    finder_->ParseWsDiscoveryReply(text, "127.0.0.1", db_.Generation());
    DeviceList list;
    db_.GetDeviceList(list);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].modelName, L"Unknown ONVIF Device");
    EXPECT_EQ(list[0].GetMacAddress(), L"");  // no account offered to another maker's device
    EXPECT_EQ(list[0].GetUserName(), "");
    EXPECT_EQ(list[0].onvif, 1);
    EXPECT_EQ(list[0].protocolFlags, 3);
    EXPECT_EQ(list[0].activeAddressIndex, 0);
    EXPECT_EQ(list[0].modelType, L"");

    // The record has no MAC yet, so the account is remembered under its other identifying fields.
    // When the device is found again the account is applied first, and with it the finder can ask
    // the device for its MAC.
    DeviceCtrler(&db_).SetCredentials(list[0], L"admin", L"secret");
    db_.RemoveAll({});
    finder_->ParseWsDiscoveryReply(text, "127.0.0.1", db_.Generation());
    // The list still holds the earlier record, so a size of 1 also relies on the call replacing
    // the content and not appending.
    db_.GetDeviceList(list);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].GetMacAddress(), L"00:1A:2B:3C:4D:5E");
}

TEST_F(OnvifFinder, MakersDeviceKeepsItsDataAndGainsTheOnvifService) {
    finder_->ParseVendorInfoReply(
        Vendor("ip=\"127.0.0.1\" mac=\"00:C7:F2:0A:0B:0C\" model=\"VX-100\" http_port=\"80\" ssl=\"0\""),
        db_.Generation());
    // Endpoint with the maker's OUI: no request goes to the device at all (nothing listens there).
    finder_->ParseWsDiscoveryReply(ProbeMatch("urn:uuid:11111111-2222-3333-4444-00c7f20a0b0c",
                                              "http://127.0.0.1:9/onvif/device_service"),
                                   "127.0.0.1", db_.Generation());
    DeviceList list;
    db_.GetDeviceList(list);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].modelType, L"Pardeen");
    EXPECT_EQ(list[0].modelName, L"VX-100");
    EXPECT_EQ(list[0].onvif, 1);
    EXPECT_EQ(list[0].onvifServiceUrl, L"http://127.0.0.1:9/onvif/device_service");
    EXPECT_EQ(list[0].GetAddress(0), L"127.0.0.1");
}

// The first Load finds no file, creates it with the defaults, folder included, and returns those
// defaults. The second shows that entries in the file override or extend them, while an account
// the file does not name, TOLEK, stays built in.
TEST(Settings, DefaultsWrittenThenReadBack) {
    testsupport::TempDir dir;
    std::string path = dir.File("sub/devices.ini");
    DeviceSettings first = DeviceSettings::Load(path);
    EXPECT_EQ(first.defaultAccount.user, "admin");
    EXPECT_EQ(first.oemAccounts["BRASK"].user, "ADMIN");
    std::string text = testsupport::ReadFile(path);
    ASSERT_NE(text.find("default_password=qwilt"), std::string::npos);
    testsupport::WriteFile(path,
                           "default_user=root\ndefault_password=x\noem.ACME.user=a\noem.ACME.password=b\n");
    DeviceSettings second = DeviceSettings::Load(path);
    EXPECT_EQ(second.defaultAccount.user, "root");
    EXPECT_EQ(second.oemAccounts["ACME"].password, "b");
    EXPECT_EQ(second.oemAccounts["TOLEK"].password, "5807");
}

}  // namespace device_finder_test
