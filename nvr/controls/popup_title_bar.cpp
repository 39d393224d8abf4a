/*
 * A caption strip that hands its close button's command on to the parent window and closes nothing
 * itself. Create sets up the strip, then has the subclass make and place the button; each later
 * resize places it again.
 */
#include "nvr/controls/popup_title_bar.h"

#include "nvr/controls/image_button.h"
#include "nvr/controls/messages.h"

namespace nvr {

int CBaseTitleBar::Create(int logoId, const std::wstring& title, QWidget* parent) {
    if (parent == nullptr) return 0;
    logoId_ = logoId;
    title_ = title;
    titleColor_ = kTitleColor;
    if (parent != parentWidget()) setParent(parent);
    ui::SetControlId(this, kStripId);
    setGeometry(0, 0, 0, 0);
    WidenWindowForTitle(*this, TitleWidth());
    show();
    AddButtons(kCloseNormalImage, kCloseHoverImage, kClosePressedImage);
    maximised_ = false;
    // The button exists only since AddButtons, so it has to be placed once here.
    Layout();
    return 1;
}

std::intptr_t CBaseTitleBar::OnMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) {
    // The high word is not looked at: whatever the notification was, the parent gets kReleaseCode.
    if (msg == kWmCommand && LoWord(wParam) == kCloseButtonId) {
        PostCommandToParent(this, kCloseButtonId, kReleaseCode);
        return 0;
    }
    return ui::Wnd::OnMessage(msg, wParam, lParam);
}

void CBaseTitleBar::resizeEvent(QResizeEvent* event) {
    ui::Wnd::resizeEvent(event);
    Layout();
}

void CTitleBarPopup::AddButtons(int normal, int hover, int pressed) {
    buttons_[kClose] = MakeCloseButton(this, normal, hover, pressed, kNoImage);
}

void CTitleBarPopup::Layout() {
    PlaceCloseButton(buttons_[kClose], width());
}

}  // namespace nvr
