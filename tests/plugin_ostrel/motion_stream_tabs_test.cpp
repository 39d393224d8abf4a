// The Ostrel Motion tabs end to end: the real libMarlock against GStreamer's
// RTSP server through its HTTP tunnel, each tab on its own stream's address,
// the picture closed when the tab is hidden and no event stream opened.

#include "plugin/pages/setup_ein_motion.h"
#include "tests/plugin_framework/preview_checks.h"
#include "tests/plugin_ostrel/ostrel_fixture.h"
#include "tests/streaming/peer_support.h"
#include "tests/support/case_name.h"

#include <gtest/gtest.h>

#include <iterator>

namespace motion_stream_tabs_test {

using peertest::PythonPeer;
using setup::CSetupEINMotion;

struct MotionTab {
    const char* tab;
    const char* path;
};

const MotionTab kTabs[] = {
    {"Motion Stream1", "/1/stream0"}, {"Motion Stream3", "/1/stream2"}, {"Motion Stream4", "/1/stream3"}};

// One test per tab, so that each tab's limit is its own.
class OstrelMotionStreams : public setuptest::OstrelPageTest, public ::testing::WithParamInterface<size_t> {};

TEST_P(OstrelMotionStreams, TheTabShowsItsOwnStream) {
    const MotionTab& t = kTabs[GetParam()];
    PythonPeer server("tests/fakes/rtsp_server.py",
                      {"--auth", "basic", "--user", "admin", "--password", "1234", "--pattern", "smpte"});
    ASSERT_NE(server.Port(), 0);
    setuptest::DeviceSpec spec = setuptest::OstrelSpec();
    spec.Page("/event/motion.php", {{"md_enable", "1"}, {"md_rgn_count", "0"}});
    ASSERT_TRUE(Open(spec, [&](setup::CMainDialog& d) { d.Connection().secondPort = server.Port(); }));
    Click("Event In");
    SelectTab(t.tab);
    auto* page = Shown<CSetupEINMotion>();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(setuptest::PumpUntil([&] { return setuptest::PreviewPictureShown(*page->Preview()); }))
        << server.Log();
    EXPECT_NE(server.Log().find(t.path), std::string::npos) << server.Log();
    SelectTab("Alarm In");
    EXPECT_TRUE(setuptest::PumpUntil([&] { return server.Count("CLOSED") >= 1; })) << server.Log();
    EXPECT_TRUE(Device().StreamEvents().empty());
    Dialog().DestroySetupWindow();
}

INSTANTIATE_TEST_SUITE_P(Tabs, OstrelMotionStreams, ::testing::Range<size_t>(0, std::size(kTabs)),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             return testsupport::CaseName(info.param, kTabs[info.param].tab);
                         });

}  // namespace motion_stream_tabs_test
