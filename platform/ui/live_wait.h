#pragma once
// Waiting on the network from the GUI thread without freezing the windows.
//
// A request runs on a worker thread while the GUI thread waits for it in a
// local loop: every window keeps painting and its timers keep running. No
// input reaches the waiting window or the windows it owns (so nothing
// re-enters the page that waits; a release of a button pressed before the
// wait reaches its window once the wait is over), except its Cancel button (control id
// kIdCancel, or the one SetWaitCancelControl names), Escape and its close
// (also a control SetWaitCloseControl names);
// other windows, the main window among them, take their input as usual.
// After kBusyCursorDelay the busy cursor shows; after kWaitSignDelay a shown
// window carries a sign, for as long as it waits, that says it waits and that
// Escape or Cancel stops the waiting and keeps the window (wait_texts.h); it
// lies where it hides none of the window's controls and captions.
//
// A window that asks its device before it shows, and a wait without a window
// (a device command of the main window), wait behind a small window of their
// own that shows after kWaitWindowDelay with a Cancel: its Cancel, Escape or
// close give the wait up, and an opening given up shows nothing
// (TakeOpeningGivenUp). Closing the main window gives every wait up and
// closes it once they have unwound.
//
// Cancel, Escape or close gives the request up: its sockets are shut (see
// platform/net/cancel.h), so it ends at once, failed, and its reply is never
// applied. The window is then marked given up until the wait has unwound: its
// later requests fail at once without being sent, and its message boxes
// answer as Escape would, unshown. Cancel and Escape end just the wait: the
// window, its page and the user's edits stay. A close is handed to the window
// again once the wait has unwound, as if given then.

#include <QPointer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <utility>

namespace ui {

constexpr std::chrono::milliseconds kBusyCursorDelay{300};
constexpr std::chrono::milliseconds kWaitWindowDelay{150};
constexpr std::chrono::milliseconds kWaitSignDelay{500};

// Runs request on a worker thread as above. The modal window in front, when
// there is one, is the one that waits (and may be given up), else window's. True when it ran to its end;
// false when the window was given up (before or during the request).
bool WaitLive(QWidget* window, const std::function<void()>& request);
// The same for a request on sockets of a library's own, which the platform
// cannot shut: giveUp runs too, on the GUI thread, and must end it at once.
bool WaitLive(QWidget* window, const std::function<void()>& request, const std::function<void()>& giveUp);

// The waiter a library asks for when it lets its caller spend each request's
// wait (an ONVIF session's exchanges): WaitLive for window with the library's
// own give-up.
using LibraryWait =
    std::function<bool(const std::function<void()>& request, const std::function<void()>& giveUp)>;
LibraryWait LiveWaiter(QWidget* window);

// The request's result, or failed when the window was given up.
template <class Request, class Result>
Result WaitLiveFor(QWidget* window, Request&& request, Result failed) {
    Result result = failed;
    if (!WaitLive(window, [&] { result = request(); })) return failed;
    return result;
}

// Spends a fixed pause the same way: false when given up.
bool SleepLive(QWidget* window, std::chrono::milliseconds pause);

// True while window (or the window it is in) is given up.
bool WaitGivenUp(const QWidget* window);

// True while a wait of window (or of the window it is in) runs.
bool WaitInHand(const QWidget* window);

// The control whose click gives window's waits up, when it is not kIdCancel:
// the setup windows' reload button.
void SetWaitCancelControl(QWidget* window, int controlId);

// A control of a window's own drawing that closes it (a frameless window's
// title-strip close): its click during a wait gives the wait up, as the
// window's close would, and is handed back as a click.
void SetWaitCloseControl(QWidget* control);

// For a window that asked its device before it was shown: true, once, when the
// user gave such a wait up; its opening then ends without showing it.
bool TakeOpeningGivenUp(QWidget* window);

}  // namespace ui
