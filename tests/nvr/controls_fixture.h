#pragma once
// A shown parent window that records every message posted to it, synthetic
// mouse input through the window system (so Qt routes it as it would a real
// pointer), and pictures of what the controls drew.

#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <QWindow>

#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

#include "nvr/controls/messages.h"
#include "platform/ui/window.h"
#include "tests/ui/gui_test.h"

#include "tests/support/deadlines.h"

namespace nvrtest {

struct Posted {
    unsigned msg = 0;
    std::uintptr_t wParam = 0;
    std::intptr_t lParam = 0;
    bool operator==(const Posted&) const = default;
};

inline void PrintTo(const Posted& p, std::ostream* os) {
    *os << "{msg " << p.msg << ", wParam 0x" << std::hex << p.wParam << std::dec << ", lParam " << p.lParam
        << "}";
}

inline Posted Command(int id, int code) {
    return Posted{nvr::kWmCommand, nvr::MakeWParam(id, code), 0};
}

class RecordingParent : public ui::Wnd {
public:
    std::vector<Posted> posted;

protected:
    std::intptr_t OnMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) override {
        posted.push_back(Posted{msg, wParam, lParam});
        return 0;
    }
};

// The background behind the controls, a colour none of them uses.
inline const QColor kBackdrop(255, 0, 255);

class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        guitest::App();
        parent = new RecordingParent;
        parent->setAutoFillBackground(true);
        QPalette palette = parent->palette();
        palette.setColor(QPalette::Window, kBackdrop);
        parent->setPalette(palette);
        parent->setGeometry(100, 100, 480, 320);
        parent->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(parent));
        // The pointer starts off every control, so the first move over one is a move.
        QTest::mouseMove(parent->windowHandle(), QPoint(1, 1));
    }
    void TearDown() override {
        // Nothing stays held for the next test.
        for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton})
            if (QGuiApplication::mouseButtons() & button)
                QTest::mouseRelease(parent->windowHandle(), button, {}, {1, 1});
        delete parent;
    }

    QWindow* Window(QWidget* widget) const { return widget->window()->windowHandle(); }
    QPoint InWindow(QWidget* widget, QPoint at) const { return widget->mapTo(widget->window(), at); }

    void Move(QWidget* widget, QPoint at) { QTest::mouseMove(Window(widget), InWindow(widget, at)); }
    void Press(QWidget* widget, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mousePress(Window(widget), button, {}, InWindow(widget, at));
    }
    void Release(QWidget* widget, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseRelease(Window(widget), button, {}, InWindow(widget, at));
    }

    // Delivers the messages posted so far (and those they post in turn).
    void Pump() {
        ui::PumpWindowMessages();
        ui::PumpWindowMessages();
    }
    bool PumpUntil(const std::function<bool()>& done) {
        return ui::PumpWindowMessagesUntil(done, testsupport::kWorkEnds);
    }

    // What the parent shows in rect (its children included).
    QImage Picture(const QRect& rect) const {
        return parent->grab(rect).toImage().convertToFormat(QImage::Format_RGB32);
    }

    RecordingParent* parent = nullptr;
};

inline int CountPixels(const QImage& image, const std::function<bool(QRgb)>& match) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += match(image.pixel(x, y)) ? 1 : 0;
    return count;
}

inline int CountColor(const QImage& image, const QColor& colour) {
    const QRgb rgb = colour.rgb();
    return CountPixels(image, [rgb](QRgb p) { return (p & 0xFFFFFF) == (rgb & 0xFFFFFF); });
}

// The bounding box of the pixels that match.
inline QRect PixelBox(const QImage& image, const std::function<bool(QRgb)>& match) {
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (match(image.pixel(x, y))) box |= QRect(x, y, 1, 1);
    return box;
}

}  // namespace nvrtest
