// The motion tabs with the real libMarlock against GStreamer's RTSP server
// serving its MPEG-4 clip at the root path: the picture through the HTTP
// tunnel with the grid burnt in, once also through tinyproxy, and channel 0
// moving with the shown tab while frames flow (run under AddressSanitizer
// too: hiding and switching tabs while the worker draws).

#include "plugin/wistra/live_view.h"
#include "plugin/wistra/setup_motion.h"
#include "tests/plugin_wistra/wistra_fixture.h"
#include "tests/streaming/peer_support.h"
#include "tests/ui/gui_test.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace motion_live_test {

using namespace std::chrono_literals;
using setuptest::WistraSpec;
using wistra::CSetupMotion;

// YUY2 bytes of zero become this green once converted (R 0, G about 135, B 0).
bool BurntGreen(QRgb pixel) {
    return qRed(pixel) < 24 && qBlue(pixel) < 24 && qGreen(pixel) > 100 && qGreen(pixel) < 170;
}

class WistraMotionLive : public setuptest::WistraPageTest {
protected:
    CSetupMotion* ShowMotion(const char* model = "VE-1100", const std::function<void()>& beforeClick = {}) {
        secondPort = server_.Port();
        WistraSpec spec;
        spec.Set("model", model);
        for (int channel = 0; channel <= 4; ++channel)
            spec.Page(
                std::string(model == std::string("eSorn4CH") ? "/admin/motion.html" : "/admin/alarm.html") +
                    "?ch=" + std::to_string(channel),
                {{"md_enable", "1"}, {"md_mask", std::to_string(uint64_t{1} << channel)}});
        if (!Open(spec)) return nullptr;
        if (beforeClick) beforeClick();
        Click("Alarm");
        return Shown<CSetupMotion>();
    }
    bool Pictures(CSetupMotion* page, int count) {
        return guitest::PumpUntil([&] { return page->LiveView()->PicturesShown() >= count; });
    }

    peertest::PythonPeer server_{"tests/fakes/rtsp_server.py", {"--mpeg4-at-root"}};
};

TEST_F(WistraMotionLive, TheTabShowsTheLivePictureWithItsGridThroughTheHttpTunnel) {
    ASSERT_NE(server_.Port(), 0);
    CSetupMotion* page = ShowMotion();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(Pictures(page, 5)) << server_.Log();
    EXPECT_EQ(server_.Count("TUNNELED PLAY"), 1u) << server_.Log();
    EXPECT_EQ(server_.Lines("REQ DESCRIBE")[0].rfind("REQ DESCRIBE rtsp://127.0.0.1:", 0), 0u);
    EXPECT_EQ(page->LiveView()->DecoderWidth(), 320);
    const QImage* picture = page->LiveView()->Picture();
    ASSERT_NE(picture, nullptr);
    ASSERT_EQ(picture->size(), QSize(320, 240));
    // Row 30 is the first horizontal line; cell 1's marker (channel 1's mask
    // is 2) covers pixels 60-64 of rows 16-19.
    for (int x : {10, 100, 300})
        EXPECT_TRUE(BurntGreen(picture->pixel(x, 30))) << x;
    EXPECT_TRUE(BurntGreen(picture->pixel(62, 17)));
}

TEST_F(WistraMotionLive, ThePictureComesThroughAProxyToo) {
    ASSERT_NE(server_.Port(), 0);
    peertest::Tinyproxy proxy;
    ASSERT_TRUE(proxy.Ready());
    CSetupMotion* page = ShowMotion("VE-1100", [&] { Dialog().SetProxy("127.0.0.1", proxy.Port(), "", ""); });
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(Pictures(page, 3)) << server_.Log() << proxy.Log();
    EXPECT_GE(proxy.Connects(server_.Port()), 1) << proxy.Log();
}

TEST_F(WistraMotionLive, SwitchingTabsMovesTheStreamAndEachTabKeepsItsCells) {
    ASSERT_NE(server_.Port(), 0);
    CSetupMotion* first = ShowMotion("eSorn4CH");
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(Pictures(first, 3)) << server_.Log();
    EXPECT_EQ(first->LiveView()->GetMotionMask(), 2u);

    SelectTab("Motion Quad");
    auto* quad = Shown<CSetupMotion>();
    ASSERT_NE(quad, nullptr);
    ASSERT_NE(quad, first);
    EXPECT_EQ(quad->LiveView()->GetMotionMask(), 1u);
    EXPECT_TRUE(guitest::PumpUntil([&] { return server_.Count("TUNNELED PLAY") == 2; })) << server_.Log();
    EXPECT_TRUE(guitest::PumpUntil([&] { return server_.Count("CLOSED") >= 1; })) << server_.Log();
    EXPECT_TRUE(Pictures(quad, 3));
    const int firstShown = first->LiveView()->PicturesShown();

    SelectTab("Motion CH 1");
    EXPECT_EQ(first->LiveView()->GetMotionMask(), 2u);
    EXPECT_TRUE(Pictures(first, firstShown + 3)) << server_.Log();
    EXPECT_EQ(server_.Count("TUNNELED PLAY"), 3u);
    // Switched back and forth while frames flow, then the window goes.
    for (int round = 0; round < 3; ++round) {
        SelectTab("Motion CH 2");
        SelectTab("Motion CH 1");
    }
    Dialog().DestroySetupWindow();
}

}  // namespace motion_live_test
