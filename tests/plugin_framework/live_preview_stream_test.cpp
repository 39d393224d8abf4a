// The live-picture convention end to end: the real libMarlock against
// GStreamer's RTSP server through the RTSP-over-HTTP tunnel (also through
// tinyproxy), and the motion page's event stream from the multipart peer.
#include "tests/plugin_framework/preview_checks.h"
#include "tests/plugin_framework/preview_page.h"
#include "tests/plugin_framework/setup_fixture.h"
#include "tests/streaming/peer_support.h"
#include "tests/support/allocation_watch.h"
#include "tests/support/process.h"
#include "tests/support/silent_host.h"
#include "tests/support/wait_until.h"
#include "tests/video/media_clips.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

namespace live_preview_stream_test {

using namespace std::chrono_literals;
using peertest::PythonPeer;
using setup::PreviewStyle;
using setuptest::PreviewPage;
using setuptest::PumpUntil;

// Every test opens the setup window on a simulated device, points the stream port at a local peer
// and clicks through to the preview page. Pictures and events arrive while the event loop runs, so
// the tests poll for them with PumpUntil instead of checking once.
class LivePreviewStream : public setuptest::SetupDialogTest {
protected:
    std::span<const setup::PageClass> Pages() const override { return setuptest::kPreviewPages; }

    static PythonPeer RtspServer(const std::string& stream1) {
        return PythonPeer("tests/fakes/rtsp_server.py", {"--auth", "basic", "--user", "admin", "--password",
                                                         "1234", "--pattern", "smpte", "--stream1", stream1});
    }
    PreviewPage* OpenPage(PreviewStyle style, uint16_t streamPort,
                          const std::function<void(setup::CMainDialog&)>& beforeShow = {}) {
        // The style is shared state rather than an argument of the page, so it has to be in place
        // before the window and its page are made.
        setuptest::PreviewPageStyle() = style;
        if (!Open(setuptest::DeviceSpec{},
                  [&](setup::CMainDialog& d) { d.Connection().secondPort = streamPort; }))
            return nullptr;
        // Runs after the window has opened but before the click that makes the page connect. What
        // is set here therefore affects the stream connections and not the opening of the window.
        if (beforeShow) beforeShow(Dialog());
        // The page connects while it is being shown, so with a blocking connect this click returns
        // only after the attempts have ended.
        Click("Information");
        return Shown<PreviewPage>();
    }
    static bool PictureShown(PreviewPage& page) {
        return setuptest::PreviewPictureShown(*page.preview.Manager());
    }
    static bool SlotBlank(PreviewPage& page) { return setuptest::PreviewSlotBlank(*page.preview.Manager()); }
};

TEST_F(LivePreviewStream, EachCodecShowsAndHidingAndShowingReconnects) {
    for (const char* kind : {"h264", "mjpeg", "mpeg4"}) {
        SCOPED_TRACE(kind);
        // A fresh server for each codec also starts a fresh log, which the PLAY count below relies
        // on.
        PythonPeer server = RtspServer(kind);
        ASSERT_NE(server.Port(), 0);
        PreviewPage* page = OpenPage(PreviewStyle{}, server.Port());
        ASSERT_NE(page, nullptr);
        EXPECT_TRUE(PumpUntil([&] { return PictureShown(*page); })) << server.Log();

        page->HideSetup();
        // Checked without pumping events: HideSetup must have blanked the slot by the time it
        // returns.
        EXPECT_TRUE(SlotBlank(*page));
        EXPECT_FALSE(PictureShown(*page));
        page->ShowSetup(page->geometry());
        // The decoder was closed by the reset: only a key frame brings the picture back.
        EXPECT_TRUE(PumpUntil([&] { return PictureShown(*page); })) << server.Log();
        // One PLAY belongs to the opening and one to the second show. A count of one would mean
        // that showing again did not reconnect, and three that an attempt was repeated.
        EXPECT_EQ(server.Lines("REQ PLAY").size(), 2u) << server.Log();
        // The window goes before the server does at the end of the pass. The page pointer is not
        // used after this; the next pass opens its own.
        Dialog().DestroySetupWindow();
    }
}

TEST_F(LivePreviewStream, APictureLargerThanDevicesMakeIsRefusedBeforeDecodingAndTheTrueOneShows) {
    // Two seconds whose parameter sets announce 16240 x 16240 (a 263 MB luma
    // plane), then the true 320 x 240 stream, all from GStreamer's server.
    testsupport::TempDir dir;
    // With no B-frames and a key frame every 25 pictures, the 125 pictures make five groups.
    // Cutting after 50 records therefore ends exactly on a group boundary.
    const videotest::Clip clip =
        videotest::MakeClip(dir.Path(), "clip.h264", 320, 240, 125,
                            "-c:v libx264 -profile:v baseline -bf 0 -g 25 -pix_fmt yuv420p -f h264");
    ASSERT_EQ(clip.records.size(), 125u);
    std::vector<videotest::Bytes> stream = videotest::AnnouncingSize(clip.records, 50, 16240, 16240);
    // Guards the test itself: if the rewriting had left the first record alone, no oversized
    // picture would be announced and the checks below would prove nothing.
    ASSERT_NE(stream[0], clip.records[0]);
    // The untouched clip follows from its first record, so the true part begins with its own
    // parameter sets and a key frame and can be decoded without anything from the part before it.
    stream.insert(stream.end(), clip.records.begin(), clip.records.end());
    {
        // The inner scope closes the file, and so flushes it, before the server is started on it.
        std::ofstream out(dir.File("stream.h264"), std::ios::binary);
        for (const videotest::Bytes& record : stream)
            out.write(reinterpret_cast<const char*>(record.data()),
                      static_cast<std::streamsize>(record.size()));
    }
    PythonPeer server("tests/fakes/rtsp_server.py", {"--auth", "basic", "--user", "admin", "--password",
                                                     "1234", "--stream1-file", dir.File("stream.h264")});
    ASSERT_NE(server.Port(), 0);
    // Started after the clip and the stream have been built, so that their memory does not count
    // as growth.
    const testsupport::AllocationWatch watch;
    PreviewPage* page = OpenPage(PreviewStyle{}, server.Port());
    ASSERT_NE(page, nullptr);
    // Whichever picture comes first ends this wait. The size check that follows tells which one it
    // was: a decoded oversized picture would have left 16240 in the slot.
    EXPECT_TRUE(PumpUntil([&] { return !SlotBlank(*page); })) << server.Log();
    {
        preview::ChannelSlot* slot = page->preview.Manager()->Dispatcher().GetSlot(0);
        // The stream is still running and may be decoding into the slot, so its size is read under
        // the decode lock. The scope releases the lock before the window is destroyed, which has
        // to stop that decoding.
        std::lock_guard guard(slot->decodeLock);
        EXPECT_EQ(slot->width, 320);
        EXPECT_EQ(slot->height, 240);
    }
    // Far below what the announced picture takes, far above a 320 x 240 stream's needs.
    EXPECT_LT(watch.PeakGrowth(), size_t{32} << 20);
    Dialog().DestroySetupWindow();
}

TEST_F(LivePreviewStream, AnEx2PageGoesThroughTheProxy) {
    PythonPeer server = RtspServer("h264");
    ASSERT_NE(server.Port(), 0);
    peertest::Tinyproxy proxy;
    ASSERT_TRUE(proxy.Ready()) << proxy.Log();
    PreviewPage* page = OpenPage(PreviewStyle{}, server.Port(), [&](setup::CMainDialog& d) {
        d.Connection().proxyHost = QStringLiteral("127.0.0.1");
        d.Connection().proxyPort = proxy.Port();
    });
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(PumpUntil([&] { return PictureShown(*page); })) << server.Log() << proxy.Log();
    // RTSP over HTTP uses a pair of connections, a GET that carries the stream back and a POST
    // that carries the requests, so one picture makes two CONNECTs.
    EXPECT_EQ(proxy.Connects(server.Port()), 2) << proxy.Log();
}

TEST_F(LivePreviewStream, TheMotionPageDrawsTheEventBoxesOfTheEventStream) {
    // The motion space is a grid of 44 x 30 cells, and the one region spans columns 4 to 20 and
    // rows 3 to 15. The expected box below is worked out from the same numbers.
    const std::string text =
        "motion=1\r\nch1_strm1_motion_width=44\r\nch1_strm1_motion_height=30\r\n"
        "ch1_strm1_rgn1_left=4\r\nch1_strm1_rgn1_top=3\r\nch1_strm1_rgn1_right=20\r\nch1_strm1_rgn1_bottom="
        "15\r\n";
    const std::string part =
        "--myboundary\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(text.size()) +
        "\r\n\r\n" + text + "\r\n";
    std::string head =
        "HTTP/1.0 200 OK\r\nContent-Type: multipart/x-mixed-replace;boundary=myboundary\r\n\r\n" + part;
    std::string json = "[{\"text\": \"";
    // Only CR and LF need escaping, because the reply holds no quotes or backslashes. Raw line
    // breaks inside a JSON string would make the script invalid.
    for (char c : head)
        json += c == '\r' ? std::string("\\r") : c == '\n' ? std::string("\\n") : std::string(1, c);
    json += "\"}]";
    testsupport::TempDir dir;
    testsupport::WriteFile(dir.File("script.json"), json);
    PythonPeer events("tests/fakes/multipart_server.py",
                      {"--record", dir.Path(), "--script", dir.File("script.json")});
    ASSERT_NE(events.Port(), 0);
    PythonPeer server = RtspServer("h264");
    ASSERT_NE(server.Port(), 0);

    PreviewStyle motion;
    motion.motionPage = true;
    // The HTTP port changes only once the window is open: the configuration has then been read
    // from the device, and the event stream goes to the multipart peer.
    PreviewPage* page = OpenPage(motion, server.Port(),
                                 [&](setup::CMainDialog& d) { d.Connection().httpPort = events.Port(); });
    ASSERT_NE(page, nullptr);
    auto& renderer = page->preview.Manager()->Dispatcher().Renderer();
    // The motion space covers the picture where it is shown, between its bars.
    ASSERT_TRUE(PumpUntil([&] { return PictureShown(*page); })) << server.Log();
    preview::Rect base;
    ASSERT_EQ(renderer.GetRegionBase(0, &base), 1);
    ASSERT_FALSE(base.IsEmpty());
    // Multiplies before dividing, since 4 / 44 alone would be 0 in integers. With a base at 0 that
    // is 352 wide, column 4 lands on 4 * 352 / 44 = 32.
    const auto x = [&](int v) { return base.left + v * base.Width() / 44; };
    const auto y = [&](int v) { return base.top + v * base.Height() / 30; };
    const preview::Rect expected{x(4), y(3), x(20), y(15)};
    EXPECT_TRUE(PumpUntil([&] { return renderer.EventBoxes(0)[0] == expected; }))
        << renderer.EventBoxes(0)[0] << " " << expected;
    // Each poll draws the window afresh and looks at the middle of the box's top edge and of its
    // left edge. The mask drops the alpha byte, leaving pure red to compare with.
    EXPECT_TRUE(PumpUntil([&] {
        const QImage shown = page->preview.Manager()->Window()->grab().toImage();
        return (shown.pixel(expected.left + expected.Width() / 2, expected.top) & 0xFFFFFF) == 0xFF0000u &&
               (shown.pixel(expected.left, expected.top + expected.Height() / 2) & 0xFFFFFF) == 0xFF0000u;
    }));
    const std::string request = testsupport::ReadFile(dir.File("conn-1.bin"));
    EXPECT_NE(request.find("/stream/event_stream.php?ch=1&strm=1&motion=1 HTTP/1.1\r\n"), std::string::npos)
        << request;
}

// A stream port that takes the connection and never answers: closing the
// window while the picture connects gives the connect up at once, with no
// further attempt, instead of after each attempt's reply time-out.
TEST_F(LivePreviewStream, ClosingTheWindowWhileThePictureConnectsToASilentPortGivesTheConnectUp) {
    testsupport::SilentPeer port;
    ASSERT_NE(port.Port(), 0);
    std::vector<std::string> events;
    // A timer of this same thread: it can fire during the connect only if the blocking connect
    // keeps the event loop running, which is what lets a user close the window.
    QTimer watch;
    // The privacy-mask page's picture: a blocking connect, tried again after each failure.
    PreviewPage* page = OpenPage(PreviewStyle{}, port.Port(), [&](setup::CMainDialog& dialog) {
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (port.Accepted() == 0) return;
            // Stopped before the close, so that a tick arriving while the window closes cannot
            // record the events a second time.
            watch.stop();
            events.push_back("stream port took the connection");
            dialog.close();
            events.push_back("window closed");
        });
        watch.start(10);
    });
    // OpenPage has returned, so the connect is over. Coming last in the list shows that the close
    // happened inside the connect and did not wait for it to end.
    events.push_back("connect ended");
    watch.stop();
    EXPECT_EQ(events, (std::vector<std::string>{"stream port took the connection", "window closed",
                                                "connect ended"}));
    // The window may already be gone when OpenPage looks for its page, so a null page is accepted
    // here.
    if (page != nullptr) {
        EXPECT_FALSE(PictureShown(*page));
    }
    EXPECT_TRUE(PumpUntil([&] { return !Dialog().isVisible(); })) << "the close never reached the window";
    EXPECT_EQ(port.Accepted(), 1) << "the picture tried again after the close";
    EXPECT_TRUE(testsupport::WaitUntil([&] { return port.Open() == 0; }))
        << "the stream's connection stayed open";
}

}  // namespace live_preview_stream_test
