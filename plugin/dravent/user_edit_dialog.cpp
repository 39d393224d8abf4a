/*
 * Holds the level names and the dialog that edits one user. The constructor stores the starting
 * values, OnInitDialog puts them into the controls, and OnOK writes the controls back to the same
 * members, which the caller then reads. A level's number is its row in the level list, so the
 * order of the names must not change.
 */
#include "plugin/dravent/user_edit_dialog.h"

#include "platform/ui/controls.h"
#include "plugin/framework/device_choice.h"

#include <QComboBox>
#include <QLineEdit>

namespace dravent {

const char* const kUserLevelTexts[5] = {"Admin", "Operator", "User", "Anonymous", "Extended"};

// Level 1 gives "Operator"; -1 and 5 give an empty string.
QString UserLevelText(int level) {
    return level >= 0 && level < 5 ? QString::fromLatin1(kUserLevelTexts[level]) : QString();
}

namespace {

ui::DialogTemplate EditTemplate() {
    using ui::Ctl;
    return ui::DialogTemplate{
        UserEditDlg::kTemplateId,
        QStringLiteral("User"),
        0,
        0,
        {
            {-1, Ctl::Static, QStringLiteral("User Name")},
            {UserEditDlg::kIdName, Ctl::Edit},
            {-1, Ctl::Static, QStringLiteral("Password")},
            {UserEditDlg::kIdPassword, Ctl::Edit, {}, {}, ui::kPassword},
            {-1, Ctl::Static, QStringLiteral("User Level")},
            {UserEditDlg::kIdLevel, Ctl::Combo},
            {ui::kIdOk, Ctl::Button, QStringLiteral("OK"), {}, ui::kDefault},
            {ui::kIdCancel, Ctl::Button, QStringLiteral("Cancel")},
        },
    };
}

}  // namespace

UserEditDlg::UserEditDlg(QWidget* owner, const QString& name, int level)
    : UserEditDlg(owner, name.isEmpty(), name, QString(), level) {}

UserEditDlg::UserEditDlg(QWidget* owner, bool adding, const QString& name, const QString& password, int level)
    : ui::Dialog(EditTemplate(), owner), name_(name), password_(password), level_(level), adding_(adding) {}

bool UserEditDlg::OnInitDialog() {
    auto* levels = Item<QComboBox>(kIdLevel);
    for (const char* text : kUserLevelTexts)
        levels->addItem(QString::fromLatin1(text));
    SetDlgItemText(kIdName, name_);
    SetDlgItemText(kIdPassword, password_);
    if (adding_ && name_.isEmpty()) {
        levels->setCurrentIndex(0);
    } else {
        // Reached when editing and when an add opens again with its entries; only editing locks
        // the name. A level of 7 has no row, so -1 is passed along with the text "7".
        Item<QLineEdit>(kIdName)->setReadOnly(!adding_);
        setup::ShowDeviceChoice(levels, level_ >= 0 && level_ < 5 ? level_ : -1, QString::number(level_));
    }
    return true;
}

void UserEditDlg::OnOK() {
    name_ = GetDlgItemText(kIdName);
    password_ = GetDlgItemText(kIdPassword);
    // The value comes back as text: picking row 2 gives "2", which toInt turns into 2.
    level_ = setup::DeviceChoiceValue(Item<QComboBox>(kIdLevel), [](int row) {
                 return QString::number(row);
             }).toInt();
    EndDialog(ui::kIdOk);
}

}  // namespace dravent
