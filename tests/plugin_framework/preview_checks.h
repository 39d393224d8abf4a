#pragma once
// What the tests of pages with a live picture look at: whether the preview
// window shows a picture, whether a slot was blanked, and a wait that keeps
// the window's events flowing.

#include "plugin/video/stream_mgr.h"

#include <QCoreApplication>
#include <QImage>

#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

#include "tests/support/deadlines.h"

namespace setuptest {

// Waits with the window's events flowing; false after within.
inline bool PumpUntil(const std::function<bool()>& done,
                      std::chrono::seconds within = testsupport::kWorkEnds) {
    const auto deadline = std::chrono::steady_clock::now() + within;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Most of the preview window shows the picture (the test patterns have no large black area).
inline bool PreviewPictureShown(preview::CStreamMgr& manager) {
    const QImage shown = manager.Window()->grab().toImage();
    int lit = 0, all = 0;
    for (int y = 4; y < shown.height() - 4; y += 4)
        for (int x = 4; x < shown.width() - 4; x += 4, ++all)
            lit += (shown.pixel(x, y) & 0xFFFFFF) != 0;
    return all > 0 && lit * 2 > all;
}

// Slot 0 holds no picture.
inline bool PreviewSlotBlank(preview::CStreamMgr& manager) {
    auto* slot = manager.Dispatcher().Renderer().Slot(0);
    std::lock_guard guard(slot->lock);
    return slot->picture.isNull();
}

// Gives slot 0 a picture size, so that a reset shows.
inline void FillPreviewSlot(preview::FrameDispatcher& dispatcher) {
    preview::ChannelSlot* slot = dispatcher.GetSlot(0);
    std::lock_guard guard(slot->decodeLock);
    slot->width = 352;
    slot->height = 240;
}

// Slot 0 lost its picture size: it was reset.
inline bool PreviewSlotWasReset(preview::FrameDispatcher& dispatcher) {
    preview::ChannelSlot* slot = dispatcher.GetSlot(0);
    std::lock_guard guard(slot->decodeLock);
    return slot->width == 0 && slot->height == 0;
}

}  // namespace setuptest
