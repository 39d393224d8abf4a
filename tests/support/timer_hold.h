#pragma once
// Holds the timers of every window of one class from the moment it is made:
// their timer events never arrive, and only a test's own call to the window's
// timer handler (the window layer's FireTimer) moves what they drive. A clock
// that ticks by itself cannot be compared with a text: a busy machine lets it
// tick between the load and the look, or between two looks.

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

namespace testsupport {

template <class Window>
class TimerHold : public QObject {
public:
    TimerHold() { QCoreApplication::instance()->installEventFilter(this); }
    ~TimerHold() override { QCoreApplication::instance()->removeEventFilter(this); }
    TimerHold(const TimerHold&) = delete;
    TimerHold& operator=(const TimerHold&) = delete;

protected:
    bool eventFilter(QObject* target, QEvent* event) override {
        return event->type() == QEvent::Timer && dynamic_cast<Window*>(target) != nullptr;
    }
};

}  // namespace testsupport
