/*
 * Builds, fills and saves four alike triggers by looping n from 1 to kTriggers, with the control
 * ids and the device keys both computed from n. The constructor hands the base class the template,
 * the enable rules and the units to keep; Fill then reads the same keys that MakeSetupQuery
 * writes. A change to the key or id scheme therefore reaches all of these at once.
 */
#include "plugin/pages/setup_ein_manual_trigger.h"

namespace setup {

namespace {

// "trigger<n><suffix>"
QByteArray TriggerKey(int n, const char* suffix) {
    // For n = 2 and "_time" this gives "trigger2_time". The result is a temporary, so callers use
    // its constData() within the same expression.
    return "trigger" + QByteArray::number(n) + suffix;
}

ui::DialogTemplate TriggerTemplate() {
    using ui::Ctl;
    std::vector<ui::ControlSpec> controls;
    // Trigger 1 gets group 2064, box 2024 and time 2025; trigger 4 gets 2067, 2030 and 2031, so
    // the id ranges never meet.
    for (int n = 1; n <= CSetupEINManualTrigger::kTriggers; ++n) {
        controls.push_back({CSetupEINManualTrigger::GroupId(n), Ctl::Group,
                            QStringLiteral("Manual Trigger %1 Setting").arg(n)});
        controls.push_back(
            {CSetupEINManualTrigger::EnableId(n), Ctl::Check, QStringLiteral("Enable manual trigger")});
        for (ui::ControlSpec& row : DwellTimeRows(CSetupEINManualTrigger::TimeId(n), 1))
            controls.push_back(std::move(row));
    }
    return ui::DialogTemplate{CSetupEINManualTrigger::kTemplateId, QString(), 0, 0, std::move(controls)};
}

std::vector<CSetupEINPage::EnableRule> TriggerRules() {
    std::vector<CSetupEINPage::EnableRule> rules;
    // One rule per trigger, tying its dwell time to its own box only.
    for (int n = 1; n <= CSetupEINManualTrigger::kTriggers; ++n)
        rules.push_back({CSetupEINManualTrigger::EnableId(n), {CSetupEINManualTrigger::TimeId(n)}});
    return rules;
}

}  // namespace

CSetupEINManualTrigger::CSetupEINManualTrigger(int pageId, CMainDialog* owner)
    : CSetupEINPage(pageId, TriggerTemplate(), owner, QStringLiteral("/event/trigger.php"), TriggerRules()) {
    // Each trigger's switch and dwell time change apart.
    std::vector<UnitRow> units;
    for (int n = 1; n <= kTriggers; ++n) {
        const QString name = QStringLiteral("Manual trigger %1").arg(n);
        // Two units per trigger, eight in all, each with its key, a readable name and its control.
        units.push_back({{QString::fromLatin1(TriggerKey(n, "_enable"))},
                         name + QStringLiteral(": Enable"),
                         {EnableId(n)}});
        units.push_back({{QString::fromLatin1(TriggerKey(n, "_time"))},
                         name + QStringLiteral(": Dwell time"),
                         {TimeId(n)}});
    }
    KeepGroups(units);
}

void CSetupEINManualTrigger::Fill(const SetupReply& reply) {
    for (int n = 1; n <= kTriggers; ++n) {
        CheckFrom(EnableId(n), reply, TriggerKey(n, "_enable").constData());
        SetDlgItemText(TimeId(n), reply.Text(TriggerKey(n, "_time").constData()));
    }
}

bool CSetupEINManualTrigger::MakeSetupQuery(QString& query) {
    query = QStringLiteral("app=set");
    for (int n = 1; n <= kTriggers; ++n)
        query += QueryPair(TriggerKey(n, "_enable").constData(), CheckText(EnableId(n))) +
                 QueryPair(TriggerKey(n, "_time").constData(), NumberEditText(TimeId(n)));
    return true;
}

}  // namespace setup
