// End to end in network namespaces: the maker's UDP discovery and WS-Discovery
// find the simulated devices, the finder fills the table, the checker asks
// each device over HTTP or ONVIF and records its state.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "app/devices/device_checker.h"
#include "app/devices/device_finder.h"
#include "tests/discovery/vardex_lab.h"
#include "tests/support/checked_devices.h"

namespace device_network_test {

using namespace devices;
using namespace std::chrono_literals;
using checkeddevices::kDevices;
using checkeddevices::kHttp;
using testsupport::NetnsLab;

// The tests create finder and checker as locals, so these are gone before TearDown and before the
// table and the cache they point to.
class DeviceNetwork : public vardexlab::VardexLab {
protected:
    void SetUp() override {
        VardexLab::SetUp();
        // A skip or a fatal failure in the base SetUp returns only from that function, so it has
        // to be asked for here before the lab is used. The same holds for AddDeviceLink below.
        if (IsSkipped() || HasFatalFailure()) return;
        checkeddevices::AddDeviceLink(Lab());
        if (HasFatalFailure()) return;
        std::string models = testsupport::SourcePath("resources/ModelList.xml");
        models_ = std::wstring(models.begin(), models.end());
        // The cache keeps texts only for devices it has seen added, so it must be attached before
        // discovery starts.
        db_.Attach(&spec_);
    }
    void TearDown() override {
        // The simulated devices run inside the lab's device namespace, so they are ended before
        // the base class takes the lab down.
        http_.reset();
        onvif_.reset();
        VardexLab::TearDown();
    }

    // Runs a Python script inside the device namespace and returns once its log holds the start
    // word, so that no request comes before the device can answer. Scripts announce themselves
    // differently, hence the parameter. The process goes into the caller's pointer, which keeps it
    // alive after the return.
    void StartInDevice(std::unique_ptr<testsupport::ChildProcess>& child, std::vector<std::string> args,
                       const std::string& started = "ready") {
        std::vector<std::string> argv = {"ip", "netns", "exec", Lab().DeviceNs(), vardexlab::Python()};
        argv.insert(argv.end(), args.begin(), args.end());
        child = std::make_unique<testsupport::ChildProcess>(argv);
        ASSERT_TRUE(testsupport::WaitForLog(*child, started)) << child->Log();
    }

    // For an unknown MAC this returns a default record, whose checkState is -1. Polling for a
    // state of 0 or more therefore simply goes on until the device has been found and checked.
    DeviceCommonInfo ByMac(const std::wstring& mac) {
        DeviceCommonInfo key, out;
        key.SetMacAddress(mac);
        db_.Find(key, out);
        return out;
    }

    DeviceInfoDB db_;
    VXDeviceSpec spec_;
    std::wstring models_;
    std::unique_ptr<testsupport::ChildProcess> http_, onvif_;
};

TEST_F(DeviceNetwork, UdpDiscoveryFillsTheTableAndTheCheckerRecordsEachState) {
    StartResponder("d0", kDevices);
    testsupport::WriteFile(dir_.File("http.json"), kHttp);
    StartInDevice(http_, {testsupport::SourcePath("tests/fakes/device_http.py"), "--devices",
                          dir_.File("http.json"), "--record", dir_.File("http.txt")});
    // On Linux a network namespace belongs to a thread and is inherited by the threads it starts.
    // The scope is therefore entered before finder and checker exist, and after the device was
    // started from outside.
    NetnsLab::ClientScope scope(Lab());
    ASSERT_TRUE(scope.Entered() && testsupport::InsideTestNamespace());
    DeviceFinder finder(&db_, DeviceSettings{}, models_);
    DeviceChecker checker(&db_, &spec_);
    // Shortens the pause between rounds so the states settle quickly within the waiting time.
    checker.SetRoundPause(200ms);
    ASSERT_TRUE(finder.Start(DiscoveryVardex));
    checker.Start();

    // The devices must be in the table before their states mean anything, so this wait is fatal,
    // while the one for the states is not.
    ASSERT_TRUE(WaitUntil([&] { return db_.Count() == 3; })) << db_.Count();
    EXPECT_TRUE(WaitUntil([&] {
        return ByMac(L"00:C7:F2:00:00:01").checkState == 0 && ByMac(L"00:C7:F2:00:00:02").checkState == 1 &&
               ByMac(L"00:C7:F2:00:00:03").checkState == 2;
    }));
    DeviceCommonInfo lobby = ByMac(L"00:C7:F2:00:00:01");
    EXPECT_EQ(lobby.modelType, L"Pardeen");
    EXPECT_EQ(lobby.name, L"Lobby East");
    EXPECT_EQ(ByMac(L"00:C7:F2:00:00:02").modelType, L"Quorrin");
    EXPECT_FALSE(lobby.checkPending);
    KeyValueMap config;
    // The text is looked up without waiting, so the checker has to store it before it records
    // state 0.
    ASSERT_TRUE(spec_.Find(L"00:C7:F2:00:00:01", config));
    EXPECT_EQ(config.Get(L"model"), L"VX-100");

    EXPECT_TRUE(checker.Stop());
    EXPECT_TRUE(finder.Stop());
}

// A device of a model the list does not know, which wants an account for
// every path, "/config.txt" included.
TEST_F(DeviceNetwork, AConfigTextBehindALogInGivesNeedLoginAndIsNotAskedAgain) {
    // The announced model is missing from the model list, which gives the record the type
    // UnknownModel and makes the checker ask for the configuration text.
    StartResponder("d0", R"([{"name": "Guarded", "mac": "00:C7:F2:00:00:05", "ip": "10.31.1.1",
        "http_port": "80", "video_port": "554", "firmware": "3.0", "ssl": "0", "https_port": "443",
        "model": "ZZ-NEW-1"}])");
    testsupport::WriteFile(dir_.File("config.txt"), "model=ZZ-NEW-1\nmodel_type=Pardeen\n");
    // The device gets this directory for its records and the test reads requests.jsonl from it, so
    // it is made before the start.
    mkdir(dir_.File("cgi").c_str(), 0700);
    StartInDevice(http_,
                  {testsupport::SourcePath("tests/fakes/cgi_device.py"), "--bind", "10.31.1.1", "--port",
                   "80", "--record", dir_.File("cgi"), "--user", "owner", "--password", "guarded", "--config",
                   dir_.File("config.txt")},
                  "listening");
    // Counts the requests by searching the device's record for the path exactly as it is written
    // there, spaces included. The file is read anew on each call, and the search resumes one
    // character after the last hit.
    auto configRequests = [&] {
        std::string record = testsupport::ReadFile(dir_.File("cgi/requests.jsonl"));
        int count = 0;
        for (size_t at = record.find("\"path\": \"/config.txt\""); at != std::string::npos;
             at = record.find("\"path\": \"/config.txt\"", at + 1))
            ++count;
        return count;
    };
    NetnsLab::ClientScope scope(Lab());
    ASSERT_TRUE(scope.Entered() && testsupport::InsideTestNamespace());
    DeviceFinder finder(&db_, DeviceSettings{}, models_);
    DeviceChecker checker(&db_, &spec_);
    checker.SetRoundPause(100ms);
    ASSERT_TRUE(finder.Start(DiscoveryVardex));
    checker.Start();
    const std::wstring mac = L"00:C7:F2:00:00:05";
    ASSERT_TRUE(WaitUntil([&] { return db_.Count() == 1; }));
    EXPECT_TRUE(WaitUntil([&] { return ByMac(mac).checkState == 1; })) << ByMac(mac).checkState;
    DeviceCommonInfo guarded = ByMac(mac);
    EXPECT_FALSE(guarded.checkPending);
    EXPECT_EQ(guarded.modelType, L"UnknownModel");
    // Later rounds leave it alone: one refused question, not one per round.
    int rounds = checker.Rounds();
    ASSERT_TRUE(WaitUntil([&] { return checker.Rounds() >= rounds + 5; }));
    EXPECT_EQ(configRequests(), 1);

    // The user's check asks again; with the right account the device tells its kind.
    DeviceCtrler ctrler(&db_);
    ctrler.RequestCheck(guarded);
    // Waiting for the request alone would be too early, because the device records it before the
    // checker has written the outcome. The cleared checkPending marks the end of the check.
    EXPECT_TRUE(WaitUntil([&] { return configRequests() == 2 && !ByMac(mac).checkPending; }));
    EXPECT_EQ(ByMac(mac).checkState, 1);
    // Entering the account is followed by a request of its own, since the last check has ended and
    // the record is no longer pending.
    ctrler.SetCredentials(guarded, L"owner", L"guarded");
    ctrler.RequestCheck(guarded);
    EXPECT_TRUE(WaitUntil([&] { return ByMac(mac).checkState == 0; })) << ByMac(mac).checkState;
    // The type is derived and not copied: model_type=Pardeen in the text becomes Pardeen3 in the
    // record.
    EXPECT_EQ(ByMac(mac).modelType, L"Pardeen3");
    KeyValueMap config;
    ASSERT_TRUE(spec_.Find(mac, config));
    EXPECT_EQ(config.Get(L"model"), L"ZZ-NEW-1");
    EXPECT_TRUE(checker.Stop());
    EXPECT_TRUE(finder.Stop());
}

TEST_F(DeviceNetwork, OnvifDiscoveryAddsTheDeviceOnlyFromItsOwnHost) {
    // The service address names the same host the device is bound to, so the finder accepts the
    // answer.
    StartInDevice(onvif_, {testsupport::SourcePath("tests/fakes/onvif_device.py"), "--wsd", "d0", "--bind",
                           "10.31.1.1", "--port", "80", "--record", dir_.File("onvif.txt"), "--xaddr",
                           "http://10.31.1.1/onvif/device_service"});
    NetnsLab::ClientScope scope(Lab());
    ASSERT_TRUE(scope.Entered() && testsupport::InsideTestNamespace());
    DeviceFinder finder(&db_, DeviceSettings{}, models_);
    DeviceChecker checker(&db_, &spec_);
    checker.SetRoundPause(200ms);
    ASSERT_TRUE(finder.Start(DiscoveryOnvif));
    checker.Start();
    ASSERT_TRUE(WaitUntil([&] { return db_.Count() == 1; }));
    DeviceList list;
    db_.GetDeviceList(list);
    EXPECT_EQ(list[0].modelName, L"Unknown ONVIF Device");
    EXPECT_EQ(list[0].onvifServiceUrl, L"http://10.31.1.1/onvif/device_service");
    EXPECT_EQ(list[0].GetAddress(0), L"10.31.1.1");
    // No account is offered to another maker's device: it asks for a log-in.
    EXPECT_TRUE(WaitUntil([&] {
        // The lambda refreshes the outer list, so after the wait list[0] is the very record that
        // met the condition. The size is tested first to keep the index valid.
        db_.GetDeviceList(list);
        return list.size() == 1 && list[0].checkState == 1;
    }));

    // After the user logs in, the check reads the device's identity.
    DeviceCtrler ctrler(&db_);
    // The record still has no MAC, so table and controller have to find it by its service address
    // or IP address.
    ctrler.SetCredentials(list[0], L"admin", L"secret");
    ctrler.RequestCheck(list[0]);
    EXPECT_TRUE(WaitUntil([&] {
        db_.GetDeviceList(list);
        return list.size() == 1 && list[0].checkState == 0;
    }));
    EXPECT_EQ(list[0].GetMacAddress(), L"00:1A:2B:3C:4D:5E");
    EXPECT_EQ(list[0].modelName, L"FC-2000");
    // The port comes from what the device says about itself: its service is bound to port 80, yet
    // the record ends up with 8080.
    EXPECT_EQ(list[0].httpPort, 8080);
    EXPECT_EQ(list[0].protocolFlags, 1);
    checker.Stop();
    finder.Stop();
}

// The device runs at one address and advertises another, 10.31.1.77. No checker is needed, because
// the answer has to be dropped before a record exists.
TEST_F(DeviceNetwork, ProbeMatchNamingAnotherHostIsIgnored) {
    StartInDevice(onvif_, {testsupport::SourcePath("tests/fakes/onvif_device.py"), "--wsd", "d0", "--record",
                           dir_.File("onvif.txt"), "--xaddr", "http://10.31.1.77/onvif/device_service"});
    NetnsLab::ClientScope scope(Lab());
    ASSERT_TRUE(scope.Entered() && testsupport::InsideTestNamespace());
    DeviceFinder finder(&db_, DeviceSettings{}, models_);
    ASSERT_TRUE(finder.Start(DiscoveryOnvif));
    // The device answers the first probe at once; give it time to arrive and be parsed.
    ASSERT_TRUE(WaitUntil(
        [&] { return testsupport::ReadFile(dir_.File("onvif.txt")).find("TX ") != std::string::npos; }));
    // An absence cannot be polled for. The recorded "TX " proves that an answer was sent, so an
    // empty table after this pause means it was rejected and not merely late.
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(db_.Count(), 0u);
    finder.Stop();
}

}  // namespace device_network_test
