// A device that takes the connection and never answers: the viewer window
// shows and keeps painting while it asks for the device's streams, the main
// window takes a click meanwhile, and the viewer's close gives the request up
// at once.

#include "tests/support/paint_watch.h"
#include "tests/support/silent_host.h"
#include "tests/ui/opening_check.h"
#include "tests/viewer/viewer_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace silent_device_test {

using viewer::QuickViewer;
using viewer::QuickViewSettings;
using viewertest::LiveRecord;

TEST(ViewerSilentDevice, AskingPaintsOnAndClosingTheWindowGivesItUpAtOnce) {
    struct Case {
        const char* name;
        int mode;
        const char* path;
    };
    // "/config.txt" may take 5 s and each ONVIF call 10 s: the close comes well before either.
    const Case cases[] = {{"config", viewer::kQuickViewConfig, "/config.txt"},
                          {"ONVIF", viewer::kQuickViewOnvif, "/onvif/device_service"}};
    guitest::App();
    testsupport::TempDir dir;
    const std::string models = dir.File("models.xml");
    testsupport::WriteFile(models, viewertest::ModelFileText({}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::SilentListener device;
        ASSERT_NE(device.Port(), 0);
        LiveRecord::Get().Clear();
        viewertest::ScopedPrompts prompts;
        QuickViewSettings settings;
        settings.address = "http://127.0.0.1:" + std::to_string(device.Port()) + c.path;
        settings.user = "admin";
        settings.password = "secret";
        settings.mode = c.mode;
        settings.modelListFile = std::wstring(models.begin(), models.end());
        std::vector<std::string> events;
        guitest::MainWindowStandIn main(events);
        auto window = std::make_unique<QuickViewer>(settings, viewertest::RecordingLive());

        testsupport::PaintWatch watch(window.get());
        window->Create();
        ASSERT_TRUE(window->isVisible());
        // Armed once the window shows: the request starts at the next turn of the event loop,
        // while the first window of a busy process can take longer to show than the wait lasts.
        bool soughtAtClose = true;
        watch.GiveUpAfter(std::chrono::milliseconds(1500), [&] {
            QTest::mouseClick(main.Button(), Qt::LeftButton);
            soughtAtClose = window->StreamsSought();
            events.push_back("viewer closed");
            window->close();
        });
        ASSERT_TRUE(guitest::PumpUntil([&] { return window->StreamsSought(); })) << "the request never ended";
        const auto ended = std::chrono::steady_clock::now();

        ASSERT_NE(watch.gaveUp, std::chrono::steady_clock::time_point{}) << "the request ended on its own";
        EXPECT_FALSE(soughtAtClose) << "the request ended before the window was closed";
        EXPECT_EQ(events, (std::vector<std::string>{"main window click", "viewer closed"}))
            << "the main window took no input while the viewer waited";
        EXPECT_GE(watch.paintsBefore, 0);
        EXPECT_GT(watch.paintsAtGiveUp, watch.paintsBefore) << "the window stopped painting while it waited";
        EXPECT_LT(ended - watch.gaveUp, std::chrono::seconds(3))
            << "closing waited for the request's time-out";
        EXPECT_TRUE(guitest::PumpUntil([&] { return !window->isVisible(); }))
            << "the close never reached the window";
        EXPECT_TRUE(window->Streams().empty());
        EXPECT_TRUE(LiveRecord::Get().Connects().empty());
        EXPECT_TRUE(prompts.tasks.empty()) << "a request the user gave up is no error to show";
    }
}

}  // namespace silent_device_test
