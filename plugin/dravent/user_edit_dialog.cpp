#include "plugin/dravent/user_edit_dialog.h"

#include "platform/ui/controls.h"
#include "plugin/framework/device_choice.h"

#include <QComboBox>
#include <QLineEdit>

namespace dravent {

const char* const kUserLevelTexts[5] = {"Admin", "Operator", "User", "Anonymous", "Extended"};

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
    : ui::Dialog(EditTemplate(), owner), name_(name), level_(level) {}

bool UserEditDlg::OnInitDialog() {
    auto* levels = Item<QComboBox>(kIdLevel);
    for (const char* text : kUserLevelTexts)
        levels->addItem(QString::fromLatin1(text));
    if (name_.isEmpty()) {
        levels->setCurrentIndex(0);
    } else {
        SetDlgItemText(kIdName, name_);
        Item<QLineEdit>(kIdName)->setReadOnly(true);
        setup::ShowDeviceChoice(levels, level_ >= 0 && level_ < 5 ? level_ : -1, QString::number(level_));
    }
    return true;
}

void UserEditDlg::OnOK() {
    name_ = GetDlgItemText(kIdName);
    password_ = GetDlgItemText(kIdPassword);
    level_ = setup::DeviceChoiceValue(Item<QComboBox>(kIdLevel), [](int row) {
                 return QString::number(row);
             }).toInt();
    EndDialog(ui::kIdOk);
}

}  // namespace dravent
