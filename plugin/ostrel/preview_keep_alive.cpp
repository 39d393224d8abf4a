#include "plugin/ostrel/preview_keep_alive.h"

#include "streaming/marlock/marlock.h"

#include <algorithm>

namespace ostrel {

const QString& PreviewKeepAlive::RebootingText() {
    static const QString text = QStringLiteral("  It's rebooting. Please wait a while. ");
    return text;
}

PreviewKeepAlive::PreviewKeepAlive(ui::WndBase& page, Actions actions)
    : page_(page), actions_(std::move(actions)) {}

void PreviewKeepAlive::SetShown(bool shown) {
    shown_ = shown;
    CancelReconnect();
    nextWaitMs_ = kFirstWaitMs;
}

bool PreviewKeepAlive::OnMessage(unsigned msg, std::intptr_t state) {
    if (msg != WM_LIVE_CONNECTION && msg != WM_LIVE_CLOSED) return false;
    // Late news of a hidden page's channel must not open it again.
    if (!shown_) return true;
    if (msg == WM_LIVE_CONNECTION && state == 0) {
        actions_.hideNotice();
        CancelReconnect();
        nextWaitMs_ = kFirstWaitMs;
        return true;
    }
    if (state == 0) return true;
    if (msg == WM_LIVE_CLOSED) actions_.showNotice(RebootingText(), kNoticeSeconds);
    ScheduleReconnect();
    return true;
}

bool PreviewKeepAlive::OnTimer(int id) {
    if (id != kTimerId) return false;
    CancelReconnect();
    // A connect refused at once brings no message: plan the next one here.
    if (shown_ && !actions_.reconnect()) ScheduleReconnect();
    return true;
}

void PreviewKeepAlive::ScheduleReconnect() {
    // One reconnection at a time: the news of a burst of failures waits for it.
    if (pending_) return;
    pending_ = true;
    page_.SetTimer(kTimerId, nextWaitMs_);
    nextWaitMs_ = std::min(nextWaitMs_ * 2, kLongestWaitMs);
}

void PreviewKeepAlive::CancelReconnect() {
    if (pending_) page_.KillTimer(kTimerId);
    pending_ = false;
}

}  // namespace ostrel
