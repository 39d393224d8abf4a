// The image pages' live picture end to end: the real libMarlock against
// GStreamer's RTSP server ("/1/stream0") through its HTTP tunnel on the
// window's second port; the channel closed when the page is hidden, and a
// stopped server leaving the picture empty and the page usable.

#include "plugin/ostrel/setup_video_appearance.h"
#include "plugin/ostrel/setup_video_v2_ae_awb.h"
#include "tests/plugin_framework/preview_checks.h"
#include "tests/plugin_ostrel/image_fixture.h"
#include "tests/streaming/peer_support.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

namespace image_preview_stream_test {

using peertest::PythonPeer;

// Derives from the base without the recorder, so the previews make real Live_ calls and the tests
// watch the picture and the server's log instead of records.
class ImagePreviewStream : public setuptest::OstrelImagePages {
protected:
    static PythonPeer StreamServer() {
        return PythonPeer("tests/fakes/rtsp_server.py",
                          {"--auth", "basic", "--user", "admin", "--password", "1234", "--pattern", "smpte"});
    }
    // Opens the device with the picture on streamPort and shows the image group's tab.
    void ShowOn(Generation generation, uint16_t streamPort, const std::string& path, const QString& tab) {
        setuptest::DeviceSpec spec = ImageSpec(generation);
        spec.Page(path, {{"brightness", "3"}});
        // The port is set while the window is being opened, before the click on "Image" that
        // connects the picture. Set later, it would miss that connect.
        ASSERT_TRUE(Open(spec, [&](setup::CMainDialog& d) { d.Connection().secondPort = streamPort; }));
        prompts.clear();
        Click("Image");
        if (tab != u"Basic") SelectTab(tab);
    }
    bool PictureShown() const { return setuptest::PreviewPictureShown(*Page()->Preview().Manager()); }
    bool SlotBlank() const { return setuptest::PreviewSlotBlank(*Page()->Preview().Manager()); }
};

TEST_F(ImagePreviewStream, ThePictureShowsAndHidingTheTabClosesTheChannel) {
    const struct {
        Generation generation;
        const char* path;
        const char* tab;
    } cases[] = {
        {Generation::kFirst, "/video/image.php", "Basic"},
        {Generation::kSecond, "/video/ae_awb.php", "AE && AWB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tab);
        // Each case has its own server, so the counts in its log start at zero and the second case
        // can't pass on the first one's lines.
        PythonPeer server = StreamServer();
        ASSERT_NE(server.Port(), 0);
        ASSERT_NO_FATAL_FAILURE(ShowOn(c.generation, server.Port(), c.path, QString::fromLatin1(c.tab)));
        ASSERT_NE(Page(), nullptr);
        // Frames and the server's lines arrive while events are processed, so the picture is
        // waited for and not checked once.
        EXPECT_TRUE(setuptest::PumpUntil([&] { return PictureShown(); })) << server.Log();
        EXPECT_NE(server.Log().find("/1/stream0"), std::string::npos) << server.Log();
        EXPECT_GE(server.Count("TUNNELED PLAY"), 1u) << server.Log();

        // The pointer is taken before the page is left, because Page() looks up the page shown and
        // "Live View" is about to replace it.
        ostrel::COstrelImagePage* page = Page();
        Click("Live View");
        EXPECT_FALSE(page->isVisible());
        EXPECT_TRUE(setuptest::PreviewSlotBlank(*page->Preview().Manager()));
        // The server notices the closing some time after the page has gone, so this is waited for
        // too.
        EXPECT_TRUE(setuptest::PumpUntil([&] { return server.Count("CLOSED") >= 1; })) << server.Log();
        // Ends the window while its server is still running; the server object goes at the end of
        // the round.
        Dialog().DestroySetupWindow();
    }
}

TEST_F(ImagePreviewStream, AStoppedServerLeavesThePictureEmptyAndThePageUsable) {
    // No server is started: the port is one that was found free, so the connect has nobody to
    // answer it while the page itself loads as usual.
    ASSERT_NO_FATAL_FAILURE(
        ShowOn(Generation::kFirst, testsupport::FreeTcpPort(), "/video/image.php", "Basic"));
    ASSERT_NE(Shown<ostrel::CSetupVideoAppearance>(), nullptr);
    EXPECT_TRUE(prompts.empty()) << "a picture that never comes is not reported";
    EXPECT_EQ(Selected(ostrel::CSetupVideoAppearance::kIdBrightness), "3");
    EXPECT_TRUE(SlotBlank());
    Pick(ostrel::CSetupVideoAppearance::kIdBrightness, "4");
    // Twenty characters are the exact length of "app=set&brightness=4", so the check ends with the
    // picked value and leaves out whatever follows. An empty body gives an empty string here and
    // fails the comparison.
    EXPECT_EQ(SaveBody("/video/image.php").substr(0, 20), "app=set&brightness=4");
}

}  // namespace image_preview_stream_test
