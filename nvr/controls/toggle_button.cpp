#include "nvr/controls/toggle_button.h"

namespace nvr {

void CTButton::SetToggled(bool on) {
    toggled_ = on;
    SetState(on ? kStatePressed : kStateNormal);
}

void CTButton::OnButtonDown() {
    SetToggled(!toggled_);
    Notify(toggled_ ? 1 : 0);
}

void CTButton::OnHover() {
    SetState(toggled_ ? kStatePressed : kStateHover);
}

void CTButton::OnMouseLeave() {
    SetState(!IsButtonEnabled() ? kStateDisabled : toggled_ ? kStatePressed : kStateNormal);
}

}  // namespace nvr
