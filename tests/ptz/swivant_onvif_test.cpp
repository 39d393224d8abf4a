// CSwivant on the ONVIF adapter against the simulated ONVIF device: which
// actions move, zoom, stop or fail without a call, a repeated action, a refused
// account, and no module.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ptz/device/swivant.h"
#include "tests/onvif/onvif_lab.h"
#include "tests/ptz/swivant_lab.h"

namespace swivant_onvif_test {

std::string Move(const char* panTilt, const char* zoom) {
    return std::string("{\"Operation\": \"ContinuousMove\", \"PanTilt\": [") + panTilt +
           "], \"ProfileToken\": \"prof0\", \"Zoom\": [" + zoom + "]}";
}

const std::string kStop =
    "{\"Operation\": \"Stop\", \"PanTilt\": \"true\", \"ProfileToken\": \"prof0\", \"Zoom\": \"true\"}";

std::string List(const std::vector<std::string>& entries) {
    std::string out = "[";
    for (size_t i = 0; i < entries.size(); ++i)
        out += (i ? ", " : "") + entries[i];
    return out + "]";
}

_connect_info OnvifInfo(const std::string& url, const char* password) {
    _connect_info info;
    info.protocol_id = PTZ_ONVIF;
    info.onvif_address = url.c_str();
    info.onvif_profile = "prof0";
    info.user = "admin";
    info.password = password;
    return info;
}

TEST(SwivantOnvif, ActionsMoveZoomStopOrFailWithoutACall) {
    struct Step {
        EnumPtzAction action;
        std::string call;  // empty: no call
        int result = 0;
    };
    const Step steps[] = {
        {PTZ_UP, Move("0.0, 1.0", "0.0")},
        {PTZ_UP, ""},  // the same action again
        {PTZ_STOP, kStop},
        {PTZ_UP, Move("0.0, 1.0", "0.0")},
        // No ONVIF call for these: failure, also when repeated, and the device stays open.
        {PTZ_FOCUS_FAR, "", -1},
        {PTZ_FOCUS_FAR, "", -1},
        {PTZ_FOCUS_NEAR, "", -1},
        {PTZ_IRIS_OPEN, "", -1},
        {PTZ_PRESET_SAVE, "", -1},
        {PTZ_PRESET_GO, "", -1},
        {PTZ_PATTERN, "", -1},
        {PTZ_HOME, "", -1},
        {PTZ_SMART_FOCUS, "", -1},
        {static_cast<EnumPtzAction>(43), "", -1},  // no such action: never a stop in its place
        {PTZ_STOP, kStop},
        {PTZ_ZOOM_WIDE, Move("0.0, 0.0", "-1.0")},
        {PTZ_DOWN_LEFT, Move("-1.0, -1.0", "0.0")},
        {PTZ_RIGHT, Move("1.0, 0.0", "0.0")},
        {PTZ_MENU_ESC, kStop},
    };
    onvifla::FakeDevice device;
    ASSERT_TRUE(device.Ok()) << device.Error();
    const std::string url = device.Url();
    CSwivant ptz;
    const _connect_info info = OnvifInfo(url, "secret");
    ASSERT_EQ(ptz.InitializePtz(&info), 1);
    EXPECT_EQ(ptz.GetPanSpeed(), 4);
    EXPECT_EQ(ptz.GetTiltSpeed(), 4);
    std::vector<std::string> calls;
    for (const Step& s : steps) {
        EXPECT_EQ(ptz.DoPtzControl(s.action, 9, 0), s.result) << s.action;
        EXPECT_EQ(ptz.IsInitialized(), 1) << s.action;
        if (!s.call.empty()) calls.push_back(s.call);
    }
    EXPECT_EQ(device.Dump("ptz_moves"), List(calls));
    EXPECT_EQ(device.Last("Stop").tokenUser, "admin");

    // Reconnect opens the kept device again; its first action is sent even when it repeats the last.
    ASSERT_EQ(ptz.Reconnect(), 1);
    EXPECT_EQ(ptz.DoPtzControl(PTZ_MENU_ESC, 0, 0), 0);
    calls.push_back(kStop);
    EXPECT_EQ(device.Dump("ptz_moves"), List(calls));
}

TEST(SwivantOnvif, ARefusedAccountClosesTheDeviceAndTheRetryMoves) {
    onvifla::FakeDevice device;
    ASSERT_TRUE(device.Ok()) << device.Error();
    const std::string url = device.Url();
    CSwivant ptz;
    const _connect_info wrong = OnvifInfo(url, "wrong");
    ASSERT_EQ(ptz.InitializePtz(&wrong), 1);  // the account shows only at the first call
    EXPECT_EQ(ptz.DoPtzControl(PTZ_UP, 0, 0), kOnvifNotAuthorized);
    EXPECT_EQ(ptz.IsInitialized(), 0);
    EXPECT_EQ(ptz.DoPtzControl(PTZ_UP, 0, 0), -1);

    ASSERT_EQ(ptz.InitializeOnvifPtz(url.c_str(), "prof0", "admin", "secret"), 1);
    EXPECT_EQ(ptz.GetPanSpeed(), 4);
    EXPECT_EQ(ptz.DoPtzControl(PTZ_UP, 0, 0), 0);
    EXPECT_EQ(device.Dump("ptz_moves"), List({Move("0.0, 1.0", "0.0")}));
}

TEST(SwivantOnvif, WithoutTheModuleNothingOpens) {
    testsupport::TempDir empty;
    ptz_test::LabSwivant ptz;
    ptz.onvifFolder = empty.Path();
    const _connect_info info = OnvifInfo("http://127.0.0.1:9/onvif/device_service", "secret");
    EXPECT_EQ(ptz.InitializePtz(&info), 0);
    EXPECT_EQ(ptz.IsInitialized(), 0);
    EXPECT_EQ(ptz.InitializeOnvifPtz(info.onvif_address, "prof0", "admin", "secret"), 0);
    EXPECT_EQ(ptz.IsInitialized(), 0);
    // The unopened adapter it keeps moves nothing.
    EXPECT_EQ(ptz.DoPtzControl(PTZ_FOCUS_FAR, 0, 0), -1);
    // The value form has no ONVIF.
    EXPECT_EQ(ptz.InitializePtz("127.0.0.1", 9, PTZ_ONVIF, 1, 9600, 8, 0, 1), 0);
}

}  // namespace swivant_onvif_test
