/*
 * Keeps an on/off value beside the image state of the button, so that hovering and leaving return
 * to the pressed image while the value is on.
 */
#include "nvr/controls/toggle_button.h"

namespace nvr {

namespace {

constexpr int kToggleOffImage = 1101;
constexpr int kToggleOnImage = 1102;

}  // namespace

CTButton* MakeToggleButton(QWidget* parent, int id, QPoint at) {
    auto* toggle = new CTButton(parent);
    toggle->SetStateImages({kToggleOffImage, kToggleOffImage, kToggleOnImage, kNoImage, kNoImage, kNoImage});
    toggle->Create(parent, id, at);
    toggle->FitToBitmap();
    return toggle;
}

void CTButton::SetToggled(bool on) {
    toggled_ = on;
    SetState(on ? kStatePressed : kStateNormal);
}

void CTButton::OnButtonDown() {
    // Flipped before Notify, so the command carries the new value.
    SetToggled(!toggled_);
    Notify(toggled_ ? 1 : 0);
}

void CTButton::OnHover() {
    SetState(toggled_ ? kStatePressed : kStateHover);
}

void CTButton::OnMouseLeave() {
    // Disabled comes first: a disabled toggle shows that image even while on.
    SetState(!IsButtonEnabled() ? kStateDisabled : toggled_ ? kStatePressed : kStateNormal);
}

}  // namespace nvr
