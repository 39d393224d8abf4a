// A stream that stops, breaks or never opens, with GStreamer's RTSP server as
// the camera and the real live client: the window says so over the last
// picture, the button reads "Play", and Play starts the stream again. And an
// "rtsp://" stream address from the model file is asked in RTSP at its port.

#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include "tests/streaming/peer_support.h"
#include "tests/streaming/rtsp_support.h"
#include "tests/viewer/viewer_fixture.h"
#include "viewer/stream_end.h"

namespace stream_end_test {

using namespace viewertest;
using peertest::PythonPeer;
using viewer::QuickViewer;
using viewer::QuickViewSettings;
using viewer::StreamEnd;

constexpr int kPicturesMs = 30000;
// Nothing for 5 s closes a session, at the watchdog's next round (7 s).
constexpr int kStopNoticedMs = 40000;

bool IsRed(QRgb c) {
    return qRed(c) > 180 && qGreen(c) < 70 && qBlue(c) < 70;
}

QuickViewSettings GivenList(const std::vector<std::string>& uris) {
    QuickViewSettings s;
    s.mode = viewer::kQuickViewUriList;
    s.givenUris = uris;
    return s;
}

std::unique_ptr<QuickViewer> OpenPlaying(QuickViewSettings settings) {
    guitest::App();
    auto v = std::make_unique<QuickViewer>(std::move(settings), viewer::MarlockLive());
    v->Create();
    EXPECT_TRUE(guitest::PumpUntil([&] { return v->StreamsSought(); })) << "the streams were never sought";
    return v;
}

QString Button(QuickViewer& v) {
    return ui::FindControlAs<QPushButton>(&v, QuickViewer::kIdPlayStop)->text();
}

// The window after the live client's notice: stopped, "Play", the notice over
// a still picture (red when one had been shown).
void ExpectStopped(QuickViewer& v, StreamEnd end, bool hadPicture) {
    ASSERT_TRUE(QTest::qWaitFor([&] { return !v.Playing(); }, kStopNoticedMs));
    EXPECT_EQ(Button(v), "Play");
    EXPECT_EQ(v.View()->Notice(), viewer::StreamEndText(end));
    EXPECT_FALSE(v.View()->Notice().isEmpty());
    const QImage shot = v.View()->grab().toImage();
    EXPECT_EQ(IsRed(shot.pixel(shot.width() / 2, shot.height() / 4)), hadPicture);
    // The notice band lies over the foot of the picture.
    EXPECT_FALSE(IsRed(shot.pixel(shot.width() / 2, shot.height() - 3)));
}

TEST(StreamEnds, AnEndedStreamSaysSoAndPlayStartsItAgain) {
    // The MPEG-4 mount plays a 10-second clip from its start for every client.
    PythonPeer server = rtsptest::GstServer({"--with-mpeg4", "--pattern", "red"});
    ASSERT_NE(server.Port(), 0) << server.Log();
    auto v = OpenPlaying(GivenList({rtsptest::Url(server.Port(), "/mpeg4")}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return v->View()->PicturesShown() >= 5; }, kPicturesMs))
        << server.Log();
    EXPECT_EQ(Button(*v), "Stop");
    ExpectStopped(*v, StreamEnd::kEnded, true);
    ASSERT_EQ(server.Count("REQ PLAY"), 1u) << server.Log();

    const uint64_t before = v->View()->PicturesShown();
    ui::FindControlAs<QPushButton>(v.get(), QuickViewer::kIdPlayStop)->click();
    EXPECT_TRUE(v->Playing());
    EXPECT_EQ(Button(*v), "Stop");
    EXPECT_TRUE(v->View()->Notice().isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return v->View()->PicturesShown() >= before + 5; }, kPicturesMs))
        << server.Log();
    EXPECT_EQ(server.Count("REQ PLAY"), 2u) << server.Log();
}

TEST(StreamEnds, AServerKilledMidStreamIsALostStream) {
    PythonPeer server = rtsptest::GstServer({"--pattern", "red"});
    ASSERT_NE(server.Port(), 0) << server.Log();
    auto v = OpenPlaying(GivenList({rtsptest::Url(server.Port(), "/h264")}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return v->View()->PicturesShown() >= 5; }, kPicturesMs))
        << server.Log();
    server.Kill();
    ExpectStopped(*v, StreamEnd::kLost, true);
}

TEST(StreamEnds, AStreamThatCannotBeOpenedIsAnError) {
    PythonPeer server = rtsptest::GstServer({"--pattern", "red"});
    ASSERT_NE(server.Port(), 0) << server.Log();
    struct Case {
        const char* name;
        std::string uri;
    };
    const Case cases[] = {
        {"the server has no such stream", rtsptest::Url(server.Port(), "/no-such-stream")},
        {"nothing listens at the port", rtsptest::Url(testsupport::FreeTcpPort(), "/h264")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto v = OpenPlaying(GivenList({c.uri}));
        ExpectStopped(*v, StreamEnd::kFailed, false);
        EXPECT_EQ(v->View()->PicturesShown(), 0u);
    }
}

// The second stream of the list cannot be opened: its message shows over a
// black picture, not over the last picture of the stream played before it.
TEST(StreamEnds, AStreamThatCannotBeOpenedShowsNoPictureOfTheOneBefore) {
    PythonPeer server = rtsptest::GstServer({"--pattern", "red"});
    ASSERT_NE(server.Port(), 0) << server.Log();
    auto v = OpenPlaying(
        GivenList({rtsptest::Url(server.Port(), "/h264"), rtsptest::Url(server.Port(), "/no-such-stream")}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return v->View()->PicturesShown() >= 5; }, kPicturesMs))
        << server.Log();
    ui::FindControlAs<QComboBox>(v.get(), QuickViewer::kIdStreams)->setCurrentIndex(1);
    v->SendCommand(QuickViewer::kIdStreams, ui::kSelChange);
    ExpectStopped(*v, StreamEnd::kFailed, false);
    EXPECT_TRUE(v->View()->Shown().isNull());
}

// The device serves "/config.txt"; the model file names stream addresses in
// RTSP. Each is asked in RTSP at the RTSP server's port, on the device's host:
// nothing goes through an HTTP tunnel, and the device's HTTP port sees only
// "/config.txt".
TEST(StreamEnds, AnRtspStreamAddressIsAskedInRtspAtItsPort) {
    PythonPeer server = rtsptest::GstServer({"--mpeg4-at-root", "--pattern", "red"});
    ASSERT_NE(server.Port(), 0) << server.Log();
    const std::string port = std::to_string(server.Port());
    testsupport::TempDir dir;
    const std::string models = dir.File("models.xml");
    testsupport::WriteFile(
        models, ModelFileText({{"RX-1", "Pardeen", {{{"Main", "rtsp://10.233.4.6:" + port + "/h264"}}}},
                               {"WC-1", "Wistra", {{{"Main", "/video1"}}}}}));
    struct Case {
        const char* name;
        std::string config;
        std::string uri;
    };
    const Case cases[] = {
        {"a model's stream path that is an RTSP address", "model=RX-1\n",
         "rtsp://127.0.0.1:" + port + "/h264"},
        {"the RTSP type's port from the device", "model=WC-1\nrtsp_port=" + port + "\n",
         "rtsp://127.0.0.1:" + port},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t describesBefore = server.Count("REQ DESCRIBE");
        ConfigDevice device(c.config);
        ASSERT_NE(device.Port(), 0);
        QuickViewSettings s;
        s.address = device.Address();
        s.user = "admin";
        s.password = "qwilt";
        s.mode = viewer::kQuickViewConfig;
        s.modelListFile = std::wstring(models.begin(), models.end());
        auto v = OpenPlaying(s);
        ASSERT_EQ(v->Streams().size(), 1u);
        EXPECT_EQ(v->Streams()[0].uri, c.uri);
        EXPECT_TRUE(QTest::qWaitFor([&] { return v->View()->PicturesShown() >= 5; }, kPicturesMs))
            << server.Log();
        EXPECT_EQ(server.Count("REQ DESCRIBE"), describesBefore + 1) << server.Log();
        EXPECT_EQ(server.Count("TUNNELED PLAY"), 0u) << server.Log();
        const auto requests = device.Requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].path, "/config.txt");
    }
}

}  // namespace stream_end_test
