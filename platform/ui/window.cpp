/*
 * Gives Qt windows numbered messages, timers and control commands. A WndHandle, usable from any
 * thread, reaches its window through a shared anchor whose mutex guards the pointers, and queues a
 * MessageEvent on it; the window's event() passes that to DispatchEvent, which calls OnMessage and
 * hands the result to a waiting sender. AttachControl turns the differing Qt signals of controls
 * into OnCommand(id, code), which runs the handler given to Bind. Code that has to wait inside a
 * handler calls PumpWindowMessagesUntil, which posts wake through a shared counter. The window's
 * destructor empties the anchor, so handles that outlive it fail quietly.
 */
#include "platform/ui/window.h"

#include "platform/ui/controls.h"
#include "platform/ui/popup_menu.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QThread>
#include <QTimerEvent>
#include <QTreeWidget>

#include <atomic>
#include <condition_variable>
#include <mutex>

// Qt's event queue is not built with ThreadSanitizer, so the hand-over of a
// posted message from the poster to the GUI thread is declared to it here:
// the poster releases the event, whoever takes it (a window's event handler,
// an event filter of ours, or the destructor) acquires it. Acquiring an event
// nobody released does nothing.
#if defined(__SANITIZE_THREAD__)
#define CORVEXA_TSAN_ANNOTATIONS 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define CORVEXA_TSAN_ANNOTATIONS 1
#endif
#endif
#if defined(CORVEXA_TSAN_ANNOTATIONS)
extern "C" void __tsan_acquire(void* addr);
extern "C" void __tsan_release(void* addr);
// Qt guards its posted-event list with a lock of its own that the sanitizer
// cannot see, so the list's copying inside postEvent looks like a race with
// the GUI thread's handling of the list. Only reports with a poster's frame on
// a stack are left out; the sanitizer names the two functions that post.
extern "C" const char* __tsan_default_suppressions() {
    return "race:ui::WndHandle::PostShared\nrace:ui::WndHandle::Send\n";
}
#endif

namespace ui {

namespace detail {

// Shared by a window and its handles, so it outlives the window while a handle remains. Both
// pointers are read and cleared under mu.
struct Anchor {
    std::mutex mu;
    QWidget* widget = nullptr;  // null once the window is being destroyed
    WndBase* wnd = nullptr;
};

// Where a sender on another thread waits for its answer. Sender and event each hold a shared
// pointer to it, so whichever finishes last frees it.
struct SendState {
    std::mutex mu;
    std::condition_variable cv;
    bool done = false;
    std::intptr_t result = 0;

    void Complete(std::intptr_t value) {
        std::lock_guard<std::mutex> lock(mu);
        // The first answer stands. After a handled message DispatchEvent has stored the result,
        // say 7, and the event's destructor then calls Complete(0), which must not overwrite it.
        if (done) return;
        done = true;
        result = value;
        cv.notify_all();
    }
};

}  // namespace detail

namespace {

constexpr char kIdProperty[] = "corvexaCtrlId";

// Registered once, at first use; the number belongs to this event class alone, which is what makes
// the static_cast in DispatchEvent valid.
QEvent::Type MessageEventType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

// One posted window message. Whoever destroys it without handling it (Qt, when
// the window goes away) frees the payload and releases a waiting sender.
class MessageEvent : public QEvent {
public:
    MessageEvent(unsigned m, std::uintptr_t w, std::intptr_t l, std::shared_ptr<void> p,
                 std::shared_ptr<detail::SendState> s)
        : QEvent(MessageEventType()),
          msg(m),
          wParam(w),
          lParam(l),
          payload(std::move(p)),
          send(std::move(s)) {}
    ~MessageEvent() override {
        TakeOverEvent(this);
        // Reached with the state still open when the message was dropped unhandled: the sender
        // wakes and its Send returns 0 instead of waiting forever.
        if (send) send->Complete(0);
    }

    unsigned msg;
    std::uintptr_t wParam;
    std::intptr_t lParam;
    // Held until OnMessage has returned, or until the event is destroyed undelivered.
    std::shared_ptr<void> payload;
    // Null for a posted message, which nobody waits for.
    std::shared_ptr<detail::SendState> send;
};

// The release has to come before postEvent: from then on Qt owns the event, and the GUI thread may
// already have handled and deleted it.
void PostMessageEvent(QWidget* target, MessageEvent* event) {
#if defined(CORVEXA_TSAN_ANNOTATIONS)
    __tsan_release(event);
#endif
    QCoreApplication::postEvent(target, event);
}

// Wakes PumpWindowMessagesUntil when a message is posted.
std::mutex pumpMu;
std::condition_variable pumpCv;
// Counts posts to all windows, guarded by pumpMu. A waiting loop compares it with the value it saw
// earlier, so a post that arrives before the wait begins is not missed.
std::uint64_t postCount = 0;

void WakePumps() {
    {
        std::lock_guard<std::mutex> lock(pumpMu);
        ++postCount;
    }
    pumpCv.notify_all();
}

// Reports a lost focus as kKillFocus (edits have no signal for it).
class FocusWatcher : public QObject {
public:
    FocusWatcher(QWidget* control, std::function<void()> onFocusOut)
        : QObject(control), onFocusOut_(std::move(onFocusOut)) {
        // The watcher is a child of the control and is deleted with it, so nobody needs to keep
        // the pointer.
        control->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::FocusOut) onFocusOut_();
        // False lets the control handle the event as well; the filter only listens.
        return false;
    }

private:
    std::function<void()> onFocusOut_;
};

// Changes a button's check state without the exclusive group interfering.
void SetButtonChecked(QAbstractButton* button, Qt::CheckState state) {
    // An exclusive group or autoExclusive refuses to uncheck its checked button and unchecks
    // others when one is checked. Both are switched off for the change and then put back as they
    // were, so exactly this button changes.
    QButtonGroup* group = button->group();
    const bool groupExclusive = group && group->exclusive();
    const bool autoExclusive = button->autoExclusive();
    if (groupExclusive) group->setExclusive(false);
    button->setAutoExclusive(false);
    if (auto* check = qobject_cast<QCheckBox*>(button))
        check->setCheckState(state);
    else
        button->setChecked(state != Qt::Unchecked);
    button->setAutoExclusive(autoExclusive);
    if (groupExclusive) group->setExclusive(true);
}

}  // namespace

void TakeOverEvent(QEvent* event) {
#if defined(CORVEXA_TSAN_ANNOTATIONS)
    __tsan_acquire(event);
#else
    (void)event;
#endif
}

// ---- WndHandle ----

bool WndHandle::IsWindow() const {
    // A default handle has no anchor and counts as no window. For a caller on another thread the
    // answer can be outdated as soon as it is returned.
    if (!anchor_) return false;
    std::lock_guard<std::mutex> lock(anchor_->mu);
    return anchor_->widget != nullptr;
}

WndBase* WndHandle::Get() const {
    if (!anchor_) return nullptr;
    std::lock_guard<std::mutex> lock(anchor_->mu);
    return anchor_->wnd;
}

bool WndHandle::Post(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) const {
    return PostShared(msg, wParam, lParam, nullptr);
}

bool WndHandle::PostShared(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam,
                           std::shared_ptr<void> payload) const {
    if (!anchor_) return false;
    {
        // The lock is held across the post: ~WndBase needs the same mutex, so the widget cannot go
        // away between the check and postEvent.
        std::lock_guard<std::mutex> lock(anchor_->mu);
        if (!anchor_->widget) return false;
        PostMessageEvent(anchor_->widget, new MessageEvent(msg, wParam, lParam, std::move(payload), nullptr));
    }
    // After the anchor's lock is released, so the two mutexes are never held together here.
    WakePumps();
    return true;
}

// Returns what OnMessage returned, or 0 when there is no window or it goes away before handling
// the message. From another thread it blocks until the window's thread handles or drops the event,
// so the caller must not hold a lock which that thread needs.
std::intptr_t WndHandle::Send(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) const {
    if (!anchor_) return 0;
    auto state = std::make_shared<detail::SendState>();
    {
        std::unique_lock<std::mutex> lock(anchor_->mu);
        if (!anchor_->widget) return 0;
        // On the window's own thread a queued event would never be handled while this call waits
        // for it, so OnMessage is called directly, ahead of messages already posted. The lock is
        // released first because the handler may use handles of this window, and the mutex is not
        // recursive.
        if (anchor_->widget->thread() == QThread::currentThread()) {
            WndBase* wnd = anchor_->wnd;
            lock.unlock();
            return wnd->OnMessage(msg, wParam, lParam);
        }
        PostMessageEvent(anchor_->widget, new MessageEvent(msg, wParam, lParam, nullptr, state));
    }
    WakePumps();
    std::unique_lock<std::mutex> wait(state->mu);
    state->cv.wait(wait, [&] { return state->done; });
    return state->result;
}

// ---- local loop ----

void PumpWindowMessages() {
    // Delivers posted messages to all windows of the calling thread, and no other kind of event:
    // input, painting and timers stay with the normal event loop.
    QCoreApplication::sendPostedEvents(nullptr, MessageEventType());
}

// True once done() holds, false at the limit. done() is asked at least once, even with a limit of
// 0, and after messages were delivered, so it sees their effects.
bool PumpWindowMessagesUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    using Clock = std::chrono::steady_clock;
    // A limit of a year or more means no limit; adding a huge one to the clock could overflow.
    const bool endless = limit >= std::chrono::hours(24 * 365);
    const Clock::time_point deadline = endless ? Clock::time_point::max() : Clock::now() + limit;
    for (;;) {
        std::uint64_t seen;
        {
            std::lock_guard<std::mutex> lock(pumpMu);
            // Read before pumping: a message posted during the pump or done() changes the count,
            // so the wait below returns at once.
            seen = postCount;
        }
        PumpWindowMessages();
        if (done()) return true;
        const Clock::time_point now = Clock::now();
        if (now >= deadline) return false;
        // Wake for new messages at once; poll done() every few milliseconds.
        auto slice = std::chrono::milliseconds(5);
        // The last wait is cut to the time left: with a limit of 12 ms and no posts, the waits are
        // about 5, 5 and 2 ms.
        if (!endless)
            slice = std::min(slice, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now));
        std::unique_lock<std::mutex> lock(pumpMu);
        pumpCv.wait_for(lock, slice, [&] { return postCount != seen; });
    }
}

// ---- control ids ----

void SetControlId(QWidget* control, int id) {
    control->setProperty(kIdProperty, id);
}

int ControlId(const QWidget* control) {
    const QVariant id = control->property(kIdProperty);
    // -1 stands for a control without an id, so it cannot serve as an id itself.
    return id.isValid() ? id.toInt() : -1;
}

// Searches depth first and returns the first match. A child window can itself be found by its id,
// but its contents are not searched, so two windows may use the same ids.
QWidget* FindControl(const QWidget* root, int id) {
    if (!root) return nullptr;
    for (QObject* child : root->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (!widget) continue;
        if (ControlId(widget) == id) return widget;
        // Controls of a child window belong to that window, not to root.
        if (dynamic_cast<WndBase*>(widget)) continue;
        if (QWidget* found = FindControl(widget, id)) return found;
    }
    return nullptr;
}

// ---- WndBase ----

WndBase::WndBase(QWidget* self) : self_(self), anchor_(std::make_shared<detail::Anchor>()) {
    anchor_->widget = self;
    anchor_->wnd = this;
}

WndBase::~WndBase() {
    // Waits for a post in progress on another thread. Afterwards Post gives false and Send 0, and
    // messages still queued are deleted by Qt with the widget, which releases their senders.
    std::lock_guard<std::mutex> lock(anchor_->mu);
    anchor_->widget = nullptr;
    anchor_->wnd = nullptr;
}

std::intptr_t WndBase::OnMessage(unsigned, std::uintptr_t, std::intptr_t) {
    return 0;
}

void WndBase::OnTimer(int) {}

// True when a handler was bound to this exact pair of id and code; a binding for another code of
// the same control does not count.
bool WndBase::OnCommand(int id, int code) {
    auto it = bindings_.find({id, code});
    if (it == bindings_.end()) return false;
    auto handler = it->second;  // the handler may rebind
    handler();
    return true;
}

bool WndBase::DispatchEvent(QEvent* event) {
    TakeOverEvent(event);
    if (event->type() == MessageEventType()) {
        auto* message = static_cast<MessageEvent*>(event);
        const std::intptr_t result = OnMessage(message->msg, message->wParam, message->lParam);
        // The sender is released as soon as the result is known, before the payload is freed.
        if (message->send) message->send->Complete(result);
        message->payload.reset();
        return true;
    }
    if (event->type() == QEvent::Timer) {
        const int qtId = static_cast<QTimerEvent*>(event)->timerId();
        for (const auto& [id, timer] : timers_) {
            if (timer != qtId) continue;
            // OnTimer may kill or restart its timer and so erase this map entry. The id is copied
            // first, and the loop is left without touching the iterator again.
            const int ours = id;
            OnTimer(ours);
            return true;
        }
    }
    // Also reached for timers that are not in the map, such as Qt's own, so that the base class
    // handles them.
    return false;
}

void WndBase::SetTimer(int id, int ms) {
    // Setting a running id again restarts it with the new interval; without this the old Qt timer
    // would keep running with no entry to stop it by.
    KillTimer(id);
    timers_[id] = self_->startTimer(ms);
}

void WndBase::KillTimer(int id) {
    auto it = timers_.find(id);
    if (it == timers_.end()) return;
    self_->killTimer(it->second);
    timers_.erase(it);
}

// Runs the timer's work now if it is set; the Qt timer keeps its own rhythm.
bool WndBase::FireTimer(int id) {
    if (!timers_.count(id)) return false;
    OnTimer(id);
    return true;
}

void WndBase::Bind(int id, int code, std::function<void()> handler) {
    bindings_[{id, code}] = std::move(handler);
}

// Call once per control, since a second call would connect its signals again. The casts go from
// special to general: NumberEdit is also a QLineEdit and must be tested first, or its own
// notifications would be lost.
void WndBase::AttachControl(QWidget* c, int id) {
    SetControlId(c, id);
    // The widget's destructor runs after this object's and can still make its
    // controls report (a focus change as it hides them): nothing reaches
    // OnCommand then.
    auto send = [this, id, window = Handle()](int code) {
        if (window.IsWindow()) OnCommand(id, code);
    };
    QWidget* ctx = self_;
    if (auto* button = qobject_cast<QAbstractButton*>(c)) {
        // clicked comes from the user, not from setChecked, so CheckDlgButton does not trigger the
        // command.
        QObject::connect(button, &QAbstractButton::clicked, ctx, [send] { send(kClicked); });
    } else if (auto* number = qobject_cast<NumberEdit*>(c)) {
        QObject::connect(number, &QLineEdit::textChanged, ctx, [send] { send(kChange); });
        QObject::connect(number, &NumberEdit::Notified, ctx, send);
    } else if (auto* edit = qobject_cast<QLineEdit*>(c)) {
        // Unlike clicked, textChanged also fires when the program sets a different text, so
        // SetDlgItemText can re-enter OnCommand with kChange.
        QObject::connect(edit, &QLineEdit::textChanged, ctx, [send] { send(kChange); });
        new FocusWatcher(edit, [send] { send(kKillFocus); });
    } else if (auto* text = qobject_cast<QPlainTextEdit*>(c)) {
        QObject::connect(text, &QPlainTextEdit::textChanged, ctx, [send] { send(kChange); });
        new FocusWatcher(text, [send] { send(kKillFocus); });
    } else if (auto* combo = qobject_cast<QComboBox*>(c)) {
        QObject::connect(combo, &QComboBox::activated, ctx, [send] { send(kSelChange); });
        // Present only in an editable list, so a combo has to be made editable before it is
        // attached for kEditChange to arrive.
        if (combo->lineEdit())
            QObject::connect(combo->lineEdit(), &QLineEdit::textEdited, ctx, [send] { send(kEditChange); });
    } else if (auto* list = qobject_cast<QListWidget*>(c)) {
        QObject::connect(list, &QListWidget::currentRowChanged, ctx, [send] { send(kSelChange); });
        QObject::connect(list, &QListWidget::itemClicked, ctx, [send] { send(kItemClick); });
        QObject::connect(list, &QListWidget::itemDoubleClicked, ctx, [send] { send(kItemDblClick); });
    } else if (auto* tree = qobject_cast<QTreeWidget*>(c)) {
        if (qobject_cast<ReportList*>(tree))
            QObject::connect(tree, &QTreeWidget::itemSelectionChanged, ctx, [send] { send(kSelChange); });
        else
            QObject::connect(tree, &QTreeWidget::currentItemChanged, ctx, [send] { send(kSelChange); });
        QObject::connect(tree, &QTreeWidget::itemClicked, ctx, [send] { send(kItemClick); });
        QObject::connect(tree, &QTreeWidget::itemDoubleClicked, ctx, [send] { send(kItemDblClick); });
        tree->setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(tree, &QWidget::customContextMenuRequested, ctx,
                         [this, tree, send](const QPoint& pos) {
                             // Stored before the command is sent, so its handler can open a menu
                             // there. The position comes in viewport coordinates and is kept in
                             // screen coordinates.
                             lastContextPos_ = tree->viewport()->mapToGlobal(pos);
                             send(kItemRightClick);
                         });
    } else if (auto* tab = qobject_cast<TabCtrl*>(c)) {
        QObject::connect(tab, &TabCtrl::Notified, ctx, send);
    } else if (auto* ip = qobject_cast<IpAddressCtrl*>(c)) {
        QObject::connect(ip, &IpAddressCtrl::Notified, ctx, send);
    } else if (auto* slider = qobject_cast<QAbstractSlider*>(c)) {
        QObject::connect(slider, &QAbstractSlider::valueChanged, ctx, [send] { send(kScroll); });
    }
}

void WndBase::SetDlgItemText(int id, const QString& text) {
    QWidget* c = GetDlgItem(id);
    if (auto* label = qobject_cast<QLabel*>(c))
        SetStaticText(label, text);
    else if (auto* ip = qobject_cast<IpAddressCtrl*>(c))
        ip->SetText(text);
    else if (auto* edit = qobject_cast<QLineEdit*>(c))
        edit->setText(text);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(c))
        plain->setPlainText(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(c))
        button->setText(text);
    else if (auto* group = qobject_cast<QGroupBox*>(c))
        group->setTitle(text);
    else if (auto* combo = qobject_cast<QComboBox*>(c); combo && combo->isEditable())
        combo->setEditText(text);
    // Called for whatever control has the id, even a list that is not editable and kept its text;
    // an unknown id does nothing.
    if (c) OnItemTextChanged(c);
}

// An unknown id or a control without text gives an empty string. Unlike SetDlgItemText, this also
// works for a list that is not editable.
QString WndBase::GetDlgItemText(int id) const {
    QWidget* c = GetDlgItem(id);
    if (auto* label = qobject_cast<QLabel*>(c)) return StaticText(label);
    if (auto* ip = qobject_cast<IpAddressCtrl*>(c)) return ip->Text();
    if (auto* edit = qobject_cast<QLineEdit*>(c)) return edit->text();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(c)) return plain->toPlainText();
    if (auto* button = qobject_cast<QAbstractButton*>(c)) return button->text();
    if (auto* group = qobject_cast<QGroupBox*>(c)) return group->title();
    if (auto* combo = qobject_cast<QComboBox*>(c)) return combo->currentText();
    return QString();
}

void WndBase::SetDlgItemInt(int id, long long value) {
    SetDlgItemText(id, QString::number(value));
}

// Reads a leading number and ignores what follows: " -42 mm" gives -42 with ok true, while "mm" or
// a lone "-" gives 0 with ok false.
long long WndBase::GetDlgItemInt(int id, bool* ok) const {
    const QString text = GetDlgItemText(id);
    int i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && text[i] == u'-') {
        negative = true;
        ++i;
    }
    long long value = 0;
    int digits = 0;
    // Eighteen digits at most, so the value stays below 10^18 and cannot overflow a long long.
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9' && digits < 18) {
        value = value * 10 + (text[i].unicode() - u'0');
        ++i;
        ++digits;
    }
    if (ok) *ok = digits > 0;
    return negative ? -value : value;
}

// State 2 is the half-checked state, which only a QCheckBox can show; other buttons become checked
// and then read back as 1.
void WndBase::CheckDlgButton(int id, int state) {
    if (auto* button = Item<QAbstractButton>(id))
        SetButtonChecked(button, state == 2 ? Qt::PartiallyChecked : state ? Qt::Checked : Qt::Unchecked);
}

int WndBase::IsDlgButtonChecked(int id) const {
    if (auto* check = Item<QCheckBox>(id))
        return check->checkState() == Qt::PartiallyChecked ? 2 : check->isChecked();
    auto* button = Item<QAbstractButton>(id);
    return button && button->isChecked() ? 1 : 0;
}

// Goes through the ids first to last, skipping gaps: with 10, 12 and 11, button 11 is checked
// while 10 and 12 are cleared. An id outside the range clears them all.
void WndBase::CheckRadioButton(int first, int last, int id) {
    for (int i = first; i <= last; ++i)
        if (auto* button = Item<QAbstractButton>(i))
            SetButtonChecked(button, i == id ? Qt::Checked : Qt::Unchecked);
}

int WndBase::GetCheckedRadioButton(int first, int last) const {
    for (int i = first; i <= last; ++i)
        if (auto* button = Item<QAbstractButton>(i); button && button->isChecked()) return i;
    // 0 means none is checked, so radio buttons need ids other than 0.
    return 0;
}

void WndBase::EnableDlgItem(int id, bool enable) {
    if (QWidget* c = GetDlgItem(id)) c->setEnabled(enable);
}

void WndBase::ShowDlgItem(int id, bool show) {
    QWidget* c = GetDlgItem(id);
    if (!c) return;
    c->setVisible(show);
    // Showing a control is treated like a change of its text; hiding it is not.
    if (show) OnItemTextChanged(c);
}

// ---- Wnd, FrameWnd ----

Wnd::Wnd(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags), WndBase(this) {}

bool Wnd::event(QEvent* event) {
    // Messages and our timers end here; whatever DispatchEvent declines goes on to Qt.
    return DispatchEvent(event) || QWidget::event(event);
}

FrameWnd::FrameWnd(QWidget* parent) : QMainWindow(parent), WndBase(this) {}

bool FrameWnd::event(QEvent* event) {
    return DispatchEvent(event) || QMainWindow::event(event);
}

QAction* FrameWnd::AddCommand(QMenu* menu, int id, const QString& text) {
    QAction* action = AddMenuCommand(menu, id, text);
    // Sends the same code as a button click, so one binding serves a button and a menu entry with
    // the same id.
    connect(action, &QAction::triggered, this, [this, id] { OnCommand(id, kClicked); });
    return action;
}

namespace {

QAction* FindCommand(const QList<QAction*>& actions, int id) {
    for (QAction* action : actions) {
        // isValid matters for id 0: an action without data would also convert to 0 and match
        // wrongly.
        if (action->data().isValid() && action->data().toInt() == id) return action;
        if (QMenu* menu = action->menu())
            if (QAction* found = FindCommand(menu->actions(), id)) return found;
    }
    return nullptr;
}

}  // namespace

QAction* FrameWnd::CommandAction(int id) const {
    // Only what the menu bar shows now: replaced menus may not be deleted yet.
    return FindCommand(menuBar()->actions(), id);
}

}  // namespace ui
