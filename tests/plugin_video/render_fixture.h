#pragma once
// A preview window on the offscreen platform with pictures of one colour, for
// the renderer and overlay tests: they grab the window and read pixels.

#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include <memory>
#include <vector>

#include "plugin/video/stream_mgr.h"
#include "tests/ui/gui_test.h"

namespace previewtest {

// The colours the renderer draws in, as 0xRRGGBB.
namespace colours {
constexpr QRgb kWhite = 0xFFFFFF;
constexpr QRgb kGrey = 0x808080;   // grid, labels not selected
constexpr QRgb kGreen = 0x00FF00;  // zoom marker, include regions
constexpr QRgb kExclude = 0xFD9940;
constexpr QRgb kRed = 0xFF0000;    // event boxes
constexpr QRgb kBlock = 0x8080FF;  // hatch and pen of rule blocks and the spot cell
constexpr QRgb kSpot = 0x404040;
constexpr QRgb kSpotOutline = 0x6400FF;
}  // namespace colours

class RenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        guitest::App();
        page_ = std::make_unique<QWidget>();
        page_->resize(1000, 800);
        page_->show();
    }
    // A preview of count slots with a view of width x height, in layout 0.
    void Make(int count, int width, int height) {
        manager_ = std::make_unique<preview::CStreamMgr>(nullptr, nullptr);
        ASSERT_NE(manager_->Create(count, preview::kWsChild | preview::kWsVisible, 0, 0, width, height,
                                   nullptr, page_.get()),
                  nullptr);
        Renderer().SetLayout(0);
        Renderer().SetViewSize(width, height);
    }
    preview::VideoRenderer& Renderer() { return manager_->Dispatcher().Renderer(); }
    // A picture of one colour, drawn as a decoder's first picture would be:
    // asked in YUY2 first, then in the display format.
    int Show(int slot, int width, int height, QRgb colour) {
        std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height), colour);
        int format = preview::kYuy2Format;
        const auto* bytes = reinterpret_cast<const uint8_t*>(pixels.data());
        if (Renderer().DrawPicture(slot, bytes, width, height, &format) != -10) return -100;
        return Renderer().DrawPicture(slot, bytes, width, height, &format);
    }
    QImage Grab() { return manager_->Window()->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    static QRgb At(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFF; }
    // The number of pixels of that colour in the rectangle.
    static int Count(const QImage& image, const preview::Rect& r, QRgb colour) {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                n += At(image, x, y) == (colour & 0xFFFFFF) ? 1 : 0;
        return n;
    }

    std::unique_ptr<QWidget> page_;
    std::unique_ptr<preview::CStreamMgr> manager_;
};

}  // namespace previewtest
