#include "plugin/wistra/setup_alarm_out_smtp.h"

#include "platform/ui/controls.h"
#include "plugin/framework/edit_controls.h"
#include "plugin/framework/number_lists.h"

#include <QComboBox>

namespace wistra {

namespace {

using ui::Ctl;
using SmtpPage = CSetupAlarmOutSmtp;

ui::ControlSpec SmtpLabel(const char* text, int y) {
    return {-1, Ctl::Static, QString::fromLatin1(text), {12, y + 2, 74, 8}};
}

ui::DialogTemplate SmtpTemplate() {
    using setup::Placed;
    std::vector<ui::ControlSpec> controls = {
        {-1, Ctl::Group, QStringLiteral("SMTP Setting"), {5, 5, 300, 250}},
        {SmtpPage::kIdEnable, Ctl::Check, QStringLiteral("Enable"), {12, 18, 120, 10}},
        {SmtpPage::kIdAuthentication, Ctl::Check, QStringLiteral("Use authentication"), {12, 32, 120, 10}},
        SmtpLabel("SMTP server", 46),
        Placed(FreeTextSpec(SmtpPage::kIdServer), {90, 46, 150, 12}),
        SmtpLabel("Port", 62),
        Placed(setup::NumEditSpec(SmtpPage::kIdPort, 1, 65535), {90, 62, 50, 12}),
        SmtpLabel("Login method", 78),
        {SmtpPage::kIdLoginMethod, Ctl::Combo, QString(), {90, 78, 80, 60}},
        SmtpLabel("User name", 94),
        Placed(FreeTextSpec(SmtpPage::kIdUser), {90, 94, 150, 12}),
        SmtpLabel("Password", 110),
        Placed(FreeTextSpec(SmtpPage::kIdPassword, ui::kPassword), {90, 110, 150, 12}),
        SmtpLabel("Sender", 126),
        Placed(FreeTextSpec(SmtpPage::kIdSender), {90, 126, 150, 12}),
        SmtpLabel("Receiver list", 144),
    };
    // Five lines of two rows.
    for (int row = 1; row <= SmtpPage::kReceivers; ++row) {
        const int x = row % 2 ? 12 : 156;
        const int y = 160 + 16 * ((row - 1) / 2);
        controls.push_back({SmtpPage::ReceiverCheck(row), Ctl::Check, QString(), {x, y + 1, 10, 10}});
        controls.push_back(Placed(FreeTextSpec(SmtpPage::ReceiverAddress(row)), {x + 12, y, 130, 12}));
    }
    return ui::DialogTemplate{SmtpPage::kTemplateId, QString(), 310, 260, std::move(controls)};
}

}  // namespace

std::vector<MailReceiver> ParseReceiverList(const QString& value, QString* rest) {
    std::vector<MailReceiver> rows;
    qsizetype start = 0;
    while (rows.size() < size_t(SmtpPage::kReceivers)) {
        const qsizetype end = value.indexOf(u'\r', start);
        if (end < 0) break;
        const QString piece = value.mid(start, end - start);
        start = end + 1;
        if (start < value.size() && value[start] == u'\n') ++start;
        if (piece.size() < 2) continue;
        rows.push_back({setup::TextToInt(piece.left(1)) != 0, piece.mid(2)});
    }
    if (rest) *rest = value.mid(start);
    return rows;
}

QString ReceiverListText(const std::vector<MailReceiver>& rows) {
    QString text;
    for (const MailReceiver& row : rows)
        text += (row.on ? QStringLiteral("1:") : QStringLiteral("0:")) + row.address + QStringLiteral("\r\n");
    return text;
}

CSetupAlarmOutSmtp::CSetupAlarmOutSmtp(int pageId, setup::CMainDialog* owner)
    : CWistraPage(pageId, SmtpTemplate(), owner, "alarm_out") {
    Bind(kIdEnable, ui::kClicked, [this] { ApplyEnableRule(); });
    Bind(kIdAuthentication, ui::kClicked, [this] { ApplyEnableRule(); });
}

bool CSetupAlarmOutSmtp::OnInitDialog() {
    CWistraPage::OnInitDialog();
    auto* method = Item<QComboBox>(kIdLoginMethod);
    ui::InsertString(method, 0, QStringLiteral("AUTHLOGIN"));
    ui::InsertString(method, 1, QStringLiteral("AUTHPLAIN"));
    ui::SetCurSel(method, 0);
    // A line break in an address would start another row of the list.
    for (int row = 1; row <= kReceivers; ++row) {
        auto* address = Item<setup::CFilterEdit>(ReceiverAddress(row));
        address->AddFilterChar('\r');
        address->AddFilterChar('\n');
    }
    return true;
}

int CSetupAlarmOutSmtp::LoadSetup() {
    setup::SetupReply reply;
    if (!LoadPage(reply)) return 0;
    ShowCheck(kIdEnable, reply.Text("smtp_enable"));
    ShowCheck(kIdAuthentication, reply.Text("smtp_auth_enable"));
    SetDlgItemText(kIdServer, reply.Text("smtp_server"));
    SetDlgItemText(kIdPort, reply.Text("smtp_server_port"));
    setup::ShowDevicePosition(Item<QComboBox>(kIdLoginMethod), NumberText(reply, "smtp_auth_type"));
    SetDlgItemText(kIdUser, reply.Text("smtp_id"));
    SetDlgItemText(kIdPassword, reply.Text("smtp_pw"));
    SetDlgItemText(kIdSender, reply.Text("fromEmail"));
    // Without a list the rows stay as they are.
    loadedList_.reset();
    if (reply.Has("smtp_list")) ShowReceivers(reply.Text("smtp_list"));
    ApplyEnableRule();
    return 1;
}

void CSetupAlarmOutSmtp::ShowReceivers(const QString& list) {
    const std::vector<MailReceiver> rows = ParseReceiverList(list, &listRest_);
    // Rows the list does not reach are empty on the device.
    for (int row = 1; row <= kReceivers; ++row) {
        const MailReceiver shown = size_t(row) <= rows.size() ? rows[row - 1] : MailReceiver{};
        CheckDlgButton(ReceiverCheck(row), shown.on ? 1 : 0);
        SetDlgItemText(ReceiverAddress(row), shown.address);
    }
    loadedList_ = list;
    loadedRows_ = ShownReceivers();
}

std::vector<MailReceiver> CSetupAlarmOutSmtp::ShownReceivers() const {
    std::vector<MailReceiver> rows;
    for (int row = 1; row <= kReceivers; ++row)
        rows.push_back({IsDlgButtonChecked(ReceiverCheck(row)) == 1, GetDlgItemText(ReceiverAddress(row))});
    return rows;
}

void CSetupAlarmOutSmtp::ApplyEnableRule() {
    const bool on = IsDlgButtonChecked(kIdEnable) == 1;
    for (int id = kIdAuthentication; id <= ReceiverAddress(kReceivers); ++id)
        EnableDlgItem(id, on);
    if (!on) return;
    const bool authentication = IsDlgButtonChecked(kIdAuthentication) == 1;
    for (int id = kIdServer; id <= kIdPassword; ++id)
        EnableDlgItem(id, authentication);
}

bool CSetupAlarmOutSmtp::MakeSetupQuery(QString& query) {
    const std::vector<MailReceiver> rows = ShownReceivers();
    const QString list = loadedList_ && rows == loadedRows_
                             ? *loadedList_
                             : ReceiverListText(rows) + (loadedList_ ? listRest_ : QString());
    query = AccountSetQuery({
        {QStringLiteral("smtp_enable"), CheckText(kIdEnable)},
        {QStringLiteral("smtp_list"), list},
        {QStringLiteral("smtp_auth_enable"), CheckText(kIdAuthentication)},
        {QStringLiteral("smtp_server"), GetDlgItemText(kIdServer)},
        {QStringLiteral("smtp_server_port"), GetDlgItemText(kIdPort)},
        {QStringLiteral("smtp_id"), GetDlgItemText(kIdUser)},
        {QStringLiteral("smtp_pw"), GetDlgItemText(kIdPassword)},
        {QStringLiteral("smtp_auth_type"), setup::DevicePositionValue(Item<QComboBox>(kIdLoginMethod))},
    });
    return true;
}

}  // namespace wistra
