#pragma once
// Window messages, timers, command notifications and control access shared by
// every window of the program and the plug-ins.
//
// Widgets are created, changed and destroyed on the GUI thread only. Another
// thread reaches a window through its WndHandle, which stays safe to use after
// the window is gone (posting then fails and frees the payload).

#include <QMainWindow>
#include <QWidget>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>

class QEvent;

namespace ui {

// Notification codes that controls and menus pass to OnCommand with their id.
enum NotifyCode : int {
    kClicked = 0,     // push, check and radio buttons, menu items
    kChange,          // edit text changed (also when set by code)
    kKillFocus,       // edit lost the focus (a NumberEdit has corrected its text first)
    kSelChange,       // combo (by the user), list, tree, report, tab (by the user) selection
    kSelChanging,     // tab: the user is leaving the current tab (still current)
    kEditChange,      // editable combo text typed
    kItemClick,       // list, tree, report: click on an item
    kItemDblClick,    // list, tree, report: double click on an item
    kItemRightClick,  // tree, report: right click (position in LastContextPos)
    kScroll,          // slider value changed
};

// Control ids of the standard buttons, as message boxes and dialogs return them.
enum ButtonId : int {
    kIdOk = 1,
    kIdCancel = 2,
    kIdAbort = 3,
    kIdRetry = 4,
    kIdIgnore = 5,
    kIdYes = 6,
    kIdNo = 7
};

class WndBase;

namespace detail {
struct Anchor;
struct SendState;
}  // namespace detail

// Our code that sees a window's events before its handler (event filters)
// calls this first: under ThreadSanitizer it declares that a message posted
// by another thread now belongs to this one. Otherwise it does nothing.
void TakeOverEvent(QEvent* event);

// Thread-safe reference to a window, valid after the window is destroyed.
class WndHandle {
public:
    WndHandle() = default;
    bool IsWindow() const;
    // Queues the message for the window's thread; false when the window is gone.
    bool Post(unsigned msg, std::uintptr_t wParam = 0, std::intptr_t lParam = 0) const;
    // As Post; lParam carries payload.get(), valid while OnMessage runs, and the
    // payload is freed after it returns, or at once when the window is gone.
    template <class T>
    bool Post(unsigned msg, std::uintptr_t wParam, std::unique_ptr<T> payload) const {
        T* raw = payload.get();
        return PostShared(msg, wParam, reinterpret_cast<std::intptr_t>(raw),
                          std::shared_ptr<void>(std::move(payload)));
    }
    // Runs OnMessage and returns its result. From the window's own thread it is a
    // direct call; from another thread it blocks until the window's thread has
    // handled it (its message loop or PumpWindowMessages) and gives 0 when the
    // window goes away first.
    std::intptr_t Send(unsigned msg, std::uintptr_t wParam = 0, std::intptr_t lParam = 0) const;
    // The window itself; use on the GUI thread only.
    WndBase* Get() const;

    bool operator==(const WndHandle& other) const { return anchor_ == other.anchor_; }

private:
    friend class WndBase;
    explicit WndHandle(std::shared_ptr<detail::Anchor> anchor) : anchor_(std::move(anchor)) {}
    bool PostShared(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam,
                    std::shared_ptr<void> payload) const;
    std::shared_ptr<detail::Anchor> anchor_;
};

// Delivers the window messages already posted to this thread's windows, and no
// other event (no input, painting, timers or deletions).
void PumpWindowMessages();
// Delivers window messages as they arrive until done() holds or the time is up;
// returns done(). For waits on the GUI thread that must keep messages flowing.
bool PumpWindowMessagesUntil(const std::function<bool()>& done,
                             std::chrono::milliseconds limit = std::chrono::milliseconds::max());

// Numeric id of a control, kept as a property so that any code (and tests) can
// find controls in a widget tree.
void SetControlId(QWidget* control, int id);
int ControlId(const QWidget* control);  // -1 when it has none
// The first descendant of root with that id, or nullptr.
QWidget* FindControl(const QWidget* root, int id);
template <class T>
T* FindControlAs(const QWidget* root, int id) {
    return qobject_cast<T*>(FindControl(root, id));
}

// Messages, timers, commands and control access of one window. Mixed into the
// window classes below; never used alone.
class WndBase {
public:
    WndBase(const WndBase&) = delete;
    WndBase& operator=(const WndBase&) = delete;
    virtual ~WndBase();

    QWidget* Widget() const { return self_; }
    WndHandle Handle() const { return WndHandle(anchor_); }

    bool PostMessage(unsigned msg, std::uintptr_t wParam = 0, std::intptr_t lParam = 0) const {
        return Handle().Post(msg, wParam, lParam);
    }
    template <class T>
    bool PostMessage(unsigned msg, std::uintptr_t wParam, std::unique_ptr<T> payload) const {
        return Handle().Post(msg, wParam, std::move(payload));
    }
    // Same thread: calls OnMessage now. Other threads: see WndHandle::Send.
    std::intptr_t SendMessage(unsigned msg, std::uintptr_t wParam = 0, std::intptr_t lParam = 0) {
        return Handle().Send(msg, wParam, lParam);
    }

    // Starts or restarts timer id; OnTimer(id) runs every ms milliseconds.
    void SetTimer(int id, int ms);
    void KillTimer(int id);
    // Runs OnTimer(id) now, as the end of a period of the running timer id
    // would (tests use it rather than wait); false when timer id is not running.
    bool FireTimer(int id);

    // Registers a handler that the default OnCommand runs for (id, code).
    void Bind(int id, int code, std::function<void()> handler);
    // Runs OnCommand now, as a click or menu choice would.
    bool SendCommand(int id, int code = kClicked) { return OnCommand(id, code); }
    // Wires a control made by hand so that its notifications reach OnCommand.
    void AttachControl(QWidget* control, int id);

    QWidget* GetDlgItem(int id) const { return FindControl(self_, id); }
    template <class T>
    T* Item(int id) const {
        return qobject_cast<T*>(GetDlgItem(id));
    }
    // Text of statics, edits, buttons, group boxes, combos and address fields.
    void SetDlgItemText(int id, const QString& text);
    QString GetDlgItemText(int id) const;
    void SetDlgItemInt(int id, long long value);
    // The leading decimal integer of the text (0 when there is none); ok tells whether one was found.
    long long GetDlgItemInt(int id, bool* ok = nullptr) const;
    // 0 unchecked, 1 checked, 2 indeterminate.
    void CheckDlgButton(int id, int state);
    int IsDlgButtonChecked(int id) const;
    // Checks id and unchecks the other buttons with ids first..last.
    void CheckRadioButton(int first, int last, int id);
    // The id of the checked button among first..last, or 0.
    int GetCheckedRadioButton(int first, int last) const;
    void EnableDlgItem(int id, bool enable);
    void ShowDlgItem(int id, bool show);

    // Where the last kItemRightClick happened, in global coordinates.
    QPoint LastContextPos() const { return lastContextPos_; }

protected:
    explicit WndBase(QWidget* self);

    virtual std::intptr_t OnMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam);
    virtual void OnTimer(int id);
    // Default: runs the handler bound to (id, code); false when there is none.
    virtual bool OnCommand(int id, int code);
    // A control got a new text or was shown through SetDlgItemText or ShowDlgItem.
    virtual void OnItemTextChanged(QWidget*) {}

    // For the window class's event(): handles window messages and timers.
    bool DispatchEvent(QEvent* event);

private:
    friend class WndHandle;
    QWidget* self_;
    std::shared_ptr<detail::Anchor> anchor_;
    std::map<int, int> timers_;  // our id -> Qt's timer id
    std::map<std::pair<int, int>, std::function<void()>> bindings_;
    QPoint lastContextPos_;
};

// A plain child or top-level window.
class Wnd : public QWidget, public WndBase {
    Q_OBJECT
public:
    explicit Wnd(QWidget* parent = nullptr, Qt::WindowFlags flags = {});

protected:
    bool event(QEvent* event) override;
};

// A main window with menu bar, tool bars and status bar.
class FrameWnd : public QMainWindow, public WndBase {
    Q_OBJECT
public:
    explicit FrameWnd(QWidget* parent = nullptr);

    // Adds a menu item that sends OnCommand(id, kClicked) when chosen.
    QAction* AddCommand(QMenu* menu, int id, const QString& text);
    // The menu bar's action of a command added with AddCommand, or nullptr.
    QAction* CommandAction(int id) const;

protected:
    bool event(QEvent* event) override;
};

}  // namespace ui
