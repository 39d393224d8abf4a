// CSwivant on an HTTP PTZ CGI (tests/fakes/ptz_cgi_device.py), plain and
// over TLS: each action's query with the kept channel and speeds, actions
// without a query, failures that close the device, and Reconnect.

#include <cstdlib>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ptz/device/swivant.h"
#include "tests/ptz/http_peers.h"

using namespace ptz_test;

namespace swivant_http_test {

const char kPath[] = "/ptz/control.php";

std::string RequestLine(const std::string& query) {
    return "GET /ptz/control.php?" + query + " HTTP/1.1";
}

_connect_info HttpInfo(uint16_t port, EnumPtzProtocolID id, const char* user, const char* password) {
    _connect_info info;
    info.host = "127.0.0.1";
    info.port = port;
    info.protocol_id = id;
    info.cgi_path = kPath;
    info.user = user;
    info.password = password;
    return info;
}

// The request lines the device saw, without their connection numbers.
std::vector<std::string> RequestLines(const PtzDevice& device) {
    std::vector<std::string> lines;
    for (const std::string& r : device.Requests())
        lines.push_back(r.substr(r.find(' ') + 1));
    return lines;
}

TEST(SwivantHttp, ActionsBecomeQueriesWithTheKeptChannelAndSpeeds) {
    struct Step {
        EnumPtzAction action;
        int value;
        unsigned channel;
        std::string query;  // empty: nothing is sent
        int result = 0;
    };
    const Step steps[] = {
        {PTZ_UP, 0, 0, "ch=1&pspd=4&tspd=4&move=up"},
        {PTZ_DOWN, 7, 0, "ch=1&pspd=7&tspd=4&move=down"},    // a value replaces the pan speed
        {PTZ_RIGHT, 9, 0, "ch=1&pspd=7&tspd=9&move=right"},  // and the tilt speed
        {PTZ_MENU_ALARM, 0, 3, "ch=3&menu=alarm"},           // channel 3 from now on
        {PTZ_STOP, 0, 0, "ch=3&move=stop"},
        {PTZ_PRESET_GO, 5, 0, "ch=3&preset=5"},
        {PTZ_UP_LEFT, 0, 0, "ch=3&move=upleft&pspd=7&tspd=9"},
        {PTZ_CTRL, 1, 0, "ch=3&ctrl=1"},
        {PTZ_RAP, 0, 0, ""},
        {PTZ_SHORTCUT_OFF, 2, 0, "ch=3&shortcut_off=2"},
        {static_cast<EnumPtzAction>(43), 0, 0, "", -1},  // no such action: a failure, and the device stays
        {PTZ_SMART_FOCUS, 0, 0, "ch=3&smartfocus=start"},
    };
    TempDir dir;
    PtzDevice device(dir);
    CSwivant ptz;
    const _connect_info info = HttpInfo(device.Port(), PTZ_HTTP, "admin", "1234");
    ASSERT_EQ(ptz.InitializePtz(&info), 1) << device.Log();
    EXPECT_EQ(ptz.GetPanSpeed(), 4);
    EXPECT_EQ(ptz.GetTiltSpeed(), 4);
    std::vector<std::string> expected;
    for (const Step& s : steps) {
        EXPECT_EQ(ptz.DoPtzControl(s.action, s.value, s.channel), s.result) << s.action;
        EXPECT_EQ(ptz.IsInitialized(), 1) << s.action;
        if (!s.query.empty()) expected.push_back(RequestLine(s.query));
    }
    EXPECT_EQ(RequestLines(device), expected);
    EXPECT_EQ(device.Request(1),
              "GET /ptz/control.php?ch=1&pspd=4&tspd=4&move=up HTTP/1.1\r\nAccept: */*\r\n"
              "User-Agent: Vardex PTZ2\r\nHost: 127.0.0.1\r\n"
              "Authorization: Basic YWRtaW46MTIzNA==\r\nConnection: Keep-Alive\r\n\r\n");
    EXPECT_EQ(ptz.GetChannel(), 3u);

    // Script-only operations do nothing here.
    ptz.SetOsdMode();
    EXPECT_EQ(ptz.GetPanSpeed(), 7);
    EXPECT_EQ(ptz.GetTiltSpeed(), 9);
    unsigned short pan = 0, tilt = 0, zoom = 0;
    EXPECT_EQ(ptz.SetDomeID(1), -1);
    EXPECT_EQ(ptz.GetDomePosition(pan, tilt, zoom, 100), -1);
    EXPECT_EQ(ptz.IsInitialized(), 1);
}

TEST(SwivantHttp, ReconnectOpensANewConnectionWithTheSamePathAndAccount) {
    struct Case {
        const char *user, *password;
        std::string authorization;
    };
    const Case cases[] = {
        {"admin", "1234", "Authorization: Basic YWRtaW46MTIzNA==\r\n"},
        {"admin", "", "Authorization: Basic YWRtaW46\r\n"},  // an empty password is still an account
        {"admin", nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.authorization);
        TempDir dir;
        PtzDevice device(dir);
        CSwivant ptz;
        const _connect_info info = HttpInfo(device.Port(), PTZ_HTTP, c.user, c.password);
        ASSERT_EQ(ptz.InitializePtz(&info), 1) << device.Log();
        EXPECT_EQ(ptz.DoPtzControl(PTZ_STOP, 0, 2), 0);
        ASSERT_EQ(ptz.Reconnect(), 1);
        EXPECT_EQ(ptz.DoPtzControl(PTZ_STOP, 0, 0), 0);
        const std::string request =
            "GET /ptz/control.php?ch=2&move=stop HTTP/1.1\r\nAccept: */*\r\n"
            "User-Agent: Vardex PTZ2\r\nHost: 127.0.0.1\r\n" +
            c.authorization + "Connection: Keep-Alive\r\n\r\n";
        EXPECT_EQ(device.Request(1), request);
        EXPECT_EQ(device.Request(2), request);
        EXPECT_THAT(device.Requests(), ::testing::ElementsAre("1 " + RequestLine("ch=2&move=stop"),
                                                              "2 " + RequestLine("ch=2&move=stop")));
    }
}

TEST(SwivantHttp, TlsTheValueFormAndFailuresThatCloseTheDevice) {
    TempDir dir;
    setenv("XDG_DATA_HOME", dir.Path().c_str(), 1);
    Certificate certificate(dir);
    PtzDevice tlsDevice(dir, PtzDevice::Options{"ok", &certificate, 0});
    CSwivant ptz;
    const _connect_info tls = HttpInfo(tlsDevice.Port(), PTZ_HTTPS, "admin", "1234");
    ASSERT_EQ(ptz.InitializePtz(&tls), 1) << tlsDevice.Log();
    EXPECT_EQ(ptz.GetPanSpeed(), 4);
    EXPECT_EQ(ptz.DoPtzControl(PTZ_ZOOM_TELE, 0, 0), 0);
    EXPECT_THAT(tlsDevice.Requests(), ::testing::ElementsAre("1 " + RequestLine("ch=1&zoom=tele")));

    // The value form has no path until SetHttpInfo; requests always go as GET.
    TempDir plainDir;
    PtzDevice device(plainDir);
    ASSERT_EQ(ptz.InitializePtz("127.0.0.1", device.Port(), PTZ_HTTP, 1, 9600, 8, 0, 1), 1);
    EXPECT_EQ(ptz.GetPanSpeed(), 4);
    EXPECT_EQ(ptz.SetHttpInfo(2, kPath, "admin", "1234", HTTP_POST), 1);
    EXPECT_EQ(ptz.DoPtzControl(PTZ_FOCUS_NEAR, 0, 0), 0);
    EXPECT_THAT(device.Requests(), ::testing::ElementsAre("1 " + RequestLine("ch=2&focus=near")));

    // A device that answers 404 fails the action, which closes the device.
    PtzDevice missing(dir, "not-found");
    const _connect_info info = HttpInfo(missing.Port(), PTZ_HTTP, "admin", "1234");
    ASSERT_EQ(ptz.InitializePtz(&info), 1);
    EXPECT_EQ(ptz.DoPtzControl(PTZ_UP, 0, 0), -1);
    EXPECT_EQ(ptz.IsInitialized(), 0);
    EXPECT_EQ(ptz.SetHttpInfo(1, kPath, "admin", "1234", HTTP_GET), 0);  // no HTTP back-end any more
    EXPECT_EQ(ptz.Reconnect(), 0);

    // A kept connection the device closed carries nothing: the command fails unsent and closes the
    // device; initialised again, the command goes on a new connection.
    PtzDevice dropping(dir, "close-first");
    const _connect_info kept = HttpInfo(dropping.Port(), PTZ_HTTP, "admin", "1234");
    ASSERT_EQ(ptz.InitializePtz(&kept), 1);
    EXPECT_EQ(ptz.DoPtzControl(PTZ_UP, 0, 0), 0);
    ASSERT_TRUE(dropping.Closed(1));
    EXPECT_EQ(ptz.DoPtzControl(PTZ_DOWN, 0, 0), -1);
    EXPECT_EQ(ptz.IsInitialized(), 0);
    ASSERT_EQ(ptz.InitializePtz(&kept), 1);
    EXPECT_EQ(ptz.DoPtzControl(PTZ_DOWN, 0, 0), 0);
    EXPECT_THAT(dropping.Requests(),
                ::testing::ElementsAre("1 " + RequestLine("ch=1&pspd=4&tspd=4&move=up"),
                                       "2 " + RequestLine("ch=1&pspd=4&tspd=4&move=down")));

    // Nothing listens: no back-end.
    const _connect_info closed = HttpInfo(testsupport::FreeTcpPort(), PTZ_HTTP, "admin", "1234");
    EXPECT_EQ(ptz.InitializePtz(&closed), 0);
    EXPECT_EQ(ptz.IsInitialized(), 0);
    EXPECT_EQ(ptz.DoPtzControl(PTZ_UP, 0, 0), -1);
}

}  // namespace swivant_http_test
