/*
 * Builds the control spec of the dome title box, choosing between an editable and a read-only edit
 * by camera type. The widget is not made here: the spec carries a function that makes it later for
 * the parent it is given.
 */
#include "plugin/pages/dome_title_edit.h"

#include "plugin/framework/edit_controls.h"
#include "plugin/framework/main_dialog.h"

namespace setup {

namespace {

QWidget* MakeUpperCaseTitle(const CMainDialog& owner, QWidget* parent) {
    if (QLineEdit* edit = owner.MakeDomeTitleEdit(parent, kDomeTitleEditable)) return edit;
    // A build without such an edit still keeps the query whole.
    auto* edit = new CFilterEdit(parent, CFilterEdit::Refused::QueryOnly);
    // The fallback edit gets the same limit of 6 characters that is asked of the build's own edit.
    edit->SetTypingLimit(kDomeTitleEditable);
    return edit;
}

QWidget* MakeReadOnlyTitle(QWidget* parent) {
    auto* edit = new CFilterEdit(parent, CFilterEdit::Refused::QueryOnly);
    edit->SetTypingLimit(kDomeTitleReadOnly);
    edit->setReadOnly(true);
    return edit;
}

ui::ControlSpec TitleSpec(ui::DlgRect rect, std::function<QWidget*(QWidget*)> make) {
    ui::ControlSpec spec{kIdDomeTitle, ui::Ctl::Custom};
    spec.rect = rect;
    spec.make = std::move(make);
    return spec;
}

}  // namespace

bool TakesTypedTitles(const CMainDialog& owner) {
    return owner.CheckModelType(QStringLiteral("M1"), QStringLiteral("D_D"));
}

ui::ControlSpec DomeTitleSpec(const CMainDialog& owner, ui::DlgRect rect) {
    // The lambda keeps a pointer to owner, so owner must still exist when the spec's make function
    // runs.
    if (TakesTypedTitles(owner))
        return TitleSpec(rect,
                         [window = &owner](QWidget* parent) { return MakeUpperCaseTitle(*window, parent); });
    return TitleSpec(rect, &MakeReadOnlyTitle);
}

ui::ControlSpec UpperCaseTitleSpec(const CMainDialog& owner, ui::DlgRect rect) {
    return TitleSpec(rect,
                     [window = &owner](QWidget* parent) { return MakeUpperCaseTitle(*window, parent); });
}

}  // namespace setup
