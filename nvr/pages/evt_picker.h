#pragma once
// What the event pages' pickers share: a modal window for one run with the
// title strip (the caller's logo, a language-string caption), a column of
// two-state image toggles under an "All" toggle, labels, and OK (1) and
// Cancel (2) text buttons. "All" gives every member its state; a member
// pressed or released sets "All" exactly when every member is pressed. Enter
// and Escape are OK and Cancel, the strip's close button is Cancel. Nothing
// is kept between runs.

#include <QPoint>
#include <QSize>

#include <string>
#include <vector>

#include "platform/ui/dialog.h"

namespace nvr {

class CMultiLang;
class CTButton;

// The 23-pixel title strip across a popup's top, with logo and title.
void MakePopupStrip(ui::Dialog& popup, int logoId, const std::wstring& title);

// A label the picker paints: text in (left, top)-(right, bottom).
struct PickerLabel {
    std::wstring text;
    int left, top, right, bottom;
};

class CEvtPicker : public ui::Dialog {
    Q_OBJECT
public:
    CEvtPicker(int templateId, const CMultiLang& lang, int logoId, int titleId, QSize size, QWidget* parent);

protected:
    bool OnInitDialog() override;
    std::intptr_t OnMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) override;
    void paintEvent(QPaintEvent* event) override;
    void OnOK() override;

    // Makes the toggles (MakeAllToggle, MakeMemberToggle), sets the labels
    // and presses what the given text names.
    virtual void MakeToggles() = 0;
    // The text OK hands back, from the toggles.
    virtual void TakeResult() = 0;
    // A member was pressed or released: "All" follows by default.
    virtual void OnMemberToggled();

    void MakeAllToggle(int id, QPoint at);
    CTButton* MakeMemberToggle(int id, QPoint at);
    void SetButtonPlaces(QPoint ok, QPoint cancel);
    void AddLabel(std::wstring text, int left, int top, int right, int bottom);
    std::wstring LangText(int id) const;

    CTButton* AllToggle() const { return all_; }
    const std::vector<CTButton*>& Members() const { return members_; }
    bool EveryMemberPressed() const;
    // Presses "All" and every member.
    void PressEverything();

private:
    void OnAllToggled();

    const CMultiLang& lang_;
    int logoId_;
    int titleId_;
    QPoint okAt_, cancelAt_;
    CTButton* all_ = nullptr;
    std::vector<CTButton*> members_;
    std::vector<PickerLabel> labels_;
};

}  // namespace nvr
