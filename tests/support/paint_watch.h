#pragma once
// Counts the paints a window receives while the test asks it to repaint every
// 20 ms: a window whose GUI thread waits blocked on the network paints no more.

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <atomic>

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
