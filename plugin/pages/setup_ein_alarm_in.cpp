/*
 * Builds, fills and reads back a form for two alarm inputs that differ only in their control ids
 * and key numbers. One table of ids, kPorts, drives the template, the constructor's units, Fill
 * and MakeSetupQuery, so each of them loops over ports 1 and 2 and takes entry n - 1. Device
 * values arrive in Fill through keys made by PortKey, and MakeSetupQuery sends the controls'
 * values back under the same keys. OnInitDialog puts the two contact types in the lists that Fill
 * later selects from.
 */
#include "plugin/pages/setup_ein_alarm_in.h"

#include "plugin/framework/device_choice.h"

#include "platform/ui/controls.h"
#include "plugin/framework/main_dialog.h"

namespace setup {

namespace {

struct Port {
    int group, enable, type, time;
    int typeLabel, timeLabel, timeHint;  // -1: no id
};

// Port 1 has no ids for its labels and hint because nothing looks them up: Fill hides and shows
// port 2's controls only.
constexpr Port kPorts[] = {
    {CSetupEINAlarmIN::kIdGroup1, CSetupEINAlarmIN::kIdEnable1, CSetupEINAlarmIN::kIdType1,
     CSetupEINAlarmIN::kIdTime1, -1, -1, -1},
    {CSetupEINAlarmIN::kIdGroup2, CSetupEINAlarmIN::kIdEnable2, CSetupEINAlarmIN::kIdType2,
     CSetupEINAlarmIN::kIdTime2, CSetupEINAlarmIN::kIdTypeLabel2, CSetupEINAlarmIN::kIdTimeLabel2,
     CSetupEINAlarmIN::kIdTimeHint2},
};

// "alarm_in_<n><suffix>"
QByteArray PortKey(int n, const char* suffix) {
    // n counts from 1, as in the device's keys: PortKey(2, "_type") gives "alarm_in_2_type". The
    // array is returned by value, so a caller's constData() pointer is good only until the end of
    // that full expression.
    return "alarm_in_" + QByteArray::number(n) + suffix;
}

ui::DialogTemplate AlarmInTemplate() {
    using ui::Ctl;
    std::vector<ui::ControlSpec> controls;
    for (int n = 1; n <= 2; ++n) {
        const Port& port = kPorts[n - 1];
        controls.push_back({port.group, Ctl::Group, QStringLiteral("Alarm In Port %1 Setting").arg(n)});
        controls.push_back({port.enable, Ctl::Check, QStringLiteral("Enable alarm in port %1").arg(n)});
        controls.push_back({port.typeLabel, Ctl::Static, QStringLiteral("Type")});
        controls.push_back({port.type, Ctl::Combo});
        // The device also takes 0 here.
        for (ui::ControlSpec& row : DwellTimeRows(port.time, 0, port.timeLabel, port.timeHint))
            controls.push_back(std::move(row));
    }
    return ui::DialogTemplate{CSetupEINAlarmIN::kTemplateId, QString(), 0, 0, std::move(controls)};
}

}  // namespace

CSetupEINAlarmIN::CSetupEINAlarmIN(int pageId, CMainDialog* owner)
    : CSetupEINPage(pageId, AlarmInTemplate(), owner, QStringLiteral("/event/alarm_in.php"),
                    {{kIdEnable1, {kIdType1, kIdTime1}}, {kIdEnable2, {kIdType2, kIdTime2}}}) {
    // Each port's switch, type and dwell time change apart.
    std::vector<UnitRow> units;
    for (int n = 1; n <= 2; ++n) {
        const Port& port = kPorts[n - 1];
        const QString name = QStringLiteral("Alarm input %1").arg(n);
        // Units are keyed by the same names that Fill reads and MakeSetupQuery sends; a suffix
        // changed in one place must change in all three.
        const auto key = [n](const char* suffix) { return QString::fromLatin1(PortKey(n, suffix)); };
        units.push_back({{key("_enable")}, name + QStringLiteral(": Enable"), {port.enable}});
        units.push_back({{key("_type")}, name + QStringLiteral(": Type"), {port.type}});
        units.push_back({{key("_time")}, name + QStringLiteral(": Dwell time"), {port.time}});
    }
    KeepGroups(units);
}

bool CSetupEINAlarmIN::OnInitDialog() {
    CSetupEINPage::OnInitDialog();
    for (const Port& port : kPorts) {
        auto* types = Item<QComboBox>(port.type);
        ui::AddString(types, QStringLiteral("NO"));
        ui::AddString(types, QStringLiteral("NC"));
    }
    return true;
}

void CSetupEINAlarmIN::Fill(const SetupReply& reply) {
    for (int n = 1; n <= 2; ++n) {
        const Port& port = kPorts[n - 1];
        CheckFrom(port.enable, reply, PortKey(n, "_enable").constData());
        // A type other than "NO" and "NC" shows none and goes back as the
        // device sent it; a port that names none is normally closed.
        QString type = reply.Text(PortKey(n, "_type").constData());
        // An empty type is replaced before it is shown, so the list reads "NC" and a later save
        // has that to send.
        if (type.isEmpty()) type = QStringLiteral("NC");
        ShowDeviceTextRow(Item<QComboBox>(port.type), type, type);
        SetDlgItemText(port.time, reply.Text(PortKey(n, "_time").constData()));
    }
    // An Ostrel device does not say how many ports it has: both are shown.
    const bool second = Owner()->Build() == PluginBuild::Ostrel || reply.Int("alarm_in_count") != 1;
    const Port& port2 = kPorts[1];
    // Port 2's seven controls switch together, frame and labels included. Any count other than 1
    // shows them.
    for (int id : {port2.group, port2.enable, port2.typeLabel, port2.timeLabel, port2.type, port2.time,
                   port2.timeHint})
        ShowDlgItem(id, second);
}

// Both ports go into the query whatever Fill has hidden, and the time goes as the text in its
// field, with no range check here. The result is true in every case.
bool CSetupEINAlarmIN::MakeSetupQuery(QString& query) {
    query = QStringLiteral("app=set");
    for (int n = 1; n <= 2; ++n) {
        const Port& port = kPorts[n - 1];
        query += QueryPair(PortKey(n, "_enable").constData(), CheckText(port.enable)) +
                 QueryPair(PortKey(n, "_type").constData(), DeviceTextRowValue(Item<QComboBox>(port.type))) +
                 QueryPair(PortKey(n, "_time").constData(), GetDlgItemText(port.time));
    }
    return true;
}

}  // namespace setup
