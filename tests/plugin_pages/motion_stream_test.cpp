// The "Motion" tab with the real libMarlock: the picture from GStreamer's RTSP
// server through its RTSP-over-HTTP tunnel and the event stream from the
// simulated device, connected on each showing and closed on each hiding, and
// the window closed with Escape while the device keeps sending events (run
// under AddressSanitizer too: the event stream must not outlive the preview),
// and the picture connected while the regions are read.

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <QTimer>

#include <chrono>
#include <fstream>
#include <thread>

#include "plugin/pages/setup_ein_motion.h"
#include "tests/plugin_framework/preview_checks.h"
#include "tests/plugin_pages/pages_fixture.h"
#include "tests/streaming/peer_support.h"

namespace motion_stream_test {

using namespace std::chrono_literals;
using Page = setup::CSetupEINMotion;

const std::string kEventTarget = "/stream/event_stream.php?ch=1&strm=1&motion=1";

// Waits with the window's events flowing; false after 60 s.
bool PumpUntilTrue(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

class MotionStream : public setuptest::PardeenPageTest {
protected:
    // read, when given, answers the page's region read.
    Page* ShowMotion(const std::optional<setuptest::DeviceReply>& read = {}) {
        secondPort = server_.Port();
        setuptest::DeviceSpec spec;
        setuptest::PageState& motion =
            spec.Page("/event/motion.php", {{"md_enable", "1"}, {"md_rgn_count", "0"}});
        if (read) motion.replies.push_back(*read);
        if (!Open(spec)) return nullptr;
        Click("Event In");
        SelectTab("Motion");
        return Shown<Page>();
    }
    size_t StreamEvents(const std::string& event) {
        size_t n = 0;
        for (const std::string& e : Device().StreamEvents())
            n += e == event + " " + kEventTarget;
        return n;
    }
    bool EventGetReached() {
        for (const setuptest::Request& r : Device().Requests())
            if (r.method == "GET" && r.target == kEventTarget &&
                r.head.find("Authorization: Basic YWRtaW46MTIzNA==\r\n") != std::string::npos)
                return true;
        return false;
    }

    peertest::PythonPeer server_{
        "tests/fakes/rtsp_server.py",
        {"--auth", "basic", "--user", "admin", "--password", "1234", "--stream1", "h264"}};
};

TEST_F(MotionStream, EachShowingConnectsThePictureAndTheEventsAndEachHidingClosesThem) {
    ASSERT_NE(server_.Port(), 0);
    Page* page = ShowMotion();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(PumpUntilTrue([&] { return page->Preview()->PicturesPainted() > 0; })) << server_.Log();
    EXPECT_TRUE(PumpUntilTrue([&] { return server_.Count("TUNNELED PLAY") == 1; })) << server_.Log();
    EXPECT_TRUE(PumpUntilTrue([&] { return StreamEvents("open") == 1; })) << [&] {
        std::string all = Device().Log() + "\n";
        for (const auto& r : Device().Requests())
            all += r.method + " " + r.target + "\n";
        return all + std::to_string(Dialog().Connection().httpPort) + " " + std::to_string(Device().Port());
    }();
    EXPECT_TRUE(EventGetReached());
    // The device's event text reaches the picture's slot.
    EXPECT_TRUE(
        PumpUntilTrue([&] { return !page->Preview()->Dispatcher().Renderer().EventBoxes(0)[0].IsEmpty(); }));

    SelectTab("On Boot");
    EXPECT_TRUE(PumpUntilTrue([&] { return server_.Count("CLOSED") >= 1 && StreamEvents("closed") == 1; }))
        << server_.Log();

    SelectTab("Motion");
    EXPECT_TRUE(PumpUntilTrue([&] {
        return server_.Count("TUNNELED PLAY") == 2 && StreamEvents("open") == 2;
    })) << server_.Log();
    const int painted = page->Preview()->PicturesPainted();
    EXPECT_TRUE(PumpUntilTrue([&] { return page->Preview()->PicturesPainted() > painted; }));
}

TEST_F(MotionStream, EscapeWhileEventsFlowEndsTheEventStreamBeforeThePreviewGoes) {
    ASSERT_NE(server_.Port(), 0);
    Page* page = ShowMotion();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(
        PumpUntilTrue([&] { return page->Preview()->FramesReceived() > 10 && StreamEvents("open") == 1; }));
    // Escape ends the window as the host runs it; its pages go while the live session stays.
    QTest::keyClick(&Dialog(), Qt::Key_Escape);
    EXPECT_FALSE(Dialog().isVisible());
    Dialog().DestroySetupWindow();
    EXPECT_NE(Dialog().LiveSession(), nullptr);
    EXPECT_TRUE(PumpUntilTrue([&] { return StreamEvents("closed") == 1; }));
    // Events the device would still send have nowhere to go; give them time to arrive.
    const auto until = std::chrono::steady_clock::now() + 1s;
    PumpUntilTrue([&] { return std::chrono::steady_clock::now() > until; });
}

// The device holds the region read until the picture is painted: the picture connected during it, the
// first load draws its regions over the picture without blanking it, and a failed read is told.
TEST_F(MotionStream, ThePictureComesWhileTheRegionsAreReadAndTheirLoadKeepsIt) {
    ASSERT_NE(server_.Port(), 0);
    const std::string oneRegion =
        "res=200&md_enable=1&md_max_width=20&md_max_height=10&md_rgn_count=1&md_rgn1_id=7&md_rgn1_name=Gate&"
        "md_rgn1_type=1&md_rgn1_thre=20&md_rgn1_sen=60&md_rgn1_time=5&md_rgn1_rgntype=grid&md_rgn1_left=1&"
        "md_rgn1_top=1&md_rgn1_right=4&md_rgn1_bottom=3";
    const struct {
        const char* name;
        std::string body;
        size_t regions;
        bool told;
    } cases[] = {
        {"regions", oneRegion, 1, false},
        {"a refused read", "res=500", 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string held = Dir().File(std::string("region-read-") + c.name);
        setuptest::DeviceReply read("app=get", 200, c.body);
        read.hold = held;
        // Runs in the showing's waits: the read is answered once a picture is painted.
        bool paintedBeforeRegions = false;
        QTimer release;
        QObject::connect(&release, &QTimer::timeout, [&] {
            for (auto* shown : Dialog().findChildren<setup::CSetupInterface*>()) {
                auto* motion = dynamic_cast<Page*>(shown);
                if (motion == nullptr || motion->Preview() == nullptr ||
                    motion->Preview()->PicturesPainted() == 0)
                    continue;
                paintedBeforeRegions = motion->Regions().empty();
                std::ofstream(held) << "go";
                release.stop();
            }
        });
        release.start(5);
        prompts.clear();
        Page* page = ShowMotion(read);
        ASSERT_NE(page, nullptr);
        EXPECT_TRUE(paintedBeforeRegions);
        EXPECT_EQ(page->Regions().size(), c.regions);
        std::vector<const preview::RegionOverlay*> overlays;
        page->Preview()->Dispatcher().Renderer().CollectRegions(0, &overlays);
        EXPECT_EQ(overlays.size(), c.regions);
        // Blanked, the slot would wait for the next key frame, a second away.
        EXPECT_FALSE(setuptest::PreviewSlotBlank(*page->Preview()));
        ASSERT_EQ(prompts.size(), c.told ? 1u : 0u);
        if (c.told) {
            EXPECT_EQ(prompts[0].content, "Can not load setup information.\nTry again please.");
        }
        Dialog().DestroySetupWindow();
    }
}

}  // namespace motion_stream_test
