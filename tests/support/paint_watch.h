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
    void GiveUpAfter(std::chrono::milliseconds after, std::function<void()> giveUp) {
        QTimer::singleShot(std::chrono::milliseconds(300), this, [this] { paintsBefore = paints_; });
        QTimer::singleShot(after, this, [this, giveUp = std::move(giveUp)] {
            paintsAtGiveUp = paints_;
            gaveUp = std::chrono::steady_clock::now();
            giveUp();
        });
    }
    int paintsBefore = -1;
    int paintsAtGiveUp = -1;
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
    QPointer<QWidget> window_;
    QTimer timer_;
    std::atomic<int> paints_{0};
};

}  // namespace testsupport
