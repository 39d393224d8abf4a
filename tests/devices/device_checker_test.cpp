// Status checks against simulated devices on loopback (tests/fakes/device_http.py).

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/devices/device_checker.h"
#include "tests/support/device_http_fake.h"
#include "tests/support/netns.h"
#include "tests/support/process.h"
#include "tests/support/wait_until.h"

namespace device_checker_test {

using namespace devices;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

using testsupport::WaitUntil;

using Request = testsupport::DeviceHttpRequest;

// Gives each test a database with the spec attached, a checker that works on both, and a temporary
// directory for the fake's device list and request record. Most tests start the fake, build a
// record with Device and run one check on it through Check.
class Checker : public ::testing::Test {
protected:
    void SetUp() override {
        db_.Attach(&spec_);
        checker_ = std::make_unique<DeviceChecker>(&db_, &spec_);
    }
    void TearDown() override {
        // Stop comes before Detach so that no check is still using the database and spec while
        // they are taken apart. It also runs for tests that never called Start or have already
        // stopped the checker, so it has to accept both.
        checker_->Stop();
        db_.Detach(&spec_);
    }

    // Starts the fake with the given device list; returns the ports in order.
    std::vector<int> StartDevices(const std::string& json) {
        testsupport::WriteFile(dir_.File("devices.json"), json);
        std::vector<int> ports;
        fake_ = testsupport::StartDeviceHttp(dir_.File("devices.json"), dir_.File("record.txt"), {}, ports);
        // ASSERT_ macros return without a value, so they cannot be used in a function that returns
        // the ports. Callers that index several ports assert the size themselves.
        EXPECT_FALSE(ports.empty()) << fake_->Log();
        return ports;
    }

    // The record is read again on each call, so a test can compare counts taken before and after a
    // check.
    std::vector<Request> Requests() { return testsupport::ReadDeviceHttpRecord(dir_.File("record.txt")); }

    DeviceCommonInfo Device(const std::wstring& mac, const std::wstring& key, int port,
                            const char* user = "admin", const char* password = "qwilt") {
        DeviceCommonInfo d;
        d.SetMacAddress(mac);
        d.addresses[0] = L"127.0.0.1";
        d.modelType = d.classKey = key;
        d.httpPort = port;
        // Bit 1 selects HTTP and bit 2 HTTPS; tests that need HTTPS or both set the flags to 2 or
        // 3 afterwards.
        d.protocolFlags = 1;
        d.SetUserName(user);
        d.SetPassword(password);
        return d;
    }

    // Runs one check directly, without Start or the rounds. The passed record is const, so the
    // outcome is read back from the database. The generation is taken after Add, so the check runs
    // against the table as it stands with the device in it.
    DeviceCommonInfo Check(const DeviceCommonInfo& d) {
        db_.Add(d);
        checker_->RunCheck(d, db_.Generation());
        DeviceCommonInfo out;
        db_.Find(d, out);
        return out;
    }

    // Members are destroyed in reverse order: the fake goes before the directory holding its
    // files, and the checker before the database and spec it points to.
    DeviceInfoDB db_;
    VXDeviceSpec spec_;
    std::unique_ptr<DeviceChecker> checker_;
    testsupport::TempDir dir_;
    std::unique_ptr<testsupport::ChildProcess> fake_;
};

TEST_F(Checker, StatesByFamilyAndAnswer) {
    auto ports = StartDevices(R"([
        {"config": "model=VX-102\n"},
        {"config": "model=VX-102\n", "status": {"/system/network.php": 500}},
        {"user": "a&b", "password": "p w=&%"},
        {"status": {"/setup.php": 500}},
        {"status": {"/setup.cgi": 500}},
        {"config": "model=QV-7101\n"}
    ])");
    ASSERT_EQ(ports.size(), 6u);
    struct Case {
        const char* what;
        DeviceCommonInfo device;
        // The states are -1 for not yet checked, 0 for accepted, 1 for a refused account and 2 for
        // a failed check.
        int before, after;
    };
    // The two 500 rows for Quorrin and Quorrin2 both start at 1, so that keeping the state (1) and
    // failing (2) give different results. In the last row the port has no listener, so the
    // connection itself fails.
    std::vector<Case> cases = {
        {"Pardeen2 accepted", Device(L"00:C7:F2:00:00:01", L"Pardeen2", ports[0]), -1, 0},
        {"Pardeen2 wrong account", Device(L"00:C7:F2:00:00:02", L"Pardeen2", ports[0], "admin", "no"), -1, 1},
        {"Pardeen2 500", Device(L"00:C7:F2:00:00:03", L"Pardeen2", ports[1]), -1, 2},
        {"Wistra accepted", Device(L"00:C7:F2:00:00:04", L"Wistra", ports[2], "a&b", "p w=&%"), -1, 0},
        {"Wistra res=e", Device(L"00:C7:F2:00:00:05", L"Wistra", ports[2], "a&b", "wrong"), -1, 1},
        {"Quorrin 500 keeps its state", Device(L"00:C7:F2:00:00:06", L"Quorrin", ports[3]), 1, 1},
        {"Quorrin2 500 fails", Device(L"00:C7:F2:00:00:07", L"Quorrin2", ports[4]), 1, 2},
        {"Quorrin wrong account", Device(L"00:C7:F2:00:00:08", L"Quorrin", ports[5], "x", "y"), -1, 1},
        {"Quorrin accepted", Device(L"00:C7:F2:00:00:09", L"Quorrin", ports[5]), -1, 0},
        {"nobody listens", Device(L"00:C7:F2:00:00:0A", L"Pardeen", testsupport::FreeTcpPort()), -1, 2},
    };
    for (Case& c : cases) {
        c.device.checkState = c.before;
        DeviceCommonInfo out = Check(c.device);
        EXPECT_EQ(out.checkState, c.after) << c.what;
        EXPECT_FALSE(out.checkPending) << c.what;
    }
    // The Wistra account went in the form body, encoded, never in a URL.
    bool sawForm = false;
    for (const Request& r : Requests()) {
        // The recorded path includes the query string, so this would also catch a password sent as
        // a URL parameter.
        EXPECT_EQ(r.path.find("pwd"), std::string::npos) << r.path;
        if (r.path == "/admin/network.html") {
            EXPECT_EQ(r.method, "POST");
            // The account "a&b" must arrive as a%26b and the password "p w=&%" as p%20w%3D%26%25,
            // with the blank as %20 and not as a plus sign. Left raw, the & and = would split the
            // form fields. The row with the wrong password posts to the same path, so one matching
            // body among the requests is enough.
            sawForm = sawForm || r.body == "app=get&user=a%26b&pwd=p%20w%3D%26%25";
        }
    }
    EXPECT_TRUE(sawForm);
}

TEST_F(Checker, ProtocolChoice) {
    auto ports = StartDevices(R"([{}])");
    DeviceCommonInfo both = Device(L"00:C7:F2:00:01:01", L"Pardeen", ports[0]);
    both.protocolFlags = 3;
    both.httpsPort = testsupport::FreeTcpPort();  // nothing there: HTTPS must not be used
    EXPECT_EQ(Check(both).checkState, 0);
    DeviceCommonInfo neither = Device(L"00:C7:F2:00:01:02", L"Pardeen", ports[0]);
    neither.protocolFlags = 0;
    // State 2 alone could also come from a failed connection. The unchanged request count shows
    // that with no protocol enabled nothing is sent at all.
    size_t before = Requests().size();
    EXPECT_EQ(Check(neither).checkState, 2);
    EXPECT_EQ(Requests().size(), before);
}

TEST_F(Checker, ConfigurationGivesTheFamilyAndCapabilities) {
    auto ports = StartDevices(R"([
        {"config": "model=QV-7299\nmodel_type=PNVR\ntcp_stream_port=7001\noptions=CAM_MOD_UPDATE,PTZ_MOD_UPDATE\nvca_option=VCA_UPDATE\n"}
    ])");
    // The family name is unknown, so it has to come from the device's configuration: model QV-7299
    // with type PNVR makes it Quorrin2, and both modelType and classKey are rewritten.
    DeviceCommonInfo d = Device(L"00:C7:F2:00:02:01", L"UnknownModel", ports[0]);
    DeviceCommonInfo out = Check(d);
    EXPECT_EQ(out.modelType, L"Quorrin2");
    EXPECT_EQ(out.classKey, L"Quorrin2");
    EXPECT_EQ(out.checkState, 0);
    EXPECT_TRUE(out.cameraModuleUpgrade);
    EXPECT_TRUE(out.ptzModuleUpgrade);
    EXPECT_TRUE(out.analyticsUpgrade);
    EXPECT_EQ(out.streamPort, 7001);
    KeyValueMap cached;
    // The configuration is also kept in the spec under the MAC address, where later lookups can
    // find it.
    ASSERT_TRUE(spec_.Find(d.GetMacAddress(), cached));
    EXPECT_EQ(cached.Get(L"model_type"), L"PNVR");
    // A request for setup.cgi shows that the check went on as the family just learned, since the
    // record began with a name that has no such page.
    bool setupCgi = false;
    for (const Request& r : Requests())
        setupCgi = setupCgi || r.path == "/setup.cgi?setup_code=1040100";
    EXPECT_TRUE(setupCgi);
}

TEST_F(Checker, CrLfConfigurationLinesGiveTheSameFamilyAndValues) {
    // The second configuration has a blank line before tcp_stream_port, so a parser that stopped
    // there would miss port 7002.
    auto ports = StartDevices(R"([
        {"config": "model=QV-7101\r\nmodel_type=N1\r\n"},
        {"config": "model=QV-7299\r\nmodel_type=PNVR\r\n\r\ntcp_stream_port=7002\r\n"}
    ])");
    ASSERT_EQ(ports.size(), 2u);
    const struct {
        const wchar_t* mac;
        const wchar_t* family;
        const wchar_t* model;
    } cases[] = {{L"00:C7:F2:00:02:11", L"Quorrin", L"QV-7101"},
                 {L"00:C7:F2:00:02:12", L"Quorrin2", L"QV-7299"}};
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        DeviceCommonInfo d = Device(cases[i].mac, L"UnknownModel", ports[i]);
        DeviceCommonInfo out = Check(d);
        EXPECT_EQ(out.modelType, cases[i].family);
        EXPECT_EQ(out.checkState, 0);
        KeyValueMap cached;
        ASSERT_TRUE(spec_.Find(d.GetMacAddress(), cached));
        // A carriage return left on the value would make it "QV-7101\r" and fail this comparison.
        EXPECT_EQ(cached.Get(L"model"), cases[i].model);
        // Only the second configuration names a stream port.
        if (i == 1) {
            EXPECT_EQ(out.streamPort, 7002);
        }
    }
}

TEST_F(Checker, HttpsOnlyDeviceWithSelfSignedCertificate) {
    // This must be set before the check makes its first TLS connection. It changes the environment
    // of the whole process, so it stays in force for tests that run later.
    setenv("XDG_DATA_HOME", dir_.Path().c_str(), 1);  // the first-use pin goes here
    // Needs the openssl program. The -nodes option leaves the key unencrypted, so the fake can
    // load it without a passphrase.
    ASSERT_EQ(
        testsupport::RunProgram({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                                 "ec_paramgen_curve:prime256v1", "-nodes", "-subj", "/CN=device", "-days",
                                 "2", "-keyout", dir_.File("key.pem"), "-out", dir_.File("cert.pem")}),
        0);
    testsupport::WriteFile(dir_.File("devices.json"), R"([{"https": true}])");
    std::vector<int> ports;
    fake_ = testsupport::StartDeviceHttp(
        dir_.File("devices.json"), dir_.File("record.txt"),
        {"--tls-cert", dir_.File("cert.pem"), "--tls-key", dir_.File("key.pem")}, ports);
    ASSERT_EQ(ports.size(), 1u) << fake_->Log();
    const int port = ports[0];
    DeviceCommonInfo d = Device(L"00:C7:F2:00:05:01", L"Pardeen3", 0);
    // With only the HTTPS bit set and the HTTP port at 0, state 0 can be reached only over TLS.
    d.protocolFlags = 2;
    d.httpsPort = port;
    EXPECT_EQ(Check(d).checkState, 0);
    ASSERT_FALSE(Requests().empty());
    EXPECT_EQ(Requests().back().path, "/config.txt");
}

TEST_F(Checker, LinkLocalFallback) {
    // The device answers on ::1 only; its wired address (127.0.0.1, same port) refuses.
    auto ports = StartDevices(R"([{"bind": "::1"}])");
    DeviceCommonInfo d = Device(L"00:C7:F2:00:03:01", L"Pardeen", ports[0]);
    d.addresses[2] = L"::1";
    DeviceCommonInfo out = Check(d);
    EXPECT_EQ(out.activeAddressIndex, 2);
    EXPECT_EQ(out.checkState, 0);
}

TEST_F(Checker, OnvifDeviceIdentityAndPorts) {
    testsupport::WriteFile(dir_.File("onvif.json"), R"({
        "interfaces": [{"token": "eth0", "Enabled": true, "Name": "eth0", "HwAddress": "001a2b3c4d5f",
                        "IPv4": {"Enabled": true, "DHCP": false, "Manual": [["127.0.0.1", 8]]}}],
        "protocols": [{"Name": "HTTP", "Enabled": false, "Port": [80]},
                      {"Name": "HTTPS", "Enabled": true, "Port": [8443]}]})");
    fake_ = std::make_unique<testsupport::ChildProcess>(std::vector<std::string>{
        testsupport::Python(), testsupport::SourcePath("tests/fakes/onvif_device.py"), "--port", "0",
        "--record", dir_.File("onvif.txt"), "--config", dir_.File("onvif.json")});
    // The fake is given port 0, so the system picks a free one and the test learns it from the
    // log. Waiting for "port=" also makes sure the fake is up before the check.
    ASSERT_TRUE(WaitUntil([&] { return fake_->Log().find("port=") != std::string::npos; })) << fake_->Log();
    std::string log = fake_->Log();
    std::string url = "http://127.0.0.1:" + std::to_string(std::stoi(log.substr(log.find("port=") + 5))) +
                      "/onvif/device_service";
    // Built without the Device helper, so MAC address, model and ports start unset and whatever
    // appears later came from the device. The database must still find the record once the check
    // has given it a MAC address.
    DeviceCommonInfo d;
    d.onvif = 1;
    d.onvifServiceUrl = std::wstring(url.begin(), url.end());
    d.addresses[0] = L"127.0.0.1";
    d.activeAddressIndex = 0;
    d.SetUserName("admin");
    d.SetPassword("wrong");
    DeviceCommonInfo out = Check(d);
    EXPECT_EQ(out.checkState, 1);
    // A refused login must not leave half an identity behind.
    EXPECT_EQ(out.GetMacAddress(), L"");
    d.SetPassword("secret");
    // Drops the record that still holds the wrong password and state 1, so the second check starts
    // afresh.
    db_.RemoveAll({});
    out = Check(d);
    EXPECT_EQ(out.checkState, 0);
    // The fake reports 001a2b3c4d5f; the stored form is upper case with colons.
    EXPECT_EQ(out.GetMacAddress(), L"00:1A:2B:3C:4D:5F");
    EXPECT_EQ(out.modelName, L"FC-2000");
    EXPECT_EQ(out.firmwareVersion, L"1.2.3");
    EXPECT_EQ(out.name, L"fakecam");
    EXPECT_EQ(out.httpsPort, 8443);
    EXPECT_EQ(out.httpPort, 80);
    // HTTP is disabled on the device and HTTPS enabled, so only bit 2 is set. The HTTP port is
    // still stored as 80, while the video port follows the enabled protocol, 8443.
    EXPECT_EQ(out.protocolFlags, 2);
    EXPECT_EQ(out.videoPort, 8443);

    // A check that began with the old account ends after the user gave the right one:
    // its refusal is not the new account's answer, and the device stays pending.
    db_.RemoveAll({});
    db_.Add(d);
    DeviceCommonInfo before = d;
    before.SetPassword("wrong");
    // Calls RunCheck directly, because Check would first add the record with the wrong password.
    // The database holds "secret" while the check carries "wrong", as if the user had changed it
    // in between.
    checker_->RunCheck(before, db_.Generation());
    ASSERT_TRUE(db_.Find(d, out));
    EXPECT_EQ(out.checkState, -1);
    EXPECT_TRUE(out.checkPending);
    EXPECT_EQ(out.GetPassword(), "secret");
}

// A device that last answered gets the short time-out and one that failed the long one. Ostrel
// gets the long one even in state 0, so the family outweighs a good state.
TEST(CheckerTimeouts, ByStateAndFamily) {
    DeviceInfoDB db;
    VXDeviceSpec spec;
    DeviceChecker checker(&db, &spec);
    DeviceCommonInfo d;
    d.modelType = L"Pardeen";
    d.checkState = 0;
    EXPECT_EQ(checker.TimeoutFor(d), 3000u);
    d.checkState = 2;
    EXPECT_EQ(checker.TimeoutFor(d), 10000u);
    d.checkState = 0;
    d.modelType = L"Ostrel";
    EXPECT_EQ(checker.TimeoutFor(d), 10000u);
}

// A round is as long as its last check, so the checks that may wait for the long
// time-out go first, then the ones not known to answer; table order within each.
TEST(CheckerRoundOrder, LongestPossibleChecksFirst) {
    DeviceInfoDB db;
    VXDeviceSpec spec;
    DeviceChecker checker(&db, &spec);
    struct Row {
        const wchar_t* name;
        const wchar_t* model;
        int state;
    };
    const std::vector<Row> table = {
        {L"answered", L"Pardeen", 0},   {L"new", L"Pardeen", -1},      {L"ostrel-ok", L"Ostrel", 0},
        {L"failed", L"Pardeen", 2},     {L"answered-2", L"Wistra", 0}, {L"login", L"Pardeen", 1},
        {L"ostrel-new", L"Ostrel", -1},
    };
    std::vector<DeviceCommonInfo> records;
    for (const Row& row : table) {
        DeviceCommonInfo d;
        d.name = row.name;
        d.modelType = row.model;
        d.checkState = row.state;
        records.push_back(d);
    }
    // The pointers are taken only after all records are in, since a growing vector would move them
    // and leave the pointers dangling.
    std::vector<const DeviceCommonInfo*> selection;
    for (const DeviceCommonInfo& d : records)
        selection.push_back(&d);
    checker.OrderLongestFirst(selection);
    std::vector<std::wstring> order;
    for (const DeviceCommonInfo* d : selection)
        order.push_back(d->name);
    // The long time-out applies to ostrel-ok, failed and ostrel-new. Of these, ostrel-ok is known
    // to answer and so drops behind the other two. Among the short ones, new and login come before
    // the two that answered. Ties keep table order, so the sort has to be stable.
    const std::vector<std::wstring> expected = {L"failed", L"ostrel-new", L"ostrel-ok", L"new",
                                                L"login",  L"answered",   L"answered-2"};
    EXPECT_EQ(order, expected);
}

TEST_F(Checker, RoundsQueueOneJobPerDeviceAndStopWritesNothingMore) {
    auto ports = StartDevices(R"([{"mode": "slow", "delay": 1.5}, {}])");
    // A short pause lets several rounds pass while the slow device is still holding back its
    // answer.
    checker_->SetRoundPause(50ms);
    DeviceCommonInfo slow = Device(L"00:C7:F2:00:04:01", L"Pardeen", ports[0]);
    DeviceCommonInfo quick = Device(L"00:C7:F2:00:04:02", L"Pardeen", ports[1]);
    db_.Add(slow);
    db_.Add(quick);
    checker_->Start();
    DeviceCommonInfo out;
    // The quick device reaching state 0 shows that the slow one does not hold up the others.
    ASSERT_TRUE(WaitUntil([&] { return db_.Find(quick, out) && out.checkState == 0; }));
    // Four rounds give the slow device several chances to be queued again, which the request count
    // below would show.
    ASSERT_TRUE(WaitUntil([&] { return checker_->Rounds() >= 4; }));
    size_t slowRequests = 0;
    for (const Request& r : Requests())
        slowRequests += r.address.find(std::to_string(ports[0])) != std::string::npos;
    EXPECT_EQ(slowRequests, 1u);  // the first check is still running: later rounds queued nothing
    auto begun = Clock::now();
    // Stop returns true when it ends a running checker and false when there is nothing left to
    // stop, as the second call below shows.
    EXPECT_TRUE(checker_->Stop());
    EXPECT_LT(Clock::now() - begun, 5s);
    db_.Find(slow, out);
    // The record still has the state it was added with, so a check caught by Stop neither stores a
    // result nor clears the pending mark.
    EXPECT_EQ(out.checkState, -1);  // its answer came after the stop
    EXPECT_TRUE(out.checkPending);
    EXPECT_FALSE(checker_->Stop());
}

}  // namespace device_checker_test
