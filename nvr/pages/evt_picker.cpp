/*
 * Runs the common part of a modal picker: a frameless popup with its own title strip, an "All"
 * toggle tied to a list of member toggles, painted labels and two buttons. OnInitDialog calls the
 * derived class's MakeToggles, which fills the member list and labels and sets the button places;
 * clicks then keep "All" and the members in agreement. OK has the derived class turn the toggles
 * into text before the dialog ends, while Cancel skips that step.
 */
#include "nvr/pages/evt_picker.h"

#include <QPainter>

#include <algorithm>

#include "nvr/controls/dlg_title_bar.h"
#include "nvr/controls/messages.h"
#include "nvr/controls/text_button.h"
#include "nvr/controls/toggle_button.h"
#include "nvr/core/multi_lang.h"
#include "nvr/core/painting.h"

namespace nvr {

namespace {

constexpr int kPickerStripHeight = 23;
constexpr int kPickerOkString = 55;
constexpr int kPickerCancelString = 32;
constexpr std::array<int, 3> kPickerButtonImages = {1028, 1028, 1029};
const QColor kPickerBackground{90, 90, 90};
const QColor kPickerTitleColor{210, 210, 210};

}  // namespace

// The template carries no size, so the fixed size set here is the real one. It has to be final
// before OnInitDialog, since the strip takes its width from the popup.
CEvtPicker::CEvtPicker(int templateId, const CMultiLang& lang, int logoId, int titleId, QSize size,
                       QWidget* parent)
    : ui::Dialog(ui::DialogTemplate{templateId, QString(), 0, 0, {}, 0}, parent),
      lang_(lang),
      logoId_(logoId),
      titleId_(titleId) {
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(size);
}

// The popup is the strip's Qt parent and deletes it, so callers keep no pointer. Call this once
// the popup has its final width.
void MakePopupStrip(ui::Dialog& popup, int logoId, const std::wstring& title) {
    auto* strip = new CDlgTitleBar(&popup);
    strip->Create(logoId, CDlgTitleBar::kTemplateId, &popup);
    strip->setGeometry(0, 0, popup.width(), kPickerStripHeight);
    strip->SetTitle(title);
    strip->SetTitleColor(kPickerTitleColor);
    strip->show();
}

// MakeToggles must come before the buttons: it is where the derived class calls SetButtonPlaces,
// and without that both buttons would be made at the default point (0, 0).
bool CEvtPicker::OnInitDialog() {
    MakePopupStrip(*this, logoId_, LangText(titleId_));
    MakeToggles();
    MakeTextButton(this, ui::kIdOk, okAt_, kPickerButtonImages, LangText(kPickerOkString));
    MakeTextButton(this, ui::kIdCancel, cancelAt_, kPickerButtonImages, LangText(kPickerCancelString));
    return true;
}

// The strip's close button reports through a message of its own, which is turned into a normal
// cancel here.
std::intptr_t CEvtPicker::OnMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) {
    if (msg == kWmTitleBarClose) {
        OnCancel();
        return 0;
    }
    if (RouteCommand(*this, msg, wParam, lParam)) return 0;
    return ui::Dialog::OnMessage(msg, wParam, lParam);
}

// The result is taken while the toggles still exist and before DoModal returns, so the caller can
// read it straight after OK.
void CEvtPicker::OnOK() {
    TakeResult();
    EndDialog(ui::kIdOk);
}

void CEvtPicker::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    FillDC(painter, kPickerBackground);
    DrawBorder(painter);
    for (const PickerLabel& label : labels_)
        DrawLabel(label.text, painter, Rect{label.left, label.top, label.right, label.bottom}, nullptr,
                  Qt::AlignLeft);
}

void CEvtPicker::MakeAllToggle(int id, QPoint at) {
    all_ = MakeToggleButton(this, id, at);
    Bind(id, ui::kClicked, [this] { OnAllToggled(); });
}

// Members are kept in the order they are made. Derived classes find a toggle by its index in
// Members(), so they must make the toggles in the same order as the list they compare them with.
CTButton* CEvtPicker::MakeMemberToggle(int id, QPoint at) {
    CTButton* toggle = MakeToggleButton(this, id, at);
    members_.push_back(toggle);
    Bind(id, ui::kClicked, [this] { OnMemberToggled(); });
    return toggle;
}

void CEvtPicker::SetButtonPlaces(QPoint ok, QPoint cancel) {
    okAt_ = ok;
    cancelAt_ = cancel;
}

void CEvtPicker::AddLabel(std::wstring text, int left, int top, int right, int bottom) {
    labels_.push_back(PickerLabel{std::move(text), left, top, right, bottom});
}

std::wstring CEvtPicker::LangText(int id) const {
    return lang_.GetString(id);
}

// True for an empty member list too, as std::all_of is.
bool CEvtPicker::EveryMemberPressed() const {
    return std::all_of(members_.begin(), members_.end(), [](const CTButton* m) { return m->IsToggled(); });
}

// Needs MakeAllToggle to have run, since all_ is null until then.
void CEvtPicker::PressEverything() {
    all_->SetToggled(true);
    for (CTButton* member : members_)
        member->SetToggled(true);
}

// Copies the state both ways: releasing "All" releases each member as well.
void CEvtPicker::OnAllToggled() {
    for (CTButton* member : members_)
        member->SetToggled(all_->IsToggled());
}

void CEvtPicker::OnMemberToggled() {
    all_->SetToggled(EveryMemberPressed());
}

}  // namespace nvr
