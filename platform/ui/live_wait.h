#pragma once
// Waiting on the network from the GUI thread without freezing the windows.
//
// A request runs on a worker thread while the GUI thread waits for it in a
// local loop: every window keeps painting and its timers keep running, but no
// input reaches any window (so nothing re-enters the page that waits), except
// the waiting window's Cancel button (control id kIdCancel), Escape and its
// close. After kBusyCursorDelay the busy cursor shows.
//
// Cancel or close gives the request up: its sockets are shut (see
// platform/net/cancel.h), so it ends at once, failed, and its reply is never
// applied. The window is then marked given up until the wait has unwound: its
// later requests fail at once without being sent, and its message boxes
// answer as Escape would, unshown. After that the Cancel or close is handed to
// the window again, as if pressed then.

#include <QPointer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <utility>

namespace ui {

constexpr std::chrono::milliseconds kBusyCursorDelay{300};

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

}  // namespace ui
