#pragma once
// The QApplication of a GUI test program (offscreen platform) and a way to act
// on a modal window from inside its modal loop.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "tests/support/deadlines.h"

namespace guitest {

inline QApplication* App() {
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "gui-test";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);  // lives until the process ends
    }();
    return app;
}

// Ends the modal loop of a window as a user would, one step a call: the close
// button, then Escape, then a click on its Cancel control (id 2).
inline void CloseAsUser(QWidget* window, int attempt) {
    if (attempt == 0) {
        window->close();
    } else if (attempt == 1) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &press);
    } else {
        for (auto* button : window->findChildren<QAbstractButton*>())
            if (button->property("corvexaCtrlId").toInt() == 2 && button->isEnabled()) return button->click();
        window->hide();
    }
}

// Calls act with the next shown modal window other than notThis for which
// ready holds (polling from the event loop, so it runs inside a DoModal).
// When none shows within the time the test fails, and any such window that
// shows later, before the test ends, is closed: a window that came late
// cannot hold the test in its modal loop until CTest's limit.
inline void WhenModal(std::function<void(QWidget*)> act, QWidget* notThis = nullptr,
                      std::function<bool(QWidget*)> ready = {},
                      std::chrono::milliseconds within = testsupport::kWindowShows) {
    struct Watch {
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        std::chrono::steady_clock::time_point deadline;
        bool late = false;
        QPointer<QWidget> closing;
        int attempts = 0;
        std::chrono::steady_clock::time_point lastAttempt;
    };
    auto watch = std::make_shared<Watch>();
    watch->deadline = std::chrono::steady_clock::now() + within;
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, watch, act, notThis, ready, within] {
        const auto retire = [timer] {
            timer->stop();
            timer->deleteLater();
        };
        if (::testing::UnitTest::GetInstance()->current_test_info() != watch->test) return retire();
        QWidget* modal = QApplication::activeModalWidget();
        const bool shown =
            modal != nullptr && modal != notThis && modal->isVisible() && (!ready || ready(modal));
        const auto now = std::chrono::steady_clock::now();
        if (!watch->late) {
            if (shown) {
                retire();
                act(modal);
            } else if (now > watch->deadline) {
                watch->late = true;
                ADD_FAILURE() << "no modal window showed within " << within.count() << " ms";
            }
            return;
        }
        if (!shown) return;
        if (watch->closing != modal) {
            watch->closing = modal;
            watch->attempts = 0;
        } else if (now - watch->lastAttempt < std::chrono::milliseconds(200)) {
            return;
        }
        watch->lastAttempt = now;
        CloseAsUser(modal, watch->attempts++);
    });
    timer->start(5);
}

// Keeps the GUI thread's events flowing until done() holds; false once limit has passed.
inline bool PumpUntil(const std::function<bool()>& done,
                      std::chrono::seconds limit = testsupport::kWorkEnds) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace guitest

#include <ostream>

// Readable QString values in test failure messages.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
