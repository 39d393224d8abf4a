#include "platform/ui/live_wait.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QThread>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/net/cancel.h"
#include "platform/ui/popup_place.h"
#include "platform/ui/text_fit.h"
#include "platform/ui/wait_texts.h"
#include "platform/ui/window.h"

namespace ui {

namespace {

const char kGivenUpProperty[] = "corvexa.liveWaitGivenUp";
// Set with the above when the window was not shown: it stays until the opening has ended.
const char kOpeningGivenUpProperty[] = "corvexa.liveWaitOpeningGivenUp";
const char kCancelControlProperty[] = "corvexa.liveWaitCancelControl";
const char kCloseControlProperty[] = "corvexa.liveWaitCloseControl";
// On the application object: one for the whole process, whichever module shows the window.
const char kWaitTitleProperty[] = "corvexa.waitWindowTitle";
const char kWaitMessageProperty[] = "corvexa.waitWindowMessage";
const char kWaitCancelProperty[] = "corvexa.waitWindowCancel";
const char kWaitHintProperty[] = "corvexa.waitWindowHint";
const char kWaitSignHintProperty[] = "corvexa.waitSignHint";
// On a window with texts of its own (SetWindowWaitTexts).
const char kWindowWaitTextsProperty[] = "corvexa.windowWaitTexts";

// One wait in progress on the GUI thread; waits nest (a timer may start one).
struct ActiveLiveWait {
    QPointer<QWidget> window;  // top level, may be null
    std::function<void()> giveUp;
    QPointer<QWidget> owner;       // where the user asked: the wait window shows over it
    QPointer<QWidget> waitWindow;  // shown for a window not on the screen, or none
    bool givenUp = false;
};

// How the user gave a window's wait up. A Cancel or Escape ends just the wait; a close is handed back
// once the wait is done, as if given then.
struct HandBack {
    enum class Kind { WaitOnly, Close, CloseControl };
    QPointer<QWidget> window;
    Kind kind = Kind::Close;
    bool afterAll = false;     // once no wait is left (the main window's close)
    QPointer<QWidget> target;  // the close control clicked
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

// The waiting window that owns top (top a pop-up of its page), or null: top waits with it.
QWidget* WaitingOwnerOf(const QWidget* top) {
    for (const QWidget* owner = top != nullptr ? top->parentWidget() : nullptr; owner != nullptr;
         owner = owner->window()->parentWidget())
        if (IsWaiting(owner->window())) return owner->window();
    return nullptr;
}

bool OwnedByWaiting(const QWidget* top) {
    return WaitingOwnerOf(top) != nullptr;
}

// The close control (SetWaitCloseControl) that widget is or lies in, within top; or null.
QWidget* CloseControlAt(QWidget* widget, const QWidget* top) {
    for (QWidget* w = widget; w != nullptr && w != top; w = w->parentWidget())
        if (w->property(kCloseControlProperty).toBool()) return w->isEnabled() ? w : nullptr;
    return nullptr;
}

// The wait whose wait window top is, or null.
ActiveLiveWait* WaitShownBy(const QWidget* top) {
    for (ActiveLiveWait* wait : LiveWaits())
        if (top != nullptr && wait->waitWindow == top) return wait;
    return nullptr;
}

int CancelIdOf(const QWidget* top) {
    const QVariant id = top->property(kCancelControlProperty);
    return id.isValid() ? id.toInt() : kIdCancel;
}

// The window's Cancel control, of any class (the recorder's are drawn).
QWidget* CancelControlOf(QWidget* top) {
    QWidget* control = FindControl(top, CancelIdOf(top));
    return control != nullptr && control->isVisible() && control->isEnabled() ? control : nullptr;
}

void EndWait(ActiveLiveWait& wait) {
    if (wait.givenUp) return;
    wait.givenUp = true;
    if (wait.waitWindow) wait.waitWindow->hide();
    wait.giveUp();
}

void GiveUp(QWidget* top, HandBack::Kind kind, QWidget* target = nullptr) {
    if (top == nullptr || WaitGivenUp(top)) return;
    top->setProperty(kGivenUpProperty, true);
    if (!top->isVisible()) top->setProperty(kOpeningGivenUpProperty, true);
    HandBack back;
    back.window = top;
    back.kind = kind;
    back.target = target;
    HandBacks().push_back(back);
    for (ActiveLiveWait* wait : LiveWaits())
        if (wait->window == top) EndWait(*wait);
}

// The wait window's Cancel, Escape or close.
void GiveUpShownWait(ActiveLiveWait& wait) {
    if (wait.window)
        GiveUp(wait.window, HandBack::Kind::WaitOnly);
    else
        EndWait(wait);
}

// The main window's close: every wait ends, and the window closes after them.
void GiveUpEveryWait(QWidget* closing) {
    auto& pending = HandBacks();
    if (std::none_of(pending.begin(), pending.end(),
                     [&](const HandBack& h) { return h.window == closing; })) {
        HandBack back;
        back.window = closing;
        back.afterAll = true;
        pending.push_back(back);
    }
    const std::vector<ActiveLiveWait*> waits = LiveWaits();
    for (ActiveLiveWait* wait : waits)
        if (std::find(LiveWaits().begin(), LiveWaits().end(), wait) != LiveWaits().end())
            GiveUpShownWait(*wait);
}

// The window a shortcut belongs to: its own parent, or the first widget of its action.
QWidget* ShortcutWindow(QObject* target) {
    if (auto* shortcut = qobject_cast<QShortcut*>(target)) {
        auto* parent = qobject_cast<QWidget*>(shortcut->parent());
        return parent != nullptr ? parent->window() : nullptr;
    }
    if (auto* action = qobject_cast<QAction*>(target))
        for (QObject* object : action->associatedObjects())
            if (auto* widget = qobject_cast<QWidget*>(object)) return widget->window();
    return nullptr;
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

// A release of a button pressed before the wait is held until the wait is over
// (a held PTZ button still stops); a press during the wait goes with its release.
void KeepReleaseOfEarlierPress(QWidget* widget, QEvent* event) {
    auto& pressed = PressedMeanwhile();
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
        pressed.push_back(widget);
    } else if (event->type() == QEvent::MouseButtonRelease) {
        const auto found = std::find(pressed.begin(), pressed.end(), widget);
        if (found != pressed.end())
            pressed.erase(found);
        else
            HeldReleases().push_back({widget, std::unique_ptr<QEvent>(event->clone())});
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
            if (ActiveLiveWait* shown = WaitShownBy(widget)) {
                event->ignore();
                GiveUpShownWait(*shown);
                return true;
            }
            if (!IsWaiting(widget)) {
                // Leaving the program: its waits end first.
                if (qobject_cast<QMainWindow*>(widget) != nullptr) {
                    event->ignore();
                    GiveUpEveryWait(widget);
                    return true;
                }
                if (!event->spontaneous() || !OwnedByWaiting(widget)) return false;
                event->ignore();
                return true;
            }
            event->ignore();
            GiveUp(widget, HandBack::Kind::Close);
            return true;
        }
        if (!IsInput(type)) return false;
        // Input reaches a widget through its platform window first.
        if (widget == nullptr && type != QEvent::Shortcut) return false;
        QWidget* top = widget != nullptr ? widget->window() : ShortcutWindow(target);
        if (top == nullptr) return true;
        if (ActiveLiveWait* shown = WaitShownBy(top)) {
            if (type == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
                GiveUpShownWait(*shown);
                return true;
            }
            return false;  // its Cancel button clicks as any
        }
        // Other windows take their input; the waiting one and those it owns only the give-up.
        if (!IsWaiting(top)) {
            QWidget* owner = WaitingOwnerOf(top);
            if (owner == nullptr) return false;
            if (widget == nullptr) return true;
            // Escape in a window the waiting one owns (a remote of its page) gives that wait up too.
            if (type == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
                GiveUp(owner, HandBack::Kind::WaitOnly);
            else  // it keeps its releases as the waiting one does (a PTZ remote's button still stops)
                KeepReleaseOfEarlierPress(widget, event);
            return true;
        }
        if (widget == nullptr) return true;
        QWidget* cancel = CancelControlOf(top);
        if (type == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            // It stops the waiting and nothing else: the window, its page and the user's edits stay.
            GiveUp(top, HandBack::Kind::WaitOnly);
            return true;
        }
        QWidget* closer = type == QEvent::MouseButtonRelease ? CloseControlAt(widget, top) : nullptr;
        if (closer != nullptr) {
            const QPoint at = widget->mapTo(closer, static_cast<QMouseEvent*>(event)->position().toPoint());
            if (closer->rect().contains(at)) GiveUp(top, HandBack::Kind::CloseControl, closer);
        } else if (type == QEvent::MouseButtonRelease && cancel != nullptr &&
                   (widget == cancel || cancel->isAncestorOf(widget))) {
            const QPoint at = widget->mapTo(cancel, static_cast<QMouseEvent*>(event)->position().toPoint());
            if (cancel->rect().contains(at)) GiveUp(top, HandBack::Kind::WaitOnly);
        } else {
            KeepReleaseOfEarlierPress(widget, event);
        }
        return true;
    }
};

void GiveBack(const HandBack& back) {
    // From the event loop, once the page's code has unwound.
    QTimer::singleShot(0, back.window, [back] {
        if (!back.window) return;
        back.window->setProperty(kGivenUpProperty, QVariant());
        if (!back.window->isVisible()) return;
        if (back.kind == HandBack::Kind::CloseControl) {
            // Clicked again, whatever its class: a press and a release in its middle.
            QPointer<QWidget> control = back.target;
            if (!control || !control->isVisible()) return;
            const QPointF at = QRectF(control->rect()).center();
            const QPointF global = control->mapToGlobal(at);
            QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton,
                              Qt::NoModifier);
            QCoreApplication::sendEvent(control, &press);
            if (!control) return;
            QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton,
                                Qt::NoModifier);
            QCoreApplication::sendEvent(control, &release);
        } else if (back.kind == HandBack::Kind::Close) {
            back.window->close();
        }
    });
}

// Hands back what waits no more: a window's own once its waits have ended, the
// main window's close once no wait is left.
void HandBackWhatIsDone() {
    auto& pending = HandBacks();
    const bool noneLeft = LiveWaits().empty();
    for (size_t i = 0; i < pending.size();) {
        const HandBack back = pending[i];
        const bool done = back.window == nullptr || (back.afterAll ? noneLeft : !IsWaiting(back.window));
        if (!done) {
            ++i;
            continue;
        }
        pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(i));
        if (back.window) GiveBack(back);
    }
}

// Where the user asked: the waiting window's owner, else the active window.
QWidget* OwnerFor(QWidget* waiting) {
    if (waiting != nullptr && waiting->parentWidget() != nullptr) return waiting->parentWidget()->window();
    QWidget* active = QApplication::activeWindow();
    return active != nullptr && WaitShownBy(active) == nullptr ? active : nullptr;
}

// The small window a wait shows while its own window is not on the screen.
QWidget* MakeWaitWindow(QWidget* owner, ActiveLiveWait* wait) {
    auto* window = new QWidget(
        owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    window->setObjectName(QLatin1String(kWaitWindowName));
    const WaitWindowTexts texts = WaitTextsFor(wait->window ? wait->window.data() : owner);
    window->setWindowTitle(texts.title);
    auto* rows = new QVBoxLayout(window);
    rows->addWidget(new QLabel(texts.message + QLatin1Char('\n') + texts.hint, window));
    auto* cancel = new QPushButton(texts.cancel, window);
    SetControlId(cancel, kIdCancel);
    rows->addWidget(cancel, 0, Qt::AlignRight);
    rows->setSizeConstraint(QLayout::SetFixedSize);
    QObject::connect(cancel, &QPushButton::clicked, window, [wait] {
        if (std::find(LiveWaits().begin(), LiveWaits().end(), wait) != LiveWaits().end())
            GiveUpShownWait(*wait);
    });
    // Its title shows whole under a window manager, as every dialog's does.
    FitToCaption(window);
    window->adjustSize();
    QRect area;
    if (owner != nullptr && owner->isVisible())
        area = owner->frameGeometry();
    else if (QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    if (!area.isEmpty()) window->move(area.center() - window->rect().center());
    return window;
}

// Where the sign may not lie, in top's coordinates: every shown widget of top (a page may paint captions
// of its own), but of a tree only its rows, so that its blank part below them is free.
std::vector<QRect> SignObstacles(QWidget* top, const QWidget* sign) {
    std::vector<QRect> obstacles;
    for (QWidget* child : top->findChildren<QWidget*>()) {
        if (child == sign || child->isWindow() || !child->isVisibleTo(top)) continue;
        const QWidget* tree = nullptr;
        for (const QWidget* w = child; w != nullptr && w != top; w = w->parentWidget())
            if (qobject_cast<const QTreeView*>(w) != nullptr) tree = w;
        const QRect place(child->mapTo(top, QPoint(0, 0)), child->size());
        if (tree == nullptr) {
            obstacles.push_back(place);
        } else if (tree == child) {
            const QRect blank = BlankBelowRows(*static_cast<const QTreeView*>(tree));
            const QRect blankHere(top->mapFromGlobal(blank.topLeft()), blank.size());
            obstacles.push_back(
                blank.isEmpty() ? place : QRect(place.topLeft(), QPoint(place.right(), blankHere.top() - 1)));
        }
    }
    return obstacles;
}

// The place for a sign of size within area: the lowest, then leftmost, that lies over none of obstacles;
// else the one that covers the least of them, keepOff (the Cancel, which must stay reachable) weighing far
// more. Empty when area cannot hold it.
QRect FreeSignPlace(const QRect& area, QSize size, const std::vector<QRect>& obstacles, const QRect& keepOff,
                    long long* covered) {
    constexpr long long kKeepOffWeight = 1000;
    constexpr int kStep = 8;
    QRect best;
    long long least = -1;
    for (int y = area.bottom() - size.height() + 1; y >= area.top(); y -= kStep)
        for (int x = area.left(); x + size.width() - 1 <= area.right(); x += kStep) {
            const QRect place(QPoint(x, y), size);
            long long cover = 0;
            for (const QRect& obstacle : obstacles) {
                const QRect both = place & obstacle;
                if (!both.isEmpty()) cover += static_cast<long long>(both.width()) * both.height();
            }
            if (const QRect both = place & keepOff; !both.isEmpty())
                cover += kKeepOffWeight * both.width() * both.height();
            if (least >= 0 && cover >= least) continue;
            least = cover;
            best = place;
            if (cover == 0) {
                *covered = 0;
                return best;
            }
        }
    *covered = least;
    return best;
}

// The sign a shown window carries while it waits: what it waits on and how to give the
// wait up. It takes no input, and lies where it hides no control or caption of the window (its
// blank background, a page tree's blank part) where one is free, at its widest, else wrapped
// narrower; with no room anywhere, over the least of them.
QLabel* MakeWaitSign(QWidget* top) {
    const WaitWindowTexts texts = WaitTextsFor(top);
    auto* sign = new QLabel(texts.message + QLatin1Char('\n') + texts.signHint, top);
    sign->setObjectName(QLatin1String(kWaitSignName));
    sign->setAttribute(Qt::WA_TransparentForMouseEvents);
    sign->setAlignment(Qt::AlignCenter);
    // A frame with room between it and the text on every side, the text black on pale yellow.
    sign->setStyleSheet(
        QStringLiteral("QLabel { background: #ffffe1; color: black; border: 1px solid black; "
                       "padding: 1px 6px; }"));
    const QRect area = top->rect().adjusted(4, 4, -4, -4);
    const std::vector<QRect> obstacles = SignObstacles(top, sign);
    QRect keepOff;
    if (const QWidget* cancel = CancelControlOf(top))
        keepOff = QRect(cancel->mapTo(top, QPoint(0, 0)), cancel->size());
    const QSize unwrapped = sign->sizeHint();
    const int natural = std::min(unwrapped.width(), std::max(area.width(), 1));
    QRect place;
    long long leastCovered = -1;
    for (const int width : {natural, natural * 3 / 4, natural / 2, natural * 3 / 8, natural / 4}) {
        const bool wrap = width < unwrapped.width();
        sign->setWordWrap(wrap);
        const QSize size(
            width, wrap ? std::max(sign->heightForWidth(width), unwrapped.height()) : unwrapped.height());
        long long covered = -1;
        const QRect found = FreeSignPlace(area, size, obstacles, keepOff, &covered);
        if (found.isEmpty()) continue;
        if (leastCovered < 0 || covered < leastCovered) {
            leastCovered = covered;
            place = found;
        }
        if (covered == 0) break;
    }
    if (place.isEmpty()) place = QRect(area.topLeft(), unwrapped);
    sign->setWordWrap(place.width() < unwrapped.width());
    sign->setGeometry(place);
    sign->raise();
    sign->show();
    return sign;
}

QWidget* WaitingWindow(QWidget* window);

// Registers a wait, filters the input while any runs and shows the busy
// cursor after a moment.
class LiveWaitScope {
public:
    LiveWaitScope(QWidget* window, std::function<void()> giveUp)
        : wait_{WaitingWindow(window), std::move(giveUp), {}, {}, false} {
        wait_.owner = OwnerFor(wait_.window);
        if (LiveWaits().empty()) qApp->installEventFilter(&Filter());
        LiveWaits().push_back(&wait_);
        busy_.setSingleShot(true);
        QObject::connect(&busy_, &QTimer::timeout, [this] {
            QApplication::setOverrideCursor(Qt::BusyCursor);
            busyShown_ = true;
        });
        busy_.start(kBusyCursorDelay);
        // A window still being opened, or none: the user gets a Cancel of the wait's own.
        waitShows_.setSingleShot(true);
        QObject::connect(&waitShows_, &QTimer::timeout, [this] {
            if (wait_.givenUp || (wait_.window && wait_.window->isVisible())) return;
            wait_.waitWindow = MakeWaitWindow(wait_.owner, &wait_);
            wait_.waitWindow->show();
        });
        waitShows_.start(kWaitWindowDelay);
        // A window on the screen says that it waits, and how to stop waiting, for as long as it waits.
        signShows_.setSingleShot(true);
        QObject::connect(&signShows_, &QTimer::timeout, [this] {
            QWidget* top = wait_.window;
            if (wait_.givenUp || top == nullptr || !top->isVisible()) return;
            if (top->findChild<QLabel*>(QLatin1String(kWaitSignName), Qt::FindDirectChildrenOnly)) return;
            sign_ = MakeWaitSign(top);
        });
        signShows_.start(kWaitSignDelay);
        // Inside a posted event's delivery (a queued call) the loop is woken only by
        // what is posted from now on: what was posted before, such as the window's
        // first update, would wait for that, and no repaint follows until it is done.
        if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) dispatcher->wakeUp();
    }
    ~LiveWaitScope() {
        busy_.stop();
        waitShows_.stop();
        signShows_.stop();
        delete sign_.data();
        delete wait_.waitWindow.data();
        if (busyShown_) QApplication::restoreOverrideCursor();
        auto& waits = LiveWaits();
        waits.erase(std::remove(waits.begin(), waits.end(), &wait_), waits.end());
        if (waits.empty()) {
            qApp->removeEventFilter(&Filter());
            PressedMeanwhile().clear();
            for (HeldRelease& release : std::exchange(HeldReleases(), {}))
                if (release.target) QCoreApplication::postEvent(release.target, release.event.release());
        }
        HandBackWhatIsDone();
    }
    void HideWaitWindow() {
        waitShows_.stop();
        if (wait_.waitWindow) wait_.waitWindow->hide();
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
    QTimer waitShows_;
    QTimer signShows_;
    QPointer<QLabel> sign_;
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

std::timed_mutex& SerialRequests() {
    static std::timed_mutex serial;
    return serial;
}

// The turn of a request: false when it was given up before its turn came (a
// nested wait whose window closed while another window's request ran on).
bool AwaitTurn(const platform::net::Cancellation& cancellation) {
    while (!SerialRequests().try_lock_for(std::chrono::milliseconds(20)))
        if (cancellation.Cancelled()) return false;
    return true;
}

bool OnGuiThread() {
    return qApp != nullptr && QThread::currentThread() == qApp->thread();
}

}  // namespace

bool WaitGivenUp(const QWidget* window) {
    const QWidget* top = WaitingWindow(const_cast<QWidget*>(window));
    return top != nullptr &&
           (top->property(kGivenUpProperty).toBool() || top->property(kOpeningGivenUpProperty).toBool());
}

bool WaitInHand(const QWidget* window) {
    return window != nullptr && IsWaiting(window->window());
}

void SetWaitCancelControl(QWidget* window, int controlId) {
    if (window != nullptr) window->setProperty(kCancelControlProperty, controlId);
}

void SetWaitCloseControl(QWidget* control) {
    if (control != nullptr) control->setProperty(kCloseControlProperty, true);
}

bool TakeOpeningGivenUp(QWidget* window) {
    if (window == nullptr || !window->property(kOpeningGivenUpProperty).toBool()) return false;
    window->setProperty(kOpeningGivenUpProperty, QVariant());
    window->setProperty(kGivenUpProperty, QVariant());
    return true;
}

void SetWaitWindowTexts(const WaitWindowTexts& texts) {
    if (qApp == nullptr) return;
    qApp->setProperty(kWaitTitleProperty, texts.title);
    qApp->setProperty(kWaitMessageProperty, texts.message);
    qApp->setProperty(kWaitCancelProperty, texts.cancel);
    qApp->setProperty(kWaitHintProperty, texts.hint);
    qApp->setProperty(kWaitSignHintProperty, texts.signHint);
}

void SetWindowWaitTexts(QWidget* window, const WaitWindowTexts& texts) {
    if (window == nullptr) return;
    window->setProperty(kWindowWaitTextsProperty,
                        QStringList{texts.title, texts.message, texts.cancel, texts.hint, texts.signHint});
}

WaitWindowTexts WaitTextsFor(const QWidget* window) {
    WaitWindowTexts texts = CurrentWaitWindowTexts();
    // A window's own, or those of the window that owns it (a page's dialog of the recorder's window).
    QStringList own;
    for (const QWidget* top = window != nullptr ? window->window() : nullptr; top != nullptr && own.isEmpty();
         top = top->parentWidget() != nullptr ? top->parentWidget()->window() : nullptr)
        own = top->property(kWindowWaitTextsProperty).toStringList();
    if (own.size() != 5) return texts;
    const auto take = [](const QString& set, QString& text) {
        if (!set.isEmpty()) text = set;
    };
    take(own[0], texts.title);
    take(own[1], texts.message);
    take(own[2], texts.cancel);
    take(own[3], texts.hint);
    take(own[4], texts.signHint);
    return texts;
}

WaitWindowTexts CurrentWaitWindowTexts() {
    WaitWindowTexts texts;
    if (qApp == nullptr) return texts;
    const auto take = [](const char* property, QString& text) {
        const QString set = qApp->property(property).toString();
        if (!set.isEmpty()) text = set;
    };
    take(kWaitTitleProperty, texts.title);
    take(kWaitMessageProperty, texts.message);
    take(kWaitCancelProperty, texts.cancel);
    take(kWaitHintProperty, texts.hint);
    take(kWaitSignHintProperty, texts.signHint);
    return texts;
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
            // One at a time and in the order asked, as on the GUI thread:
            // a timer's request waits for the one in progress.
            if (AwaitTurn(*cancellation)) {
                std::lock_guard<std::timed_mutex> serial(SerialRequests(), std::adopt_lock);
                platform::net::CancelScope cancelScope(cancellation);
                request();
            }
            done.store(true);
            QMetaObject::invokeMethod(
                &loop,
                [&] {
                    // A wait nested above this one may hold the loop a while: the wait window goes now.
                    scope.HideWaitWindow();
                    loop.quit();
                },
                Qt::QueuedConnection);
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
