/*
 * Shows and saves the settings of two alarm inputs, treating both ports alike through loops over
 * port numbers 1 and 2. Control ids and device keys are computed from the port number, so the
 * template, the change groups, loading and saving agree as long as they share PortFirstId and
 * PortKey. LoadSetup fills the controls from the device's reply, and MakeSetupQuery turns them
 * back into key and value pairs. The enable rule runs after a load and on each click of a port's
 * switch.
 */
#include "plugin/wistra/setup_alarm_in.h"

#include "platform/ui/controls.h"
#include "plugin/framework/edit_controls.h"
#include "plugin/framework/option_tables.h"

#include <QComboBox>

#include <optional>
#include <string>

namespace wistra {

namespace {

using ui::Ctl;

// The first of port's three controls ("Enable", type, dwell time).
int PortFirstId(int port) {
    // Ports count from 1 and each takes three ids in a row: port 2 starts at 1031 + 3 = 1034, with
    // its type at 1035 and dwell time at 1036.
    return CSetupAlarmIN::kIdEnable1 + 3 * (port - 1);
}

// Port 2 with "time" gives "alarm_in_2_time".
std::string PortKey(int port, const char* suffix) {
    return "alarm_in_" + std::to_string(port) + "_" + suffix;
}

ui::DialogTemplate AlarmInTemplate() {
    std::vector<ui::ControlSpec> controls;
    for (int port = 1; port <= 2; ++port) {
        const int first = PortFirstId(port);
        controls.insert(controls.end(),
                        {
                            {-1, Ctl::Group, QStringLiteral("Alarm IN Port %1 Setting").arg(port)},
                            {first, Ctl::Check, QStringLiteral("Enable")},
                            {-1, Ctl::Static, QStringLiteral("Type")},
                            {first + 1, Ctl::Combo},
                            {-1, Ctl::Static, QStringLiteral("Alarm dwell time")},
                            setup::NumEditSpec(first + 2, 0, 65535),
                            {-1, Ctl::Static, QStringLiteral("[0 ...180] sec")},
                        });
    }
    return ui::DialogTemplate{CSetupAlarmIN::kTemplateId, QString(), 0, 0, std::move(controls)};
}

}  // namespace

CSetupAlarmIN::CSetupAlarmIN(int pageId, setup::CMainDialog* owner)
    : CWistraPage(pageId, AlarmInTemplate(), owner, "alarm") {
    for (int port = 1; port <= 2; ++port)
        Bind(PortFirstId(port), ui::kClicked, [this, port] { ApplyEnableRule(port); });
    // Each port's switch, type and dwell time change apart.
    std::vector<UnitRow> units;
    for (int port = 1; port <= 2; ++port) {
        const int first = PortFirstId(port);
        const QString name = QStringLiteral("Alarm input %1").arg(port);
        const auto key = [port](const char* suffix) { return QString::fromStdString(PortKey(port, suffix)); };
        units.push_back({{key("enable")}, name + QStringLiteral(": Enable"), {first}});
        units.push_back({{key("type")}, name + QStringLiteral(": Type"), {first + 1}});
        units.push_back({{key("time")}, name + QStringLiteral(": Dwell time"), {first + 2}});
    }
    KeepGroups(units);
}

bool CSetupAlarmIN::OnInitDialog() {
    CWistraPage::OnInitDialog();
    for (int port = 1; port <= 2; ++port) {
        auto* types = Item<QComboBox>(PortFirstId(port) + 1);
        setup::FillOptionList(types, setup::wistra::ContactTypeOptions());
        // No type is shown before the device has said which it has.
        ui::SetCurSel(types, -1);
        // Narrows the 0 to 65535 the template gave the box to the range its label names.
        Item<setup::CNumEdit>(PortFirstId(port) + 2)->SetRange(0, 180);
    }
    return true;
}

int CSetupAlarmIN::LoadSetup() {
    setup::SetupReply reply;
    // A failed load returns before any control is changed.
    if (!LoadPage(reply)) return 0;
    for (int port = 1; port <= 2; ++port) {
        const int first = PortFirstId(port);
        ShowCheck(first, reply.Text(PortKey(port, "enable").c_str()));
        auto* types = Item<QComboBox>(first + 1);
        const std::string typeKey = PortKey(port, "type");
        const int row =
            types->findText(reply.Text(typeKey.c_str()), Qt::MatchExactly | Qt::MatchCaseSensitive);
        // The row is -1 when no entry matches the device's text exactly, case included; the reply
        // and key go along so that the text itself is at hand.
        ShowTextChoice(types, row, reply, typeKey.c_str());
        SetDlgItemText(first + 2, reply.Text(PortKey(port, "time").c_str()));
        // Runs after the switch has been set, because the rule reads the switch's state from the
        // dialog.
        ApplyEnableRule(port);
    }
    return 1;
}

// Type and dwell time can be edited only while the port's switch is on; their contents are left as
// they are.
void CSetupAlarmIN::ApplyEnableRule(int port) {
    const int first = PortFirstId(port);
    const bool on = IsDlgButtonChecked(first) == 1;
    EnableDlgItem(first + 1, on);
    EnableDlgItem(first + 2, on);
}

bool CSetupAlarmIN::MakeSetupQuery(QString& query) {
    setup::QueryPairs pairs;
    for (int port = 1; port <= 2; ++port) {
        const int first = PortFirstId(port);
        // The type goes as its row's position; a text no row holds as the device gave it.
        const std::optional<QString> type = TextChoiceValue(
            Item<QComboBox>(first + 1), QStringLiteral("Type"), [](int row) { return QString::number(row); });
        // A missing type for either port ends the save with query untouched, even if port 1's
        // pairs are already built.
        if (!type) return false;
        pairs.emplace_back(QString::fromStdString(PortKey(port, "enable")), CheckText(first));
        pairs.emplace_back(QString::fromStdString(PortKey(port, "type")), *type);
        // Type and dwell time are sent for a switched-off port too.
        pairs.emplace_back(QString::fromStdString(PortKey(port, "time")), GetDlgItemText(first + 2));
    }
    query = AccountSetQuery(pairs);
    return true;
}

}  // namespace wistra
