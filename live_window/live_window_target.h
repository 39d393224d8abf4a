#pragma once
// A window of the window layer as the target of a Marlock channel's status
// messages: the GUI code puts one in LiveConnectInfo::window; the library keeps
// a copy of the handle, which stays safe to post to after the window is
// destroyed. It lives on the GUI side, so the streaming libraries know no window,
// below both its users (the setup plug-ins and the quick viewer), so neither
// includes the other.

#include <memory>
#include <utility>

#include "platform/ui/window.h"
#include "streaming/marlock/marlock.h"

namespace livewindow {

class LiveWindowTarget final : public ILiveWindow {
public:
    explicit LiveWindowTarget(ui::WndHandle handle) : handle_(std::move(handle)) {}
    int Post(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) override {
        return handle_.Post(message, wParam, lParam) ? kLivePosted : kLiveTargetGone;
    }
    std::unique_ptr<ILiveWindow> Clone() const override {
        return std::make_unique<LiveWindowTarget>(handle_);
    }

private:
    ui::WndHandle handle_;
};

}  // namespace livewindow
