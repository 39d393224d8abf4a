/*
 * Builds a two-field dialog in which a change notification from the name field refills the token
 * field with the whole name. OK copies both texts into members, which the accessors hand out after
 * the dialog has ended.
 */
#include "plugin/dravent/add_profile_dialog.h"

namespace dravent {

namespace {

ui::DialogTemplate AddProfileTemplate() {
    using ui::Ctl;
    return ui::DialogTemplate{
        AddProfileDlg::kTemplateId,
        QStringLiteral("Add Profile"),
        0,
        0,
        {
            {-1, Ctl::Static, QStringLiteral("Profile Name")},
            {AddProfileDlg::kIdName, Ctl::Edit},
            {-1, Ctl::Static, QStringLiteral("Profile Token")},
            {AddProfileDlg::kIdToken, Ctl::Edit},
            {ui::kIdOk, Ctl::Button, QStringLiteral("OK"), {}, ui::kDefault},
            {ui::kIdCancel, Ctl::Button, QStringLiteral("Cancel")},
        },
    };
}

}  // namespace

AddProfileDlg::AddProfileDlg(QWidget* owner) : ui::Dialog(AddProfileTemplate(), owner) {
    Bind(kIdName, ui::kChange, [this] { SetDlgItemText(kIdToken, GetDlgItemText(kIdName)); });
}

void AddProfileDlg::OnOK() {
    // Read before EndDialog, while the controls are there to ask; nothing else fills these
    // members.
    name_ = GetDlgItemText(kIdName);
    token_ = GetDlgItemText(kIdToken);
    EndDialog(ui::kIdOk);
}

}  // namespace dravent
