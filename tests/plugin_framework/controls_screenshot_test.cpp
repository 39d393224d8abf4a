// The image buttons and the cell list in a real window under Xvfb: the
// sample program shows them and the screen is saved for people to look at.

#include "tests/support/process.h"
#include "tests/ui/xvfb_screen.h"

#include <sys/stat.h>

#include <QImage>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

namespace {

namespace fs = std::filesystem;
using testsupport::ChildProcess;

int CountPixels(const QImage& image, QRgb color) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixel(x, y) == color;
    return count;
}

TEST(ControlsScreenshot, TheSampleWindowUnderAnXServer) {
    const std::string sample = (guitest::TestBinDir() / "plugin_controls_sample").string();
    ASSERT_TRUE(fs::exists(sample)) << sample;
    testsupport::TempDir dir;
    const std::string fbdir = dir.File("fb");
    mkdir(fbdir.c_str(), 0700);
    std::unique_ptr<ChildProcess> xvfb;
    const std::string display = guitest::StartXvfb(xvfb, fbdir);
    if (display.empty()) GTEST_SKIP() << "Xvfb did not start: " << (xvfb ? xvfb->Log() : "");

    const std::string shown = dir.File("shown");
    ChildProcess window({"env", "QT_QPA_PLATFORM=xcb", "DISPLAY=" + display, sample, shown});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!fs::exists(shown) && window.Running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(fs::exists(shown)) << window.Log();

    const std::string shot = guitest::SaveScreenshot(fbdir, "plugin_controls");
    ASSERT_FALSE(shot.empty());
    std::printf("screenshot: %s\n", shot.c_str());
    // Not compared; only whether the controls reached the screen at all.
    const QImage screen(QString::fromStdString(shot));
    ASSERT_FALSE(screen.isNull());
    EXPECT_GT(CountPixels(screen, qRgb(128, 128, 255)), 100) << "the marked cell";
    EXPECT_GT(CountPixels(screen, qRgb(0x20, 0x60, 0xC0)), 100) << "the buttons' normal image";
    EXPECT_GT(CountPixels(screen, qRgb(0xE0, 0xA0, 0x00)), 100) << "the hovered button";
    window.Stop();
}

}  // namespace
