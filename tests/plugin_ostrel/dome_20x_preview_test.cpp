// The live picture of the 20x dome's preset and pattern pages: the connect
// record of stream 0 (with the window's proxy), five tries at most, the
// channel closed when the page is hidden, and the real libMarlock showing
// GStreamer's "/1/stream0" through the RTSP tunnel on the second port.

#include "plugin/ostrel/setup_dome_pattern_20x.h"
#include "plugin/ostrel/setup_dome_preset_20x.h"
#include "tests/doubles/live_calls_double.h"
#include "tests/plugin_framework/preview_checks.h"
#include "tests/plugin_ostrel/ostrel_dome_fixture.h"
#include "tests/streaming/peer_support.h"
#include "tests/support/case_name.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>

namespace dome_20x_preview_test {

using peertest::PythonPeer;

// A tab of the 20x dome group with a picture, and how to reach that picture.
struct Dome20xPreviewTab {
    // Doubles as the caption that SelectTab looks for and as the readable part of the test case's
    // name.
    const char* tab;
    const char* path;
    // Yields null when the page now shown is not the class this tab should open, so a caller has
    // to check the result before using it.
    std::function<const setup::LivePreview*(setup::CSetupInterface*)> preview;
};

// The tests are parameterized by index into this table, and the suite takes its size from it, so a
// new row gets both tests without further changes.
const Dome20xPreviewTab kDome20xPreviewTabs[] = {
    {"Preset", "/ptz/preset.php",
     [](setup::CSetupInterface* page) {
         // The cast also takes a null page and yields null for it, so a tab that failed to open
         // ends in the caller's assertion rather than in a crash.
         auto* preset = dynamic_cast<ostrel::CSetupDomePreset20x*>(page);
         return preset ? &preset->Preview() : nullptr;
     }},
    {"Pattern", "/ptz/pattern.php",
     [](setup::CSetupInterface* page) {
         auto* pattern = dynamic_cast<ostrel::CSetupDomePattern20x*>(page);
         return pattern ? &pattern->Preview() : nullptr;
     }},
};

// One test per tab, so that each tab's limit is its own.
class Dome20xPreview : public setuptest::OstrelDomeTest, public ::testing::WithParamInterface<size_t> {
protected:
    // Looks up the shown page on each call, so it has to follow SelectTab; the pointer belongs to
    // that page.
    const setup::LivePreview* Preview(const Dome20xPreviewTab& tab) const { return tab.preview(Shown()); }
};

TEST_P(Dome20xPreview, ThePageConnectsStreamZeroAtMostFiveTimesAndDisconnectsWhenHidden) {
    const Dome20xPreviewTab& tab = kDome20xPreviewTabs[GetParam()];
    // The recorder is never handed to the window: it catches the live calls by existing, so it has
    // to be made before the window opens.
    auto live = std::make_unique<doubles::LiveCallsRecorder>();
    live->defaultResult = 0;  // the stream never comes
    // A free port has nothing listening on it. The number only has to come back unchanged in each
    // record, since the recorder answers the connects itself.
    const uint16_t deadProxy = testsupport::FreeTcpPort();
    ASSERT_TRUE(Open(DomeSpec("D_D", tab.path, {{"preset_list", "1"}, {"preset_number", "1"}})));
    Dialog().SetProxy(QStringLiteral("127.0.0.1"), deadProxy, QStringLiteral("pu"), QStringLiteral("pp"));
    Click("Dome Configuration");
    live->connects.clear();  // the group opens on "Auto Scan", which has a picture too
    SelectTab(QString::fromLatin1(tab.tab));
    ASSERT_NE(Preview(tab), nullptr);
    // Every connect reports failure, so the page uses up all its tries. No events are pumped in
    // between, so the five records have to be there as soon as SelectTab returns. A sixth try
    // would fail this as much as a missing one.
    ASSERT_EQ(live->connects.size(), 5u);
    for (const doubles::ConnectRecord& r : live->connects) {
        EXPECT_EQ(r.function, "Live_ConnectEx2");
        EXPECT_EQ(r.channel, 0);
        EXPECT_EQ(r.url, "127.0.0.1/1/stream0");
        EXPECT_EQ(r.port, Dialog().Connection().secondPort);
        EXPECT_EQ(r.streamType, 3);
        // Ties the record to the preview on the page now shown, so connects made for another
        // page's picture would not pass.
        EXPECT_EQ(r.receiver, Preview(tab)->Manager());
        EXPECT_EQ(r.user, "admin");
        EXPECT_EQ(r.password, "1234");
        EXPECT_EQ(r.overlappedConnect, 0);
        EXPECT_TRUE(r.hasWindow);
        EXPECT_EQ(r.threadId, 0u);
        EXPECT_EQ(r.streamKey, (std::array<uint8_t, 8>{0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 1, 0}));
        EXPECT_TRUE(r.hasProxy);
        EXPECT_EQ(r.proxyHost, "127.0.0.1");
        EXPECT_EQ(r.proxyPort, deadProxy);
        EXPECT_EQ(r.proxyUser, "pu");
        EXPECT_EQ(r.proxyPassword, "pp");
    }
    // Drops the calls made while the page was opening, so what is found below was caused by
    // leaving it.
    live->order.clear();
    SelectTab(QStringLiteral("Home"));
    EXPECT_NE(std::find(live->order.begin(), live->order.end(), "disconnect 0"), live->order.end());
    // Neither the page being hidden nor "Home" coming up may open channel 0 again.
    EXPECT_EQ(std::find(live->order.begin(), live->order.end(), "connect 0"), live->order.end());
    // The recorder is a local and dies before the fixture does, so the window is taken down first,
    // while its last live calls still have somewhere to go.
    Dialog().DestroySetupWindow();
}

TEST_P(Dome20xPreview, ThePictureOfStreamZeroShowsAndHidingThePageClosesIt) {
    const Dome20xPreviewTab& tab = kDome20xPreviewTabs[GetParam()];
    // The user and password are the ones the connect record above carries; the server demands them
    // through basic authentication.
    PythonPeer server("tests/fakes/rtsp_server.py",
                      {"--auth", "basic", "--user", "admin", "--password", "1234", "--pattern", "smpte"});
    ASSERT_NE(server.Port(), 0);
    // The server picks its own port, so the window's second port is set to it here, before the
    // dome group is opened and the picture connects.
    ASSERT_TRUE(Open(DomeSpec("D_D", tab.path, {{"preset_list", "1"}, {"preset_number", "1"}}),
                     [&](setup::CMainDialog& d) { d.Connection().secondPort = server.Port(); }));
    Click("Dome Configuration");
    SelectTab(QString::fromLatin1(tab.tab));
    const setup::LivePreview* preview = Preview(tab);
    ASSERT_NE(preview, nullptr);
    // An expectation rather than an assertion: if the picture never comes, the log is printed and
    // the closing of the stream is still checked.
    EXPECT_TRUE(setuptest::PumpUntil([&] { return setuptest::PreviewPictureShown(*preview->Manager()); }))
        << server.Log();
    EXPECT_NE(server.Log().find("/1/stream0"), std::string::npos) << server.Log();
    // Seeing the path in the log does not tell how the stream was fetched; this line counts only
    // plays that came through the tunnel.
    EXPECT_GE(server.Count("TUNNELED PLAY"), 1u) << server.Log();
    SelectTab(QStringLiteral("Home"));
    // Checked without pumping, because the picture has to be gone once the tab has changed. The
    // server is a separate peer and notes the close in its own time, so the next check waits for
    // it.
    EXPECT_TRUE(setuptest::PreviewSlotBlank(*preview->Manager()));
    EXPECT_TRUE(setuptest::PumpUntil([&] { return server.Count("CLOSED") >= 1; })) << server.Log();
    Dialog().DestroySetupWindow();
}

// The range is half open: two rows give the parameters 0 and 1, which are exactly the valid
// indexes of the table.
INSTANTIATE_TEST_SUITE_P(Tabs, Dome20xPreview, ::testing::Range<size_t>(0, std::size(kDome20xPreviewTabs)),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             return testsupport::CaseName(info.param, kDome20xPreviewTabs[info.param].tab);
                         });

}  // namespace dome_20x_preview_test
