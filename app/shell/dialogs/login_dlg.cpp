/*
 * Runs a two-field account dialog. The constructor keeps the given user name and password,
 * OnInitDialog copies them into the edits, and OnOK copies the edits back. Any other way out
 * leaves the stored values as they were given.
 */
#include "app/shell/dialogs/login_dlg.h"

#include "app/shell/dialogs/dialog_texts.h"

namespace corvexa {

namespace {

ui::DialogTemplate LoginTemplate() {
    using ui::Ctl;
    return {LoginDialog::kIdd,
            QStringLiteral("Account"),
            121,
            70,
            {
                {LoginDialog::kIdIdLabel, Ctl::Static, QStringLiteral("ID"), {7, 9, 34, 8}},
                {LoginDialog::kIdUserName, Ctl::Edit, QString(), {44, 7, 70, 12}},
                {LoginDialog::kIdPasswordLabel, Ctl::Static, QStringLiteral("Password"), {7, 27, 34, 8}},
                {LoginDialog::kIdPassword, Ctl::Edit, QString(), {44, 25, 70, 12}, ui::kPassword},
                {ui::kIdOk, Ctl::Button, QStringLiteral("OK"), {7, 49, 50, 14}, ui::kDefault},
                {ui::kIdCancel, Ctl::Button, QStringLiteral("Cancel"), {64, 49, 50, 14}},
            }};
}

}  // namespace

// Only the pointer to the table is kept, and it is first used in OnInitDialog, so the table must
// still exist when the dialog opens.
LoginDialog::LoginDialog(const QString& userName, const QString& password, QWidget* parent,
                         const CLangIni* lang)
    : ui::Dialog(LoginTemplate(), parent), userName_(userName), password_(password), lang_(lang) {}

bool LoginDialog::OnInitDialog() {
    if (const CLangIni* lang = DialogLanguage(lang_)) {
        setWindowTitle(DialogText(*lang, u"LogInDialog", u"DialogTitle"));
        SetDlgItemText(kIdIdLabel, DialogText(*lang, u"LogInDialog", u"ID"));
        SetDlgItemText(kIdPasswordLabel, DialogText(*lang, u"LogInDialog", u"Password"));
        SetDlgItemText(ui::kIdOk, DialogText(*lang, u"LogInDialog", u"OK"));
        SetDlgItemText(ui::kIdCancel, DialogText(*lang, u"LogInDialog", u"Cancel"));
    }
    // Filled outside the language branch, so the account appears even when there is no table.
    SetDlgItemText(kIdUserName, userName_);
    SetDlgItemText(kIdPassword, password_);
    return true;
}

void LoginDialog::OnOK() {
    // Both values are taken before the dialog ends, so the caller gets a matching pair. Blank
    // edits simply give empty strings.
    userName_ = GetDlgItemText(kIdUserName);
    password_ = GetDlgItemText(kIdPassword);
    EndDialog(ui::kIdOk);
}

}  // namespace corvexa
