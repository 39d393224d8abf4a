/*
 * Loads an event tab in a fixed order: request the path, let the derived Fill set the controls,
 * then grey whatever hangs on an unticked box.
 */
#include "plugin/pages/setup_ein_page.h"

#include "plugin/framework/edit_controls.h"

namespace setup {

CSetupEINPage::CSetupEINPage(int pageId, ui::DialogTemplate tpl, CMainDialog* owner, QString path,
                             std::vector<EnableRule> rules)
    : CSetupInterface(pageId, std::move(tpl), owner), path_(std::move(path)), rules_(std::move(rules)) {
    // A click runs all the rules, not just its own, because greying one box can change the outcome
    // of a later rule.
    for (const EnableRule& rule : rules_)
        Bind(rule.box, ui::kClicked, [this] { ApplyRules(); });
}

int CSetupEINPage::LoadSetup() {
    SetCgiPath(path_);
    SetupReply reply;
    // A failed load returns before Fill, so the rules are not applied either.
    if (!LoadReply(reply)) return 0;
    Fill(reply);
    // Comes after Fill, since the rules read the ticks that Fill sets.
    ApplyRules();
    return 1;
}

void CSetupEINPage::CheckFrom(int id, const SetupReply& reply, const char* key) {
    ShowCheck(id, reply.Text(key));
}

int CSetupEINPage::Checked(int id) const {
    return IsDlgButtonChecked(id) == 1 ? 1 : 0;
}

void CSetupEINPage::ApplyRules() {
    for (const EnableRule& rule : rules_) {
        // A greyed box greys its dependents too, so a box that depends on an
        // earlier one passes that state on.
        const QWidget* box = GetDlgItem(rule.box);
        // A box id that is not in the dialog counts as off, so its dependents are greyed.
        const bool on = Checked(rule.box) == 1 && box && !box->testAttribute(Qt::WA_Disabled);
        for (int id : rule.dependents)
            EnableDlgItem(id, on);
    }
}

std::vector<ui::ControlSpec> DwellTimeRows(int editId, int minimum, int labelId, int hintId) {
    return {
        {labelId, ui::Ctl::Static, QStringLiteral("Dwell time")},
        NumEditSpec(editId, minimum, 180),
        {hintId, ui::Ctl::Static, QStringLiteral("[1 ...180] sec")},
    };
}

}  // namespace setup
