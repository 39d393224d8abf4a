/*
 * Runs five output tabs on the load sequence of CSetupEINPage. Each constructor hands over its
 * template, path and enable rules and declares which keys change together; OnInitDialog, where a
 * tab has a list, adds the rows; Fill then shows a reply and MakeSetupQuery turns the controls
 * back into an "app=set" query. Rows must exist before Fill picks one. The lists use the
 * device-choice helpers, so a value without a row is kept and sent back rather than replaced. The
 * alarm-output tab passes no rules and does its own greying.
 */
#include "plugin/pages/setup_eout_actions.h"

#include "platform/ui/controls.h"
#include "plugin/framework/device_choice.h"
#include "plugin/framework/edit_controls.h"
#include "plugin/framework/main_dialog.h"
#include "plugin/protocol/codecs.h"

namespace setup {

namespace {

using ui::Ctl;

ui::DialogTemplate ActionTemplate(int id, std::vector<ui::ControlSpec> controls) {
    return ui::DialogTemplate{id, QString(), 0, 0, std::move(controls)};
}

// The constructor calls this twice, for the template and for typeLabel_, so that the id Fill shows
// or hides is the one the dialog was built with. It takes the owner as an argument because the
// base is not yet built when the template is made.
int AlarmOutTypeLabel(const CMainDialog* owner) {
    return owner->Build() == PluginBuild::Ostrel ? CSetupEOutAlarmOut::kOstrelIdTypeLabel
                                                 : CSetupEOutAlarmOut::kIdTypeLabel;
}

// The row the device's number stands for in a list of first..last, or none.
void ShowNumberRow(QComboBox* list, const SetupReply& reply, const char* key, int first, int last) {
    // With first 1 and last 10, the number 7 selects row 6, while 0 and 12 give -1, no row. The
    // reply's own text goes along so that NumberRowValue can return it when no row is chosen.
    const int number = reply.Int(key);
    ShowDeviceChoice(list, number >= first && number <= last ? number - first : -1, reply.Text(key));
}

// Adds back what ShowNumberRow took off, so both must be given the same first: with 1, row 6 is
// sent as "7".
QString NumberRowValue(const QComboBox* list, int first) {
    return DeviceChoiceValue(list, [first](int row) { return QString::number(row + first); });
}

}  // namespace

// Alarm Out

CSetupEOutAlarmOut::CSetupEOutAlarmOut(int pageId, CMainDialog* owner)
    : CSetupEINPage(
          pageId,
          ActionTemplate(kTemplateId, {{2075, Ctl::Group, QStringLiteral("Alarm Out Port Setting")},
                                       {kIdEnable, Ctl::Check, QStringLiteral("Enable alarm out")},
                                       {AlarmOutTypeLabel(owner), Ctl::Static, QStringLiteral("- Type")},
                                       {kIdType, Ctl::Combo}}),
          owner, QStringLiteral("/event/alarm_out.php"), {}),
      typeLabel_(AlarmOutTypeLabel(owner)) {
    // A hidden type list (the device offers no choice) stays as it is.
    Bind(kIdEnable, ui::kClicked, [this] {
        // No rules go to the base, so its ApplyRules leaves this list alone; this handler and Fill
        // set its state instead.
        if (QWidget* type = GetDlgItem(kIdType); type && !type->isHidden())
            EnableDlgItem(kIdType, Checked(kIdEnable) == 1);
    });
    // Two groups, because the port can be switched without touching its type.
    KeepGroups({
        {{QStringLiteral("alarm_out_enable")}, QStringLiteral("Enable alarm out"), {kIdEnable}},
        {{QStringLiteral("alarm_out_type")}, QStringLiteral("Type"), {kIdType}},
    });
}

bool CSetupEOutAlarmOut::OnInitDialog() {
    CSetupEINPage::OnInitDialog();
    auto* types = Item<QComboBox>(kIdType);
    // These texts are also the values exchanged with the device: Fill looks up the reply's type
    // among them and a chosen row is sent as its text, so rewording one changes the query.
    ui::AddString(types, QStringLiteral("NO"));
    ui::AddString(types, QStringLiteral("NC"));
    return true;
}

void CSetupEOutAlarmOut::Fill(const SetupReply& reply) {
    CheckFrom(kIdEnable, reply, "alarm_out_enable");
    const QString type = reply.Text("alarm_out_type");
    // The label and the list are hidden together when the reply has no type, and shown again when
    // a later load does bring one.
    ShowDlgItem(typeLabel_, !type.isEmpty());
    ShowDlgItem(kIdType, !type.isEmpty());
    // A type other than "NO" and "NC" shows none and goes back as the device
    // sent it; a device that names none (the list is hidden) is sent "NC".
    const QString shown = type.isEmpty() ? QStringLiteral("NC") : type;
    ShowDeviceTextRow(Item<QComboBox>(kIdType), shown, shown);
    // The base has no rule for this box, so the load must set the list's state itself, with the
    // same non-zero test that ticks the box.
    EnableDlgItem(kIdType, reply.Int("alarm_out_enable") != 0);
}

bool CSetupEOutAlarmOut::MakeSetupQuery(QString& query) {
    query = QStringLiteral("app=set") + QueryPair("alarm_out_enable", CheckText(kIdEnable)) +
            QueryPair("alarm_out_type", DeviceTextRowValue(Item<QComboBox>(kIdType)));
    return true;
}

// PTZ Preset

CSetupEOutPTZ::CSetupEOutPTZ(int pageId, CMainDialog* owner)
    : CSetupEINPage(pageId,
                    ActionTemplate(kTemplateId, {{2079, Ctl::Group, QStringLiteral("PTZ Preset")},
                                                 {kIdEnable, Ctl::Check, QStringLiteral("Enable PTZ preset")},
                                                 {-1, Ctl::Static, QStringLiteral("Home preset")},
                                                 {kIdPreset, Ctl::Combo}}),
                    owner, QStringLiteral("/event/ptz_preset.php"), {{kIdEnable, {kIdPreset}}}) {
    KeepGroups({
        {{QStringLiteral("preset_out_enable")}, QStringLiteral("Enable PTZ preset"), {kIdEnable}},
        {{QStringLiteral("preset_out_home")}, QStringLiteral("Home preset"), {kIdPreset}},
    });
}

bool CSetupEOutPTZ::OnInitDialog() {
    CSetupEINPage::OnInitDialog();
    auto* presets = Item<QComboBox>(kIdPreset);
    // "None" takes row 0, so a row's index is the preset number itself: row 12 reads "Preset 12".
    // Adding or dropping a row here shifts what is sent.
    ui::AddString(presets, QStringLiteral("None"));
    for (int n = 1; n <= 255; ++n)
        ui::AddString(presets, QStringLiteral("Preset %1").arg(n));
    return true;
}

void CSetupEOutPTZ::Fill(const SetupReply& reply) {
    CheckFrom(kIdEnable, reply, "preset_out_enable");
    // The range 0..255 matches the 256 rows added in OnInitDialog; 300 would select none and be
    // sent back as "300".
    ShowNumberRow(Item<QComboBox>(kIdPreset), reply, "preset_out_home", 0, 255);
}

bool CSetupEOutPTZ::MakeSetupQuery(QString& query) {
    // The first of 0 pairs with the one in Fill, so "None" is sent as 0.
    query = QStringLiteral("app=set") + QueryPair("preset_out_enable", CheckText(kIdEnable)) +
            QueryPair("preset_out_home", NumberRowValue(Item<QComboBox>(kIdPreset), 0));
    return true;
}

// Event Push

CSetupEOutEventPush::CSetupEOutEventPush(int pageId, CMainDialog* owner)
    : CSetupEINPage(
          pageId,
          ActionTemplate(kTemplateId, {{-1, Ctl::Group, QStringLiteral("Event Push Setting")},
                                       {kIdEnable, Ctl::Check, QStringLiteral("Enable event push")},
                                       {-1, Ctl::Static, QStringLiteral("Pre-event")},
                                       NumEditSpec(kIdPreTime, 0, 65535, ui::kNumber),
                                       {-1, Ctl::Static, QStringLiteral("[0... 10] sec")},
                                       {-1, Ctl::Static, QStringLiteral("Post-event")},
                                       NumEditSpec(kIdPostTime, 0, 65535, ui::kNumber),
                                       {-1, Ctl::Static, QStringLiteral("[0... 60] sec")},
                                       {2072, Ctl::Group, QStringLiteral("Event Push Server Setting")},
                                       {-1, Ctl::Static, QStringLiteral("URL")},
                                       FilterEditSpec(kIdServer),
                                       {-1, Ctl::Static, QStringLiteral("Port")},
                                       NumEditSpec(kIdPort, 0, 65535, ui::kNumber),
                                       {-1, Ctl::Static, QStringLiteral("User name")},
                                       FilterEditSpec(kIdUser),
                                       {-1, Ctl::Static, QStringLiteral("Password")},
                                       FilterEditSpec(kIdPassword, ui::kPassword)}),
          owner, QStringLiteral("event/event_push.php"),
          {{kIdEnable, {kIdPreTime, kIdPostTime, kIdServer, kIdPort, kIdUser, kIdPassword}}}) {
    // The server goes with its port, account and password.
    KeepGroups({
        {{QStringLiteral("event_push_enable")}, QStringLiteral("Enable event push"), {kIdEnable}},
        {{QStringLiteral("event_push_pre_time")}, QStringLiteral("Pre-event"), {kIdPreTime}},
        {{QStringLiteral("event_push_post_time")}, QStringLiteral("Post-event"), {kIdPostTime}},
        {{QStringLiteral("event_push_server"), QStringLiteral("event_push_port"),
          QStringLiteral("event_push_user"), QStringLiteral("event_push_pass")},
         QStringLiteral("Event Push Server Setting"),
         {kIdServer, kIdPort, kIdUser, kIdPassword}},
    });
}

void CSetupEOutEventPush::Fill(const SetupReply& reply) {
    CheckFrom(kIdEnable, reply, "event_push_enable");
    SetDlgItemText(kIdPreTime, reply.Text("event_push_pre_time"));
    SetDlgItemText(kIdPostTime, reply.Text("event_push_post_time"));
    SetDlgItemText(kIdServer, reply.Text("event_push_server"));
    SetDlgItemText(kIdPort, reply.Text("event_push_port"));
    SetDlgItemText(kIdUser, reply.Text("event_push_user"));
    // The password is loaded because MakeSetupQuery sends each field: were it left blank, saving
    // some other change would send an empty password.
    SetDlgItemText(kIdPassword, reply.Text("event_push_pass"));
}

bool CSetupEOutEventPush::MakeSetupQuery(QString& query) {
    // All seven values go out together, just as the controls hold them; nothing is trimmed or
    // refused here.
    query = QStringLiteral("app=set") + QueryPair("event_push_enable", CheckText(kIdEnable)) +
            QueryPair("event_push_pre_time", GetDlgItemText(kIdPreTime)) +
            QueryPair("event_push_post_time", GetDlgItemText(kIdPostTime)) +
            QueryPair("event_push_server", GetDlgItemText(kIdServer)) +
            QueryPair("event_push_port", GetDlgItemText(kIdPort)) +
            QueryPair("event_push_user", GetDlgItemText(kIdUser)) +
            QueryPair("event_push_pass", GetDlgItemText(kIdPassword));
    return true;
}

// Light

CSetupEOutLight::CSetupEOutLight(int pageId, CMainDialog* owner)
    : CSetupEINPage(pageId,
                    ActionTemplate(kTemplateId, {{3043, Ctl::Group, QStringLiteral("Light Setting")},
                                                 {kIdEnable, Ctl::Check, QStringLiteral("Enable Light")},
                                                 {-1, Ctl::Static, QStringLiteral("Light Level")},
                                                 {kIdLevel, Ctl::Combo}}),
                    owner, QStringLiteral("event/light.php"), {{kIdEnable, {kIdLevel}}}) {
    KeepGroups({
        {{QStringLiteral("light_enable")}, QStringLiteral("Enable Light"), {kIdEnable}},
        {{QStringLiteral("light_level")}, QStringLiteral("Light Level"), {kIdLevel}},
    });
}

bool CSetupEOutLight::OnInitDialog() {
    CSetupEINPage::OnInitDialog();
    auto* levels = Item<QComboBox>(kIdLevel);
    // Rows begin at level 1, not 0, so the index is one less than the level; Fill and
    // MakeSetupQuery pass 1 as the first number for that reason.
    for (int n = 1; n <= 10; ++n)
        ui::AddString(levels, QString::number(n));
    return true;
}

void CSetupEOutLight::Fill(const SetupReply& reply) {
    CheckFrom(kIdEnable, reply, "light_enable");
    // Level 10 selects row 9; a level of 0 lies outside 1..10, so it selects none and goes back as
    // "0".
    ShowNumberRow(Item<QComboBox>(kIdLevel), reply, "light_level", 1, 10);
}

bool CSetupEOutLight::MakeSetupQuery(QString& query) {
    // Row 2 is sent as light_level=3, the same number that made Fill select it.
    query = QStringLiteral("app=set") + QueryPair("light_enable", CheckText(kIdEnable)) +
            QueryPair("light_level", NumberRowValue(Item<QComboBox>(kIdLevel), 1));
    return true;
}

// Event Notification

CSetupEOutEventNotification::CSetupEOutEventNotification(int pageId, CMainDialog* owner)
    : CSetupEINPage(
          pageId,
          ActionTemplate(kTemplateId, {{3043, Ctl::Group, QStringLiteral("Event Notification Setting")},
                                       {kIdEnable, Ctl::Check, QStringLiteral("Enable")},
                                       {-1, Ctl::Static, QStringLiteral("Notification server URL")},
                                       {kIdUrl, Ctl::Edit},
                                       NumEditSpec(kIdPort, 0, 65535, ui::kNumber)}),
          owner, QStringLiteral("event/notification.php"), {{kIdEnable, {kIdUrl, kIdPort}}}) {
    // The server goes with its port.
    KeepGroups({
        {{QStringLiteral("event_noti_enable")}, QStringLiteral("Enable"), {kIdEnable}},
        {{QStringLiteral("event_noti_server"), QStringLiteral("event_noti_port")},
         QStringLiteral("Notification server URL"),
         {kIdUrl, kIdPort}},
    });
}

void CSetupEOutEventNotification::Fill(const SetupReply& reply) {
    CheckFrom(kIdEnable, reply, "event_noti_enable");
    // The URL is shown as the reply gives it; percent-encoding is applied only on the way out, in
    // MakeSetupQuery.
    SetDlgItemText(kIdUrl, reply.Text("event_noti_server"));
    SetDlgItemText(kIdPort, reply.Text("event_noti_port"));
}

bool CSetupEOutEventNotification::MakeSetupQuery(QString& query) {
    // Trimming comes before encoding, since an encoded blank would no longer be recognised as one.
    // The wide copy is held in a local so that the pointer given to PercentEncodeW stays valid
    // through the call.
    const std::wstring url = GetDlgItemText(kIdUrl).trimmed().toStdWString();
    query = QStringLiteral("app=set") + QueryPair("event_noti_enable", CheckText(kIdEnable)) +
            QueryPair("event_noti_server", QString::fromStdWString(protocol::PercentEncodeW(url.c_str()))) +
            QueryPair("event_noti_port", GetDlgItemText(kIdPort).trimmed());
    return true;
}

}  // namespace setup
