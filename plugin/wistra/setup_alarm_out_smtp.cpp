/*
 * Builds the mail page, shows the device's values in its controls and turns them back into one set
 * query. The receiver list takes a longer path: SplitReceiverList cuts the value into lines,
 * ShowReceivers spreads its rows over the controls, and ReceiverListText merges the shown rows
 * back into those same lines. That merge needs loadedList_ from the latest LoadSetup, so a save
 * depends on the load before it. ApplyEnableRule derives the greying from the two switches after a
 * load and after a click on either.
 */
#include "plugin/wistra/setup_alarm_out_smtp.h"

#include "platform/ui/controls.h"
#include "plugin/framework/edit_controls.h"
#include "plugin/framework/kept_values.h"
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
        // Odd rows stand in the left column and even ones in the right, and the halved index moves
        // down one line per pair: row 3 lands at x 12, y 176 and row 10 at x 156, y 224.
        const int x = row % 2 ? 12 : 156;
        const int y = 160 + 16 * ((row - 1) / 2);
        controls.push_back({SmtpPage::ReceiverCheck(row), Ctl::Check, QString(), {x, y + 1, 10, 10}});
        controls.push_back(Placed(FreeTextSpec(SmtpPage::ReceiverAddress(row)), {x + 12, y, 130, 12}));
    }
    return ui::DialogTemplate{SmtpPage::kTemplateId, QString(), 310, 260, std::move(controls)};
}

}  // namespace

namespace {

// Used for edited and added rows, so whatever flag character an edited row had before becomes
// plain 1 or 0. An empty row gives "0:", which is two characters long and so still reads back as a
// row.
QString ReceiverRowText(const MailReceiver& row) {
    return (row.on ? QStringLiteral("1:") : QStringLiteral("0:")) + row.address;
}

}  // namespace

// The index in the result counts receiver rows, not lines, so a short line in between shifts
// nothing. ReceiverListText counts rows the same way while it walks the lines.
std::vector<MailReceiver> ReceiverList::Rows() const {
    std::vector<MailReceiver> rows;
    for (const Line& line : lines)
        if (line.row) rows.push_back({setup::TextToInt(line.text.left(1)) != 0, line.text.mid(2)});
    return rows;
}

// Joining text and end of the lines in order gives the value back unchanged. "1:a\r\n0:b" becomes
// two lines, the second with an empty end; a final line end opens no further line, and an empty
// value gives no lines.
ReceiverList SplitReceiverList(const QString& value) {
    ReceiverList list;
    int rows = 0;
    qsizetype start = 0;
    while (start < value.size()) {
        qsizetype end = start;
        while (end < value.size() && value[end] != u'\r' && value[end] != u'\n')
            ++end;
        qsizetype next = end;
        // CR LF has to be taken as one end, or its LF would start an empty line of its own. At the
        // end of the value next stays equal to end, which leaves the line's end empty.
        if (next < value.size()) next += value.mid(next, 2) == u"\r\n" ? 2 : 1;
        ReceiverList::Line line{value.mid(start, end - start), value.mid(end, next - end)};
        // The count goes up for accepted rows alone, so short lines do not use up the ten places.
        line.row = line.text.size() >= 2 && rows < SmtpPage::kReceivers;
        rows += line.row ? 1 : 0;
        list.lines.push_back(std::move(line));
        start = next;
    }
    return list;
}

// Edits are found by comparing the shown rows with the rows parsed again from list, so list must
// be the one the page was filled from.
QString ReceiverListText(const ReceiverList& list, const std::vector<MailReceiver>& shown) {
    const std::vector<MailReceiver> loaded = list.Rows();
    QString newEnd = QStringLiteral("\r\n");
    // Searched from the back, because the last line may have no end while the one before it does.
    for (auto line = list.lines.rbegin(); line != list.lines.rend(); ++line)
        if (!line->end.isEmpty()) {
            newEnd = line->end;
            break;
        }
    // The rows the user filled past the list's, with the empty ones between.
    size_t added = loaded.size();
    // Finds the last filled row past the loaded ones. With two rows loaded and rows 3 and 5
    // filled, added becomes 5 and row 4 goes out as "0:", which keeps row 5 in its place. A ticked
    // box without an address counts as filled.
    for (size_t row = loaded.size(); row < shown.size(); ++row)
        if (shown[row] != MailReceiver{}) added = row + 1;
    QString addedText;
    for (size_t row = loaded.size(); row < added; ++row)
        addedText += ReceiverRowText(shown[row]) + newEnd;

    // With no loaded row there is no last row to append after, so the added rows go in front of
    // whatever short lines the list holds.
    QString text = loaded.empty() ? addedText : QString();
    size_t row = 0;
    for (const ReceiverList::Line& line : list.lines) {
        if (!line.row) {
            text += line.text + line.end;
            continue;
        }
        // The comparison is between flag and address, not raw text, so an untouched row keeps its
        // own spelling of the flag and separator.
        const bool kept = row >= shown.size() || shown[row] == loaded[row];
        text += kept ? line.text : ReceiverRowText(shown[row]);
        ++row;
        // row has already moved on, so equality means the last loaded row was just written. If
        // that row had no line end it gets one first: "1:a" with a ticked "b" in row 2 becomes
        // "1:a\r\n1:b\r\n".
        if (row == loaded.size() && !addedText.isEmpty())
            text += (line.end.isEmpty() ? newEnd : line.end) + addedText;
        else
            text += line.end;
    }
    return text;
}

CSetupAlarmOutSmtp::CSetupAlarmOutSmtp(int pageId, setup::CMainDialog* owner)
    : CWistraPage(pageId, SmtpTemplate(), owner, "alarm_out") {
    Bind(kIdEnable, ui::kClicked, [this] { ApplyEnableRule(); });
    Bind(kIdAuthentication, ui::kClicked, [this] { ApplyEnableRule(); });
    // The sign-in switch goes with the server, port, account, password and method it governs.
    KeepGroups({
        {{QStringLiteral("smtp_enable")}, QStringLiteral("Enable"), {kIdEnable}},
        {{QStringLiteral("smtp_auth_enable"), QStringLiteral("smtp_server"),
          QStringLiteral("smtp_server_port"), QStringLiteral("smtp_id"), QStringLiteral("smtp_pw"),
          QStringLiteral("smtp_auth_type")},
         QStringLiteral("SMTP server"),
         {kIdAuthentication, kIdServer, kIdPort, kIdUser, kIdPassword, kIdLoginMethod}},
    });
    // A save writes the rows the user changed onto the device's list as it is then, each matched by
    // its address (and how many rows before it have that address), never by its place.
    KeepNamedLines({QStringLiteral("smtp_list"), [](const QString& line) { return line.mid(2); },
                    QStringLiteral("Receiver")},
                   [this](const QString& address) {
                       // Rows sharing an address all add their two ids; an address shown nowhere
                       // gives an empty list.
                       std::vector<int> ids;
                       for (int row = 1; row <= kReceivers; ++row)
                           if (GetDlgItemText(ReceiverAddress(row)) == address)
                               ids.insert(ids.end(), {ReceiverCheck(row), ReceiverAddress(row)});
                       return ids;
                   });
}

bool CSetupAlarmOutSmtp::OnInitDialog() {
    CWistraPage::OnInitDialog();
    auto* method = Item<QComboBox>(kIdLoginMethod);
    // The order matters, since this list is loaded and saved by position.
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

// A failed LoadPage returns before any control or loadedList_ is changed here.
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
    loadedList_ = {};
    // When the key is absent loadedList_ stays empty, so a list from an earlier load cannot be
    // merged into the next save.
    if (reply.Has("smtp_list")) ShowReceivers(reply.Text("smtp_list"));
    ApplyEnableRule();
    return 1;
}

void CSetupAlarmOutSmtp::ShowReceivers(const QString& list) {
    loadedList_ = SplitReceiverList(list);
    const std::vector<MailReceiver> rows = loadedList_.Rows();
    // Rows the list does not reach are empty on the device.
    for (int row = 1; row <= kReceivers; ++row) {
        const MailReceiver shown = size_t(row) <= rows.size() ? rows[row - 1] : MailReceiver{};
        CheckDlgButton(ReceiverCheck(row), shown.on ? 1 : 0);
        SetDlgItemText(ReceiverAddress(row), shown.address);
    }
}

// Entry row - 1 belongs to row, the same numbering as Rows(), which lets ReceiverListText compare
// the two by index.
std::vector<MailReceiver> CSetupAlarmOutSmtp::ShownReceivers() const {
    std::vector<MailReceiver> rows;
    for (int row = 1; row <= kReceivers; ++row)
        rows.push_back({IsDlgButtonChecked(ReceiverCheck(row)) == 1, GetDlgItemText(ReceiverAddress(row))});
    return rows;
}

void CSetupAlarmOutSmtp::ApplyEnableRule() {
    const bool on = IsDlgButtonChecked(kIdEnable) == 1;
    // Relies on consecutive ids, from the sign-in switch (1036) to the tenth address (1062).
    for (int id = kIdAuthentication; id <= ReceiverAddress(kReceivers); ++id)
        EnableDlgItem(id, on);
    // Without this return the loop below would enable the server fields again on a switched-off
    // page whose sign-in box is ticked.
    if (!on) return;
    const bool authentication = IsDlgButtonChecked(kIdAuthentication) == 1;
    // Narrows what the first loop enabled: ids 1037 to 1041 follow the sign-in switch, while the
    // sender and the receivers stay usable without it.
    for (int id = kIdServer; id <= kIdPassword; ++id)
        EnableDlgItem(id, authentication);
}

bool CSetupAlarmOutSmtp::MakeSetupQuery(QString& query) {
    const QString list = ReceiverListText(loadedList_, ShownReceivers());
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
