#pragma once
// Answering the plug-in's popup menu (CFpmMenu) from a test: the click is
// queued before the action that opens the menu and lands in the menu's own
// loop once it shows.

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <chrono>

#include <gtest/gtest.h>

#include "platform/ui/window.h"

#include "tests/support/deadlines.h"

namespace nvrtest {

// The menu rows: entry i at 5 + 20 i, then a 7-pixel separator and "Cancel".
inline QPoint MenuEntry(int index) {
    return QPoint(20, 5 + 20 * index + 10);
}
inline QPoint MenuCancel(int count) {
    return QPoint(20, 5 + 20 * count + 7 + 10);
}

// Answers the next menu once it shows: clicks at the point in the menu, or
// outside it when outside is set.
inline void AnswerMenu(QPoint at, bool outside = false) {
    QTimer::singleShot(0, [at, outside] {
        QWidget* menu = nullptr;
        ASSERT_TRUE(ui::PumpWindowMessagesUntil(
            [&] { return (menu = QApplication::activePopupWidget()) != nullptr; }, testsupport::kWorkEnds));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
        const QPoint where = outside ? QPoint(menu->width() + 40, menu->height() + 40) : at;
        QTest::mouseMove(menu->windowHandle(), where);
        QTest::mousePress(menu->windowHandle(), Qt::LeftButton, {}, where);
        QTest::mouseRelease(menu->windowHandle(), Qt::LeftButton, {}, where);
    });
}

}  // namespace nvrtest
