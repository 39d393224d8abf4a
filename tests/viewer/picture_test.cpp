// Pictures from GStreamer's RTSP server through the live client: a solid red
// stream of each codec over each transport reaches the view, which shows it
// with its aspect ratio kept and black bars elsewhere; and the library's own
// window does the same through an HTTP proxy.

#include <dlfcn.h>

#include <QImage>
#include <QPointer>
#include <QTest>

#include "tests/streaming/peer_support.h"
#include "tests/streaming/rtsp_support.h"
#include "tests/support/deadlines.h"
#include "tests/ui/xvfb_screen.h"
#include "tests/viewer/viewer_fixture.h"
#include "viewer/live_view.h"
#include "viewer/quick_view_api.h"

namespace picture_test {

using peertest::PythonPeer;

// The limits are loose because lossy video and colour conversion do not give back exact red or
// black.
bool IsRed(QRgb c) {
    return qRed(c) > 180 && qGreen(c) < 70 && qBlue(c) < 70;
}
bool IsBlack(QRgb c) {
    return qRed(c) < 16 && qGreen(c) < 16 && qBlue(c) < 16;
}

// A 4:3 picture in a square view: red in the middle, black bars above and below.
void ExpectRedWithBars(QWidget& view) {
    // A 320 × 240 picture scaled to 400 wide is 300 high, leaving (400 − 300) / 2 = 50 rows above
    // and below. Row 60 lies ten rows inside the picture, while rows 20 and 380 lie in the bars.
    const QImage shot = view.grab().toImage();
    ASSERT_EQ(shot.size(), QSize(400, 400));
    EXPECT_TRUE(IsRed(shot.pixel(200, 200))) << std::hex << shot.pixel(200, 200);
    EXPECT_TRUE(IsRed(shot.pixel(20, 60))) << std::hex << shot.pixel(20, 60);
    EXPECT_TRUE(IsBlack(shot.pixel(200, 20))) << std::hex << shot.pixel(200, 20);
    EXPECT_TRUE(IsBlack(shot.pixel(200, 380))) << std::hex << shot.pixel(200, 380);
}

TEST(ViewerPictures, EachCodecOverEachTransport) {
    guitest::App();
    PythonPeer server = rtsptest::GstServer({"--with-mpeg4", "--pattern", "red"});
    ASSERT_NE(server.Port(), 0) << server.Log();
    struct Case {
        const char* mount;
        int transport;
    };
    const Case cases[] = {{"/h264", 1},  {"/h264", 2},  {"/h264", 3},  {"/mpeg4", 1}, {"/mpeg4", 2},
                          {"/mpeg4", 3}, {"/mjpeg", 1}, {"/mjpeg", 2}, {"/mjpeg", 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mount) + " transport " + std::to_string(c.transport));
        void* handle = Live_Initialize(2, 1);
        ASSERT_NE(handle, nullptr);
        {
            // The inner block ends the view before Live_Destroy takes away the handle it was
            // connected with.
            viewer::LiveView view(nullptr, viewer::MarlockLive());
            view.resize(400, 400);
            view.show();
            view.Connect(handle, rtsptest::Url(server.Port(), c.mount), "", "", c.transport, {});
            // Waiting for five pictures shows that the stream goes on past its first frame.
            EXPECT_TRUE(QTest::qWaitFor([&] { return view.PicturesShown() >= 5; }, testsupport::kWorkEndsMs))
                << server.Log();
            // The decoded picture keeps the stream's size; the scaling shows only in the rectangle
            // checked next.
            EXPECT_EQ(view.Shown().size(), QSize(320, 240));
            EXPECT_EQ(view.CurrentRect().window, (viewer::Rect{0, 50, 400, 350}));
            ExpectRedWithBars(view);
            view.Shutdown();
        }
        Live_Destroy(handle);
    }
}

// The library as the program loads it.
struct Library {
    // RTLD_NOW resolves undefined functions at load, so a library that lacks one fails here. On
    // failure the function pointers stay null, and the tests assert on them before calling.
    Library() {
        module = dlopen((guitest::TestBinDir() / "libLumari.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module) return;
        // The cast takes its type from the header's declaration; dlsym itself cannot check that
        // the library's function matches it.
        open = reinterpret_cast<decltype(open)>(dlsym(module, "Open_QuickView"));
        openProxy = reinterpret_cast<decltype(openProxy)>(dlsym(module, "Open_QuickViewProxy"));
    }
    void* module = nullptr;
    decltype(&Open_QuickView) open = nullptr;
    decltype(&Open_QuickViewProxy) openProxy = nullptr;
};

Library& Lumari() {
    static Library library;  // stays loaded: its windows may outlive a test
    return library;
}

std::vector<QWidget*> Viewers() {
    std::vector<QWidget*> found;
    // The open calls return a number and no window, so a viewer is known by two child control ids.
    // A window that is closed but not yet deleted is hidden and so left out.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && ui::FindControl(w, 1002) != nullptr && ui::FindControl(w, 1003) != nullptr)
            found.push_back(w);
    return found;
}

TEST(ViewerLibrary, ModesOutsideTheThreeOpenNothing) {
    guitest::App();
    ASSERT_NE(Lumari().open, nullptr) << dlerror();
    ASSERT_NE(Lumari().openProxy, nullptr);
    // Both entry points are tried with each mode and must return 50, where a call that opens a
    // window returns 0.
    for (int mode : {0, 2, 0x10000001, -2}) {
        SCOPED_TRACE(mode);
        EXPECT_EQ(Lumari().open("http://127.0.0.1:9/config.txt", "a", "b", mode, L"ModelList.xml"), 50);
        EXPECT_EQ(Lumari().openProxy("", "", "", mode, L"", "127.0.0.1", 9, nullptr, nullptr, nullptr), 50);
        EXPECT_TRUE(Viewers().empty());
    }
    // Mode -1 through Open_QuickView has no list: the window opens empty.
    EXPECT_EQ(Lumari().open("rtsp://127.0.0.1:9/x", "", "", -1, L"ModelList.xml"), 0);
    auto viewers = Viewers();
    ASSERT_EQ(viewers.size(), 1u);
    EXPECT_EQ(viewers[0]->windowTitle(), "Viewer");
    EXPECT_EQ(viewertest::Combo(viewers[0], 1000)->count(), 0);
    // QPointer turns null when the widget is destroyed; a plain pointer would dangle and could not
    // show the deletion.
    QPointer<QWidget> window(viewers[0]);
    window->close();
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return window.isNull(); }, testsupport::kWorkEndsMs));  // deleted itself
}

TEST(ViewerLibrary, TheGivenListPlaysThroughAProxy) {
    guitest::App();
    ASSERT_NE(Lumari().openProxy, nullptr) << dlerror();
    PythonPeer server = rtsptest::GstServer({"--pattern", "red"});
    ASSERT_NE(server.Port(), 0) << server.Log();
    peertest::Tinyproxy proxy;
    ASSERT_TRUE(proxy.Ready()) << proxy.Log();
    std::vector<std::string> uris;
    for (int i = 0; i < 10; ++i)
        uris.push_back(rtsptest::Url(server.Port(), i == 0 ? "/h264" : "/mjpeg"));
    // These pointers borrow the strings in uris, which must stay unchanged until the call is made.
    // The null entry marks the end, since no count is passed.
    std::vector<const char*> list;
    for (auto& u : uris)
        list.push_back(u.c_str());
    list.push_back(nullptr);
    ASSERT_EQ(Lumari().openProxy("", "", "", -1, L"ModelList.xml", "127.0.0.1", proxy.Port(), nullptr,
                                 nullptr, list.data()),
              0);
    auto viewers = Viewers();
    ASSERT_EQ(viewers.size(), 1u);
    QPointer<QWidget> window(viewers[0]);
    // Ten addresses went in and the combo box must hold eight, so two are left out.
    EXPECT_EQ(viewertest::Combo(window, 1000)->count(), 8);
    QWidget* view = window->findChild<QWidget*>("live view");
    ASSERT_NE(view, nullptr);
    // Grows the window by what the view lacks: a view 300 wide adds 100 to the window's width.
    // This relies on the layout giving the whole difference to the view, which the wait then
    // checks.
    window->resize(window->width() + 400 - view->width(), window->height() + 400 - view->height());
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->size() == QSize(400, 400); }, testsupport::kWorkEndsMs))
        << view->width();
    // Red pixels once the stream arrives through the proxy.
    EXPECT_TRUE(QTest::qWaitFor([&] { return IsRed(view->grab().toImage().pixel(200, 200)); },
                                testsupport::kWorkEndsMs))
        << server.Log() << proxy.Log();
    ExpectRedWithBars(*view);
    // A count of one shows that the stream went through the proxy and was opened once.
    EXPECT_EQ(proxy.Connects(server.Port()), 1) << proxy.Log();
    window->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.isNull(); }, testsupport::kWorkEndsMs));
}

// The library's window on a real X server, saved for people to look at.
TEST(ViewerScreenshot, TheWindowUnderAnXServer) {
    PythonPeer server = rtsptest::GstServer({"--pattern", "red"});
    ASSERT_NE(server.Port(), 0) << server.Log();
    const guitest::SampleShot shot =
        guitest::ShowSampleUnderXvfb("viewer_sample", "viewer", {rtsptest::Url(server.Port(), "/h264")});
    // A skipped shot ends the test here with its reason; otherwise a missing image is a failure.
    if (shot.skipped) GTEST_SKIP() << shot.problem;
    ASSERT_FALSE(shot.screen.isNull()) << shot.problem << server.Log();
    std::printf("screenshot: %s\n", shot.file.c_str());
    // Not compared; only whether the picture reached the screen.
    int red = 0;
    for (int y = 0; y < shot.screen.height(); ++y)
        for (int x = 0; x < shot.screen.width(); ++x)
            red += IsRed(shot.screen.pixel(x, y));
    // 10000 pixels is a 100 × 100 square, about an eighth of a 320 × 240 picture's 76800, so the
    // window's exact layout does not matter.
    EXPECT_GT(red, 10000);
}

}  // namespace picture_test
