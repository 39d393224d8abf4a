/*
 * Describes the mail tab as data (controls, enable rules and groups of settings) that the
 * constructor hands to the base page, and moves values between the device and the controls. Fill
 * writes a reply into the controls, and MakeSetupQuery reads them back into the query for a save.
 * OnTest sends what is on screen at that moment, saved or not, through RunActionTest. Save and
 * test share ServerPairs, so a change to a field there affects both.
 */
#include "plugin/pages/setup_eout_smtp.h"

#include "platform/ui/controls.h"
#include "plugin/framework/device_choice.h"
#include "plugin/framework/edit_controls.h"
#include "plugin/framework/main_dialog.h"
#include "plugin/pages/keyed_lists.h"
#include "plugin/pages/setup_eout_test_send.h"

namespace setup {

namespace {

// Addresses go into the query as typed: they refuse what would split it.
ui::ControlSpec AddressSpec(int id) {
    return FilterEditSpec(id, 0, CFilterEdit::Refused::QueryOnly);
}

ui::DialogTemplate SmtpTemplate() {
    using ui::Ctl;
    // Labels take the id -1 because nothing looks them up. The limits of the interval and of the
    // events per mail stand both in NumEditSpec and in the label beside the field, such as 1 and
    // 86400, so change them together.
    std::vector<ui::ControlSpec> controls = {
        {2069, Ctl::Group, QStringLiteral("SMTP(E-Mail) Setting")},
        {CSetupEOutSMTP::kIdEnable, Ctl::Check, QStringLiteral("Enable SMTP")},
        {-1, Ctl::Static, QStringLiteral("Sender")},
        AddressSpec(CSetupEOutSMTP::kIdSender),
        {-1, Ctl::Static, QStringLiteral("Interval")},
        NumEditSpec(CSetupEOutSMTP::kIdInterval, 1, 86400),
        {-1, Ctl::Static, QStringLiteral("[1 ...86400] sec")},
        {-1, Ctl::Static, QStringLiteral("Aggregate events")},
        NumEditSpec(CSetupEOutSMTP::kIdLimit, 1, 50),
        {-1, Ctl::Static, QStringLiteral("[1 ...50] ea")},
        {CSetupEOutSMTP::kIdUseServer, Ctl::Check, QStringLiteral("Use mail server")},
        {-1, Ctl::Static, QStringLiteral("Mail Server")},
        FilterEditSpec(CSetupEOutSMTP::kIdServer),
        {-1, Ctl::Static, QStringLiteral("Port")},
        NumEditSpec(CSetupEOutSMTP::kIdPort, 1, 65535),
        {CSetupEOutSMTP::kIdAuth, Ctl::Check, QStringLiteral("Use(SMTP) authentication")},
        {-1, Ctl::Static, QStringLiteral("User name")},
        FilterEditSpec(CSetupEOutSMTP::kIdUser),
        {-1, Ctl::Static, QStringLiteral("Password")},
        FilterEditSpec(CSetupEOutSMTP::kIdPassword, ui::kPassword),
        {-1, Ctl::Static, QStringLiteral("Login method")},
        {CSetupEOutSMTP::kIdAuthType, Ctl::Combo},
    };
    // The receiver ids are not consecutive (2038 is followed by 2045), so the code goes through
    // the array and never calculates an id.
    for (int id : CSetupEOutSMTP::kIdReceivers) {
        controls.push_back({-1, Ctl::Static, QStringLiteral("Receiver")});
        controls.push_back(AddressSpec(id));
    }
    controls.push_back({2076, Ctl::Group, QStringLiteral("SMTP(E-Mail) Test")});
    controls.push_back({-1, Ctl::Static, QStringLiteral("Receiver")});
    controls.push_back(AddressSpec(CSetupEOutSMTP::kIdTestReceiver));
    controls.push_back({CSetupEOutSMTP::kIdTest, Ctl::Button, QStringLiteral("Test")});
    return ui::DialogTemplate{CSetupEOutSMTP::kTemplateId, QString(), 0, 0, std::move(controls)};
}

// "Enable SMTP" rules the mail settings and "Use mail server", which rules the
// server and "Use(SMTP) authentication", which rules the login.
std::vector<CSetupEINPage::EnableRule> SmtpRules() {
    // The test receiver and the Test button are in no rule, so none of these switches governs them
    // and a test can be sent while mail is off.
    std::vector<int> mail = {CSetupEOutSMTP::kIdSender, CSetupEOutSMTP::kIdInterval, CSetupEOutSMTP::kIdLimit,
                             CSetupEOutSMTP::kIdUseServer};
    mail.insert(mail.end(), std::begin(CSetupEOutSMTP::kIdReceivers), std::end(CSetupEOutSMTP::kIdReceivers));
    return {{CSetupEOutSMTP::kIdEnable, mail},
            {CSetupEOutSMTP::kIdUseServer,
             {CSetupEOutSMTP::kIdServer, CSetupEOutSMTP::kIdPort, CSetupEOutSMTP::kIdAuth}},
            {CSetupEOutSMTP::kIdAuth,
             {CSetupEOutSMTP::kIdUser, CSetupEOutSMTP::kIdPassword, CSetupEOutSMTP::kIdAuthType}}};
}

// Counts from 1, while kIdReceivers counts from 0: "smtp_receiver_list1" belongs to
// kIdReceivers[0] and "smtp_receiver_list8" to kIdReceivers[7].
QByteArray ReceiverKey(int n) {
    return "smtp_receiver_list" + QByteArray::number(n);
}

}  // namespace

CSetupEOutSMTP::CSetupEOutSMTP(int pageId, CMainDialog* owner)
    : CSetupEINPage(pageId, SmtpTemplate(), owner, QStringLiteral("/event/smtp.php"), SmtpRules()) {
    Bind(kIdTest, ui::kClicked, [this] { OnTest(); });
    // The mail server switch goes with the server, its port, sign-in, account and password; each
    // receiver is a slot.
    std::vector<UnitRow> units = {
        {{QStringLiteral("smtp_enable")}, QStringLiteral("Enable SMTP"), {kIdEnable}},
        {{QStringLiteral("smtp_use_server"), QStringLiteral("smtp_server"),
          QStringLiteral("smtp_server_port"), QStringLiteral("smtp_auth_enable"),
          QStringLiteral("smtp_auth_type"), QStringLiteral("smtp_user"), QStringLiteral("smtp_pass")},
         QStringLiteral("Mail Server"),
         {kIdUseServer, kIdServer, kIdPort, kIdAuth, kIdAuthType, kIdUser, kIdPassword}},
        {{QStringLiteral("smtp_sender")}, QStringLiteral("Sender"), {kIdSender}},
        {{QStringLiteral("smtp_interval")}, QStringLiteral("Interval"), {kIdInterval}},
        {{QStringLiteral("smtp_limit")}, QStringLiteral("Aggregate events"), {kIdLimit}},
    };
    // Each receiver gets a row of its own, unlike the mail server's seven keys, which share one.
    // The bound 8 must match the length of kIdReceivers, here and in the loops of Fill and
    // MakeSetupQuery.
    for (int n = 1; n <= 8; ++n)
        units.push_back({{QString::fromLatin1(ReceiverKey(n))},
                         QStringLiteral("Receiver %1").arg(n),
                         {kIdReceivers[n - 1]}});
    KeepGroups(units);
}

bool CSetupEOutSMTP::OnInitDialog() {
    CSetupEINPage::OnInitDialog();
    // The order of these two rows is part of the protocol: the row number is the value of
    // smtp_auth_type, 0 for AUTH LOGIN and 1 for AUTH PLAIN. Sorting them or inserting a row would
    // change what Fill shows and what the save sends.
    auto* methods = Item<QComboBox>(kIdAuthType);
    ui::AddString(methods, QStringLiteral("AUTH LOGIN"));
    ui::AddString(methods, QStringLiteral("AUTH PLAIN"));
    return true;
}

void CSetupEOutSMTP::Fill(const SetupReply& reply) {
    CheckFrom(kIdEnable, reply, "smtp_enable");
    CheckFrom(kIdAuth, reply, "smtp_auth_enable");
    SetDlgItemText(kIdServer, reply.Text("smtp_server"));
    SetDlgItemText(kIdPort, reply.Text("smtp_server_port"));
    SetDlgItemText(kIdUser, reply.Text("smtp_user"));
    SetDlgItemText(kIdPassword, reply.Text("smtp_pass"));
    SetDlgItemText(kIdInterval, reply.Text("smtp_interval"));
    SetDlgItemText(kIdLimit, reply.Text("smtp_limit"));
    // Shown only, except by the Ostrel build, which sends it back as it came until the user picks one.
    const int method = reply.Int("smtp_auth_type");
    // Only 0 and 1 have a row. Another number, say 2, becomes -1, so it is not passed off as one
    // of the two methods, and the device's own text goes along with it.
    ShowDeviceChoice(Item<QComboBox>(kIdAuthType), method == 0 || method == 1 ? method : -1,
                     DeviceText(reply, "smtp_auth_type"));
    CheckFrom(kIdUseServer, reply, "smtp_use_server");
    SetDlgItemText(kIdSender, reply.Text("smtp_sender"));
    for (int n = 1; n <= 8; ++n)
        SetDlgItemText(kIdReceivers[n - 1], reply.Text(ReceiverKey(n).constData()));
}

// The result starts with "&", so it must follow a first pair such as "app=set". The switches are
// sent as values but not consulted: the server and login fields are read even when their switch is
// off. The enable switch, the login method and the receivers are left to the callers.
QString CSetupEOutSMTP::ServerPairs() const {
    return QueryPair("smtp_server", GetDlgItemText(kIdServer)) +
           QueryPair("smtp_server_port", NumberEditText(kIdPort)) +
           QueryPair("smtp_use_server", CheckText(kIdUseServer)) +
           QueryPair("smtp_sender", GetDlgItemText(kIdSender)) +
           QueryPair("smtp_interval", NumberEditText(kIdInterval)) +
           QueryPair("smtp_limit", NumberEditText(kIdLimit)) +
           QueryPair("smtp_auth_enable", CheckText(kIdAuth)) +
           QueryPair("smtp_user", GetDlgItemText(kIdUser)) +
           QueryPair("smtp_pass", GetDlgItemText(kIdPassword));
}

bool CSetupEOutSMTP::MakeSetupQuery(QString& query) {
    query = QStringLiteral("app=set") + QueryPair("smtp_enable", CheckText(kIdEnable)) + ServerPairs();
    // Only this build sends the login method. A picked row goes out as its number, so AUTH PLAIN
    // is sent as "1".
    if (Owner()->Build() == PluginBuild::Ostrel)
        query += QueryPair("smtp_auth_type", DeviceChoiceValue(Item<QComboBox>(kIdAuthType),
                                                               [](int row) { return QString::number(row); }));
    // No slot is skipped for being empty. ReceiverKey returns a temporary, so its constData() is
    // valid only within this statement and must not be kept.
    for (int n = 1; n <= 8; ++n)
        query += QueryPair(ReceiverKey(n).constData(), GetDlgItemText(kIdReceivers[n - 1]));
    return true;
}

// The one address goes out as "smtp_receiver", apart from the eight list keys. The time-out of
// 70000 ms leaves ten seconds beyond the 60 the user is told to expect.
void CSetupEOutSMTP::OnTest() {
    // The test mail goes out whether or not mail is enabled.
    RunActionTest(*this, {QStringLiteral("Test SMTP(E-Mail)"),
                          QStringLiteral("Sending test E-Mail is need time about 60 seconds."),
                          QStringLiteral("app=set&method=test&smtp_enable=1") + ServerPairs() +
                              QueryPair("smtp_receiver", GetDlgItemText(kIdTestReceiver)),
                          70000});
}

}  // namespace setup
