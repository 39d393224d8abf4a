/*
 * Sets up the caption strip's dialog and turns its close button's command into a message for the
 * owner. Create stores the logo and the parent before it creates the dialog; OnInitDialog sizes
 * the strip and makes the button, which each later resize puts in place again for the new width.
 */
#include "nvr/controls/dlg_title_bar.h"

#include "nvr/controls/image_button.h"
#include "nvr/controls/messages.h"

namespace nvr {

namespace {

ui::DialogTemplate TitleBarTemplate() {
    return ui::DialogTemplate{CDlgTitleBar::kTemplateId, QString(), 378, 31, {}, ui::kChildDialog};
}

}  // namespace

CDlgTitleBar::CDlgTitleBar(QWidget* parent) : TitleStrip<ui::Dialog>(TitleBarTemplate(), parent) {}

int CDlgTitleBar::Create(int logoId, int, QWidget* parent) {
    logoId_ = logoId;
    // Qt's setParent hides the widget and resets its window flags, so it is called only for a real
    // change.
    if (parent != parentWidget()) setParent(parent);
    ui::Dialog::Create();
    return 1;
}

bool CDlgTitleBar::OnInitDialog() {
    resize(MapDialogRect({0, 0, Template().cx, Template().cy}).size());
    close_ =
        MakeCloseButton(this, kCloseNormalImage, kCloseHoverImage, kClosePressedImage, kCloseNormalImage);
    PlaceCloseButton(close_, width());
    return false;
}

std::intptr_t CDlgTitleBar::OnMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) {
    // Only the id in the low word decides; the code in the high word is not looked at.
    if (msg == kWmCommand && LoWord(wParam) == kCloseButtonId) {
        PostToParent(this, kWmTitleBarClose, 0, 0);
        return 0;
    }
    return ui::Dialog::OnMessage(msg, wParam, lParam);
}

void CDlgTitleBar::resizeEvent(QResizeEvent* event) {
    ui::Dialog::resizeEvent(event);
    PlaceCloseButton(close_, width());
}

}  // namespace nvr
