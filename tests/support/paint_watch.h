#pragma once
// Counts the paints a window receives while the test asks it to repaint every
// 20 ms: a window whose GUI thread waits blocked on the network paints no more.

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <functional>

#include "tests/support/deadlines.h"

namespace testsupport {

class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget* window) : window_(window) {
        qApp->installEventFilter(this);
        connect(&timer_, &QTimer::timeout, this, [this] {
            if (window_) window_->update();
        });
        timer_.start(20);
    }
    ~PaintWatch() override { qApp->removeEventFilter(this); }
    int Paints() const { return paints_; }

    // For a wait that starts next: the paints are counted 300 ms in and again
    // at after, when the time is noted and giveUp runs (the user's Cancel).
    // With reached given, the give-up waits past after until reached holds (the
    // wait has got as far as the test means to cut it at, however slow the
    // machine); reached is looked at on the GUI thread. A wait that never gets
    // that far is given up once the work bound has passed too, and reachedLate says so.
    void GiveUpAfter(std::chrono::milliseconds after, std::function<void()> giveUp,
                     std::function<bool()> reached = {}) {
        QTimer::singleShot(std::chrono::milliseconds(300), this, [this] { paintsBefore = paints_; });
        giveUp_ = std::move(giveUp);
        reached_ = std::move(reached);
        reachBound_ = std::chrono::steady_clock::now() + after + kWorkEnds;
        QTimer::singleShot(after, this, [this] { GiveUpOnceReached(); });
    }
    int paintsBefore = -1;
    int paintsAtGiveUp = -1;
    bool reachedLate = false;
    std::chrono::steady_clock::time_point gaveUp{};

protected:
    bool eventFilter(QObject* target, QEvent* event) override {
        if (event->type() == QEvent::Paint && window_ != nullptr) {
            auto* widget = qobject_cast<QWidget*>(target);
            if (widget != nullptr && widget->window() == window_) ++paints_;
        }
        return false;
    }

private:
    void GiveUpOnceReached() {
        if (reached_ && !reached_()) {
            if (std::chrono::steady_clock::now() < reachBound_) {
                QTimer::singleShot(std::chrono::milliseconds(20), this, [this] { GiveUpOnceReached(); });
                return;
            }
            reachedLate = true;
        }
        paintsAtGiveUp = paints_;
        gaveUp = std::chrono::steady_clock::now();
        giveUp_();
    }

    std::function<void()> giveUp_;
    std::function<bool()> reached_;
    std::chrono::steady_clock::time_point reachBound_{};
    QPointer<QWidget> window_;
    QTimer timer_;
    std::atomic<int> paints_{0};
};

}  // namespace testsupport
