#include "platform/ui/live_wait.h"

#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/net/cancel.h"
#include "platform/ui/window.h"

namespace ui {

namespace {

const char kGivenUpProperty[] = "corvexa.liveWaitGivenUp";

// One wait in progress on the GUI thread; waits nest (a timer may start one).
struct ActiveLiveWait {
    QPointer<QWidget> window;  // top level, may be null
    std::function<void()> giveUp;
};

// What the user pressed while the window waited, handed back once it is done.
struct HandBack {
    QPointer<QWidget> window;
    bool cancel = false;  // else the close
};

std::vector<ActiveLiveWait*>& LiveWaits() {
    static std::vector<ActiveLiveWait*> waits;
    return waits;
}

// Releases of buttons pressed before the wait, delivered once it is over: a
// held PTZ button still stops.
struct HeldRelease {
    QPointer<QObject> target;
    std::unique_ptr<QEvent> event;
};

std::vector<HeldRelease>& HeldReleases() {
    static std::vector<HeldRelease> held;
    return held;
}

// Widgets pressed during the wait: their releases are dropped with the press.
std::vector<QPointer<QWidget>>& PressedMeanwhile() {
    static std::vector<QPointer<QWidget>> pressed;
    return pressed;
}

std::vector<HandBack>& HandBacks() {
    static std::vector<HandBack> pending;
    return pending;
}

bool IsWaiting(const QWidget* top) {
    for (const ActiveLiveWait* wait : LiveWaits())
        if (top != nullptr && wait->window == top) return true;
    return false;
}

// The window's Cancel control, of any class (the recorder's are drawn).
QWidget* CancelControlOf(QWidget* top) {
    QWidget* control = FindControl(top, kIdCancel);
    return control != nullptr && control->isVisible() && control->isEnabled() ? control : nullptr;
}

void GiveUp(QWidget* top, bool cancel) {
    if (top == nullptr || WaitGivenUp(top)) return;
    top->setProperty(kGivenUpProperty, true);
    HandBacks().push_back({top, cancel});
    for (ActiveLiveWait* wait : LiveWaits())
        if (wait->window == top) wait->giveUp();
}

bool IsInput(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::InputMethod:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            return true;
        default:
            return false;
    }
}

// Lets painting, timers and window messages through; of the input, only the
// waiting window's Cancel, Escape and close, which give its request up.
class LiveWaitFilter : public QObject {
public:
    bool eventFilter(QObject* target, QEvent* event) override {
        const QEvent::Type type = event->type();
        auto* widget = qobject_cast<QWidget*>(target);
        if (type == QEvent::Close) {
            if (widget == nullptr || !widget->isWindow()) return false;
            if (!IsWaiting(widget)) {
                if (!event->spontaneous()) return false;
                event->ignore();
                return true;
            }
            event->ignore();
            GiveUp(widget, false);
            return true;
        }
        if (!IsInput(type)) return false;
        // Input reaches a widget through its platform window first.
        if (widget == nullptr && type != QEvent::Shortcut) return false;
        if (widget == nullptr) return true;
        QWidget* top = widget->window();
        if (!IsWaiting(top)) return true;
        QWidget* cancel = CancelControlOf(top);
        if (type == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            GiveUp(top, cancel != nullptr);
            return true;
        }
        if (type == QEvent::MouseButtonRelease && cancel != nullptr &&
            (widget == cancel || cancel->isAncestorOf(widget))) {
            const QPoint at = widget->mapTo(cancel, static_cast<QMouseEvent*>(event)->position().toPoint());
            if (cancel->rect().contains(at)) GiveUp(top, true);
        } else if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
            PressedMeanwhile().push_back(widget);
        } else if (type == QEvent::MouseButtonRelease) {
            auto& pressed = PressedMeanwhile();
            const auto found = std::find(pressed.begin(), pressed.end(), widget);
            if (found != pressed.end())
                pressed.erase(found);
            else
                HeldReleases().push_back({widget, std::unique_ptr<QEvent>(event->clone())});
        }
        return true;
    }
};

void HandBackLater(QWidget* top) {
    auto& pending = HandBacks();
    auto found =
        std::find_if(pending.begin(), pending.end(), [&](const HandBack& h) { return h.window == top; });
    if (found == pending.end()) return;
    HandBack back = *found;
    pending.erase(found);
    // From the event loop, once the page's code has unwound.
    QTimer::singleShot(0, top, [back] {
        if (!back.window) return;
        back.window->setProperty(kGivenUpProperty, QVariant());
        if (!back.window->isVisible()) return;
        if (!back.cancel) {
            back.window->close();
        } else if (auto* button = qobject_cast<QAbstractButton*>(FindControl(back.window, kIdCancel))) {
            button->click();
        } else if (auto* window = dynamic_cast<WndBase*>(back.window.data())) {
            window->SendCommand(kIdCancel, kClicked);
        } else {
            back.window->close();
        }
    });
}

QWidget* WaitingWindow(QWidget* window);

// Registers a wait, filters the input while any runs and shows the busy
// cursor after a moment.
class LiveWaitScope {
public:
    LiveWaitScope(QWidget* window, std::function<void()> giveUp)
        : wait_{WaitingWindow(window), std::move(giveUp)} {
        if (LiveWaits().empty()) qApp->installEventFilter(&Filter());
        LiveWaits().push_back(&wait_);
        busy_.setSingleShot(true);
        QObject::connect(&busy_, &QTimer::timeout, [this] {
            QApplication::setOverrideCursor(Qt::BusyCursor);
            busyShown_ = true;
        });
        busy_.start(kBusyCursorDelay);
        // Inside a posted event's delivery (a queued call) the loop is woken only by
        // what is posted from now on: what was posted before, such as the window's
        // first update, would wait for that, and no repaint follows until it is done.
        if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) dispatcher->wakeUp();
    }
    ~LiveWaitScope() {
        busy_.stop();
        if (busyShown_) QApplication::restoreOverrideCursor();
        auto& waits = LiveWaits();
        waits.erase(std::remove(waits.begin(), waits.end(), &wait_), waits.end());
        if (waits.empty()) {
            qApp->removeEventFilter(&Filter());
            PressedMeanwhile().clear();
            for (HeldRelease& release : std::exchange(HeldReleases(), {}))
                if (release.target) QCoreApplication::postEvent(release.target, release.event.release());
        }
        if (wait_.window && !IsWaiting(wait_.window)) HandBackLater(wait_.window);
    }
    LiveWaitScope(const LiveWaitScope&) = delete;
    LiveWaitScope& operator=(const LiveWaitScope&) = delete;

private:
    static LiveWaitFilter& Filter() {
        static LiveWaitFilter filter;
        return filter;
    }

    ActiveLiveWait wait_;
    QTimer busy_;
    bool busyShown_ = false;
};

// The window the user sees waiting: a modal one in front of the asking window
// (a page's own dialog asking through the main window) takes its place.
QWidget* WaitingWindow(QWidget* window) {
    QWidget* top = window != nullptr ? window->window() : nullptr;
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || top == nullptr) return top != nullptr ? top : modal;
    return modal->isAncestorOf(top) ? top : modal;
}

std::mutex& SerialRequests() {
    static std::mutex serial;
    return serial;
}

bool OnGuiThread() {
    return qApp != nullptr && QThread::currentThread() == qApp->thread();
}

}  // namespace

bool WaitGivenUp(const QWidget* window) {
    const QWidget* top = WaitingWindow(const_cast<QWidget*>(window));
    return top != nullptr && top->property(kGivenUpProperty).toBool();
}

bool WaitLive(QWidget* window, const std::function<void()>& request) {
    return WaitLive(window, request, {});
}

bool WaitLive(QWidget* window, const std::function<void()>& request, const std::function<void()>& giveUp) {
    if (WaitGivenUp(window)) return false;
    if (!OnGuiThread()) {
        request();
        return true;
    }
    auto cancellation = std::make_shared<platform::net::Cancellation>();
    QEventLoop loop;
    std::atomic<bool> done{false};
    {
        LiveWaitScope scope(window, [&] {
            cancellation->Cancel();
            if (giveUp) giveUp();
        });
        std::thread worker([&] {
            {
                // One at a time and in the order asked, as on the GUI thread:
                // a timer's request waits for the one in progress.
                std::lock_guard<std::mutex> serial(SerialRequests());
                platform::net::CancelScope cancelScope(cancellation);
                request();
            }
            done.store(true);
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
        while (!done.load())
            loop.exec();
        worker.join();
    }
    return !cancellation->Cancelled();
}

LibraryWait LiveWaiter(QWidget* window) {
    return [window = QPointer<QWidget>(window)](const std::function<void()>& request,
                                                const std::function<void()>& giveUp) {
        return WaitLive(window, request, giveUp);
    };
}

bool SleepLive(QWidget* window, std::chrono::milliseconds pause) {
    if (WaitGivenUp(window)) return false;
    if (!OnGuiThread()) {
        std::this_thread::sleep_for(pause);
        return true;
    }
    QEventLoop loop;
    bool givenUp = false;
    {
        LiveWaitScope scope(window, [&] {
            givenUp = true;
            loop.quit();
        });
        QTimer::singleShot(pause, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return !givenUp;
}

}  // namespace ui
