#pragma once
// CBaseTitleBar: a plain caption strip (child 100) for popup windows that are
// no dialogs; CTitleBarPopup gives it its close button. The close button's
// command reaches the parent as command 4 with notification 2; dragging the
// strip moves the parent.

#include <array>
#include <string>

#include "nvr/controls/title_strip.h"
#include "platform/ui/window.h"

namespace nvr {

class CBaseTitleBar : public TitleStrip<ui::Wnd> {
    Q_OBJECT
public:
    static constexpr int kStripId = 100;

    explicit CBaseTitleBar(QWidget* parent = nullptr) : TitleStrip<ui::Wnd>(parent) {}

    // A visible child of parent with an empty rectangle (the owner sizes it),
    // the logo and title in the owners' colour, and the buttons AddButtons
    // makes. Returns 1, or 0 without a parent.
    int Create(int logoId, const std::wstring& title, QWidget* parent);
    virtual void AddButtons(int, int, int) {}
    virtual void Layout() {}

    CIButton* CloseButton() const { return buttons_[kClose]; }
    // The title when the strip is too narrow to show it whole, else "".
    Q_INVOKABLE QString cutTitle() const {
        return width() < TitleWidth() ? QString::fromStdWString(Title()) : QString();
    }

protected:
    enum ButtonSlot { kMinimise, kMaximise, kRestore, kClose };

    std::intptr_t OnMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) override;
    void resizeEvent(QResizeEvent* event) override;

    // Only the close button is ever made.
    std::array<CIButton*, 4> buttons_{};
    bool maximised_ = false;
};

class CTitleBarPopup : public CBaseTitleBar {
    Q_OBJECT
public:
    explicit CTitleBarPopup(QWidget* parent = nullptr) : CBaseTitleBar(parent) {}

    // The close button, child 4, with those images and none for other states.
    void AddButtons(int normal, int hover, int pressed) override;
    void Layout() override;
};

}  // namespace nvr
