// The 18x "Basic" page keeps its picture end to end: the real libMarlock
// against GStreamer's RTSP server ("/1/stream0") through its HTTP tunnel,
// reached through a relay on the window's second port. Stopping server and
// relay brings the rebooting notice; reconnections go on while they are down
// and, once both are back on the same port, the picture and the page are
// whole again and the notice is gone.

#include "plugin/framework/popup_message.h"
#include "plugin/ostrel/setup_video_18x_appearance.h"
#include "tests/plugin_framework/preview_checks.h"
#include "tests/plugin_ostrel/camera_block_fixture.h"
#include "tests/streaming/peer_support.h"

#include <gtest/gtest.h>

#include <optional>

namespace camera_preview_stream_test {

using ostrel::PreviewKeepAlive;
using peertest::PythonPeer;

class CameraPreviewStream : public setuptest::CameraBlockPages {
protected:
    // The RTSP server and the relay in front of it on relayPort_.
    void StartPeer() {
        server_.emplace("tests/fakes/rtsp_server.py",
                        std::vector<std::string>{"--auth", "basic", "--user", "admin", "--password", "1234",
                                                 "--pattern", "smpte"});
        ASSERT_NE(server_->Port(), 0);
        relay_.emplace("tests/fakes/tcp_relay.py",
                       std::vector<std::string>{"--port", std::to_string(relayPort_), "--to",
                                                "127.0.0.1:" + std::to_string(server_->Port())});
        ASSERT_NE(relay_->Port(), 0);
    }
    void StopPeer() {
        relay_.reset();
        server_.reset();
    }
    bool PictureShown() const { return setuptest::PreviewPictureShown(*Page()->Preview().Manager()); }
    // The window's pop-up says the camera is rebooting (it may still say "Loading..." after a load).
    bool NoticeShown() {
        return Dialog().Popup()->IsShown() && Dialog().Popup()->Text() == PreviewKeepAlive::RebootingText();
    }
    // Runs a planned reconnection at once rather than after its wait.
    void HurryReconnection() {
        if (Page()->KeepAlive()->ReconnectPending()) Page()->FireTimer(PreviewKeepAlive::kTimerId);
    }

    uint16_t relayPort_ = testsupport::FreeTcpPort();
    std::optional<PythonPeer> server_;
    std::optional<PythonPeer> relay_;
};

TEST_F(CameraPreviewStream, AStoppedCameraIsReportedRebootingAndThePictureComesBack) {
    ASSERT_NO_FATAL_FAILURE(StartPeer());
    setuptest::DeviceSpec spec = CameraSpec("M1C_D");
    spec.Page("/video/image.php", {{"sharpness", "3"}});
    ASSERT_TRUE(Open(spec, [&](setup::CMainDialog& d) { d.Connection().secondPort = relayPort_; }));
    Click("Image");
    ASSERT_NE(Shown<ostrel::CSetupVideo18xAppearance>(), nullptr);
    ASSERT_TRUE(setuptest::PumpUntil([&] { return PictureShown(); })) << server_->Log();
    EXPECT_NE(server_->Log().find("/1/stream0"), std::string::npos) << server_->Log();
    EXPECT_FALSE(NoticeShown());

    StopPeer();
    ASSERT_TRUE(setuptest::PumpUntil([&] { return NoticeShown(); }));
    EXPECT_EQ(Dialog().Popup()->Text(), "  It's rebooting. Please wait a while. ");
    // Reconnections fail while the camera is away, each after a longer wait.
    ASSERT_TRUE(setuptest::PumpUntil([&] {
        HurryReconnection();
        return Page()->KeepAlive()->NextWaitMs() >= 8000;
    }));
    EXPECT_TRUE(NoticeShown());

    ASSERT_NO_FATAL_FAILURE(StartPeer());
    ASSERT_TRUE(setuptest::PumpUntil([&] {
        HurryReconnection();
        return !NoticeShown() && PictureShown();
    })) << server_->Log();
    EXPECT_EQ(Page()->KeepAlive()->NextWaitMs(), PreviewKeepAlive::kFirstWaitMs);
    EXPECT_EQ(Selected(ostrel::C18xAppearancePage::kIdSharpness), "4");
    Dialog().DestroySetupWindow();
}

}  // namespace camera_preview_stream_test
