#pragma once
// The check of a way into a window whose device does not answer (it takes the
// connection and says nothing, or cannot be reached): while the device has not
// answered, the wait window shows with its Cancel, the main window takes a
// click, and the user's Cancel, Escape or close of the wait window ends the
// opening. The events are noted in the order they happen.

#include <QApplication>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/dialog.h"
#include "platform/ui/live_wait.h"
#include "platform/ui/wait_texts.h"
#include "platform/ui/window.h"
#include "tests/support/deadlines.h"

namespace guitest {

// The wait window a wait shows while its own window is not on the screen, or null.
inline QWidget* ShownWaitWindow() {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->objectName() == QLatin1String(ui::kWaitWindowName)) return window;
    return nullptr;
}

enum class GiveUpBy { kCancel, kEscape, kClose };

inline const char* GiveUpName(GiveUpBy by) {
    switch (by) {
        case GiveUpBy::kCancel:
            return "Cancel";
        case GiveUpBy::kEscape:
            return "Escape";
        case GiveUpBy::kClose:
            break;
    }
    return "close";
}

inline void GiveUpWaitWindow(QWidget* wait, GiveUpBy by) {
    switch (by) {
        case GiveUpBy::kCancel:
            QTest::mouseClick(qobject_cast<QPushButton*>(ui::FindControl(wait, ui::kIdCancel)),
                              Qt::LeftButton);
            break;
        case GiveUpBy::kEscape:
            QTest::keyClick(ui::FindControl(wait, ui::kIdCancel), Qt::Key_Escape);
            break;
        case GiveUpBy::kClose:
            wait->close();
            break;
    }
}

// The program's main window: a button that notes its clicks.
class MainWindowStandIn {
public:
    explicit MainWindowStandIn(std::vector<std::string>& events) {
        auto* button = new QPushButton(QStringLiteral("Help"), &window_);
        window_.setCentralWidget(button);
        QObject::connect(button, &QPushButton::clicked, [&events] { events.push_back("main window click"); });
        window_.resize(400, 300);
        window_.show();
        window_.activateWindow();
        QApplication::setActiveWindow(&window_);
    }
    QMainWindow& Window() { return window_; }
    QPushButton* Button() { return qobject_cast<QPushButton*>(window_.centralWidget()); }

private:
    QMainWindow window_;
};

// Runs open (which returns once the opening has ended) beside a main window and
// gives its wait up by the user's gesture once the wait window shows and, when
// given, asked() holds (the device has the request: a busy machine may show the
// wait window before its worker connects). The events, in order: "wait window"
// (shown while the device had not answered), "main window click", "given up",
// "returned"; "device answered" when answered() held as the wait window showed,
// "no wait window" when none came.
inline std::vector<std::string> CheckOpening(GiveUpBy by, const std::function<void()>& open,
                                             const std::function<bool()>& answered = {},
                                             const std::function<bool()>& asked = {}) {
    std::vector<std::string> events;
    MainWindowStandIn main(events);
    const auto deadline = std::chrono::steady_clock::now() + testsupport::kWindowShows;
    bool acted = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (acted) return;
        QWidget* wait = ShownWaitWindow();
        if (wait != nullptr && asked && !asked() && std::chrono::steady_clock::now() <= deadline) return;
        if (wait == nullptr) {
            if (std::chrono::steady_clock::now() > deadline) {
                acted = true;
                events.push_back("no wait window");
            }
            return;
        }
        acted = true;
        events.push_back(answered && answered() ? "device answered" : "wait window");
        QTest::mouseClick(main.Button(), Qt::LeftButton);
        events.push_back("given up");
        GiveUpWaitWindow(wait, by);
    });
    poll.start(10);
    open();
    poll.stop();
    events.push_back("returned");
    return events;
}

inline std::vector<std::string> OpeningGivenUp() {
    return {"wait window", "main window click", "given up", "returned"};
}

}  // namespace guitest
