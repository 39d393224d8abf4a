/*
 * Runs a one-field dialog around name_. The constructor stores the given name, OnInitDialog puts
 * it into the edit, and only OnOK reads it back, so after a cancel the original name is still
 * there.
 */
#include "app/shell/dialogs/group_name_dlg.h"

#include "app/shell/dialogs/dialog_texts.h"

namespace corvexa {

namespace {

ui::DialogTemplate GroupNameTemplate() {
    using ui::Ctl;
    return {GroupNameDlg::kIdd,
            QStringLiteral("Input Group Name"),
            122,
            50,
            {
                {GroupNameDlg::kIdName, Ctl::Edit, QString(), {7, 9, 108, 12}},
                {ui::kIdOk, Ctl::Button, QStringLiteral("OK"), {7, 29, 50, 14}, ui::kDefault},
                {ui::kIdCancel, Ctl::Button, QStringLiteral("Cancel"), {65, 29, 50, 14}},
            }};
}

}  // namespace

GroupNameDlg::GroupNameDlg(const QString& name, QWidget* parent, const CLangIni* lang)
    : ui::Dialog(GroupNameTemplate(), parent), name_(name), lang_(lang) {}

bool GroupNameDlg::OnInitDialog() {
    // Without a table, the template's English title and button texts remain.
    if (const CLangIni* lang = DialogLanguage(lang_)) {
        setWindowTitle(DialogText(*lang, u"GroupNameDialog", u"DialogTitle"));
        SetDlgItemText(ui::kIdOk, DialogText(*lang, u"GroupNameDialog", u"OK"));
        SetDlgItemText(ui::kIdCancel, DialogText(*lang, u"GroupNameDialog", u"Cancel"));
    }
    SetDlgItemText(kIdName, name_);
    return true;
}

void GroupNameDlg::OnOK() {
    // Read before EndDialog, so that Name() already gives the new text when the modal call
    // returns.
    name_ = GetDlgItemText(kIdName);
    EndDialog(ui::kIdOk);
}

}  // namespace corvexa
