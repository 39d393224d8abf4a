#pragma once
// CDlgTitleBar: the caption strip of the main dialog, the wizard and the
// pages' popup dialogs, a child dialog (template 1002) across the owner's
// top. Its close button posts kWmTitleBarClose to the owner, which decides;
// dragging the strip moves the owner.

#include "nvr/controls/title_strip.h"
#include "platform/ui/dialog.h"

namespace nvr {

class CDlgTitleBar : public TitleStrip<ui::Dialog> {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 1002;

    explicit CDlgTitleBar(QWidget* parent = nullptr);

    // Makes the strip as a hidden child of parent (template 1002 is the only
    // one) with that logo; the owner places, shows and titles it. Returns 1.
    int Create(int logoId, int templateId, QWidget* parent);
    CIButton* CloseButton() const { return close_; }
    // The title when the strip is too narrow to show it whole, else "".
    Q_INVOKABLE QString cutTitle() const {
        return width() < TitleWidth() ? QString::fromStdWString(Title()) : QString();
    }

protected:
    bool OnInitDialog() override;
    std::intptr_t OnMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    CIButton* close_ = nullptr;
};

}  // namespace nvr
