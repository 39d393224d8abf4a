// Connecting the PTZ remote: the same request plain, through tinyproxy and over
// TLS; the fixed window losing its close button; a failed connection that
// leaves a usable window whose commands fail; the account in the legacy
// encoding; and the plug-in's keep-alive on the remote's idle connection.

#include "tests/plugin_ptz_remote/remote_fixture.h"

#include "platform/text/text.h"
#include "tests/ptz/keepalive_clock.h"

#include <cstdlib>

namespace remote_connection_test {

using namespace remote_test;

class RemoteConnection : public RemoteFixture {};

std::string UpRequest(const std::string& authorization) {
    return "GET /ptz/control.php?ch=1&pspd=4&tspd=4&move=up HTTP/1.1\r\nAccept: */*\r\n"
           "User-Agent: Ventora4 Analytics CSwivantIV\r\nHost: 127.0.0.1\r\n" +
           authorization + "Connection: Keep-Alive\r\n\r\n";
}

// admin:1234
const std::string kBasic = "Authorization: Basic YWRtaW46MTIzNA==\r\n";

TEST_F(RemoteConnection, PlainThroughProxiesAndOverTlsTheDeviceGetsTheSameRequest) {
    setenv("XDG_DATA_HOME", dir_.Path().c_str(), 1);  // the pinned certificate stays in the test's folder
    Certificate certificate(dir_);
    PtzDevice tlsDevice(dir_, PtzDevice::Options{"ok", &certificate, 0});
    Tinyproxy open(dir_, {Device().Port()});
    Tinyproxy guarded(dir_, {Device().Port()}, "puser ppass");
    const struct {
        const char* name;
        std::function<void(RemoconConnectInfo&)> set;
        const PtzDevice* device;
    } cases[] = {
        {"direct", [](RemoconConnectInfo&) {}, &Device()},
        {"open proxy",
         [&](RemoconConnectInfo& i) {
             i.proxyHost = QStringLiteral("127.0.0.1");
             i.proxyPort = open.Port();
         },
         &Device()},
        {"proxy with an account",
         [&](RemoconConnectInfo& i) {
             i.proxyHost = QStringLiteral("127.0.0.1");
             i.proxyPort = guarded.Port() | 0x10000;  // only the low 16 bits count
             i.proxyUser = QStringLiteral("puser");
             i.proxyPassword = QStringLiteral("ppass");
         },
         &Device()},
        {"TLS",
         [&](RemoconConnectInfo& i) {
             i.https = 1;
             i.port = tlsDevice.Port();
         },
         &tlsDevice},
    };
    int plainRequests = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RemoconConnectInfo info = DeviceInfo();
        c.set(info);
        auto remote = Open(info, &owner_);
        EXPECT_EQ(remote->Client()->IsConnected(), 1);
        EXPECT_EQ(remote->Client()->CgiPath(), "/ptz/control.php");
        EXPECT_EQ(remote->DoPtzControl(PTZ_UP, 0, 4, 4), 0);
        const int n = c.device == &tlsDevice ? 1 : ++plainRequests;
        EXPECT_EQ(c.device->Request(n), UpRequest(kBasic)) << open.Log() << guarded.Log();
    }
    EXPECT_NE(
        testsupport::ReadFile(dir_.Path() + "/" + program_invocation_short_name + "/pinned-certificates"),
        "");

    // A proxy that wants an account refuses the remote without one; TLS to a plain device fails its
    // handshake.
    const struct {
        const char* name;
        std::function<void(RemoconConnectInfo&)> set;
    } refused[] = {
        {"proxy without the account",
         [&](RemoconConnectInfo& i) {
             i.proxyHost = QStringLiteral("127.0.0.1");
             i.proxyPort = guarded.Port();
         }},
        {"TLS to a plain device", [](RemoconConnectInfo& i) { i.https = 1; }},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        RemoconConnectInfo info = DeviceInfo();
        c.set(info);
        CSetupPTZRemocon remote(&owner_, nullptr);
        remote.Create();
        EXPECT_EQ(remote.Connect(info), 1);
        EXPECT_EQ(remote.Client()->IsConnected(), 0);
    }
}

TEST_F(RemoteConnection, AFixedWindowLosesItsCloseButtonOnceConnected) {
    for (int fixed : {0, 1}) {
        SCOPED_TRACE(fixed);
        RemoconConnectInfo info = DeviceInfo();
        info.fixedWindow = fixed;
        auto remote = Open(info, &owner_);
        EXPECT_EQ(static_cast<bool>(remote->windowFlags() & Qt::WindowCloseButtonHint), fixed == 0);
        EXPECT_EQ(static_cast<bool>(remote->windowFlags() & Qt::WindowSystemMenuHint), fixed == 0);
        EXPECT_TRUE(remote->isVisible());
        EXPECT_EQ(remote->windowTitle(), "PTZ Control");
    }
    // A failed connection keeps the window as it was.
    RemoconConnectInfo info = DeviceInfo();
    info.fixedWindow = 1;
    info.port = testsupport::FreeTcpPort();
    CSetupPTZRemocon remote(&owner_, nullptr);
    remote.Create();
    EXPECT_EQ(remote.Connect(info), 1);
    EXPECT_TRUE(remote.windowFlags() & Qt::WindowCloseButtonHint);
}

TEST_F(RemoteConnection, AFailedConnectionLeavesAWindowWhoseCommandsFail) {
    Owner owner;
    CSetupPTZRemocon remote(&owner, nullptr);
    remote.Create();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&remote));
    RemoconConnectInfo info = DeviceInfo();
    info.port = testsupport::FreeTcpPort();  // nobody listens
    EXPECT_EQ(remote.Connect(info), 1);
    EXPECT_EQ(remote.Client()->IsConnected(), 0);
    EXPECT_EQ(remote.DoPtzControl(PTZ_UP, 0, 4, 4), -1);
    EXPECT_EQ(remote.DoPtzControl(PTZ_PRESET_SAVE, 3, 4, 4), -1);
    EXPECT_EQ(remote.DoPtzControl(PTZ_RAP, 0, 4, 4), 0) << "no query, nothing to fail";
    // The window still works: a hold and a click go nowhere and tell nobody.
    Press(remote.ControlPage(), CSetupPTZControl::kIdUp);
    EXPECT_TRUE(remote.ControlPage()->IsHeld());
    Release(remote.ControlPage(), CSetupPTZControl::kIdUp);
    EXPECT_FALSE(remote.ControlPage()->IsHeld());
    Click(remote.ControlPage(), CSetupPTZControl::kIdPresetSave);
    EXPECT_TRUE(owner.messages.empty());
    EXPECT_TRUE(remote.isVisible());
    EXPECT_TRUE(Device().Requests().empty());
}

TEST_F(RemoteConnection, TheAccountGoesInTheLegacyEncoding) {
    const struct {
        const char* encoding;
        const char* basic;  // of "admin\u00e9:1234" in that encoding
    } cases[] = {
        {"UTF-8", "YWRtaW7DqToxMjM0"},       // admin C3 A9 :1234
        {"ISO-8859-1", "YWRtaW7pOjEyMzQ="},  // admin E9 :1234
    };
    const std::string before = platform::text::LegacyEncoding();
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.encoding);
        ASSERT_TRUE(platform::text::SetLegacyEncoding(c.encoding));
        RemoconConnectInfo info = DeviceInfo();
        info.user = QStringLiteral("admin\u00e9");
        auto remote = Open(info, &owner_);
        EXPECT_EQ(remote->DoPtzControl(PTZ_UP, 0, 4, 4), 0);
        EXPECT_EQ(Device().Request(++n), UpRequest(std::string("Authorization: Basic ") + c.basic + "\r\n"));
    }
    platform::text::SetLegacyEncoding(before);
}

TEST_F(RemoteConnection, AnIdleRemoteIsKeptAliveUntilItIsClosed) {
    auto& registry = plugin_ptz::PluginKeepAliveRegistry();
    QuickRegistry quick(registry);
    auto remote = Open();
    CSwivantIV* client = remote->Client();
    EXPECT_TRUE(registry.Threads().Contains(client));
    ASSERT_EQ(remote->DoPtzControl(PTZ_HOME, 0, 4, 4), 0);
    quick.Start();
    quick.At(20);
    EXPECT_TRUE(KeepAlives(Device()).empty()) << "idle for less than 30 s";
    quick.At(31);
    quick.At(32);
    EXPECT_EQ(KeepAlives(Device()), std::vector<std::string>{"1 " + KeepAliveAt(31)});
    EXPECT_EQ(Device().Request(2), KeepAliveAt(31) +
                                       "\r\nAccept: */*\r\nUser-Agent: Ventora4 Analytics CSwivantIV\r\n"
                                       "Host: 127.0.0.1\r\n" +
                                       kBasic + "Connection: Keep-Alive\r\n\r\n");
    remote.reset();
    EXPECT_FALSE(registry.Threads().Contains(client));
}

// A device that closes the kept connection (here at the keep-alive, as one
// that drops idle connections leaves it): the next command goes on a new
// connection; one that cannot be sent says so in the window's title.
TEST_F(RemoteConnection, ACommandAfterTheDeviceClosedTheConnectionGoesOnANewOneOrSaysItFailed) {
    auto& registry = plugin_ptz::PluginKeepAliveRegistry();
    QuickRegistry quick(registry);
    Restart("refuse-keepalive");
    auto remote = Open();
    const QString title = remote->windowTitle();
    ASSERT_EQ(remote->DoPtzControl(PTZ_HOME, 0, 4, 4), 0);
    quick.Start();
    quick.At(31);
    quick.At(32);
    ASSERT_EQ(KeepAlives(Device()).size(), 1u);
    EXPECT_EQ(remote->Client()->IsConnected(), 0) << "the failed keep-alive disconnected the client";
    EXPECT_EQ(remote->DoPtzControl(PTZ_UP, 0, 4, 4), 0);
    EXPECT_EQ(remote->DoPtzControl(PTZ_STOP, 0, 4, 4), 0);
    const std::vector<std::string> lines = Device().Requests();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[2].substr(0, 2), "2 ") << lines[2];
    EXPECT_NE(lines[2].find("move=up"), std::string::npos) << lines[2];
    EXPECT_EQ(lines[3].substr(0, 2), "2 ") << lines[3];
    EXPECT_EQ(remote->windowTitle(), title);

    // The device gone: nothing is sent, and the window says so until a command goes again.
    Restart("ok");
    RemoconConnectInfo elsewhere = DeviceInfo();
    elsewhere.port = testsupport::FreeTcpPort();
    EXPECT_EQ(remote->Connect(elsewhere), 1);
    EXPECT_EQ(remote->DoPtzControl(PTZ_UP, 0, 4, 4), -1);
    EXPECT_EQ(remote->windowTitle(), title + CSetupPTZRemocon::kNotSentTitle);
    EXPECT_EQ(remote->Connect(DeviceInfo()), 0);
    EXPECT_EQ(remote->DoPtzControl(PTZ_UP, 0, 4, 4), 0);
    EXPECT_EQ(remote->windowTitle(), title);
}

// A device that closes an idle kept connection before the keep-alive comes:
// the next press goes out on a new connection, none is lost.
TEST_F(RemoteConnection, APressAfterTheDeviceClosedAnIdleConnectionGoesOnANewOne) {
    Restart("close-first");
    auto remote = Open();
    const QString title = remote->windowTitle();
    ASSERT_EQ(remote->DoPtzControl(PTZ_UP, 0, 4, 4), 0);
    ASSERT_TRUE(Device().Closed(1));
    EXPECT_EQ(remote->DoPtzControl(PTZ_UP, 0, 4, 4), 0);
    EXPECT_EQ(remote->DoPtzControl(PTZ_STOP, 0, 4, 4), 0);
    const std::vector<std::string> lines = Device().Requests();
    ASSERT_EQ(lines.size(), 3u);
    for (size_t i : {1u, 2u})
        EXPECT_EQ(lines[i].substr(0, 2), "2 ") << lines[i];
    EXPECT_NE(lines[1].find("move=up"), std::string::npos) << lines[1];
    EXPECT_NE(lines[2].find("move=stop"), std::string::npos) << lines[2];
    EXPECT_EQ(remote->windowTitle(), title);
}

}  // namespace remote_connection_test
