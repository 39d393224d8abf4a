/*
 * Posts packed command words from a control to its parent window, and turns such a command back
 * into a plain click on the parent's side.
 */
#include "nvr/controls/messages.h"

#include <QWidget>

#include "platform/ui/window.h"

namespace nvr {

bool PostToParent(const QWidget* control, unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) {
    auto* parent = control != nullptr ? dynamic_cast<ui::WndBase*>(control->parentWidget()) : nullptr;
    return parent != nullptr && parent->PostMessage(msg, wParam, lParam);
}

bool PostCommandToParent(const QWidget* control, int id, int code) {
    return PostToParent(control, kWmCommand, MakeWParam(id, code), 0);
}

bool RouteCommand(ui::WndBase& parent, unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) {
    // PostCommandToParent sends lParam 0, so a kWmCommand with another lParam is left to the
    // caller.
    if (msg != kWmCommand || lParam != 0) return false;
    parent.SendCommand(LoWord(wParam), ui::kClicked);
    return true;
}

}  // namespace nvr
