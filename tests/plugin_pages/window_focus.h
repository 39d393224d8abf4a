#pragma once
// Focus as the user gives it: page tests whose pages act on focus changes.

#include "plugin/framework/main_dialog.h"

#include <QDeadlineTimer>
#include <QTest>
#include <QWidget>

namespace setuptest {

// Hides the window's popup, makes the window active and gives widget the
// focus, as the user's click would; false when it never got the focus.
inline bool FocusInActiveWindow(setup::CMainDialog& dialog, QWidget* widget) {
    dialog.HidePopupMessage();
    QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
        widget->window()->activateWindow();
        widget->setFocus();
        if (widget->hasFocus()) return true;
        QTest::qWait(50);
    }
    return false;
}

}  // namespace setuptest
