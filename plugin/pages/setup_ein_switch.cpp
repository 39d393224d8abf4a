/*
 * Turns one EventInputSwitch into a working tab. The constructor derives the controls, the enable
 * rule and the units from it, OnInitDialog adds the level names, Fill shows a reply and
 * MakeSetupQuery reads the controls back under the same keys. A levelId of 0 drops the level at
 * each of these steps, so they must agree on it.
 */
#include "plugin/pages/setup_ein_switch.h"

#include "platform/ui/controls.h"
#include "plugin/framework/device_choice.h"

namespace setup {

namespace {

ui::DialogTemplate SwitchTemplate(int templateId, const EventInputSwitch& keys) {
    using ui::Ctl;
    std::vector<ui::ControlSpec> controls = {
        {keys.groupId, Ctl::Group, QString::fromLatin1(keys.groupTitle)},
        {CSetupEINSwitch::kIdEnable, Ctl::Check, QString::fromLatin1(keys.enableLabel)},
    };
    if (keys.levelId) {
        controls.push_back({-1, Ctl::Static, QString::fromLatin1(keys.levelLabel)});
        controls.push_back({keys.levelId, Ctl::Combo});
    }
    // The vector that DwellTimeRows returns lives until the loop ends, so its rows can be moved
    // out.
    for (ui::ControlSpec& row : DwellTimeRows(CSetupEINSwitch::kIdTime, 1))
        controls.push_back(std::move(row));
    return ui::DialogTemplate{templateId, QString(), 0, 0, std::move(controls)};
}

std::vector<CSetupEINPage::EnableRule> SwitchRules(const EventInputSwitch& keys) {
    if (keys.levelId) return {{CSetupEINSwitch::kIdEnable, {keys.levelId, CSetupEINSwitch::kIdTime}}};
    return {{CSetupEINSwitch::kIdEnable, {CSetupEINSwitch::kIdTime}}};
}

}  // namespace

// The base is built before keys_, so its arguments are taken from the parameter. The copy holds
// only pointers to the texts, so these must outlive the page, as string literals do.
CSetupEINSwitch::CSetupEINSwitch(int pageId, int templateId, CMainDialog* owner, const EventInputSwitch& keys)
    : CSetupEINPage(pageId, SwitchTemplate(templateId, keys), owner, QString::fromLatin1(keys.path),
                    SwitchRules(keys)),
      keys_(keys) {
    // The switch, the level and the dwell time change apart.
    std::vector<UnitRow> units = {
        {{QString::fromLatin1(keys.enableKey)}, QString::fromLatin1(keys.enableLabel), {kIdEnable}},
        {{QString::fromLatin1(keys.timeKey)}, QStringLiteral("Dwell time"), {kIdTime}},
    };
    if (keys.levelId)
        units.push_back(
            {{QString::fromLatin1(keys.levelKey)}, QString::fromLatin1(keys.levelLabel), {keys.levelId}});
    KeepGroups(units);
}

bool CSetupEINSwitch::OnInitDialog() {
    CSetupEINPage::OnInitDialog();
    // Row order carries meaning: row 0 is level 1, as Fill and MakeSetupQuery assume.
    if (auto* levels = Item<QComboBox>(keys_.levelId))
        for (const char* level : {"Low", "Middle", "High"})
            ui::AddString(levels, QString::fromLatin1(level));
    return true;
}

void CSetupEINSwitch::Fill(const SetupReply& reply) {
    CheckFrom(kIdEnable, reply, keys_.enableKey);
    if (keys_.levelId) {
        // A level the list does not have shows none and goes back as the device sent it.
        const int level = reply.Int(keys_.levelKey);
        // Level 2 selects row 1 ("Middle"), while 0 or 4 gives -1, no row. A reply without the key
        // passes "0" on as the text to send back.
        const QString sent = reply.Has(keys_.levelKey) ? reply.Text(keys_.levelKey) : QStringLiteral("0");
        ShowDeviceChoice(Item<QComboBox>(keys_.levelId), level >= 1 && level <= 3 ? level - 1 : -1, sent);
    }
    SetDlgItemText(kIdTime, reply.Text(keys_.timeKey));
}

bool CSetupEINSwitch::MakeSetupQuery(QString& query) {
    query = QStringLiteral("app=set") + QueryPair(keys_.enableKey, CheckText(kIdEnable));
    // Row 1 goes out as level 2, undoing the subtraction in Fill.
    if (keys_.levelId)
        query += QueryPair(keys_.levelKey, DeviceChoiceValue(Item<QComboBox>(keys_.levelId), [](int row) {
                               return QString::number(row + 1);
                           }));
    query += QueryPair(keys_.timeKey, GetDlgItemText(kIdTime));
    return true;
}

}  // namespace setup
