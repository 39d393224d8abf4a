/*
 * A modal account form whose public fields are both its input and its result. The caller fills
 * them through a Prepare call and sets modelId, and confirm if wanted, before running it;
 * OnInitDialog copies them into the controls. OnOK checks the texts, copies the controls back and
 * lets confirm decide whether to close. ShowHeld changes controls while the form is open and then
 * reads them back, so that fields and controls agree.
 */
#include "plugin/pages/setup_system_sec_user_add.h"

#include "platform/ui/controls.h"
#include "platform/ui/prompts.h"
#include "plugin/framework/edit_controls.h"
#include "plugin/framework/setup_interface.h"

namespace setup {

namespace {

using Dlg = CSetupSystemSecUserAdd;

ui::DialogTemplate UserAddTemplate(bool ostrel) {
    using ui::Ctl;
    constexpr auto kEncoded = CFilterEdit::Refused::Encoded;
    ui::DialogTemplate tpl{
        Dlg::kTemplateId,
        QStringLiteral("User Setting"),
        0,
        0,
        {
            {-1, Ctl::Static, QStringLiteral("User name")},
            FilterEditSpec(Dlg::kIdName),
            {-1, Ctl::Static, QStringLiteral("Password")},
            FilterEditSpec(Dlg::kIdPassword, ui::kPassword, kEncoded),
            {-1, Ctl::Static, QStringLiteral("Confirm password")},
            FilterEditSpec(Dlg::kIdConfirm, ui::kPassword, kEncoded),
            {-1, Ctl::Static, QStringLiteral("User group")},
            {Dlg::kIdGroup, Ctl::Combo},
            {Dlg::kIdPtz, Ctl::Check, QStringLiteral("Enable PTZ control")},
            {ui::kIdOk, Ctl::Button, QStringLiteral("OK"), {}, ui::kDefault},
            {ui::kIdCancel, Ctl::Button, QStringLiteral("Cancel")},
        },
    };
    // The check box is taken out altogether here, so code that touches kIdPtz tests ostrel_ first.
    if (ostrel) std::erase_if(tpl.controls, [](const ui::ControlSpec& c) { return c.id == Dlg::kIdPtz; });
    return tpl;
}

// Both ends count: 3 and 6 hide the box, 2 and 7 show it. The box is only hidden, so TakeControls
// still reads its tick and an account's PTZ right goes back as it was.
bool HidesPtz(int modelId) {
    return modelId >= 3 && modelId <= 6;
}

}  // namespace

CSetupSystemSecUserAdd::CSetupSystemSecUserAdd(QWidget* parent, PluginBuild build)
    : ui::Dialog(UserAddTemplate(build == PluginBuild::Ostrel), parent),
      ostrel_(build == PluginBuild::Ostrel) {}

void CSetupSystemSecUserAdd::PrepareAdd() {
    level = 2;
    modify = false;
}

void CSetupSystemSecUserAdd::PrepareModify(const QString& name, int userLevel, int userPtz) {
    userName = name;
    // Level 0 or 7 becomes 1, because OnInitDialog selects the row whose data equals level and
    // would find none otherwise.
    level = userLevel >= 1 && userLevel <= 3 ? userLevel : 1;
    modify = true;
    ptz = userPtz != 0 ? 1 : 0;
}

bool CSetupSystemSecUserAdd::OnInitDialog() {
    auto* group = Item<QComboBox>(kIdGroup);
    // The number beside each text is the level, kept as the row's data. Rows are found by that
    // data, so their order can change freely.
    ui::AddString(group, QStringLiteral("Administrator"), 3);
    ui::AddString(group, QStringLiteral("Operator"), 2);
    ui::AddString(group, QStringLiteral("Guest"), 1);
    SetDlgItemText(kIdName, userName);
    if (!ostrel_) {
        CheckDlgButton(kIdPtz, ptz ? 1 : 0);
        ShowDlgItem(kIdPtz, !HidesPtz(modelId));
    }
    for (int row = 0; row < group->count(); ++row)
        if (ui::GetItemData(group, row) == level) ui::SetCurSel(group, row);
    EnableDlgItem(kIdName, !modify);
    // The group of the account named exactly "admin" is locked. When adding, the name is still
    // empty here, so the group stays open.
    EnableDlgItem(kIdGroup, userName != QLatin1String("admin"));
    return true;
}

void CSetupSystemSecUserAdd::OnOK() {
    const QString name = GetDlgItemText(kIdName).trimmed();
    const QString typed = GetDlgItemText(kIdPassword).trimmed();
    const QString repeated = GetDlgItemText(kIdConfirm).trimmed();
    // Has to come before the digit test, since front() needs a non-empty text.
    if (name.isEmpty()) return;
    if (name.front() >= u'0' && name.front() <= u'9') {
        ShowError(QStringLiteral("The first character in user name must be A-Z or a-z."));
        return;
    }
    if (typed != repeated) {
        ShowError(QStringLiteral("The 'Password' and 'Confirm password' do not match. Please enter again."));
        return;
    }
    // The fields are filled before confirm runs, because the callback builds its request from
    // them. If it returns false they keep these values until the next OK overwrites them.
    userName = name;
    password = typed;
    TakeControls();
    if (confirm && !confirm(*this)) return;
    EndDialog(ui::kIdOk);
}

void CSetupSystemSecUserAdd::TakeControls() {
    ptz = !ostrel_ && IsDlgButtonChecked(kIdPtz) == 1 ? 1 : 0;
    const auto* group = Item<QComboBox>(kIdGroup);
    level = static_cast<int>(ui::GetItemData(group, ui::GetCurSel(group)));
}

void CSetupSystemSecUserAdd::ShowHeld(const QueryPairs& held, const QStringList& edited) {
    for (const auto& [key, value] : held) {
        // What the user edited stays; the other settings take the device's value. A held level "2"
        // selects "Operator", and one outside 1 to 3 falls back to "Guest" as in PrepareModify.
        if (edited.contains(key)) continue;
        if (key == u"level") {
            auto* group = Item<QComboBox>(kIdGroup);
            const int shown = TextToInt(value) >= 1 && TextToInt(value) <= 3 ? TextToInt(value) : 1;
            for (int row = 0; row < group->count(); ++row)
                if (ui::GetItemData(group, row) == shown) ui::SetCurSel(group, row);
        } else if (key == u"ptz_enable" && !ostrel_) {
            CheckDlgButton(kIdPtz, TextToInt(value) != 0 ? 1 : 0);
        }
    }
    // Brings level and ptz in line with the controls just changed; OnModify builds its next base
    // query from them.
    TakeControls();
}

void CSetupSystemSecUserAdd::ShowError(const QString& content) {
    ShowMessageBox(this, QStringLiteral("Message"), ostrel_ ? QStringLiteral("Error") : QString(), content,
                   ui::kMbIconError);
}

}  // namespace setup
