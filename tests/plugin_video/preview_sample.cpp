// A preview window with a picture and every overlay, for a picture taken
// under an X server: SMPTE-like bars as the picture, two regions (one
// selected), an event box, hatched rule blocks, the spot and the spot cell,
// and a zoom with its picture-in-picture window. Writes the file named by its
// argument once everything has reached the screen, then stays until ended
// (with a second argument: saves the window's picture there and ends).

#include <QApplication>
#include <QElapsedTimer>
#include <QScreen>
#include <QThread>
#include <QWindow>

#include <fstream>
#include <vector>

#include "plugin/video/stream_mgr.h"
#include "tests/ui/sample_window.h"

namespace {

constexpr int kWidth = 704;
constexpr int kHeight = 480;

// Seven vertical bars of the colours a test pattern starts with.
std::vector<uint32_t> Bars(int width, int height) {
    const uint32_t colours[] = {0xC0C0C0, 0xC0C000, 0x00C0C0, 0x00C000, 0xC000C0, 0xC00000, 0x0000C0};
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[static_cast<size_t>(y * width + x)] = colours[x * 7 / width];
    return pixels;
}

void AddOverlays(preview::VideoRenderer& r) {
    const preview::Rect gate{60, 60, 260, 200}, door{300, 80, 420, 220};
    preview::RegionInfo info;
    info.type = 1;
    info.name = L"Gate";
    r.SetRegionInfo(0, 0, &info);
    r.SetRegionRect(0, 0, 1, &gate);
    info.type = 2;
    info.name = L"Door";
    r.SetRegionInfo(0, 1, &info);
    r.SetRegionRect(0, 1, 1, &door);
    r.SelectRegion(0, 0);
    r.SetEventBox(0, 0, 80, 260, 200, 360);
    r.SetEditShape(3001, 1);
    for (int i = 0; i < 3; ++i) {
        const preview::Rect block{440 + i * 40, 300, 480 + i * 40, 340};
        r.ToggleBlock(1, &block);
    }
    r.SetSpotSize(1);
    const preview::Rect cell{600, 20, 680, 80};
    r.SetSpotCell(&cell, 596, 16, 684, 84);
    r.ShowSpotCell(1);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) return 2;
    QWidget window;
    window.setWindowTitle(QStringLiteral("Live preview"));
    window.resize(kWidth + 20, kHeight + 20);
    preview::CStreamMgr manager(nullptr, nullptr);
    manager.Create(1, preview::kWsChild | preview::kWsVisible, 10, 10, 10 + kWidth, 10 + kHeight, nullptr,
                   &window);
    manager.Dispatcher().SetLayout(0);
    auto& renderer = manager.Dispatcher().Renderer();
    const std::vector<uint32_t> bars = Bars(kWidth / 2, kHeight / 2);
    int format = preview::kYuy2Format;
    const auto* bytes = reinterpret_cast<const uint8_t*>(bars.data());
    renderer.DrawPicture(0, bytes, kWidth / 2, kHeight / 2, &format);  // -10: now in the display format
    renderer.DrawPicture(0, bytes, kWidth / 2, kHeight / 2, &format);
    window.show();
    guitest::WaitUntilExposed(window);
    window.repaint();  // the picture size reaches the geometry before the overlays are placed
    AddOverlays(renderer);
    // The overlays ask for repaints by message: let them all run before the picture is taken.
    for (QElapsedTimer settle; !settle.isValid() || settle.elapsed() < 300;) {
        if (!settle.isValid()) settle.start();
        app.processEvents();
        QThread::msleep(10);
    }
    guitest::MarkShown(window, argv[1]);
    if (argc > 2)
        return window.grab().save(QString::fromLocal8Bit(argv[2])) ? 0 : 1;  // a picture without a screen
    return app.exec();
}
