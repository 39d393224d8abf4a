#pragma once
// The command words that the NVR controls post to their parent windows: the
// control id in the low word of wParam, the notification in the high word,
// lParam 0.

#include <cstdint>

class QWidget;

namespace ui {
class WndBase;
}

namespace nvr {

// A command from a control; the parent's OnMessage takes it apart with LoWord and HiWord.
inline constexpr unsigned kWmCommand = 0x0111;
// The caption strip's close button was pressed; the parent decides whether to close.
inline constexpr unsigned kWmTitleBarClose = 1125;

constexpr std::uintptr_t MakeWParam(int low, int high) {
    return (static_cast<std::uintptr_t>(static_cast<std::uint16_t>(high)) << 16) |
           static_cast<std::uint16_t>(low);
}
constexpr int LoWord(std::uintptr_t value) {
    return static_cast<int>(value & 0xFFFF);
}
constexpr int HiWord(std::uintptr_t value) {
    return static_cast<int>((value >> 16) & 0xFFFF);
}

// Posts kWmCommand (id, code) to the parent of control; false when the parent
// is no window of ours.
bool PostCommandToParent(const QWidget* control, int id, int code);
// Posts msg to the parent of control; false when the parent is no window of ours.
bool PostToParent(const QWidget* control, unsigned msg, std::uintptr_t wParam, std::intptr_t lParam);

// For a parent's OnMessage: a control's command (kWmCommand, lParam 0) runs
// the parent's OnCommand(id, ui::kClicked) whatever its high word, so a page
// binds the plain id; a handler that needs the high word reads the message
// itself. True when msg was such a command.
bool RouteCommand(ui::WndBase& parent, unsigned msg, std::uintptr_t wParam, std::intptr_t lParam);

}  // namespace nvr
