#pragma once
// Keeps a shown page's live picture open from the library's status messages:
// a failed connection (1094 with a state) or a stream closed by error (1095
// with a state, which also says the camera is rebooting for 30 s) reconnects
// from the page's timer, first after 1 s, then after twice the last wait up
// to 30 s; a reconnection the library refuses at once is planned again the
// same way. A good connection (1094 with state 0) hides the notice and starts
// the waits at 1 s again. A hidden page ignores both messages.

#include "platform/ui/window.h"

#include <QString>

#include <cstdint>
#include <functional>

namespace ostrel {

// A page that opens its live picture on request.
class IAsynchConnect {
public:
    virtual ~IAsynchConnect() = default;
    virtual void Connect() = 0;
};

class PreviewKeepAlive {
public:
    static constexpr int kTimerId = 1094;
    static constexpr int kFirstWaitMs = 1000;
    static constexpr int kLongestWaitMs = 30000;
    static constexpr int kNoticeSeconds = 30;
    static const QString& RebootingText();

    struct Actions {
        std::function<bool()> reconnect;  // false: the library took no connect
        std::function<void(const QString& text, int seconds)> showNotice;
        std::function<void()> hideNotice;
    };
    PreviewKeepAlive(ui::WndBase& page, Actions actions);

    // The page was shown (its picture connected) or hidden.
    void SetShown(bool shown);
    // The page's OnMessage: true when msg was one of the two status messages.
    bool OnMessage(unsigned msg, std::intptr_t state);
    // The page's OnTimer: true when id was the reconnection's.
    bool OnTimer(int id);
    // The wait before the next reconnection is planned.
    int NextWaitMs() const { return nextWaitMs_; }
    bool ReconnectPending() const { return pending_; }

private:
    void ScheduleReconnect();
    void CancelReconnect();

    ui::WndBase& page_;
    Actions actions_;
    bool shown_ = false;
    bool pending_ = false;
    int nextWaitMs_ = kFirstWaitMs;
};

}  // namespace ostrel
